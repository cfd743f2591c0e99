/*
 * Carries each page's new text through a CSaveFile: Prepare names it, Begin opens it, Write fills
 * it, and End moves it from m_pCurrent to m_taken to wait for Commit. Begin needs a successful
 * Prepare first.
 */
#include "SaveSink.h"

#include "Error.h"

CSaveSink::CSaveSink() = default;

CSaveSink::~CSaveSink() = default;

void CSaveSink::SetCommitBatch(int nPages)
{
    int nMax = CSaveFile::GetWaitLimit();
    // With a limit of 100, a request for 256 gives 100 and one for 0 gives 1.
    m_nBatch = nPages < 1 ? 1 : nPages > nMax ? nMax : nPages;
}

BOOL CSaveSink::Prepare(const char* path)
{
    m_pCurrent.reset(new CSaveFile);
    if (m_pCurrent->SetFileName(path))
        return TRUE;
    // Read before the reset, which destroys the file holding the reason.
    CPageOutcome outcome = OutcomeOf(*m_pCurrent);
    m_pCurrent.reset();
    return Refuse(outcome.m_failure, outcome.m_dwError);
}

BOOL CSaveSink::Begin(const char*)
{
    if (!m_pCurrent)
        return Refuse(UPDATE_FAIL_SYSTEM, ERROR_INVALID_HANDLE);
    m_pCurrent->SetLineEnd(m_lineEnd);
    m_pCurrent->SetDigest(m_pKeeper != nullptr);
    if (m_pCurrent->Open())
        return TRUE;
    CPageOutcome outcome = OutcomeOf(*m_pCurrent);
    m_pCurrent.reset();
    return Refuse(outcome.m_failure, outcome.m_dwError);
}

BOOL CSaveSink::Write(const char* data, size_t len)
{
    if (m_pCurrent && m_pCurrent->Write(data, len))
        return TRUE;
    // A file that fails here stays current, so End(FALSE) can still cancel it.
    CPageOutcome outcome = m_pCurrent ? OutcomeOf(*m_pCurrent) : CPageOutcome{UPDATE_FAIL_SYSTEM, 0};
    return Refuse(outcome.m_failure, outcome.m_dwError);
}

BOOL CSaveSink::End(BOOL bComplete)
{
    // Emptying the member first leaves no current page on any return below.
    std::unique_ptr<CSaveFile> pFile = std::move(m_pCurrent);
    if (!pFile)
        return Refuse(UPDATE_FAIL_SYSTEM, ERROR_INVALID_HANDLE);
    if (!bComplete) {
        pFile->Cancel();
        return FALSE;
    }
    if (!pFile->Finish()) {
        CPageOutcome outcome = OutcomeOf(*pFile);
        return Refuse(outcome.m_failure, outcome.m_dwError);
    }
    m_taken.push_back(std::move(pFile));
    return TRUE;
}

void CSaveSink::Commit(std::vector<CPageOutcome>& outcomes)
{
    std::vector<CSaveFile*> files;
    for (const std::unique_ptr<CSaveFile>& p : m_taken)
        files.push_back(p.get());
    CSaveFile::CommitAll(files.data(), (int)files.size(), m_pKeeper);
    // One outcome per page, in the order taken, read before the clear destroys the files.
    for (const std::unique_ptr<CSaveFile>& p : m_taken)
        outcomes.push_back(OutcomeOf(*p));
    m_taken.clear();
}
