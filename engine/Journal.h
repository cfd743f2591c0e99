// The journal of the updates: for every run that replaced pages, the old text
// of each page it replaced, so that the whole run can be undone.
//
// Layout: the journal folder is "journal" in the user's data folder (shared by
// the window program and the console). Each run is a folder in it named by
// its number in decimal ("1", "2", ...; a new run takes the next number after
// the highest). A run's folder holds "manifest" and the old text of each page
// it replaced, named by the page's number in the run ("1", "2", ...): a hard
// link to the old file made just before the page was renamed over, or a copy
// where no link can be made.
//
// The manifest is text with LF line ends:
//   Mosaiker journal 1
//   started <seconds since 1970>
//   folder <the source folder as walked, absolute>
//   page <kept> <mode> <old size> <old SHA-256> <new size> <new SHA-256> <path>
//   ...
//   closed <seconds since 1970> <pages>
// <kept> is the kept file's number, <mode> the page's permission bits in
// octal, the digests 64 lower-case hex digits, <path> the file replaced
// (absolute, links resolved); in the folder and the path a backslash, a CR
// and a LF are written as "\\", "\r" and "\n". The lines of a batch of pages
// are written and synced together before any of them is renamed, so a run
// stopped at any point still lists every page it replaced. A run without its "closed" line was stopped
// in the middle. A line of any other form is ignored.
#pragma once

#include <vector>

#include "Afx.h"
#include "Digest.h"
#include "SaveFile.h"

class CWnd;

// A page as its run's manifest records it.
struct CJournalPage {
    CString m_strPath; // the file replaced
    int m_nKept = 0;   // the kept file of its old text, in the run's folder
    DWORD m_dwMode = 0;
    long long m_nOldSize = 0;
    BYTE m_old[CSha256::kSize] = {};
    long long m_nNewSize = 0;
    BYTE m_new[CSha256::kSize] = {};
};

// A kept run, as listed.
struct CJournalRunInfo {
    int m_nNumber = 0;
    long long m_tStarted = 0; // seconds since 1970
    CString m_strFolder;      // the source folder as walked, absolute
    int m_nPages = 0;         // pages replaced
    BOOL m_bClosed = FALSE;   // FALSE: stopped in the middle, or still going
    BOOL m_bBusy = FALSE;     // another run or undo holds it now
};

// What undoing did with one page.
enum UndoOutcome {
    UNDO_RESTORED,     // it has the text it had before the run again
    UNDO_LEFT_CHANGED, // its text is not what the run wrote: left as it is
    UNDO_LEFT_GONE,    // it is gone: left so
    UNDO_LEFT_DAMAGED, // its kept text is missing or not what was kept: left as it is
    UNDO_FAILED,       // it could not be restored (read-only, a system error); may be tried again
};

struct CUndoPage {
    CString m_strPath;
    UndoOutcome m_outcome = UNDO_RESTORED;
    CString m_strReason; // in words, for every outcome but UNDO_RESTORED
};

// The result of an undo as a whole.
enum UndoResult {
    UNDO_DONE,       // every page restored; the run is removed
    UNDO_PARTLY,     // some page left or failed (see the pages)
    UNDO_NO_RUN,     // no such run (or its manifest cannot be read)
    UNDO_LATER_RUNS, // later runs replaced some of the same pages: undo them first
    UNDO_BUSY,       // the run is still being written or undone elsewhere
};

class CJournal {
public:
    enum { kMaxKeepRuns = 100 }; // the most runs a setting may keep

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
    // pages: each page's outcome, in the order of their paths.
    UndoResult Undo(int nNumber, std::vector<CUndoPage>& pages, CWnd* pProgressWnd) const;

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

// One run being written. Open it before the first page is replaced; as the
// keeper of the run's saves it is shown each batch of pages just before
// their renames (Keep and KeepBatch do the same for pages named by path);
// Close at the end.
class CJournalRun : public CSaveKeeper {
public:
    CJournalRun() = default;
    ~CJournalRun() override;
    CJournalRun(const CJournalRun&) = delete;
    CJournalRun& operator=(const CJournalRun&) = delete;

    // Makes the journal folder if needed and the run's folder and manifest,
    // written and synced. FALSE with the reason in m_strFailure (and the
    // system's code in m_dwError): then no page may be replaced.
    BOOL Open(const char* journalFolder, const char* sourceFolder);
    BOOL IsOpen() const { return m_hManifest != INVALID_HANDLE_VALUE; }

    // Pages about to be replaced, each by a text of m_nNewSize bytes whose
    // SHA-256 is m_new. Keeps each one's old text (a hard link to the file,
    // a copy where no link can be made), appends their manifest lines and
    // syncs the manifest and the run's folder once. Each item's m_bKept
    // tells whether it may be renamed now; a page whose text does not change
    // is not kept (m_bKept all the same). FALSE when some may not: after a
    // failure no later page is kept, as the journal no longer covers the run.
    struct CItem {
        CString m_strPath;
        BYTE m_new[CSha256::kSize] = {};
        long long m_nNewSize = 0;
        BOOL m_bKept = FALSE;
    };
    BOOL KeepBatch(std::vector<CItem>& items);
    // The pages of a batch of saves, their new texts on disk: one KeepBatch;
    // a page that could not be kept is withheld with the journal's code.
    void BeforeReplace(CSaveFile* const* files, int nFiles) override;

    // A run that kept nothing is removed; one that kept pages gets its
    // "closed" line (not after a failed KeepBatch: it then reads as stopped in
    // the middle), and then the oldest runs beyond nKeepRuns are removed (a
    // negative nKeepRuns removes none).
    void Close(int nKeepRuns);

    // A KeepBatch failed: every later one fails too.
    BOOL IsBroken() const { return m_bBroken; }

    DWORD m_dwError = 0;
    CString m_strFailure;

private:
    BOOL Fail(const CString& strWhat, DWORD dwError);
    BOOL KeepOne(CItem& item, CString& strLine);

    CString m_strJournal;
    CString m_strRun; // the run's folder, with its separator
    int m_nNumber = 0;
    HANDLE m_hManifest = INVALID_HANDLE_VALUE;
    HANDLE m_hFolder = INVALID_HANDLE_VALUE;
    int m_nNext = 0; // the number of the last kept file made
    int m_nKept = 0;
    BOOL m_bBroken = FALSE;
    BOOL m_bCopied = FALSE; // the batch being kept has copies to sync
};
