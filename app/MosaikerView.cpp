#include "MosaikerView.h"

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
    if (!pDoc || pDoc->m_sources.GetSize() == 0)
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
    int y = 0;
    for (const CReportLine& line : GetReportLines(pDoc->m_sources)) {
        if (y + m_nLineHeight <= clip.top || y >= clip.bottom) {
            y += m_nLineHeight;
            continue;
        }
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
    if (pDoc && pDoc->m_sources.GetSize() > 0)
        AfxSetClipboardText(GetReportText(pDoc->m_sources));
}

void CMosaikerView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    CMosaikerDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->m_sources.GetSize() > 0);
}

void CMosaikerView::OnRButtonDown(UINT, CPoint)
{
    // A command chosen from the menu may close the window, and this view
    // with it; then nothing of the view is touched afterwards.
    HWND hWnd = m_hWnd;
    CMenu menu;
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(IDR_VIEW_MENU), RT_MENU);
    if (menu.Attach(::LoadMenu(hInst, MAKEINTRESOURCE(IDR_VIEW_MENU))) && menu.GetMenuItemCount() > 0) {
        CMenu* pPopup = menu.GetSubMenu(0);
        CWnd* pOwner = GetOwner();
        POINT pt;
        GetCursorPos(&pt);
        if (pPopup)
            pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, pOwner);
    }
    menu.DestroyMenu();
    if (::IsWindow(hWnd))
        Default();
}
