// CPagePool: the pages of a run rewritten by several threads at once. Each
// worker has a file updater and a save sink of its own; pages are handed
// out in walk order and their results told in that order, on the thread that
// queued them, exactly as one file updater would tell them.
//
// What the workers share is guarded: the list of pages in flight and their
// results by the pool's lock; the run's digest store (each worker's updater
// takes the lock around its look-ups and additions) and the run's journal
// (each worker's batch reaches it through a keeper that takes the lock) by
// a second lock, so that a batch's journal is written whole while the other
// workers go on. The script list is copied into the pool (a worker never reads the
// caller's), the report entries and the caller's page observer are only
// reached on the queueing thread, from what a worker recorded, and
// everything the platform layer keeps for all threads (open streams,
// injected faults) has its own lock.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FileUpdater.h"

class CSource;

class CPagePool {
public:
    // How the workers rewrite pages, as the caller's updater would.
    struct CSettings {
        int nBatch = 1; // pages of a worker written to disk that wait for one commit
        // Told what each page's search for blocks met, just before its result.
        CPageObserver* pObserver = nullptr;
        CDigestStore* pDigests = nullptr;
        CSaveKeeper* pKeeper = nullptr;
        BOOL bReplaceUnlike = FALSE;
        BOOL bKeepLineEnds = FALSE;
        BOOL bKeepScripts = FALSE;
        BOOL bLookOnly = FALSE;
    };
    // What became of a page, as its updater told it.
    struct CResult {
        CPageOutcome outcome;
        BOOL bWritten = FALSE;
        int nUnlikeBlocks = 0;
        int nUnlikePages = 0;
        std::vector<CFileUpdater::CUnlikeSeen> firstUnlike;
    };

    // nWorkers threads (fewer when the system refuses more).
    CPagePool(int nWorkers, const CSettings& settings);
    // Waits for the pages in flight, whose results are then dropped.
    ~CPagePool();
    CPagePool(const CPagePool&) = delete;
    CPagePool& operator=(const CPagePool&) = delete;

    // Hands the page out; FALSE, doing nothing, while too many are in
    // flight (WaitForRoomOrDone, then tell the pages done). The scripts
    // inserted go to the document's last report entry as it is now.
    BOOL Queue(CMosaikerDoc* document, const char* path, const CScriptArray& scripts);
    void WaitForRoomOrDone();
    // The oldest page's outcome once it is done (waiting for it with bWait),
    // after its report entry got its scripts and the observer was told its
    // search for blocks; FALSE when no page is in flight or, without bWait,
    // the oldest is not done.
    BOOL TakeDone(CResult& result, BOOL bWait);
    const CSettings& GetSettings() const { return m_settings; }
    // The workers the system let the pool start; with none it takes no page.
    int GetWorkerCount() const { return (int)m_workers.size(); }

    // The hardware threads, up to the most that still make a run faster.
    static int DefaultWorkers();

private:
    struct CSlot;
    class CWorker;
    class CGuardedKeeper;

    // Pages handed out and not yet started, per worker: with this many the
    // workers never wait for the walk.
    enum { kWaitingPerWorker = 2 };

    BOOL HasRoom() const; // with m_lock held
    void Stop();
    std::shared_ptr<const CScriptArray> ScriptsFor(const CScriptArray& scripts);
    void Replay(const CSlot& slot);

    CSettings m_settings;
    std::unique_ptr<CGuardedKeeper> m_pKeeper;
    std::shared_ptr<const CScriptArray> m_pScripts;
    size_t m_nMaxInFlight;
    size_t m_nMaxWaiting;

    mutable std::mutex m_lock;
    std::mutex m_runLock;                       // the digest store and the journal
    std::condition_variable m_wake;             // a page to take, or the end
    std::condition_variable m_done;             // a page done, or taken
    std::deque<std::unique_ptr<CSlot>> m_slots; // in walk order; guarded by m_lock
    size_t m_nNext = 0;                         // the first slot no worker has taken
    BOOL m_bStop = FALSE;
    std::vector<std::unique_ptr<CWorker>> m_workers;
};
