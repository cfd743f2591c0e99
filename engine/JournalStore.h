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
    // The update followed links out of its folder: its pages may lie outside it.
    BOOL m_bFollowLinksOut = FALSE;
    // Its manifest has sums (and so says where the folder was on the disk:
    // m_strRealFolder, or m_strFolder itself when that is empty).
    BOOL m_bSums = FALSE;
    CString m_strRealFolder;
    // Its manifest's first lines (the folder, the options) are as written,
    // as their sum tells; TRUE, too, for a manifest without sums and when
    // the lines were not checked.
    BOOL m_bHeadAsWritten = TRUE;
};

// A run's manifest as Undo reads it: every line whole and of its form,
// every batch's lines as the writer wrote them (their sum), a "closed"
// line last that counts the pages listed. The last lines of a run stopped
// while writing them are no damage: a batch is renamed only once its lines
// are on the disk, so none of theirs was.
struct CJournalManifest {
    CJournalRunInfo m_info;
    std::vector<CJournalPage> m_pages; // every whole page line, in the order written
    // The first thing found that the writer did not write, in words
    // ("line 7 of its manifest cannot be read"); empty when there is none.
    CString m_strDamage;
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
    // folder keeps (or gets, with bFolder) its trailing separator. Empty for
    // a relative path when the current folder cannot be told.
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
    // The whole manifest of a run, checked line by line; FALSE when it
    // cannot be read or is not one (its first three lines).
    BOOL ReadManifest(int nNumber, CJournalManifest& manifest) const;
    // The numbers of the runs after nNumber that replaced a page run
    // nNumber replaced, lowest first.
    std::vector<int> LaterRunsTouching(int nNumber) const;

    // Gives each page of run nNumber back its old text and mode, last
    // replaced first, and tells pProgressWnd (may be null) as the update
    // run does: WM_PROGRESS_START with the number of pages, a step after
    // each, the end. What the manifest says is checked, not trusted: a page
    // is restored only when its path lies inside the folder the run walked
    // (or the run followed links out of it), it holds the text the run
    // wrote, and its kept text is the one recorded; a page changed since is
    // left as it is. Only permission bits (mode & 0777) are given back.
    // Where the kept text is on the page's file system the kept file itself
    // goes back in the page's place, so Undo needs no room on the disk.
    // The run is removed afterwards unless something of it could not be
    // undone: a line of its manifest that cannot be read (or is not as
    // written), a page that failed (read-only, a system error: Undo can be
    // tried again, and the pages restored meanwhile count as restored then)
    // or was left for its kept text or its path, or a kept text no line
    // names that no other name on the disk holds; then m_strKept says why.
    // First, what stopped runs of the folder left beside its pages goes
    // (RemoveLeftTexts). pages: each page's outcome, in the order of their
    // paths. With its helpers in JournalUndo.cpp.
    UndoResult Undo(int nNumber, std::vector<CUndoPage>& pages, CWnd* pProgressWnd) const;
    // Of an undo that found its run or its folder busy: what holds it, in words.
    mutable CString m_strBusy;
    // Of an undo that kept its run in the journal: why, in words ("line 7
    // of its manifest cannot be read; 1 page could not be restored").
    mutable CString m_strKept;

    // What the runs of sourceFolder that did not close (not busy) left
    // beside their pages: a file under a temporary name of a page, whose
    // bytes are exactly the new text recorded for that page (a save named
    // but not renamed when the run stopped). Each goes, and is told in
    // removed. Only pages inside the folder the run walked are looked at,
    // each page's folder listed once. The caller holds the folder's lock.
    void RemoveLeftTexts(const char* sourceFolder, std::vector<CLeftText>& removed) const;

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
    // What ReadInfo, ReadPages and ReadManifest read: the head always; the
    // pages when pPages is given; with pDamage the lines are checked (their
    // sums too) and the first fault is told there.
    BOOL ReadRun(int nNumber, CJournalRunInfo& info, BOOL bHeadOnly, std::vector<CJournalPage>* pPages,
                 CString* pDamage) const;

    CString m_strFolder;
};
