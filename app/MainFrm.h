// CMainFrame: the main window with its menu, toolbar and status bar, the
// Properties and Update commands, and the progress bar that takes the
// status bar's place while an update runs.
#pragma once

#include "ControlBars.h"
#include "Journal.h"

class CCmdUI;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The progress bar: shown with a range and step (re-showing resets it),
    // stepped, hidden with the status bar back.
    void ShowProgress(int nRange, int nStep);
    void HideProgress();
    void StepProgress();

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CDialogBar m_wndProgressBar; // has a window only while an update runs

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnProperties();
    void OnUpdateFiles();
    void OnFileSave();
    // Edit > Undo: undoes the last update of the current source folder.
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    LRESULT OnProgressStart(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressEnd(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // The newest kept run of the document's source folder; with bHeadOnly
    // its pages are not counted.
    BOOL FindUndoRun(CString& strJournal, CJournalRunInfo& run, BOOL bHeadOnly);
};
