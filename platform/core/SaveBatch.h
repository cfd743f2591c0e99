// CSaveBatch: finished saves (CSaveFile) put in place together with one wait
// for the disk: every new text is synced, then a keeper (the journal of a
// run) is shown them while every target still holds its old text, then each
// is renamed over its target, then each folder is synced once.
#pragma once

#include <memory>
#include <vector>

#include "Digest.h"
#include "SaveFile.h"

// One file of a batch, with what a keeper records of its new text: the
// SHA-256 and the size of the bytes in the new file, as its writer took them.
struct CSaveItem {
    CSaveFile* m_pFile = nullptr;
    BOOL m_bDigest = FALSE; // FALSE: no digest was taken (m_digest is zeros)
    BYTE m_digest[CSha256::kSize] = {};
    long long m_nSize = 0;
    // The same of the target's bytes as its writer read them, when taken:
    // a keeper needs not read the target again.
    BOOL m_bOldDigest = FALSE;
    BYTE m_oldDigest[CSha256::kSize] = {};
    long long m_nOldSize = 0;
};

// Told by CommitAll at the last moment the targets of a batch still hold
// their old texts, when every new text of the batch is on disk: a journal
// keeps the old texts there. A file that must not replace its target is
// withheld (CSaveFile::Withhold); the others are renamed next.
class CSaveKeeper {
public:
    virtual ~CSaveKeeper() = default;
    // items[0, nItems): the files of the batch about to be renamed, in order.
    virtual void BeforeReplace(CSaveItem* const* items, int nItems) = 0;
    // After each BeforeReplace, once the batch's renames are done (before
    // their folders are synced), with the same items, each now replaced
    // (IsCommitted) or not: a keeper shared by several writers holds them
    // off from its record until the renames match it.
    virtual void AfterReplace(CSaveItem* const* items, int nItems) {}
};

class CSaveBatch {
public:
    CSaveBatch();
    // Files not committed are dropped: their targets stay as they were.
    ~CSaveBatch();
    CSaveBatch(const CSaveBatch&) = delete;
    CSaveBatch& operator=(const CSaveBatch&) = delete;

    // Takes a file after its Finish (a file not finished is kept but never
    // renamed), with the SHA-256 of its bytes (null: none taken) and their
    // number.
    // oldDigest (may be null) and nOldSize: the target's bytes as read.
    void Add(std::unique_ptr<CSaveFile> pFile, const BYTE* digest, long long nSize,
             const BYTE* oldDigest = nullptr, long long nOldSize = 0);
    int GetCount() const { return (int)m_items.size(); }
    const CSaveFile& GetFile(int i) const { return *m_items[(size_t)i].m_pFile; }
    // Drops every file, committed or not.
    void Clear();

    // Waits for every text, shows the keeper (may be null) the files whose
    // text is on disk, renames each of them that it did not withhold over its
    // target in the order added, then syncs each of their folders once.
    // Each file's outcome is as its Commit's would be.
    void CommitAll(CSaveKeeper* pKeeper = nullptr);

    // How many finished files may wait for CommitAll at once: each holds one
    // of the files the process may have open.
    static int GetWaitLimit();

private:
    std::vector<CSaveItem> m_items;
    std::vector<std::unique_ptr<CSaveFile>> m_files; // what m_items point to
};
