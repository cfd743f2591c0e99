// CFileUpdater: reads the marks of a script file and rewrites one page so
// that each marked block holds the current text of its script file.
//
// What a rewrite leaves, case by case (the result, then the page afterwards;
// no case leaves a temporary file beside it):
//   a stream left open cannot be closed                        0  untouched
//   page cannot be opened or read, or is no regular file       0  untouched
//   no complete block                                          1  untouched (bytes and time)
//   path without "." in the file's name                        0  untouched
//   path or temporary path over MAX_PATH                       0  untouched
//   read-only page                                             0  untouched
//   no block's script can be read                              0  untouched
//   temporary file cannot be created                           0  untouched
//   a write, flush, close, mode change, sync or rename fails   0  untouched
//   the folder's sync after the rename fails                   0  replaced
//   rewritten, but some block's script was missing             0  replaced, that block kept
//   rewritten                                                  1  replaced
// A replaced page's new text was on disk before the rename (CSaveFile).
#pragma once

#include <deque>
#include <vector>

#include "Afx.h"
#include "PageSink.h"
#include "SaveSink.h"
#include "Sctipt.h"

class CMosaikerDoc;

typedef CArray<CSctipt, const CSctipt&> CScriptArray;

// One block found in a page, in file order.
struct CBlock {
    crt_fpos_t m_posBegin = 0; // just after the line that holds the begin mark
    crt_fpos_t m_posEnd = 0;   // just after the line that holds the end mark
    CString m_strScript;       // full path of the script that replaces the block
    // The script's text (see CFileUpdater::ReadScriptText) in the page's
    // list of texts, or -1 when the script cannot give it.
    int m_nText = -1;
};

// Watches pass 1 of UpdateFile, the search for blocks, so that a caller can
// warn of a page whose marks do not pair up as the user meant. Lines are
// physical lines counted from 1; entries are indices into the script list.
// An observer changes nothing of the rewrite.
class CPageObserver {
public:
    virtual ~CPageObserver() = default;
    // A page's rewrite starts, before it is opened; every page given to the
    // updater gets one call, in the order given.
    virtual void OnPageStart(const char* path) {}
    // The page was opened for reading; pass 1 starts.
    virtual void OnPageOpened(const char* path) {}
    // A complete block, opened by nOpener's begin mark and closed by nCloser's end mark.
    virtual void OnBlock(const char* path, int nBeginLine, int nEndLine, int nOpener, int nCloser) {}
    // Closed by another entry's end mark, the opener's own not being in that line.
    virtual void OnClosedByOtherEnd(const char* path, int nLine, int nCloser, int nBeginLine, int nOpener) {}
    // A begin mark of nEntry in a line of the block that nOpener opened in an
    // earlier line; the run ignores it.
    virtual void OnBeginInsideBlock(const char* path, int nLine, int nEntry, int nBeginLine, int nOpener) {}
    // A begin mark with no end mark after it: the block is left as it is.
    virtual void OnUnclosedBlock(const char* path, int nBeginLine, int nOpener) {}
};

// Told of each page given to CFileUpdater::QueueFile, in the order given,
// once the page is old or new for good.
class CPageDoneListener {
public:
    virtual ~CPageDoneListener() = default;
    // The page's result, as UpdateFile returns it; meanwhile the updater's
    // m_failure and m_dwLastError tell why it failed.
    virtual void OnPageDone(int nResult) = 0;
};

class CFileUpdater {
public:
    CFileUpdater();
    // Pages still waiting for their commit are dropped and stay as they were.
    virtual ~CFileUpdater();
    CFileUpdater(const CFileUpdater&) = delete;
    CFileUpdater& operator=(const CFileUpdater&) = delete;

    int CloseAll();
    int ReadMarks(const char* path, char* beginMark, unsigned beginSize, char* endMark, unsigned endSize);
    int FileExists(const char* path);
    // Rewrites the page at path from scripts; the document (may be null)
    // receives the path of every script inserted. The page is old or new for
    // good when it returns (pages queued before it are committed first).
    int UpdateFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts);
    // As UpdateFile, for a run of many pages: the result goes to the page-done
    // listener instead, once the page is old or new for good. A page written
    // to disk waits there until the sink commits several together (see
    // SetCommitBatch) or CommitQueued is called, so that they cost one wait
    // for the disk.
    void QueueFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts);
    // Commits every waiting page and tells every result still due.
    void CommitQueued();
    // Writes the text of the script file at path into the page being
    // rewritten. Used by UpdateFile only; 0 outside a rewrite.
    int CopyScript(const char* path);

    // Where new pages go: a preview that compares or collects them, or null
    // (the default) for the disk. Waiting pages are committed first.
    void SetPageSink(CPageSink* pSink);
    // Null (the default) watches nothing.
    void SetPageObserver(CPageObserver* pObserver) { m_pObserver = pObserver; }
    void SetPageDoneListener(CPageDoneListener* pListener) { m_pDone = pListener; }
    // How many pages written to disk wait for one commit (1 commits each at once).
    void SetCommitBatch(int nPages) { m_saveSink.SetCommitBatch(nPages); }
    // Pages written to disk are shown to pKeeper just before they replace
    // their files (null, the default: to no one). No preview has one.
    void SetSaveKeeper(CSaveKeeper* pKeeper) { m_saveSink.SetKeeper(pKeeper); }
    // New pages go to disk: no preview sink is set.
    BOOL IsSavingToDisk() const { return m_pSink == &m_saveSink; }

    // Why the last page told (returned by UpdateFile, or given to the
    // page-done listener) failed.
    UpdateFailure m_failure = UPDATE_OK;
    DWORD m_dwLastError = 0;

    CRTFILE* m_pInFile = nullptr;
    CRTFILE* m_pScriptFile = nullptr;
    char m_szLine[256];
    char m_szScriptLine[256];

private:
    // A page given to QueueFile whose result is not yet told.
    struct CQueuedPage {
        BOOL bTaken = FALSE; // the sink holds it until its next Commit
        CPageOutcome outcome;
    };

    CQueuedPage Rewrite(CMosaikerDoc* document, const char* path, const CScriptArray& scripts);
    BOOL FindBlocks(const char* path, const CScriptArray& scripts, CArray<CBlock, const CBlock&>& blocks);
    BOOL WriteBlocks(CMosaikerDoc* document, const CArray<CBlock, const CBlock&>& blocks,
                     const CStringArray& texts);
    CQueuedPage Fail(UpdateFailure failure, DWORD dwError = 0);
    BOOL WriteOut(const char* data, size_t len);
    BOOL ReadScriptText(const char* path, CString& strText);
    void CommitTaken();
    void TellDone();

    CSaveSink m_saveSink;
    CPageSink* m_pSink = &m_saveSink;
    CPageObserver* m_pObserver = nullptr;
    CPageDoneListener* m_pDone = nullptr;
    BOOL m_bWriting = FALSE; // a page's new text is going to the sink
    CPageOutcome m_writeFailure;
    std::deque<CQueuedPage> m_queue;
    int m_nTaken = 0; // pages of the queue that the sink holds
};
