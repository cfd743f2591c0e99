#include "MosaikerView.h"

#include "resource.h"

namespace {
// Left edges of the three kinds of line, not scaled by the font.
const int kFolderX = 0;
const int kFileX = 20;
const int kScriptX = 40;
} // namespace

IMPLEMENT_DYNCREATE(CMosaikerView, CScrollView)

BEGIN_MESSAGE_MAP(CMosaikerView, CScrollView)
ON_WM_RBUTTONDOWN()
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
    int y = 0;
    CString strPrevFolder;
    for (int i = 0; i < pDoc->m_sources.GetSize(); ++i) {
        const CSource* pSource = static_cast<const CSource*>(pDoc->m_sources.GetAt(i));
        if (!pSource)
            continue;
        if (_mbscmp(pSource->m_strFolder, strPrevFolder) != 0) {
            strPrevFolder = pSource->m_strFolder;
            pDC->TextOut(kFolderX, y, pSource->m_strFolder, pSource->m_strFolder.GetLength());
            y += m_nLineHeight;
        }
        pDC->TextOut(kFileX, y, pSource->m_strFileName, pSource->m_strFileName.GetLength());
        y += m_nLineHeight;
        for (int j = 0; j < pSource->m_scriptPaths.GetSize(); ++j) {
            const CString& strPath = pSource->m_scriptPaths.GetAt(j);
            pDC->TextOut(kScriptX, y, strPath, strPath.GetLength());
            y += m_nLineHeight;
        }
    }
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
