// The store of the journal of the updates: for every run that replaced
// pages, the old text of each page it replaced, so that the whole run can be
// undone. CJournal lists the runs, reads their manifests (JournalManifest.h),
// tells a run being written or undone (busy), removes runs and keeps as many
// as a setting says; it undoes a run (JournalUndo.h). A run is written by
// CJournalRun (JournalRun.h).
//
// Layout: the journal folder is "journal" in the user's data folder (shared by
// the window program and the console). Each run is a folder in it named by
// its number in decimal ("1", "2", ...; a new run takes the next number after
// the highest). A run's folder holds "manifest" and the old text of each page
// it replaced, named by the page's number in the run ("1", "2", ...): a hard
// link to the old file made just before the page was renamed over, or a copy
// where no link can be made. The writer or an undo of a run holds its
// manifest locked. A run without its "closed" line was stopped in the middle.
#pragma once

#include <vector>

#include "Afx.h"
#include "JournalManifest.h"
#include "JournalUndo.h"

class CWnd;

// A kept run, as listed.
struct CJournalRunInfo {
    int m_nNumber = 0;
    long long m_tStarted = 0; // seconds since 1970
    CString m_strFolder;      // the source folder as walked, absolute
    int m_nPages = 0;         // pages replaced
    BOOL m_bClosed = FALSE;   // FALSE: stopped in the middle, or still going
    BOOL m_bBusy = FALSE;     // another run or undo holds it now
};

class CJournal {
public:
    enum { kMaxKeepRuns = 100 };        // the most runs a setting may keep
    enum { kMaxRunNumber = 999999999 }; // the highest number of a run's folder

    // "journal" in the data folder of the application's profile, with its
    // trailing separator; with bCreate the folders are made when missing.
    static BOOL DefaultFolder(CWinApp* pApp, CString& rFolder, BOOL bCreate);
    // An absolute form of a folder or path: the current folder in front of a
    // relative one, "." and ".." steps and doubled separators taken out; a
    // folder keeps (or gets, with bFolder) its trailing separator.
    static CString AbsolutePath(const char* path, BOOL bFolder);
    // "YYYY-MM-DD HH:MM:SS" in local time.
    static CString FormatTime(long long tSeconds);

    explicit CJournal(const char* folder);
    const CString& Folder() const { return m_strFolder; }

    // The kept runs, newest first; at most a bounded number are looked at.
    std::vector<CJournalRunInfo> ListRuns() const;
    BOOL FindRun(int nNumber, CJournalRunInfo& info) const;
    // The newest run of a source folder (compared in its absolute form);
    // with bHeadOnly its pages are not counted.
    BOOL FindLastRun(const char* sourceFolder, CJournalRunInfo& info, BOOL bHeadOnly = FALSE) const;
    // The page lines of a run, in the order written; FALSE when its
    // manifest cannot be read or is not one.
    BOOL ReadPages(int nNumber, std::vector<CJournalPage>& pages) const;
    // The numbers of the runs after nNumber that replaced a page run
    // nNumber replaced, lowest first.
    std::vector<int> LaterRunsTouching(int nNumber) const;

    // Gives each page of run nNumber back its old text and mode, last
    // replaced first, through a safe save, and tells pProgressWnd (may be
    // null) as the update run does: WM_PROGRESS_START with the number of
    // pages, a step after each, the end. A page whose text is no longer the
    // text the run wrote is left as it is. The run is removed afterwards,
    // unless some page failed for a reason that may pass (read-only, a
    // system error): then it stays, so that Undo can be tried again, and the
    // pages restored meanwhile count as restored then. Of a run stopped in
    // the middle, the new text of a page left under its temporary name
    // beside the page (the run stopped just before renaming it) goes too.
    // pages: each page's outcome, in the order of their paths. With its
    // helpers in JournalUndo.cpp.
    UndoResult Undo(int nNumber, std::vector<CUndoPage>& pages, CWnd* pProgressWnd) const;
    // Of an undo that found its run or its folder busy: what holds it, in words.
    mutable CString m_strBusy;

    // Removes the oldest runs so that nKeep remain; runs still being written
    // are neither counted nor removed.
    void ApplyRetention(int nKeep) const;
    BOOL RemoveRun(int nNumber) const;

    CString RunFolder(int nNumber) const;
    // The numbers of the run folders, lowest first.
    std::vector<int> RunNumbers() const;

private:
    // With bHeadOnly the pages are not counted.
    BOOL ReadInfo(int nNumber, CJournalRunInfo& info, BOOL bHeadOnly = FALSE) const;

    CString m_strFolder;
};
