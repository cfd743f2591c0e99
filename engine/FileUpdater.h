// CFileUpdater: reads the marks of a script file and rewrites one page so
// that each marked block holds the current text of its script file.
//
// What a rewrite leaves, case by case, in the order they are told (the
// result, then the page afterwards; no case leaves a temporary file beside it):
//   a stream left open cannot be closed                        0  untouched
//   page path over MAX_PATH                                    0  untouched
//   page cannot be opened or read, or is no regular file       0  untouched
//   no complete block, or only blocks like no script           1  untouched (bytes and time)
//   no block's script can be read                              0  untouched
//   the new text is the page's text, byte for byte (even for   1  untouched (bytes and time)
//   a read-only page: nothing has to be written)
//   path without "." in the file's name                        0  untouched
//   temporary path over MAX_PATH                               0  untouched
//   read-only page                                             0  untouched
//   temporary file cannot be created                           0  untouched
//   a write, flush, close, mode change, sync or rename fails   0  untouched
//   the folder's sync after the rename fails                   0  replaced
//   rewritten, but some block's script was missing             0  replaced, that block kept
//   rewritten                                                  1  replaced
// (A page whose text stays as it is but holds a block of a missing script
// is untouched and fails as the script missing.) A replaced page's new text
// was on disk before the rename (CSaveFile).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Afx.h"
#include "Blocks.h"
#include "PageSink.h"
#include "SaveSink.h"
#include "Sctipt.h"

class CDigestStore;
class CMosaikerDoc;
class CPagePool;

typedef CArray<CSctipt, const CSctipt&> CScriptArray;

// One block of a page as pass 2 writes it, in file order.
struct CBlock {
    crt_fpos_t m_posBegin = 0; // where its begin mark starts
    crt_fpos_t m_posEnd = 0;   // just after its end mark
    int m_nEntry = -1;         // the entry it belongs to, -1 when it is left unchanged
    CString m_strScript;       // full path of that entry's script (empty: left unchanged)
    // The text that replaces it, or null: the block keeps its lines.
    const CString* m_pText = nullptr;
};

// Watches pass 1 of UpdateFile, the search for blocks, so that a caller can
// warn of a page whose marks do not pair up as the user meant. An observer
// changes nothing of the rewrite.
class CPageObserver {
public:
    virtual ~CPageObserver() = default;
    // A page's rewrite starts, before it is opened; every page given to the
    // updater gets one call, in the order given.
    virtual void OnPageStart(const char* path) {}
    // The page was opened for reading; pass 1 starts.
    virtual void OnPageOpened(const char* path) {}
    // Pass 1 found the page's blocks and events (entries are indices into
    // the script list; a block with no owner is like none of its candidates
    // and left unchanged).
    virtual void OnPageBlocks(const char* path, const CPageBlocks& found) {}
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
    // receives the path of every script inserted and, in page order among
    // them, "line N: block unlike NAME left unchanged" for each block left
    // because it is like none of its candidates. The page is old or new for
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
    // A block like none of its candidates goes to the candidate it is most
    // like instead of keeping its lines, where that cannot take page text.
    void SetReplaceUnlike(BOOL bReplace) { m_bReplaceUnlike = bReplace; }
    // Each page is written with the line end its first line break has (LF
    // or CR LF), the script texts included; off, with CR LF throughout.
    void SetKeepLineEnds(BOOL bKeep) { m_bKeepLineEnds = bKeep; }
    // The digests of the script texts written into pages before (by the
    // scripts' absolute paths); each text written into a page that is put in
    // place on disk is added. Null (the default) knows and keeps none.
    void SetDigestStore(CDigestStore* pStore) { m_pDigests = pStore; }
    // Updaters that share a store take pLock around each look-up and
    // addition (null, the default: the store is this updater's alone).
    void SetDigestLock(std::mutex* pLock) { m_pDigestLock = pLock; }
    // With bKeep, each script's text is read once and kept while its file
    // stays as it is (its size and times); otherwise, and when it is turned
    // off, every page reads the scripts again.
    void KeepScripts(BOOL bKeep);
    // With bLook, a page is only searched for its blocks (the observer and
    // the unlike counts hear of them) and nothing goes to the sink.
    void SetLookOnly(BOOL bLook) { m_bLookOnly = bLook; }

    // Blocks like none of their candidates left with their lines, and the
    // pages that hold some, as pass 1 found them; the caller sets them to 0.
    int m_nUnlikeBlocks = 0;
    int m_nUnlikePages = 0;
    // The first of those blocks, in walk order, at most kFirstUnlike: where
    // each is and the script it is most like; the caller empties it.
    struct CUnlikeSeen {
        CString strPath;
        int nLine = 0;
        CString strLikest;
    };
    static const size_t kFirstUnlike = 5;
    std::vector<CUnlikeSeen> m_firstUnlike;
    // Pages written to disk are shown to pKeeper just before they replace
    // their files (null, the default: to no one). No preview has one.
    void SetSaveKeeper(CSaveKeeper* pKeeper) { m_saveSink.SetKeeper(pKeeper); }
    // New pages go to disk: no preview sink is set.
    BOOL IsSavingToDisk() const { return m_pSink == &m_saveSink; }
    // How many pages a run rewrites at once: 1 one after another on the
    // caller's thread, 0 (the default) CPagePool::DefaultWorkers().
    void SetWorkers(int nWorkers) { m_nWorkers = nWorkers; }
    int GetWorkers() const;
    // From StartWorkers to StopWorkers, pages queued for the disk are
    // rewritten by that many threads, each committing its own batches (of
    // the commit batch, fewer where the files the process may open do not
    // suffice for all of them); their results are still told in the
    // order queued, on this thread, and the page observer set now is told
    // each page's search for blocks just before its result. The script list
    // must not change while pages are queued. StopWorkers commits and tells
    // every page first.
    void StartWorkers();
    void StopWorkers();

    // Why the last page told (returned by UpdateFile, or given to the
    // page-done listener) failed.
    UpdateFailure m_failure = UPDATE_OK;
    // The last page told was given its new text (put in place, or taken by
    // a preview): FALSE for a page left as it was or refused.
    BOOL m_bWritten = FALSE;
    DWORD m_dwLastError = 0;

    CRTFILE* m_pInFile = nullptr;
    CRTFILE* m_pScriptFile = nullptr;
    char m_szLine[256];
    char m_szScriptLine[256];

private:
    // A page given to QueueFile whose result is not yet told.
    struct CQueuedPage {
        BOOL bTaken = FALSE;   // the sink holds it until its next Commit
        BOOL bWritten = FALSE; // the sink took its new text
        CPageOutcome outcome;
        // The texts written into it, by script, to be remembered once it is in place.
        std::vector<std::pair<CString, CTextDigest>> written;
    };
    // A script file's text as last read, and what the file looked like then.
    struct CScriptText {
        BOOL bText = FALSE;
        CString strText;
        BOOL bFound = FALSE;
        WIN32_FILE_ATTRIBUTE_DATA stamp = {};
        CString strKey; // its absolute path, the digest store's key
        unsigned nVersion = 0;
    };
    // What an entry's shape was made from.
    struct CShapeKey {
        std::string strPath;
        unsigned nVersion = 0;
        CString strBeginMark;
        CString strEndMark;
    };

    CQueuedPage Rewrite(CMosaikerDoc* document, const char* path, const CScriptArray& scripts);
    BOOL PrepareShapes(const CScriptArray& scripts);
    void Report(CMosaikerDoc* document, const CScriptArray& scripts, const CPageBlocks& found,
                const CArray<CBlock, const CBlock&>& blocks, BOOL bReplaced);
    const CScriptText& ScriptText(const std::string& strPath);
    BOOL WriteBlocks(CPageSink& sink, const CArray<CBlock, const CBlock&>& blocks);
    BOOL SameText(const char* path, AfxLineEnd lineEnd, const CArray<CBlock, const CBlock&>& blocks,
                  BOOL* pSame);
    CQueuedPage Fail(UpdateFailure failure, DWORD dwError = 0);
    BOOL WriteOut(CPageSink& sink, const char* data, size_t len);
    BOOL ReadScriptText(const char* path, CString& strText);
    void CommitTaken();
    void TellDone();
    void Tell(const CPageOutcome& outcome, BOOL bWritten);
    void TellPool(BOOL bWait);

    CSaveSink m_saveSink;
    CPageSink* m_pSink = &m_saveSink;
    CPageObserver* m_pObserver = nullptr;
    CPageDoneListener* m_pDone = nullptr;
    CDigestStore* m_pDigests = nullptr;
    std::mutex* m_pDigestLock = nullptr;
    BOOL m_bReplaceUnlike = FALSE;
    BOOL m_bKeepLineEnds = FALSE;
    BOOL m_bKeepScripts = FALSE;
    BOOL m_bLookOnly = FALSE;
    BOOL m_bWriting = FALSE; // a page's new text is going to the sink
    CPageOutcome m_writeFailure;
    std::deque<CQueuedPage> m_queue;
    int m_nTaken = 0; // pages of the queue that the sink holds

    // The scripts' texts by path, and the shapes of the entries of the list
    // last given (in list order), each with what it was made from.
    std::map<std::string, CScriptText> m_texts;
    unsigned m_nTextVersions = 0;
    std::vector<CScriptShape> m_shapes;
    std::vector<CShapeKey> m_shapeKeys;
    std::vector<const CScriptText*> m_entryTexts;
    int m_nWorkers = 0;
    std::unique_ptr<CPagePool> m_pPool;
};
