#include "MainFrm.h"

#include "MosaikerApp.h"
#include "MosaikerDoc.h"
#include "Progress.h"
#include "PropSheet.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_PROPERTIES, OnProperties)
ON_COMMAND(ID_UPDATE, OnUpdateFiles)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_MESSAGE(WM_PROGRESS_START, OnProgressStart)
ON_MESSAGE(WM_PROGRESS_STEP, OnProgressStep)
ON_MESSAGE(WM_PROGRESS_END, OnProgressEnd)
END_MESSAGE_MAP()

namespace {
const UINT indicators[] = {
    ID_SEPARATOR, // the message pane
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};
} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
        return -1;
    if (!m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return -1;
    if (!m_wndStatusBar.SetIndicators(indicators, (int)(sizeof(indicators) / sizeof(UINT))))
        return -1;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CMainFrame::OnClose()
{
    WINDOWPLACEMENT wp;
    wp.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(&wp);
    if (CMosaikerApp* pApp = dynamic_cast<CMosaikerApp*>(AfxGetApp()))
        pApp->m_bMaximized = wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0;
    CFrameWnd::OnClose();
}

// The pages apply their changes themselves on OK and Apply.
void CMainFrame::OnProperties()
{
    CPropSheet sheet(nullptr);
    sheet.DoModal();
}

void CMainFrame::OnUpdateFiles()
{
    CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument());
    if (!pDoc)
        return;
    ShowProgress(10, 1);
    pDoc->m_data.Update();
    pDoc->UpdateAllViews(nullptr, 0, nullptr);
    HideProgress();
}

// There is no file to save: the settings go to the profile at once.
void CMainFrame::OnFileSave()
{
    if (CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument()))
        pDoc->m_data.Save();
}

void CMainFrame::ShowProgress(int nRange, int nStep)
{
    if (!m_wndProgressBar.GetSafeHwnd())
        m_wndProgressBar.Create(this, IDD_PROGRESS_BAR, CBRS_BOTTOM, IDD_PROGRESS_BAR);
    // Without a bar the status bar stays: hiding it would leave nothing.
    if (!m_wndProgressBar.GetSafeHwnd())
        return;
    m_wndProgressBar.SetBarStyle(CBRS_ALIGN_BOTTOM | CBRS_ALIGN_LEFT);
    HWND hProgress = ::GetDlgItem(m_wndProgressBar.m_hWnd, IDC_PROGRESS);
    ::SendMessage(hProgress, PBM_SETRANGE32, 0, nRange);
    ::SendMessage(hProgress, PBM_SETPOS, 0, 0);
    ::SendMessage(hProgress, PBM_SETSTEP, (WPARAM)nStep, 0);
    ShowControlBar(&m_wndStatusBar, FALSE, FALSE);
    ShowControlBar(&m_wndProgressBar, TRUE, FALSE);
    // No messages are handled while the update runs: paint now.
    UpdateWindow();
}

void CMainFrame::HideProgress()
{
    if (!m_wndProgressBar.GetSafeHwnd())
        return;
    ShowControlBar(&m_wndProgressBar, FALSE, FALSE);
    ShowControlBar(&m_wndStatusBar, TRUE, FALSE);
    m_wndProgressBar.DestroyWindow();
}

void CMainFrame::StepProgress()
{
    HWND hProgress = ::GetDlgItem(m_wndProgressBar.m_hWnd, IDC_PROGRESS);
    if (!hProgress)
        return;
    ::SendMessage(hProgress, PBM_STEPIT, 0, 0);
}

LRESULT CMainFrame::OnProgressStart(WPARAM wParam, LPARAM)
{
    ShowProgress((int)wParam, 1);
    return 0;
}

LRESULT CMainFrame::OnProgressStep(WPARAM, LPARAM)
{
    StepProgress();
    return 0;
}

LRESULT CMainFrame::OnProgressEnd(WPARAM, LPARAM)
{
    HideProgress();
    return 0;
}
