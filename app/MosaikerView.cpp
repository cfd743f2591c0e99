#include "MosaikerView.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "Clipboard.h"
#include "resource.h"

namespace {
// Left edges of the three levels of line, not scaled by the font.
const int kFolderX = 0;
const int kFileX = 20;
const int kScriptX = 40;
const int kLevelX[] = {kFolderX, kFileX, kScriptX};

// Failures and warnings stand out from the lines of what was done: these
// hues, made to read on the view's background (AfxReadableColor), so a
// dark theme shows them light.
const COLORREF kFailureColor = RGB(192, 0, 0);
const COLORREF kWarningColor = RGB(128, 128, 0);
} // namespace

IMPLEMENT_DYNCREATE(CMosaikerView, CScrollView)

BEGIN_MESSAGE_MAP(CMosaikerView, CScrollView)
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
END_MESSAGE_MAP()

CMosaikerView::CMosaikerView() = default;

CMosaikerView::~CMosaikerView() = default;

CMosaikerDoc* CMosaikerView::GetDocument() const
{
    return dynamic_cast<CMosaikerDoc*>(m_pDocument);
}

BOOL CMosaikerView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CView::PreCreateWindow(cs);
}

void CMosaikerView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // No font is selected: this measures the font OnDraw draws with.
    CClientDC dc(this);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
    m_nCharWidth = tm.tmAveCharWidth;
    UpdateScrollSizes();
}

void CMosaikerView::UpdateScrollSizes()
{
    CMosaikerDoc* pDoc = GetDocument();
    CReportMetrics metrics = pDoc ? pDoc->GetReportMetrics() : CReportMetrics();
    int cx = m_nCharWidth * metrics.m_nMaxFolder;
    if (m_nCharWidth * metrics.m_nMaxFileName + kFileX > cx)
        cx = m_nCharWidth * metrics.m_nMaxFileName + kFileX;
    if (m_nCharWidth * metrics.m_nMaxScriptPath + kScriptX > cx)
        cx = m_nCharWidth * metrics.m_nMaxScriptPath + kScriptX;
    int cy = m_nLineHeight * metrics.m_nLines;
    CRect rect;
    GetClientRect(&rect);
    // One arrow click across moves the whole width, as far as the range allows.
    SetScrollSizes(MM_TEXT, CSize(cx, cy), CSize(rect.right, rect.bottom), CSize(cx, m_nLineHeight));
}

void CMosaikerView::OnDraw(CDC* pDC)
{
    UpdateScrollSizes();
    CMosaikerDoc* pDoc = GetDocument();
    if (!pDoc || pDoc->m_report.GetSize() == 0)
        return;
    // The text goes straight onto the view's own background, in its colours.
    COLORREF crText = pDC->GetTextColor();
    COLORREF crBack = pDC->GetBkColor();
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crFailure = AfxReadableColor(kFailureColor, crBack);
    const COLORREF crWarning = AfxReadableColor(kWarningColor, crBack);
    // Only the lines in the part being painted: a report of tens of
    // thousands of pages repaints as fast as a short one.
    CRect clip;
    pDC->GetClipBox(&clip);
    const int nFirst = std::max(0, clip.top / std::max(1, m_nLineHeight));
    const int nCount = (clip.bottom - nFirst * m_nLineHeight) / std::max(1, m_nLineHeight) + 1;
    std::vector<CReportLine> lines;
    pDoc->m_report.GetLines(nFirst, nCount, lines);
    int y = nFirst * m_nLineHeight;
    for (const CReportLine& line : lines) {
        pDC->SetTextColor(line.m_nKind == REPORT_FAILURE   ? crFailure
                          : line.m_nKind == REPORT_WARNING ? crWarning
                                                           : crText);
        pDC->TextOut(kLevelX[line.GetLevel()], y, line.m_strText, line.m_strText.GetLength());
        y += m_nLineHeight;
    }
    pDC->SetTextColor(crText);
    pDC->SetBkMode(nOldMode);
}

// The report as the console prints it, failures and warnings included.
void CMosaikerView::OnEditCopy()
{
    CMosaikerDoc* pDoc = GetDocument();
    if (pDoc && pDoc->m_report.GetSize() > 0)
        AfxSetClipboardText(GetReportText(pDoc->m_report));
}

void CMosaikerView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    CMosaikerDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->m_report.GetSize() > 0);
}

void CMosaikerView::OnRButtonDown(UINT, CPoint)
{
    // A command chosen from the menu may close the window, and this view
    // with it; then nothing of the view is touched afterwards.
    HWND hWnd = m_hWnd;
    POINT pt;
    GetCursorPos(&pt);
    ShowViewMenu(pt);
    if (::IsWindow(hWnd))
        Default();
}

// The keyboard's menu keys.
void CMosaikerView::OnContextMenu(CWnd*, CPoint point)
{
    ShowViewMenu(point);
}

void CMosaikerView::ShowViewMenu(POINT pt)
{
    CMenu menu;
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(IDR_VIEW_MENU), RT_MENU);
    if (menu.Attach(::LoadMenu(hInst, MAKEINTRESOURCE(IDR_VIEW_MENU))) && menu.GetMenuItemCount() > 0) {
        CMenu* pPopup = menu.GetSubMenu(0);
        CWnd* pOwner = GetOwner();
        if (pPopup)
            pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, pOwner);
    }
    menu.DestroyMenu();
}

// A page holds its header (the source folder and the date, the page's
// number on the right), a blank line, then as many report lines as fit.
void CMosaikerView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    m_nPrintLineHeight = std::max(1, (int)(tm.tmHeight + tm.tmExternalLeading));
    int nRoom = pInfo->m_rectDraw.Height() / m_nPrintLineHeight - 2;
    m_nPrintLinesPerPage = std::max(1, nRoom);
    CMosaikerDoc* pDoc = GetDocument();
    int nLines = pDoc ? pDoc->m_report.GetLineCount() : 0;
    pInfo->SetMaxPage((UINT)std::max(1, (nLines + m_nPrintLinesPerPage - 1) / m_nPrintLinesPerPage));
    char szDate[32];
    std::time_t now = std::time(nullptr);
    std::strftime(szDate, sizeof(szDate), "%Y-%m-%d %H:%M", std::localtime(&now));
    m_strPrintDate = szDate;
}

// The lines as the view draws them, on paper: black, failures and warnings
// in their hues as they read on white, indented as on the screen at the
// printer's resolution.
void CMosaikerView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CMosaikerDoc* pDoc = GetDocument();
    const COLORREF crPaper = RGB(255, 255, 255);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    CString strFolder = pDoc ? pDoc->m_data.m_strFolder : CString();
    CString strHeader, strPage, strNumber, strCount;
    AfxFormatString2(strHeader, IDS_PRINT_HEADER, strFolder, m_strPrintDate);
    strNumber.Format("%u", pInfo->m_nCurPage);
    strCount.Format("%u", pInfo->GetMaxPage());
    AfxFormatString2(strPage, IDS_PRINT_PAGE, strNumber, strCount);
    const CRect& page = pInfo->m_rectDraw;
    pDC->TextOut(page.left, page.top, strHeader);
    pDC->TextOut(page.right - pDC->GetTextExtent(strPage).cx, page.top, strPage);

    int nScale = pDC->GetDeviceCaps(LOGPIXELSX);
    int y = page.top + 2 * m_nPrintLineHeight;
    if (!pDoc || pDoc->m_report.GetLineCount() == 0) {
        pDC->TextOut(page.left, y, AfxLoadString(IDS_PRINT_EMPTY));
        return;
    }
    // The page's lines only: a long report prints a page as fast as a short one.
    std::vector<CReportLine> lines;
    pDoc->m_report.GetLines((int)(pInfo->m_nCurPage - 1) * m_nPrintLinesPerPage, m_nPrintLinesPerPage, lines);
    for (const CReportLine& line : lines) {
        pDC->SetTextColor(line.m_nKind == REPORT_FAILURE   ? AfxReadableColor(kFailureColor, crPaper)
                          : line.m_nKind == REPORT_WARNING ? AfxReadableColor(kWarningColor, crPaper)
                                                           : RGB(0, 0, 0));
        pDC->TextOut(page.left + MulDiv(kLevelX[line.GetLevel()], nScale, 96), y, line.m_strText,
                     line.m_strText.GetLength());
        y += m_nPrintLineHeight;
    }
}
