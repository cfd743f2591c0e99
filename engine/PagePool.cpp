#include "PagePool.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "SaveSink.h"

namespace {
// Beyond this many workers a run gets no faster: the disk and the folders'
// locks are the limit, and each worker costs its share of the files the
// process may keep open for commits.
const int kMaxDefaultWorkers = 8;

} // namespace

CPageResult FolderFailure(const char* folder, DWORD dwError)
{
    CPageResult result;
    result.m_strFolder = folder;
    result.m_outcome = CPageOutcome{UPDATE_FAIL_LIST, dwError};
    return result;
}

const char* const kLinkOutText = "leads outside the source folder: skipped";
const char* const kNotAPageText = "not a page (a FIFO, device or socket): skipped";
const char* const kOwnerLostText = "its owner or group could not be kept: it now belongs to you";

CPageResult LinkOutNote(const char* path)
{
    CPageResult result;
    const char* pSep = std::strrchr(path, AFX_PATH_SEP);
    const bool bFolder = pSep && pSep[1] == 0;
    const char* pName = bFolder || !pSep ? path + std::strlen(path) : pSep + 1;
    result.m_strFolder = CString(path, (int)(pName - path));
    result.m_strFileName = pName;
    result.m_warnings.push_back(CReportWarning{0, kLinkOutText, FALSE});
    return result;
}

// A page's own failure (a missing script) stays unless putting it in place
// failed.
void CommitOutcome(CPageResult& result, const CPageOutcome& outcome)
{
    const BOOL bInPlace = outcome.m_failure == UPDATE_OK || outcome.m_failure == UPDATE_FAIL_NOT_DURABLE;
    if (!bInPlace) {
        result.m_written.clear();
        result.m_bBlocks = FALSE;
    }
    if (outcome.m_failure != UPDATE_OK)
        result.m_outcome = outcome;
    if (bInPlace && outcome.m_bOwnerLost)
        result.m_warnings.push_back(CReportWarning{0, kOwnerLostText, FALSE});
    const UpdateFailure failure = result.m_outcome.m_failure;
    result.m_bChanged = result.m_bWritten && (failure == UPDATE_OK || failure == UPDATE_FAIL_SCRIPT_MISSING ||
                                              failure == UPDATE_FAIL_NOT_DURABLE);
    result.m_bTaken = FALSE;
}

// The run's journal, reached by one worker's batch at a time. A page that
// another worker's batch has recorded but not yet renamed waits for that
// rename before it is recorded again, so that the journal's lines of a page
// follow the order it was replaced and Undo gives back the text it had
// before the run; other batches rename without waiting for each other.
class CPagePool::CGuardedKeeper : public CSaveKeeper {
public:
    CGuardedKeeper(CSaveKeeper* pKeeper, std::mutex& lock) : m_pKeeper(pKeeper), m_lock(lock) {}
    void BeforeReplace(CSaveItem* const* items, int nItems) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_renamed.wait(guard, [&] {
            for (int i = 0; i < nItems; ++i)
                if (m_recorded.count(items[i]->m_pFile->GetTarget().str()))
                    return false;
            return true;
        });
        m_pKeeper->BeforeReplace(items, nItems);
        std::vector<std::string>& mine = m_byWorker[std::this_thread::get_id()];
        for (int i = 0; i < nItems; ++i)
            if (m_recorded.insert(items[i]->m_pFile->GetTarget().str()).second)
                mine.push_back(items[i]->m_pFile->GetTarget().str());
    }
    void AfterReplace(CSaveItem* const* items, int nItems) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pKeeper->AfterReplace(items, nItems);
            auto it = m_byWorker.find(std::this_thread::get_id());
            if (it != m_byWorker.end()) {
                for (const std::string& strTarget : it->second)
                    m_recorded.erase(strTarget);
                m_byWorker.erase(it);
            }
        }
        m_renamed.notify_all();
    }

private:
    CSaveKeeper* m_pKeeper;
    std::mutex& m_lock;
    std::condition_variable m_renamed;
    std::set<std::string> m_recorded; // targets recorded, their renames to come
    std::map<std::thread::id, std::vector<std::string>> m_byWorker;
};

// One page in flight. The queueing thread fills it and hands it out; from
// then until bDone the worker that took it alone touches it.
struct CPagePool::CSlot {
    CPageFile page;
    CPageResult result;
    BOOL bDone = FALSE; // guarded by the pool's lock
};

// A file updater with the scripts' texts and a sink of its own; on a thread
// of its own, or called on the queueing thread. A batch the disk takes is
// put in place on the worker's committer thread while the worker rewrites
// the next, so the wait for the disk's syncs hides the work on the pages:
// one batch at a time in each.
class CPagePool::CWorker {
public:
    CWorker(CPagePool& pool, BOOL bThread) : m_pool(pool)
    {
        const CSettings& settings = pool.m_settings;
        m_options = settings.rewrite;
        m_options.pDigestLock = &pool.m_runLock;
        m_saveSink.SetCommitBatch(settings.nBatch);
        m_saveSink.SetKeeper(pool.m_pKeeper.get());
        m_pSink = settings.pPreview ? settings.pPreview : &m_saveSink;
        if (!settings.pPreview) {
            // Without a committer (the system refuses the thread) batches
            // are put in place on the worker's own thread.
            try {
                m_committer = std::thread([this] { CommitBatches(); });
            } catch (const std::exception&) {
            }
        }
        if (bThread)
            m_thread = std::thread([this] { Run(); });
    }
    ~CWorker()
    {
        Join();
        {
            std::lock_guard<std::mutex> lock(m_commitLock);
            m_bQuit = TRUE;
        }
        m_commitWake.notify_all();
        if (m_committer.joinable())
            m_committer.join();
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Rewrites the page; one the sink took waits for a commit, which comes
    // once the sink has a batch.
    void Rewrite(CSlot* pSlot)
    {
        // The script files are looked at again once a batch: a script
        // changed while the run goes reaches the next batch's pages.
        if (m_nRewritten++ % std::max(1, m_pool.m_settings.nBatch) == 0)
            m_texts.Expire();
        pSlot->result =
            m_updater.Rewrite(pSlot->page, m_pool.m_settings.scripts, m_texts, *m_pSink, m_options);
        if (pSlot->result.m_bTaken) {
            m_pending.push_back(pSlot);
            if ((int)m_pending.size() >= m_pSink->GetCommitBatch())
                Commit();
        } else {
            m_done.push_back(pSlot);
        }
    }
    // Puts the pages the sink holds in place: hands them to the committer
    // once the batch before them is in place, or, without one, at once.
    void Commit()
    {
        if (m_pending.empty())
            return;
        if (!m_committer.joinable()) {
            std::vector<CPageOutcome> outcomes;
            m_pSink->Commit(outcomes);
            Finish(m_pending, outcomes);
            m_done.insert(m_done.end(), m_pending.begin(), m_pending.end());
            m_pending.clear();
            return;
        }
        std::unique_lock<std::mutex> lock(m_commitLock);
        m_commitDone.wait(lock, [this] { return !m_pJob; });
        m_pJob = m_saveSink.TakeBatch();
        m_jobSlots.swap(m_pending);
        m_pending.clear();
        lock.unlock();
        m_commitWake.notify_all();
    }
    // Returns once no batch of this worker is being put in place.
    void WaitForCommits()
    {
        std::unique_lock<std::mutex> lock(m_commitLock);
        m_commitDone.wait(lock, [this] { return !m_pJob; });
    }
    BOOL HasPending() const { return !m_pending.empty(); }
    // The pages rewritten or committed since the last call, done for the pool.
    void MarkDone()
    {
        std::lock_guard<std::mutex> lock(m_pool.m_lock);
        for (CSlot* pSlot : m_done)
            pSlot->bDone = TRUE;
        m_done.clear();
    }

private:
    static void Finish(const std::vector<CSlot*>& slots, const std::vector<CPageOutcome>& outcomes)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            CommitOutcome(slots[i]->result,
                          i < outcomes.size() ? outcomes[i] : CPageOutcome{UPDATE_FAIL_SYSTEM, 0});
    }
    // The committer: each batch handed over, put in place, its pages done.
    void CommitBatches()
    {
        std::unique_lock<std::mutex> lock(m_commitLock);
        for (;;) {
            m_commitWake.wait(lock, [this] { return m_pJob || m_bQuit; });
            if (!m_pJob)
                return;
            lock.unlock();
            std::vector<CPageOutcome> outcomes;
            CSaveSink::CommitBatch(*m_pJob, m_saveSink.GetKeeper(), outcomes);
            Finish(m_jobSlots, outcomes);
            {
                std::lock_guard<std::mutex> poolLock(m_pool.m_lock);
                for (CSlot* pSlot : m_jobSlots)
                    pSlot->bDone = TRUE;
            }
            m_pool.m_done.notify_all();
            lock.lock();
            m_pJob.reset();
            m_jobSlots.clear();
            m_commitDone.notify_all();
        }
    }

    // Takes pages while there are any; when there are none, commits the
    // pages of its own that wait, so that none waits for pages that the walk
    // cannot hand out until the oldest is told.
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_pool.m_lock);
        for (;;) {
            if (m_pool.m_nNext < m_pool.m_slots.size()) {
                // Where many wait, a few at a time: fewer turns of the lock
                // and fewer wakes for the thread that queues them.
                const size_t nAwake = std::max<size_t>(1, m_pool.m_workers.size() - m_pool.m_nIdle);
                const size_t nTake = std::min<size_t>(
                    kTakeAtOnce, std::max<size_t>(1, (m_pool.m_slots.size() - m_pool.m_nNext) / nAwake));
                CSlot* taken[kTakeAtOnce];
                for (size_t i = 0; i < nTake; ++i)
                    taken[i] = m_pool.m_slots[m_pool.m_nNext++].get();
                m_pool.m_done.notify_all();
                lock.unlock();
                for (size_t i = 0; i < nTake; ++i)
                    Rewrite(taken[i]);
                lock.lock();
            } else if (HasPending()) {
                lock.unlock();
                Commit();
                lock.lock();
            } else if (m_pool.m_bStop) {
                lock.unlock();
                WaitForCommits();
                return;
            } else {
                ++m_pool.m_nIdle;
                m_pool.m_wake.wait(lock);
                --m_pool.m_nIdle;
                continue;
            }
            lock.unlock();
            MarkDone();
            lock.lock();
            m_pool.m_done.notify_all();
        }
    }

    CPagePool& m_pool;
    CFileUpdater m_updater;
    CScriptTexts m_texts;
    CRewriteOptions m_options;
    CSaveSink m_saveSink;
    CPageSink* m_pSink;
    int m_nRewritten = 0;
    std::vector<CSlot*> m_pending; // taken by the sink, not yet committed
    std::vector<CSlot*> m_done;    // done, not yet marked so for the pool
    std::thread m_thread;
    // The batch being put in place and its pages, guarded by m_commitLock.
    std::thread m_committer;
    std::mutex m_commitLock;
    std::condition_variable m_commitWake; // a batch to put in place, or the end
    std::condition_variable m_commitDone; // the batch is in place
    std::unique_ptr<CSaveBatch> m_pJob;
    std::vector<CSlot*> m_jobSlots;
    BOOL m_bQuit = FALSE;
};

CPagePool::CPagePool(int nWorkers, const CSettings& settings) : m_settings(settings)
{
    m_settings.nBatch = std::max(m_settings.nBatch, 1);
    if (m_settings.pKeeper)
        m_pKeeper.reset(new CGuardedKeeper(m_settings.pKeeper, m_runLock));
    if (nWorkers < 1 || m_settings.pPreview) {
        m_pInline.reset(new CWorker(*this, FALSE));
        return;
    }
    m_nMaxWaiting = (size_t)nWorkers * kWaitingPerWorker;
    // A worker's batch being put in place and the one it fills.
    m_nMaxInFlight = (size_t)nWorkers * 2 * (size_t)m_settings.nBatch + m_nMaxWaiting;
    // A thread the system refuses (std::system_error) leaves the pool with
    // the workers it has; with none, the pages are rewritten inline.
    try {
        for (int i = 0; i < nWorkers; ++i) {
            std::unique_ptr<CWorker> pWorker(new CWorker(*this, TRUE));
            m_workers.push_back(std::move(pWorker));
        }
    } catch (const std::exception&) {
    }
    if (m_workers.empty())
        m_pInline.reset(new CWorker(*this, FALSE));
}

CPagePool::~CPagePool()
{
    Stop();
}

void CPagePool::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = TRUE;
    }
    m_wake.notify_all();
    for (std::unique_ptr<CWorker>& pWorker : m_workers)
        pWorker->Join();
    m_workers.clear();
}

int CPagePool::DefaultWorkers()
{
    int n = (int)std::thread::hardware_concurrency();
    return n < 1 ? 1 : std::min(n, kMaxDefaultWorkers);
}

BOOL CPagePool::Queue(const std::shared_ptr<CFolderRef>& pFolder, const CString& strFileName, BOOL bLink)
{
    std::unique_ptr<CSlot> pSlot(new CSlot);
    pSlot->page.m_pFolder = pFolder;
    pSlot->page.m_strName = strFileName;
    pSlot->page.m_strPath = pFolder->Path() + strFileName;
    pSlot->page.m_bLink = bLink;
    if (m_pInline) {
        CSlot* p = pSlot.get();
        m_slots.push_back(std::move(pSlot));
        m_pInline->Rewrite(p);
        m_pInline->MarkDone();
        return TRUE;
    }
    // A worker still awake takes the page before it sleeps, so one is woken
    // only when all sleep or a few pages wait: a wake costs the walk more
    // than a page queued.
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!HasRoom())
            return FALSE;
        m_slots.push_back(std::move(pSlot));
        bWake = m_nIdle > 0 && (m_nIdle == m_workers.size() || m_slots.size() - m_nNext >= kWakeAt);
    }
    if (bWake)
        m_wake.notify_one();
    return TRUE;
}

// Before the queueing thread waits: no page it queued waits for a worker
// that sleeps.
void CPagePool::WakeForWaiting()
{
    if (m_nIdle > 0 && m_nNext < m_slots.size())
        m_wake.notify_all();
}

BOOL CPagePool::HasRoom() const
{
    return m_slots.size() < m_nMaxInFlight && m_slots.size() - m_nNext < m_nMaxWaiting;
}

void CPagePool::WaitForRoomOrDone()
{
    if (m_pInline)
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    WakeForWaiting();
    m_done.wait(lock, [this] { return HasRoom() || (!m_slots.empty() && m_slots.front()->bDone); });
}

BOOL CPagePool::TakeDone(CPageResult& result, BOOL bWait)
{
    std::unique_ptr<CSlot> pSlot;
    if (m_pInline) {
        // Only this thread changes the list; the committer marks pages done
        // under the lock.
        std::unique_lock<std::mutex> lock(m_lock);
        if (bWait && !m_slots.empty() && !m_slots.front()->bDone) {
            lock.unlock();
            m_pInline->Commit();
            m_pInline->MarkDone();
            lock.lock();
            m_done.wait(lock, [this] { return m_slots.front()->bDone; });
        }
        if (m_slots.empty() || !m_slots.front()->bDone)
            return FALSE;
        pSlot = std::move(m_slots.front());
        m_slots.pop_front();
    } else {
        std::unique_lock<std::mutex> lock(m_lock);
        if (bWait) {
            WakeForWaiting();
            m_done.wait(lock, [this] { return m_slots.empty() || m_slots.front()->bDone; });
        }
        if (m_slots.empty() || !m_slots.front()->bDone)
            return FALSE;
        pSlot = std::move(m_slots.front());
        m_slots.pop_front();
        --m_nNext;
    }
    result = std::move(pSlot->result);
    return TRUE;
}
