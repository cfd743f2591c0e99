#include "PagePool.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MosaikerDoc.h"

namespace {
// Beyond this many workers a run gets no faster: the disk and the folders'
// locks are the limit, and each worker costs its share of the files the
// process may keep open for commits.
const int kMaxDefaultWorkers = 8;
} // namespace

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
    void AfterReplace() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pKeeper->AfterReplace();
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
    CString strPath;
    std::shared_ptr<const CScriptArray> pScripts;
    CSource* pSource = nullptr; // the report entry that gets the scripts inserted
    CResult result;
    std::vector<CString> inserted;
    // What the search for blocks met, for the caller's observer.
    BOOL bOpened = FALSE;
    BOOL bFound = FALSE;
    CPageBlocks found;
    BOOL bDone = FALSE; // guarded by the pool's lock
};

class CPagePool::CWorker : public CPageDoneListener, public CPageObserver {
public:
    explicit CWorker(CPagePool& pool) : m_pool(pool)
    {
        const CSettings& settings = pool.m_settings;
        m_updater.SetCommitBatch(settings.nBatch);
        m_updater.SetPageDoneListener(this);
        if (settings.pObserver)
            m_updater.SetPageObserver(this);
        m_updater.SetDigestStore(settings.pDigests);
        m_updater.SetDigestLock(&pool.m_runLock);
        m_updater.SetSaveKeeper(pool.m_pKeeper.get());
        m_updater.SetReplaceUnlike(settings.bReplaceUnlike);
        m_updater.SetKeepLineEnds(settings.bKeepLineEnds);
        m_updater.KeepScripts(settings.bKeepScripts);
        m_updater.SetLookOnly(settings.bLookOnly);
        m_thread = std::thread([this] { Run(); });
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    void OnPageDone(int) override
    {
        CSlot* pSlot = m_pending.front();
        m_pending.pop_front();
        pSlot->result.outcome.m_failure = m_updater.m_failure;
        pSlot->result.outcome.m_dwError = m_updater.m_dwLastError;
        pSlot->result.bWritten = m_updater.m_bWritten;
        m_told.push_back(pSlot);
    }

    void OnPageOpened(const char*) override
    {
        if (m_pCurrent)
            m_pCurrent->bOpened = TRUE;
    }
    void OnPageBlocks(const char*, const CPageBlocks& found) override
    {
        if (m_pCurrent) {
            m_pCurrent->bFound = TRUE;
            m_pCurrent->found = found;
        }
    }

private:
    // Takes pages while there are any; when there are none, commits the
    // pages of its own that wait, so that none waits for pages that the walk
    // cannot hand out until the oldest is told.
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_pool.m_lock);
        for (;;) {
            if (m_pool.m_nNext < m_pool.m_slots.size()) {
                CSlot* pSlot = m_pool.m_slots[m_pool.m_nNext++].get();
                m_pool.m_done.notify_all();
                lock.unlock();
                Rewrite(pSlot);
                lock.lock();
            } else if (!m_pending.empty()) {
                lock.unlock();
                m_updater.CommitQueued();
                lock.lock();
            } else if (m_pool.m_bStop) {
                return;
            } else {
                m_pool.m_wake.wait(lock);
                continue;
            }
            if (!m_told.empty()) {
                for (CSlot* pSlot : m_told)
                    pSlot->bDone = TRUE;
                m_told.clear();
                m_pool.m_done.notify_all();
            }
        }
    }

    // The report entry of the worker's own document collects the scripts
    // inserted, as the caller's would.
    void Rewrite(CSlot* pSlot)
    {
        m_pCurrent = pSlot;
        m_doc.ClearReport();
        m_doc.AddSource("", "");
        m_pending.push_back(pSlot);
        m_updater.m_nUnlikeBlocks = 0;
        m_updater.m_nUnlikePages = 0;
        m_updater.m_firstUnlike.clear();
        m_updater.QueueFile(pSlot->pSource ? &m_doc : nullptr, pSlot->strPath, *pSlot->pScripts);
        pSlot->result.nUnlikeBlocks = m_updater.m_nUnlikeBlocks;
        pSlot->result.nUnlikePages = m_updater.m_nUnlikePages;
        pSlot->result.firstUnlike = m_updater.m_firstUnlike;
        if (m_doc.m_sources.GetSize() > 0) {
            const CSource* pSource = static_cast<const CSource*>(m_doc.m_sources.GetAt(0));
            for (int i = 0; i < pSource->m_scriptPaths.GetSize(); ++i)
                pSlot->inserted.push_back(pSource->m_scriptPaths.GetAt(i));
        }
        m_pCurrent = nullptr;
    }

    CPagePool& m_pool;
    CFileUpdater m_updater;
    CMosaikerDoc m_doc;
    CSlot* m_pCurrent = nullptr;  // the page being rewritten
    std::deque<CSlot*> m_pending; // given to the updater, result not yet told
    std::vector<CSlot*> m_told;   // told by the updater, not yet done for the pool
    std::thread m_thread;
};

CPagePool::CPagePool(int nWorkers, const CSettings& settings) : m_settings(settings)
{
    nWorkers = std::max(nWorkers, 1);
    m_settings.nBatch = std::max(m_settings.nBatch, 1);
    if (m_settings.pKeeper)
        m_pKeeper.reset(new CGuardedKeeper(m_settings.pKeeper, m_runLock));
    m_nMaxWaiting = (size_t)nWorkers * kWaitingPerWorker;
    m_nMaxInFlight = (size_t)nWorkers * (size_t)m_settings.nBatch + m_nMaxWaiting;
    // A thread the system refuses (std::system_error) leaves the pool with
    // the workers it has.
    try {
        for (int i = 0; i < nWorkers; ++i) {
            std::unique_ptr<CWorker> pWorker(new CWorker(*this));
            m_workers.push_back(std::move(pWorker));
        }
    } catch (const std::exception&) {
    }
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

// The caller's list may change between runs, never while pages are queued;
// a copy is kept while it stays the same.
std::shared_ptr<const CScriptArray> CPagePool::ScriptsFor(const CScriptArray& scripts)
{
    BOOL bSame = m_pScripts && m_pScripts->GetSize() == scripts.GetSize();
    for (int i = 0; bSame && i < scripts.GetSize(); ++i) {
        const CSctipt& a = m_pScripts->GetAt(i);
        const CSctipt& b = scripts.GetAt(i);
        bSame = a.m_strName == b.m_strName && a.m_strPath == b.m_strPath &&
                a.m_strBeginMark == b.m_strBeginMark && a.m_strEndMark == b.m_strEndMark;
    }
    if (!bSame)
        m_pScripts = std::make_shared<const CScriptArray>(scripts);
    return m_pScripts;
}

BOOL CPagePool::Queue(CMosaikerDoc* document, const char* path, const CScriptArray& scripts)
{
    std::unique_ptr<CSlot> pSlot(new CSlot);
    pSlot->strPath = path;
    pSlot->pScripts = ScriptsFor(scripts);
    if (document && document->m_sources.GetSize() > 0)
        pSlot->pSource = static_cast<CSource*>(document->m_sources.GetAt(document->m_sources.GetSize() - 1));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!HasRoom())
            return FALSE;
        m_slots.push_back(std::move(pSlot));
    }
    m_wake.notify_one();
    return TRUE;
}

BOOL CPagePool::HasRoom() const
{
    return m_slots.size() < m_nMaxInFlight && m_slots.size() - m_nNext < m_nMaxWaiting;
}

void CPagePool::WaitForRoomOrDone()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [this] { return HasRoom() || (!m_slots.empty() && m_slots.front()->bDone); });
}

BOOL CPagePool::TakeDone(CResult& result, BOOL bWait)
{
    std::unique_ptr<CSlot> pSlot;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (bWait)
            m_done.wait(lock, [this] { return m_slots.empty() || m_slots.front()->bDone; });
        if (m_slots.empty() || !m_slots.front()->bDone)
            return FALSE;
        pSlot = std::move(m_slots.front());
        m_slots.pop_front();
        --m_nNext;
    }
    Replay(*pSlot);
    if (pSlot->pSource) {
        for (const CString& strScript : pSlot->inserted)
            pSlot->pSource->m_scriptPaths.SetAtGrow(pSlot->pSource->m_scriptPaths.GetSize(), strScript);
    }
    result = pSlot->result;
    return TRUE;
}

void CPagePool::Replay(const CSlot& slot)
{
    CPageObserver* pObserver = m_settings.pObserver;
    if (!pObserver)
        return;
    const char* path = slot.strPath;
    pObserver->OnPageStart(path);
    if (slot.bOpened)
        pObserver->OnPageOpened(path);
    if (slot.bFound)
        pObserver->OnPageBlocks(path, slot.found);
}
