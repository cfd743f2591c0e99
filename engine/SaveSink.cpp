/*
 * Writes the new text of pages into save files and holds the finished ones back until they are
 * committed together. For each page Prepare makes the file, Begin opens it, Write converts and
 * writes the text, and End finishes the file and moves it into the waiting batch. With a keeper
 * set, two digests run along, one over the bytes written and one over the page's old bytes given
 * to Old. Commit puts the batch in place here; TakeBatch and CommitBatch split that work between
 * threads.
 */
#include "SaveSink.h"

#include <new>

#include "Error.h"

namespace {
// The text turned into bytes a piece at a time: a piece of up to kTextPiece
// bytes of text, at most twice as many bytes, is one write of the save.
const size_t kTextPiece = 32 * 1024;
} // namespace

CSaveSink::CSaveSink() : m_pTaken(new CSaveBatch)
{
}

CSaveSink::~CSaveSink() = default;

void CSaveSink::SetCommitBatch(int nPages)
{
    int nMax = CSaveBatch::GetWaitLimit();
    // The number is held between 1 and the batch's own limit, so 0 or a negative number commits
    // page by page.
    m_nBatch = nPages < 1 ? 1 : nPages > nMax ? nMax : nPages;
}

BOOL CSaveSink::Prepare(const CPageFile& page)
{
    m_pCurrent.reset(new CSaveFile);
    if (SetSaveTarget(*m_pCurrent, page))
        return TRUE;
    // The outcome is copied before the reset, as the reset destroys the file it is read from.
    CPageOutcome outcome = OutcomeOf(*m_pCurrent);
    m_pCurrent.reset();
    return Refuse(outcome.m_failure, outcome.m_dwError);
}

BOOL CSaveSink::Begin(const CPageFile&)
{
    // End moves the file out of m_pCurrent, so each page needs a Prepare of its own before Begin.
    if (!m_pCurrent)
        return Refuse(UPDATE_FAIL_SYSTEM, ERROR_INVALID_HANDLE);
    m_chLast = 0;
    m_nSize = 0;
    m_pSha.reset();
    m_pOldSha.reset();
    m_nOldSize = 0;
    if (m_pKeeper) {
        // With nothrow, a lack of memory gives null and becomes a refusal of this page, not an
        // exception.
        m_pSha.reset(new (std::nothrow) CSha256);
        m_pOldSha.reset(new (std::nothrow) CSha256);
        if (!m_pSha || !m_pOldSha) {
            m_pCurrent.reset();
            return Refuse(UPDATE_FAIL_SYSTEM, ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    if (m_pCurrent->Open())
        return TRUE;
    CPageOutcome outcome = OutcomeOf(*m_pCurrent);
    m_pCurrent.reset();
    return Refuse(outcome.m_failure, outcome.m_dwError);
}

void CSaveSink::Old(const char* bytes, size_t len)
{
    if (m_pOldSha)
        m_pOldSha->Add(bytes, len);
    m_nOldSize += (long long)len;
}

BOOL CSaveSink::WriteBytes(const char* data, size_t len)
{
    if (!m_pCurrent->WriteBytes(data, len))
        return FALSE;
    // Only bytes that were written are added, so digest and size describe the same content.
    if (m_pSha)
        m_pSha->Add(data, len);
    m_nSize += (long long)len;
    return TRUE;
}

BOOL CSaveSink::Write(const char* data, size_t len)
{
    if (!m_pCurrent)
        return Refuse(UPDATE_FAIL_SYSTEM, 0);
    size_t done = 0;
    do {
        size_t n = len - done < kTextPiece ? len - done : kTextPiece;
        // A line end can grow from one byte to two, so a piece of 32768 bytes of text needs room
        // for up to 65536.
        char bytes[2 * kTextPiece];
        size_t used = 0;
        // The byte before the piece goes along, from this call's data or from the last call, so a
        // line end split between two pieces is still seen as one.
        size_t taken = AfxTextToFileBytes(data + done, n, bytes, sizeof bytes, &used, m_lineEnd,
                                          done > 0 ? data[done - 1] : m_chLast);
        if (!WriteBytes(bytes, used)) {
            CPageOutcome outcome = OutcomeOf(*m_pCurrent);
            return Refuse(outcome.m_failure, outcome.m_dwError);
        }
        done += taken;
    } while (done < len);
    if (len > 0)
        m_chLast = data[len - 1];
    return TRUE;
}

BOOL CSaveSink::End(BOOL bComplete)
{
    // Moved into a local, the file is released on every early return and the sink holds no current
    // page afterwards.
    std::unique_ptr<CSaveFile> pFile = std::move(m_pCurrent);
    std::unique_ptr<CSha256> pSha = std::move(m_pSha);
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
    // Without a digest the keeper cannot record the text: it withholds the
    // page. Without the old one it reads the page itself.
    BYTE digest[CSha256::kSize], oldDigest[CSha256::kSize];
    // Final runs only when there is a digest object; otherwise the array stays unset and null is
    // passed on.
    BOOL bDigest = pSha && pSha->Final(digest);
    std::unique_ptr<CSha256> pOldSha = std::move(m_pOldSha);
    BOOL bOldDigest = pOldSha && pOldSha->Final(oldDigest);
    m_pTaken->Add(std::move(pFile), bDigest ? digest : nullptr, m_nSize, bOldDigest ? oldDigest : nullptr,
                  m_nOldSize);
    return TRUE;
}

void CSaveSink::Commit(std::vector<CPageOutcome>& outcomes)
{
    CommitBatch(*m_pTaken, m_pKeeper, outcomes);
}

std::unique_ptr<CSaveBatch> CSaveSink::TakeBatch()
{
    // The new batch is made before the swap: if that throws, the waiting pages are still in the
    // sink.
    std::unique_ptr<CSaveBatch> pBatch(new CSaveBatch);
    pBatch.swap(m_pTaken);
    return pBatch;
}

void CSaveSink::CommitBatch(CSaveBatch& batch, CSaveKeeper* pKeeper, std::vector<CPageOutcome>& outcomes)
{
    batch.CommitAll(pKeeper);
    // Outcomes are read after the commit and before Clear, and added behind those already in the
    // list.
    for (int i = 0; i < batch.GetCount(); ++i)
        outcomes.push_back(OutcomeOf(batch.GetFile(i)));
    batch.Clear();
}
