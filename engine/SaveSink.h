// CSaveSink: the new text of pages to disk, each through a CSaveFile. The
// sink turns the text into the page's bytes (its line ends, as m_lineEnd
// says) and, for a keeper, takes their SHA-256 as it writes them. Pages
// taken wait, their text complete, in a CSaveBatch until Commit puts them
// all in place with one wait for the disk; a keeper (the journal of the run)
// is shown them, with each new text's digest and size, just before.
#pragma once

#include <memory>

#include "Digest.h"
#include "PageSink.h"
#include "SaveBatch.h"

class CSaveSink : public CPageSink {
public:
    CSaveSink();
    // Waiting pages are dropped and stay as they were.
    ~CSaveSink() override;

    BOOL Prepare(const CPageFile& page) override;
    BOOL Begin(const CPageFile& page) override;
    BOOL Write(const char* data, size_t len) override;
    BOOL End(BOOL bComplete) override;
    void Commit(std::vector<CPageOutcome>& outcomes) override;
    int GetCommitBatch() const override { return m_nBatch; }
    BOOL WritesPages() const override { return TRUE; }
    // With a keeper, the page's own bytes, for their digest: the keeper
    // then needs not read the page again.
    BOOL WantsOld() const override { return m_pKeeper != nullptr; }
    void Old(const char* bytes, size_t len) override;

    // At most as many as a CSaveBatch lets wait.
    void SetCommitBatch(int nPages);
    // The pages taken since the last Commit, to be put in place on another
    // thread (CommitBatch) while this sink takes the next ones.
    std::unique_ptr<CSaveBatch> TakeBatch();
    // Commit of a batch TakeBatch gave: the outcome of each of its pages.
    static void CommitBatch(CSaveBatch& batch, CSaveKeeper* pKeeper, std::vector<CPageOutcome>& outcomes);
    // Null (the default) keeps nothing; otherwise each new text's digest is
    // taken as it is written, for the keeper.
    void SetKeeper(CSaveKeeper* pKeeper) { m_pKeeper = pKeeper; }
    CSaveKeeper* GetKeeper() const { return m_pKeeper; }

private:
    BOOL WriteBytes(const char* data, size_t len);

    int m_nBatch = 1;
    CSaveKeeper* m_pKeeper = nullptr;
    std::unique_ptr<CSaveFile> m_pCurrent; // the page being written
    char m_chLast = 0;                     // its last byte of text, for the line-end rule
    long long m_nSize = 0;                 // its bytes written
    std::unique_ptr<CSha256> m_pSha;       // their digest so far, with a keeper
    std::unique_ptr<CSha256> m_pOldSha;    // the page's own bytes' so far, with a keeper
    long long m_nOldSize = 0;
    std::unique_ptr<CSaveBatch> m_pTaken;
};
