// CPagePool: the pages of a run rewritten by several threads at once, or one
// after the other on the run's own thread. Each worker has a file updater,
// the scripts' texts and a sink of its own; pages are handed out in walk
// order and their results told in that order, on the thread that queued
// them. The pool is the run's only reorder buffer.
//
// What the workers share is guarded: the list of pages in flight and their
// results by the pool's lock; the run's digest store (each worker looks its
// scripts up in it, the run adds to it as pages are told) and the run's
// journal (each worker's batch reaches it through a keeper that takes the
// lock) by a second lock, so that a batch's journal is written whole while
// the other workers go on. Everything the platform layer keeps for all
// threads (open streams, injected faults) has its own lock.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FileUpdater.h"
#include "SaveBatch.h"

class CPagePool {
public:
    // How the workers rewrite pages.
    struct CSettings {
        CRunScripts scripts;
        CRewriteOptions rewrite; // its digest lock is the pool's
        int nBatch = 1;          // pages of a worker written to disk that wait for one commit
        CSaveKeeper* pKeeper = nullptr;
        // A look instead of the disk: every page goes to it, on the
        // queueing thread (the pool then has no threads).
        CPageSink* pPreview = nullptr;
    };

    // nWorkers threads (fewer when the system refuses more); with 0, or
    // with a preview, each page is rewritten on the queueing thread as it
    // is queued.
    CPagePool(int nWorkers, const CSettings& settings);
    // Waits for the pages in flight, whose results are then dropped.
    ~CPagePool();
    CPagePool(const CPagePool&) = delete;
    CPagePool& operator=(const CPagePool&) = delete;

    // Hands the page out; FALSE, doing nothing, while too many are in
    // flight (WaitForRoomOrDone, then take the pages done).
    // The page strFileName of the open folder pFolder; bLink: it was a link
    // when listed, which is followed.
    BOOL Queue(const std::shared_ptr<CFolderRef>& pFolder, const CString& strFileName, BOOL bLink);
    void WaitForRoomOrDone();
    // The oldest page's result once it is old or new for good (waiting for
    // it with bWait, which also commits what waits on the queueing thread);
    // FALSE when no page is in flight or, without bWait, the oldest is not
    // done.
    BOOL TakeDone(CPageResult& result, BOOL bWait);
    // The lock of the digest store and the journal.
    std::mutex& RunLock() { return m_runLock; }

    // The hardware threads, up to the most that still make a run faster.
    static int DefaultWorkers();

private:
    struct CSlot;
    class CWorker;
    class CGuardedKeeper;

    // Pages handed out and not yet started, per worker: with this many the
    // workers never wait for the walk.
    enum { kWaitingPerWorker = 2 };
    // A worker takes up to this many waiting pages at once; a sleeping one is
    // woken once this many wait.
    enum { kTakeAtOnce = 4, kWakeAt = 4 };

    BOOL HasRoom() const;  // with m_lock held
    void WakeForWaiting(); // with m_lock held
    void Stop();

    CSettings m_settings;
    std::unique_ptr<CGuardedKeeper> m_pKeeper;
    size_t m_nMaxInFlight = 0;
    size_t m_nMaxWaiting = 0;

    mutable std::mutex m_lock;
    std::mutex m_runLock;                       // the digest store and the journal
    std::condition_variable m_wake;             // a page to take, or the end
    std::condition_variable m_done;             // a page done, or taken
    std::deque<std::unique_ptr<CSlot>> m_slots; // in walk order; guarded by m_lock
    size_t m_nNext = 0;                         // the first slot no worker has taken
    size_t m_nIdle = 0;                         // workers waiting for a page; guarded by m_lock
    BOOL m_bStop = FALSE;
    std::vector<std::unique_ptr<CWorker>> m_workers;
    std::unique_ptr<CWorker> m_pInline; // rewrites on the queueing thread
};
