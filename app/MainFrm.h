// CMainFrame: the main window with its menu, toolbar and status bar, the
// Properties, Preview and Update commands, and the progress bar (with its
// Cancel button) that takes the status bar's place while a run goes.
#pragma once

#include "ControlBars.h"
#include "DataObj.h"
#include "Journal.h"

class CCmdUI;

class CMosaikerDoc;
class CPreviewSink;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // While a run goes only Cancel, Exit and the bars' commands are taken.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    // The idle text is the last run's outcome until the next command.
    void GetMessageString(UINT nID, CString& rMessage) const override;

    // The progress bar: shown with a range and step (re-showing resets it),
    // stepped, hidden with the status bar back.
    void ShowProgress(int nRange, int nStep);
    void HideProgress();
    void StepProgress();

    // Between pages: handles what the user did meanwhile (repaints, Esc, the
    // Cancel button) and tells whether the run goes on.
    BOOL ContinueRun();
    // The document's update with its report, progress bar and outcome.
    // nUnlikeRule: what becomes of blocks unlike their script
    // (CDataObj::UNLIKE_...): asked after a look at every page (Update), or
    // given (Preview's OK).
    void Update(CMosaikerDoc* pDoc, int nUnlikeRule);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CDialogBar m_wndProgressBar; // has a window only while a run goes
    BOOL m_bRunning = FALSE;
    BOOL m_bCancelRequested = FALSE;
    CString m_strOutcome; // the status bar's idle text after a run

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnProperties();
    void OnUpdateFiles();
    void OnPreview();
    // Tools > Find Shared Blocks...: the scan, with the progress bar, then its dialog.
    void OnFindBlocks();
    void OnCancelUpdate();
    void OnUpdateCancelUpdate(CCmdUI* pCmdUI);
    void OnFileSave();
    // Edit > Undo: undoes the last update of the current source folder.
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    LRESULT OnProgressStart(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressEnd(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Runs the document's update, or with pPreview its preview, into the
    // report of pReport, with the progress bar; what it did.
    CRunSummary Run(CMosaikerDoc* pDoc, CMosaikerDoc* pReport, CPreviewSink* pPreview, int nUnlikeRule);
    // A box naming the first pages that failed, with why.
    void ShowFailures(CMosaikerDoc* pDoc, int nFailed);
    void SetOutcome(const CString& strOutcome);

    int m_nRunPages = 0; // the run's count of pages
    BOOL m_bCloseAfterRun = FALSE;
    long long m_nLastPump = 0;

    // The newest kept run of the document's source folder; with bHeadOnly
    // its pages are not counted.
    BOOL FindUndoRun(CString& strJournal, CJournalRunInfo& run, BOOL bHeadOnly);
};
