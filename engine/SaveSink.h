// CSaveSink: the new text of pages to disk, each through a CSaveFile. Pages
// taken wait, their text complete, until Commit puts them all in place with
// one wait for the disk; a keeper (the journal of the run) is shown them
// just before.
#pragma once

#include <memory>
#include <vector>

#include "PageSink.h"
#include "SaveFile.h"

class CSaveSink : public CPageSink {
public:
    CSaveSink();
    // Waiting pages are dropped and stay as they were.
    ~CSaveSink() override;

    BOOL Prepare(const char* path) override;
    BOOL Begin(const char* path) override;
    BOOL Write(const char* data, size_t len) override;
    BOOL End(BOOL bComplete) override;
    void Commit(std::vector<CPageOutcome>& outcomes) override;
    int GetCommitBatch() const override { return m_nBatch; }
    BOOL WritesPages() const override { return TRUE; }

    // At most as many as CSaveFile lets wait.
    void SetCommitBatch(int nPages);
    // Null (the default) keeps nothing; otherwise each new text's digest is
    // taken as it is written, for the keeper.
    void SetKeeper(CSaveKeeper* pKeeper) { m_pKeeper = pKeeper; }
    CSaveKeeper* GetKeeper() const { return m_pKeeper; }

private:
    int m_nBatch = 1;
    CSaveKeeper* m_pKeeper = nullptr;
    std::unique_ptr<CSaveFile> m_pCurrent; // the page being written
    std::vector<std::unique_ptr<CSaveFile>> m_taken;
};
