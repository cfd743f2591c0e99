#include "MainFrm.h"

#include <vector>

#include "CmdUI.h"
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
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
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

BOOL CMainFrame::FindUndoRun(CString& strJournal, CJournalRunInfo& run, BOOL bHeadOnly)
{
    CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument());
    if (!pDoc || pDoc->m_data.m_strFolder.IsEmpty() ||
        !CJournal::DefaultFolder(AfxGetApp(), strJournal, FALSE))
        return FALSE;
    return CJournal(strJournal).FindLastRun(pDoc->m_data.m_strFolder, run, bHeadOnly);
}

// Asked while the program is idle: a look at the run folders and the first
// lines of their manifests, newest first, until one is of this folder.
void CMainFrame::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    CString strJournal;
    CJournalRunInfo run;
    pCmdUI->Enable(FindUndoRun(strJournal, run, TRUE));
}

void CMainFrame::OnEditUndo()
{
    CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument());
    CString strJournal;
    CJournalRunInfo run;
    if (!pDoc || !FindUndoRun(strJournal, run, FALSE))
        return;
    CJournal journal(strJournal);
    CString strWhen = CJournal::FormatTime(run.m_tStarted);
    CString strText;
    std::vector<int> later = journal.LaterRunsTouching(run.m_nNumber);
    if (!later.empty()) {
        strText.Format(
            "The update of %s cannot be undone yet: later updates of other folders changed some of the "
            "same pages. Undo those first.",
            (LPCTSTR)strWhen);
        MessageBox(m_hWnd, strText, "Mosaiker", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    strText.Format("Undo the update of %s? %d pages will get back the text they had before it.",
                   (LPCTSTR)strWhen, run.m_nPages);
    if (MessageBox(m_hWnd, strText, "Mosaiker", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    ShowProgress(10, 1);
    std::vector<CUndoPage> pages;
    UndoResult result = journal.Undo(run.m_nNumber, pages, this);
    HideProgress();
    if (result == UNDO_BUSY || result == UNDO_NO_RUN || result == UNDO_LATER_RUNS) {
        strText.Format(result == UNDO_BUSY ? "The update of %s is being written or undone by another program."
                                           : "The update of %s cannot be undone: its journal cannot be read.",
                       (LPCTSTR)strWhen);
        MessageBox(m_hWnd, strText, "Mosaiker", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The report: each page restored, and each page left with why beneath it.
    pDoc->ClearReport();
    int nLeft = 0;
    for (const CUndoPage& page : pages) {
        int nSep = page.m_strPath.ReverseFind(AFX_PATH_SEP);
        pDoc->AddSource(page.m_strPath.Left(nSep + 1), page.m_strPath.Mid(nSep + 1));
        if (page.m_outcome != UNDO_RESTORED) {
            pDoc->AddScriptToLastSource(page.m_strReason);
            ++nLeft;
        }
    }
    pDoc->UpdateAllViews(nullptr, 0, nullptr);
    if (nLeft) {
        strText.Format("%d of the %d pages were not restored; the report says why.", nLeft,
                       (int)pages.size());
        MessageBox(m_hWnd, strText, "Mosaiker", MB_OK | MB_ICONEXCLAMATION);
    }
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
