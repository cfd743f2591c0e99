#include "MainFrm.h"

#include <chrono>
#include <vector>

#include "Check.h"
#include "CmdUI.h"
#include "DialogText.h"
#include "DocTemplate.h"
#include "FindBlocksDlg.h"
#include "MosaikerApp.h"
#include "MosaikerDoc.h"
#include "PreviewDlg.h"
#include "PreviewSink.h"
#include "Printable.h"
#include "Progress.h"
#include "PropSheet.h"
#include "ThreeWayDlg.h"
#include "WindowFrontEnd.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_PROPERTIES, OnProperties)
ON_COMMAND(ID_UPDATE, OnUpdateFiles)
ON_COMMAND(ID_PREVIEW, OnPreview)
ON_COMMAND(ID_FIND_BLOCKS, OnFindBlocks)
ON_COMMAND(ID_CANCEL_UPDATE, OnCancelUpdate)
ON_UPDATE_COMMAND_UI(ID_CANCEL_UPDATE, OnUpdateCancelUpdate)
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

// The failure box names this many pages, then how many more failed.
const int kFailuresNamed = 20;
// Waiting input and paints are handled at most this often during a run:
// often enough that the window keeps up, seldom enough to cost nothing.
const long long kPumpMillis = 30;

// A steady clock, so setting the system time during a run can neither stall the pumping nor hurry
// it.
long long NowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The window's side of a run, with the frame handling what waits between
// pages (repaints, Esc, the Cancel button).
class CFrameFrontEnd : public CWindowFrontEnd {
public:
    CFrameFrontEnd(CMainFrame* pFrame, CMosaikerDoc* pReport, int* pFileCount)
        : CWindowFrontEnd(pFrame, pReport, pFileCount), m_pFrame(pFrame)
    {
    }
    BOOL ContinueRun() override { return m_pFrame->ContinueRun(); }

private:
    CMainFrame* m_pFrame;
};
} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}

// Returning -1 makes the creation of the window fail, so a frame never appears with a bar missing.
// Docking is enabled on both the toolbar and the frame before the toolbar is docked.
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

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // Events are handled between the pages of a run: no other command may
    // start meanwhile, nor change the settings the run reads.
    if (m_bRunning && nID != ID_CANCEL_UPDATE && nID != ID_APP_EXIT && nID != ID_VIEW_TOOLBAR &&
        nID != ID_VIEW_STATUS_BAR && nID != ID_SEPARATOR &&
        (nID < ID_INDICATOR_EXT || nID > ID_INDICATOR_REC)) {
        // TRUE counts the command as handled, so it is routed no further. When only the state of a
        // menu item or button is asked for, it is greyed as well. The lock key indicators are let
        // through above, so their panes stay current during a run.
        if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra);
}

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    if (nID == AFX_IDS_IDLEMESSAGE && !m_strOutcome.IsEmpty())
        rMessage = m_strOutcome;
    else
        CFrameWnd::GetMessageString(nID, rMessage);
}

void CMainFrame::SetOutcome(const CString& strOutcome)
{
    // Stored first, because SetMessageText fetches the idle text through GetMessageString. An
    // empty outcome brings back the standard idle text.
    m_strOutcome = strOutcome;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
}

void CMainFrame::OnClose()
{
    // A run stops first, after its page; the window closes when it has.
    if (m_bRunning) {
        // Closing now would destroy the frame while Run is still working with it further up the
        // call stack. The command that started the run sends WM_CLOSE again after Run has
        // returned; m_bRunning is FALSE by then and the close goes through.
        m_bCancelRequested = TRUE;
        m_bCloseAfterRun = TRUE;
        return;
    }
    WINDOWPLACEMENT wp;
    // GetWindowPlacement needs the length filled in beforehand.
    wp.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(&wp);
    // Read before the base class closes the window; the application writes it to the profile in
    // ExitInstance.
    if (CMosaikerApp* pApp = dynamic_cast<CMosaikerApp*>(AfxGetApp()))
        pApp->m_bMaximized = wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0;
    CFrameWnd::OnClose();
}

// The pages apply their changes themselves on OK and Apply.
void CMainFrame::OnProperties()
{
    SetOutcome(CString());
    CPropSheet sheet(nullptr);
    sheet.DoModal();
}

CRunSummary CMainFrame::Run(CMosaikerDoc* pDoc, CMosaikerDoc* pReport, CPreviewSink* pPreview,
                            int nUnlikeRule)
{
    CDataObj& data = pDoc->m_data;
    m_bRunning = TRUE;
    m_bCancelRequested = FALSE;
    m_nRunPages = 0;
    m_nLastPump = NowMillis();
    // The toolbar shows at once which commands wait for the run.
    SendMessage(WM_IDLEUPDATECMDUI);
    ShowProgress(10, 1);
    CRunOptions options = data.RunOptions();
    options.nUnlikeRule = nUnlikeRule;
    options.pPreview = pPreview;
    // A look asks nothing of blocks edited by hand: Preview shows them.
    if (pPreview)
        options.nEditedRule = RUN_UNLIKE_LEAVE;
    CFrameFrontEnd frontEnd(this, pReport, &data.m_nFileCount);
    CUpdateRun run(options, frontEnd);
    run.Run();
    data.m_summary = run.Summary();
    data.m_bStopped = data.m_summary.bStopped;
    data.m_nFileCount = data.m_summary.nPages;
    HideProgress();
    m_bRunning = FALSE;
    SendMessage(WM_IDLEUPDATECMDUI);
    return run.Summary();
}

void CMainFrame::Update(CMosaikerDoc* pDoc, int nUnlikeRule)
{
    CRunSummary summary = Run(pDoc, pDoc, nullptr, nUnlikeRule);
    pDoc->UpdateAllViews(nullptr, 0, nullptr);
    CString strOutcome;
    if (summary.bStopped) {
        CString strDone = Number(summary.nPages);
        LPCTSTR rglpsz[] = {strDone};
        AfxFormatPluralStrings(strOutcome, IDS_RUN_CANCELLED, m_nRunPages, rglpsz, 1);
    } else {
        // Each count in its own plural form; the blocks left unlike are
        // counted when there are some.
        strOutcome = AfxLoadString(IDS_RUN_PAGES_UPDATED, summary.nChanged) + ", " +
                     AfxLoadString(IDS_RUN_PAGES_FAILED, summary.nFailed) + ", " +
                     AfxLoadString(IDS_RUN_WARNINGS, summary.nWarnings);
        if (summary.nUnlikeBlocks > 0)
            strOutcome += ", " + AfxLoadString(IDS_RUN_BLOCKS_UNLIKE, summary.nUnlikeBlocks);
    }
    SetOutcome(strOutcome);
    if (summary.nFailed > 0)
        ShowFailures(pDoc, summary.nFailed);
}

void CMainFrame::OnUpdateFiles()
{
    CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument());
    if (!pDoc || m_bRunning)
        return;
    SetOutcome(CString());
    // Blocks unlike their script are found first and asked about.
    Update(pDoc, CDataObj::UNLIKE_ASK);
    // Last: closing destroys this frame.
    if (m_bCloseAfterRun)
        SendMessage(WM_CLOSE);
}

void CMainFrame::OnPreview()
{
    CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument());
    if (!pDoc || m_bRunning)
        return;
    SetOutcome(CString());
    // The preview's report is its own: the window's report stays the last
    // update's. Unlike blocks are shown in the dialog, not asked about.
    CMosaikerDoc preview;
    CPreviewSink sink(true);
    CRunSummary summary = Run(pDoc, &preview, &sink, CDataObj::UNLIKE_LEAVE);
    if (m_bCloseAfterRun) {
        SendMessage(WM_CLOSE);
        return;
    }
    if (summary.bStopped)
        return;
    CPreviewDlg dlg(&preview, summary, pDoc->m_data.m_strFolder, this);
    dlg.m_bFollowLinksOut = pDoc->m_data.m_bFollowLinksOut;
    dlg.m_nKeepRuns = pDoc->m_data.m_nKeepRuns;
    const intptr_t nAnswer = dlg.DoModal();
    if (nAnswer == IDOK)
        Update(pDoc, dlg.m_bReplaceUnlike ? CDataObj::UNLIKE_REPLACE : CDataObj::UNLIKE_LEAVE);
    // A block's text taken into its script puts the preview out of date: it
    // is looked at again (once for each text the user took), this one's
    // report dropped first.
    if (nAnswer == CThreeWayDlg::kTaken && !m_bCloseAfterRun) {
        preview.ClearReport();
        OnPreview();
        return;
    }
    if (m_bCloseAfterRun)
        SendMessage(WM_CLOSE);
}

namespace {
// The scan's progress on the frame's bar; Cancel and Esc stop it between pages.
class CFrameScanFrontEnd : public CScanFrontEnd {
public:
    explicit CFrameScanFrontEnd(CMainFrame* pFrame) : m_pFrame(pFrame) {}
    void OnProgressStart(int nPages) override { m_pFrame->ShowProgress(nPages, 1); }
    void OnPageDone() override { m_pFrame->StepProgress(); }
    void OnProgressEnd() override { m_pFrame->HideProgress(); }
    BOOL ContinueRun() override { return m_pFrame->ContinueRun(); }

private:
    CMainFrame* m_pFrame;
};
} // namespace

void CMainFrame::OnFindBlocks()
{
    CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument());
    if (!pDoc || m_bRunning)
        return;
    SetOutcome(CString());
    if (pDoc->m_data.m_strFolder.IsEmpty() || pDoc->m_data.m_strExtensions.IsEmpty()) {
        MessageBox(m_hWnd, AfxLoadString(IDS_BLOCKS_NO_FOLDER), AfxLoadString(AFX_IDS_APP_TITLE),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CScanOptions options = CScanOptions::Of(pDoc->m_data.RunOptions());
    m_bRunning = TRUE;
    m_bCancelRequested = FALSE;
    m_nLastPump = NowMillis();
    SendMessage(WM_IDLEUPDATECMDUI);
    CFrameScanFrontEnd frontEnd(this);
    CBlockScan scan(options, frontEnd);
    const int nResult = scan.Run();
    HideProgress();
    m_bRunning = FALSE;
    SendMessage(WM_IDLEUPDATECMDUI);
    if (m_bCloseAfterRun) {
        SendMessage(WM_CLOSE);
        return;
    }
    if (!nResult) {
        if (scan.Summary().bStopped)
            SetOutcome(AfxLoadString(IDS_BLOCKS_STOPPED));
        else
            MessageBox(m_hWnd, SystemText(GetLastError()), AfxLoadString(AFX_IDS_APP_TITLE),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFindBlocksDlg dlg(scan.Blocks(), scan.Summary(), pDoc, this);
    dlg.DoModal();
}

void CMainFrame::OnCancelUpdate()
{
    if (m_bRunning)
        m_bCancelRequested = TRUE;
}

void CMainFrame::OnUpdateCancelUpdate(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bRunning);
}

BOOL CMainFrame::ContinueRun()
{
    long long nNow = NowMillis();
    // With pages of 5 ms each, about every sixth call handles events.
    if (nNow - m_nLastPump >= kPumpMillis) {
        m_nLastPump = nNow;
        AfxPumpWaitingMessages();
    }
    // Read after the pumping, so a Cancel clicked during this very pause stops the run at once.
    return !m_bCancelRequested;
}

void CMainFrame::ShowFailures(CMosaikerDoc* pDoc, int nFailed)
{
    CString strText = AfxLoadString(IDS_RUN_FAILURES) + "\n";
    int nNamed = 0;
    for (int i = 0; i < pDoc->m_report.GetSize() && nNamed < kFailuresNamed; ++i) {
        if (pDoc->m_report.GetState(i) != SOURCE_FAILED)
            continue;
        CSource source;
        pDoc->m_report.GetSource(i, source);
        strText += "\n" + PrintableText(source.m_strFolder + source.m_strFileName) + ": " +
                   PrintableText(source.m_strFailure);
        ++nNamed;
    }
    if (nFailed > nNamed)
        strText += "\n" + AfxLoadString(IDS_RUN_MORE_FAILURES, nFailed - nNamed);
    ::MessageBox(m_hWnd, strText, AfxLoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONWARNING);
}

// There is no file to save: the settings go to the profile at once.
void CMainFrame::OnFileSave()
{
    if (CMosaikerDoc* pDoc = dynamic_cast<CMosaikerDoc*>(GetActiveDocument()))
        pDoc->m_data.Save();
}

// Fails without a document, a source folder or a journal folder, which is also what greys the Undo
// command. On success strJournal and run are both filled for the caller.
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
    SetOutcome(CString());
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
    LPCTSTR rglpszWhen[] = {strWhen};
    AfxFormatPluralStrings(strText, IDS_UNDO_ASK, run.m_nPages, rglpszWhen, 1);
    if (MessageBox(m_hWnd, strText, "Mosaiker", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    ShowProgress(10, 1);
    std::vector<CUndoPage> pages;
    UndoResult result = journal.Undo(run.m_nNumber, pages, this);
    HideProgress();
    if (result == UNDO_BUSY || result == UNDO_NO_RUN || result == UNDO_LATER_RUNS) {
        if (result == UNDO_BUSY)
            strText = journal.m_strBusy;
        else
            strText.Format("The update of %s cannot be undone: its journal cannot be read.",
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
    // The status bar keeps what Undo did until the next command.
    int nRestored = (int)pages.size() - nLeft;
    SetOutcome(AfxLoadString(IDS_UNDO_RESTORED, nRestored) + ", " + AfxLoadString(IDS_UNDO_LEFT, nLeft));
    strText.Empty();
    if (nLeft) {
        CString strLeft = Number(nLeft);
        LPCTSTR rglpsz[] = {strLeft};
        AfxFormatPluralStrings(strText, IDS_UNDO_NOT_RESTORED, (int)pages.size(), rglpsz, 1);
    }
    // A journal it could not wholly undo stays, with what is wrong.
    if (!journal.m_strKept.IsEmpty()) {
        CString strKept;
        strKept.Format("The update of %s is kept in the journal: %s.", (LPCTSTR)strWhen,
                       (LPCTSTR)journal.m_strKept);
        strText += (strText.IsEmpty() ? "" : "\n\n") + strKept;
    }
    if (!strText.IsEmpty())
        MessageBox(m_hWnd, strText, "Mosaiker", MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::ShowProgress(int nRange, int nStep)
{
    // Created only if there is no window yet; a second call during a run reuses the bar and just
    // resets its range, position and step.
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
    // Both bars sit at the bottom edge, so one gives way to the other; HideProgress reverses this.
    ShowControlBar(&m_wndStatusBar, FALSE, FALSE);
    ShowControlBar(&m_wndProgressBar, TRUE, FALSE);
    // Paint now: events wait until the run's first pause between pages.
    UpdateWindow();
}

void CMainFrame::HideProgress()
{
    if (!m_wndProgressBar.GetSafeHwnd())
        return;
    ShowControlBar(&m_wndProgressBar, FALSE, FALSE);
    ShowControlBar(&m_wndStatusBar, TRUE, FALSE);
    // With the window gone the handle is null, which makes a repeated HideProgress harmless and
    // lets the next ShowProgress create a new bar.
    m_wndProgressBar.DestroyWindow();
}

void CMainFrame::StepProgress()
{
    HWND hProgress = ::GetDlgItem(m_wndProgressBar.m_hWnd, IDC_PROGRESS);
    if (!hProgress)
        return;
    ::SendMessage(hProgress, PBM_STEPIT, 0, 0);
}

// Each walk of a run: a checking walk for unlike blocks comes first.
LRESULT CMainFrame::OnProgressStart(WPARAM wParam, LPARAM)
{
    m_nRunPages = (int)wParam;
    ShowProgress((int)wParam, 1);
    return 0;
}

// Each page of the run, once it is old or new for good.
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
