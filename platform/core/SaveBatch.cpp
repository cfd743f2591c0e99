// The portable half of CSaveBatch: the order of the steps of a batch's
// commit. The limit of waiting files is in SaveBatch_posix.cpp.
#include "SaveBatch.h"

#include <cstring>

CSaveBatch::CSaveBatch() = default;

CSaveBatch::~CSaveBatch() = default;

void CSaveBatch::Add(std::unique_ptr<CSaveFile> pFile, const BYTE* digest, long long nSize,
                     const BYTE* oldDigest, long long nOldSize)
{
    CSaveItem item;
    item.m_pFile = pFile.get();
    item.m_bDigest = digest != nullptr;
    if (digest)
        std::memcpy(item.m_digest, digest, CSha256::kSize);
    item.m_nSize = nSize;
    item.m_bOldDigest = oldDigest != nullptr;
    if (oldDigest)
        std::memcpy(item.m_oldDigest, oldDigest, CSha256::kSize);
    item.m_nOldSize = nOldSize;
    m_files.push_back(std::move(pFile));
    m_items.push_back(item);
}

void CSaveBatch::Clear()
{
    m_items.clear();
    m_files.clear();
}

void CSaveBatch::CommitAll(CSaveKeeper* pKeeper)
{
    // Every new text on disk first: after that, the files can be replaced
    // in any order and each is old or new whatever happens.
    std::vector<CSaveItem*> synced;
    for (CSaveItem& item : m_items)
        if (item.m_pFile->SyncText())
            synced.push_back(&item);
    // The last moment at which the targets still hold their old texts.
    if (pKeeper && !synced.empty())
        pKeeper->BeforeReplace(synced.data(), (int)synced.size());
    std::vector<CSaveFile*> committed;
    std::vector<const CSaveFile*> folders; // the first file of each folder
    for (CSaveItem* item : synced) {
        CSaveFile* f = item->m_pFile;
        // Withheld by the keeper, or failed: left as it is.
        if (!f->Replace())
            continue;
        committed.push_back(f);
        BOOL bSeen = FALSE;
        for (const CSaveFile* s : folders)
            bSeen = bSeen || s->GetFolder() == f->GetFolder();
        if (!bSeen)
            folders.push_back(f);
    }
    if (pKeeper && !synced.empty())
        pKeeper->AfterReplace(synced.data(), (int)synced.size());
    // The renames themselves on disk: each folder once.
    for (const CSaveFile* first : folders) {
        DWORD dwError = 0;
        if (first->SyncOwnFolder(&dwError))
            continue;
        for (CSaveFile* f : committed)
            if (f->GetFolder() == first->GetFolder())
                f->SetNotDurable(dwError);
    }
}
