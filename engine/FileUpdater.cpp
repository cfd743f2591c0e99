#include "FileUpdater.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "MosaikerDoc.h"
#include "PagePool.h"

namespace {
const int kLineSize = 256;

// A mark as pass 1 looks for it in a piece.
struct CMarkKey {
    const char* p = nullptr;
    size_t n = 0;
    bool bLineEnd = false; // ends in "\n"

    explicit CMarkKey(const CString& mark)
        : p(mark), n((size_t)mark.GetLength()), bLineEnd(n > 0 && mark[(int)n - 1] == '\n')
    {
    }
    bool FoundIn(const char* line, size_t len) const
    {
        // A piece holds at most one "\n", as its last byte, so a mark that
        // ends in "\n" (as every mark read from a script does) can only be
        // its tail.
        if (bLineEnd)
            return len >= n && line[len - 1] == '\n' && line[len - n] == p[0] &&
                   std::memcmp(line + len - n, p, n) == 0;
        return AfxFindInLine(line, len, p, n) != nullptr;
    }
};

// An entry's two marks; an entry with an empty mark is never looked for,
// since an empty mark would be found in every line.
struct CEntryKeys {
    CMarkKey begin, end;
    bool bUsable;
    explicit CEntryKeys(const CSctipt& entry)
        : begin(entry.m_strBeginMark), end(entry.m_strEndMark), bUsable(begin.n > 0 && end.n > 0)
    {
    }
};

// Copies a mark line into a caller's buffer, cut to fit.
void CopyMark(char* dest, unsigned size, const char* line)
{
    if (size == 0)
        return;
    size_t n = std::strlen(line);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(dest, line, n);
    dest[n] = 0;
}

} // namespace

CFileUpdater::CFileUpdater() = default;

CFileUpdater::~CFileUpdater()
{
    m_pPool.reset();
    CloseAll();
    crt_flushall();
}

// crt_fclose releases the stream whatever its result, so a stream is never
// kept after a failed close: only the result tells of the failure.
int CFileUpdater::CloseAll()
{
    if (m_pScriptFile) {
        crt_fclose(m_pScriptFile);
        m_pScriptFile = nullptr;
    }
    if (!m_pInFile)
        return 1;
    int r = crt_fclose(m_pInFile);
    m_pInFile = nullptr;
    return r == 0 ? 1 : 0;
}

int CFileUpdater::ReadMarks(const char* path, char* beginMark, unsigned beginSize, char* endMark,
                            unsigned endSize)
{
    if (!CloseAll())
        return 0;
    m_pInFile = crt_fopen(path, "rt");
    if (!m_pInFile)
        return 0;
    if (beginSize)
        beginMark[0] = 0;
    if (endSize)
        endMark[0] = 0;
    BOOL bSeen = FALSE;
    size_t len = 0;
    while (crt_fgets(m_szLine, kLineSize, m_pInFile, &len)) {
        if (len == 0 || m_szLine[0] != '<')
            continue;
        if (!bSeen)
            CopyMark(beginMark, beginSize, m_szLine);
        else
            CopyMark(endMark, endSize, m_szLine);
        bSeen = TRUE;
    }
    CloseAll();
    return (beginSize && endSize && beginMark[0] && endMark[0]) ? 1 : 0;
}

int CFileUpdater::FileExists(const char* path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

CFileUpdater::CQueuedPage CFileUpdater::Fail(UpdateFailure failure, DWORD dwError)
{
    CloseAll();
    CQueuedPage page;
    page.outcome.m_failure = failure;
    page.outcome.m_dwError = dwError;
    return page;
}

BOOL CFileUpdater::WriteOut(const char* data, size_t len)
{
    if (m_pSink->Write(data, len))
        return TRUE;
    m_writeFailure.m_failure = m_pSink->m_failure;
    m_writeFailure.m_dwError = m_pSink->m_dwError;
    return FALSE;
}

// The text that replaces a block: the script from its first line that starts
// with "<" through the end of the line that holds its last such line, that
// line ended by one line break. FALSE when the script cannot be read or has
// no two such lines. A page reads each of its scripts once, when its blocks
// are about to be written, so the text is the script as it is then.
BOOL CFileUpdater::ReadScriptText(const char* path, CString& strText)
{
    strText.Empty();
    // Opening fails for a script that is missing or no regular file.
    m_pScriptFile = crt_fopen(path, "rt");
    if (!m_pScriptFile)
        return FALSE;
    std::string text;
    size_t nEnd = 0; // length of the text through the end-mark line so far
    BOOL bBegin = FALSE, bEnd = FALSE, bInEndLine = FALSE;
    size_t len = 0;
    while (crt_fgets(m_szScriptLine, kLineSize, m_pScriptFile, &len)) {
        BOOL bMark = len > 0 && m_szScriptLine[0] == '<';
        if (bMark && bBegin) {
            bEnd = TRUE;
            bInEndLine = TRUE;
        }
        bBegin = bBegin || bMark;
        if (bBegin)
            text.append(m_szScriptLine, len);
        if (bInEndLine) {
            nEnd = text.size();
            bInEndLine = !(len > 0 && m_szScriptLine[len - 1] == '\n');
        }
    }
    BOOL bReadError = crt_ferror(m_pScriptFile);
    crt_fclose(m_pScriptFile);
    m_pScriptFile = nullptr;
    if (bReadError || !bEnd)
        return FALSE;
    text.resize(nEnd);
    if (text.back() != '\n')
        text += '\n';
    strText = CString(text);
    return TRUE;
}

int CFileUpdater::CopyScript(const char* path)
{
    if (!m_bWriting)
        return 0;
    CString strText;
    if (!ReadScriptText(path, strText))
        return 0;
    return WriteOut(strText, (size_t)strText.GetLength()) ? 1 : 0;
}

void CFileUpdater::SetPageSink(CPageSink* pSink)
{
    CommitQueued();
    m_pSink = pSink ? pSink : &m_saveSink;
}

int CFileUpdater::UpdateFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts)
{
    CommitQueued();
    CPageDoneListener* pDone = m_pDone;
    m_pDone = nullptr;
    QueueFile(document, path, scripts);
    CommitQueued();
    m_pDone = pDone;
    return m_failure == UPDATE_OK ? 1 : 0;
}

int CFileUpdater::GetWorkers() const
{
    return m_nWorkers > 0 ? m_nWorkers : CPagePool::DefaultWorkers();
}

// A preview is one sink for every page: it stays on this thread.
void CFileUpdater::StartWorkers()
{
    StopWorkers();
    int nWorkers = GetWorkers();
    if (nWorkers <= 1 || m_pSink != &m_saveSink)
        return;
    // Each worker commits its own batches, as large as the run's while the
    // files the process may keep open for them allow.
    int nBatch = std::min(m_saveSink.GetCommitBatch(), CSaveFile::GetWaitLimit() / nWorkers);
    m_pPool.reset(new CPagePool(nWorkers, nBatch, m_pObserver));
    if (m_pPool->GetWorkerCount() == 0)
        m_pPool.reset();
}

void CFileUpdater::StopWorkers()
{
    CommitQueued();
    m_pPool.reset();
}

void CFileUpdater::TellPool(BOOL bWait)
{
    CPageOutcome outcome;
    while (m_pPool->TakeDone(outcome, bWait)) {
        m_failure = outcome.m_failure;
        m_dwLastError = outcome.m_dwError;
        if (m_pDone)
            m_pDone->OnPageDone(outcome.m_failure == UPDATE_OK ? 1 : 0);
    }
}

void CFileUpdater::QueueFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts)
{
    if (m_pPool && m_pSink == &m_saveSink) {
        while (!m_pPool->Queue(document, path, scripts)) {
            TellPool(FALSE);
            m_pPool->WaitForRoomOrDone();
        }
        TellPool(FALSE);
        return;
    }
    m_queue.push_back(Rewrite(document, path, scripts));
    if (m_queue.back().bTaken && ++m_nTaken >= m_pSink->GetCommitBatch())
        CommitTaken();
    TellDone();
}

void CFileUpdater::CommitQueued()
{
    if (m_pPool)
        TellPool(TRUE);
    if (m_nTaken > 0)
        CommitTaken();
    TellDone();
}

// The sink's outcomes belong to the taken pages of the queue, in order. A
// taken page keeps the failure it had already (a missing script) unless
// putting it in place failed.
void CFileUpdater::CommitTaken()
{
    std::vector<CPageOutcome> outcomes;
    m_pSink->Commit(outcomes);
    size_t nNext = 0;
    for (CQueuedPage& page : m_queue) {
        if (!page.bTaken)
            continue;
        page.bTaken = FALSE;
        CPageOutcome outcome =
            nNext < outcomes.size() ? outcomes[nNext++] : CPageOutcome{UPDATE_FAIL_SYSTEM, 0};
        if (outcome.m_failure != UPDATE_OK)
            page.outcome = outcome;
    }
    m_nTaken = 0;
}

// Tells the pages at the head of the queue whose results are known, in the
// order they were queued.
void CFileUpdater::TellDone()
{
    while (!m_queue.empty() && !m_queue.front().bTaken) {
        CPageOutcome outcome = m_queue.front().outcome;
        m_queue.pop_front();
        m_failure = outcome.m_failure;
        m_dwLastError = outcome.m_dwError;
        if (m_pDone)
            m_pDone->OnPageDone(outcome.m_failure == UPDATE_OK ? 1 : 0);
    }
}

CFileUpdater::CQueuedPage CFileUpdater::Rewrite(CMosaikerDoc* document, const char* path,
                                                const CScriptArray& scripts)
{
    if (m_pObserver)
        m_pObserver->OnPageStart(path);
    if (!CloseAll())
        return Fail(UPDATE_FAIL_SYSTEM, GetLastError());
    if (std::strlen(path) >= MAX_PATH)
        return Fail(UPDATE_FAIL_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
    m_pInFile = crt_fopen(path, "rt");
    if (!m_pInFile)
        return Fail(UPDATE_FAIL_SYSTEM, GetLastError());
    if (m_pObserver)
        m_pObserver->OnPageOpened(path);

    CArray<CBlock, const CBlock&> blocks;
    if (!FindBlocks(path, scripts, blocks))
        return Fail(UPDATE_FAIL_READ, GetLastError());
    if (blocks.GetSize() == 0) {
        CloseAll();
        return CQueuedPage();
    }
    // Refused before its scripts are read or anything is written; a preview
    // refuses what the save would.
    if (!m_pSink->Prepare(path))
        return Fail(m_pSink->m_failure, m_pSink->m_dwError);

    // A block whose script cannot give its text keeps its lines.
    // Each script of the page is read once, however many blocks it fills.
    CStringArray texts;
    int nReplaceable = 0;
    for (int i = 0; i < blocks.GetSize(); ++i) {
        CBlock& block = blocks.ElementAt(i);
        int nSame = i - 1;
        while (nSame >= 0 && blocks.GetAt(nSame).m_strScript != block.m_strScript)
            --nSame;
        if (nSame >= 0) {
            block.m_nText = blocks.GetAt(nSame).m_nText;
        } else {
            CString strText;
            if (ReadScriptText(block.m_strScript, strText))
                block.m_nText = texts.Add(strText);
        }
        if (block.m_nText >= 0)
            ++nReplaceable;
    }
    if (nReplaceable == 0)
        return Fail(UPDATE_FAIL_SCRIPT_MISSING);

    if (!m_pSink->Begin(path))
        return Fail(m_pSink->m_failure, m_pSink->m_dwError);
    m_bWriting = TRUE;
    m_writeFailure = CPageOutcome();
    BOOL bOk = WriteBlocks(document, blocks, texts);
    m_bWriting = FALSE;
    BOOL bTaken = m_pSink->End(bOk);
    CloseAll();
    if (!bTaken || !bOk) {
        CPageOutcome failure = bOk ? CPageOutcome{m_pSink->m_failure, m_pSink->m_dwError} : m_writeFailure;
        return Fail(failure.m_failure, failure.m_dwError);
    }
    CQueuedPage page;
    page.bTaken = TRUE;
    if (nReplaceable < blocks.GetSize())
        page.outcome.m_failure = UPDATE_FAIL_SCRIPT_MISSING;
    return page;
}

// Pass 1: the blocks of the page, in file order. The state goes on from
// entry to entry, so one line can close a block and open the next, or open
// and close one. FALSE when the page cannot be read to its end.
BOOL CFileUpdater::FindBlocks(const char* path, const CScriptArray& scripts,
                              CArray<CBlock, const CBlock&>& blocks)
{
    const int nEntries = scripts.GetSize();
    std::vector<CEntryKeys> keys;
    keys.reserve((size_t)nEntries);
    for (int i = 0; i < nEntries; ++i)
        keys.emplace_back(scripts.GetAt(i));
    BOOL bInside = FALSE;
    CBlock pending;
    size_t len = 0;
    crt_fpos_t pos = 0;
    // For the observer: the physical line of each piece read, and where the
    // open block began (a piece count tells a later piece of one line apart).
    int nLine = 0, nNextLine = 1, nPiece = 0;
    int nOpener = -1, nBeginLine = 0, nBeginPiece = 0;
    while (crt_fgets(m_szLine, kLineSize, m_pInFile, &len)) {
        nLine = nNextLine;
        ++nPiece;
        if (len > 0 && m_szLine[len - 1] == '\n')
            ++nNextLine;
        if (crt_fgetpos(m_pInFile, &pos) != 0)
            continue;
        for (int i = 0; i < nEntries; ++i) {
            const CEntryKeys& entry = keys[(size_t)i];
            if (!entry.bUsable)
                continue;
            if (!bInside) {
                if (entry.begin.FoundIn(m_szLine, len)) {
                    pending.m_posBegin = pos;
                    pending.m_strScript = scripts.GetAt(i).m_strPath + scripts.GetAt(i).m_strName;
                    bInside = TRUE;
                    nOpener = i;
                    nBeginLine = nLine;
                    nBeginPiece = nPiece;
                }
                continue;
            }
            BOOL bEnd = entry.end.FoundIn(m_szLine, len);
            // Inside a block the run ignores begin marks; a mark that is its
            // entry's end mark too only closes the block.
            if (m_pObserver && nPiece > nBeginPiece && entry.begin.FoundIn(m_szLine, len) &&
                !(bEnd && scripts.GetAt(i).m_strBeginMark == scripts.GetAt(i).m_strEndMark))
                m_pObserver->OnBeginInsideBlock(path, nLine, i, nBeginLine, nOpener);
            if (bEnd) {
                pending.m_posEnd = pos;
                blocks.Add(pending);
                bInside = FALSE;
                if (m_pObserver) {
                    m_pObserver->OnBlock(path, nBeginLine, nLine, nOpener, i);
                    if (i != nOpener && !keys[(size_t)nOpener].end.FoundIn(m_szLine, len))
                        m_pObserver->OnClosedByOtherEnd(path, nLine, i, nBeginLine, nOpener);
                }
            }
        }
    }
    if (crt_ferror(m_pInFile))
        return FALSE;
    if (bInside && m_pObserver)
        m_pObserver->OnUnclosedBlock(path, nBeginLine, nOpener);
    return TRUE;
}

// Pass 2: the lines outside the blocks, each script's text in place of its
// block. Several boundaries may fall on one line. FALSE when a write fails
// or the page cannot be read to its end, so that a part of it is never put
// in its place.
BOOL CFileUpdater::WriteBlocks(CMosaikerDoc* document, const CArray<CBlock, const CBlock&>& blocks,
                               const CStringArray& texts)
{
    BOOL bOk = TRUE;
    crt_rewind(m_pInFile);
    int nCur = 0;
    BOOL bInside = FALSE;
    size_t len = 0;
    crt_fpos_t pos = 0;
    while (bOk && crt_fgets(m_szLine, kLineSize, m_pInFile, &len)) {
        BOOL bHavePos = crt_fgetpos(m_pInFile, &pos) == 0;
        // A line is dropped only when every block it belongs to is replaced.
        BOOL bCovered = bInside;
        BOOL bKeep = bInside && blocks.GetAt(nCur).m_nText < 0;
        int nFirstEnding = nCur;
        while (bHavePos && nCur < blocks.GetSize()) {
            const CBlock& block = blocks.GetAt(nCur);
            if (!bInside) {
                if (pos != block.m_posBegin)
                    break;
                bInside = TRUE;
                bCovered = TRUE;
                bKeep = bKeep || block.m_nText < 0;
            }
            if (pos != block.m_posEnd)
                break;
            bInside = FALSE;
            ++nCur;
        }
        if (!bCovered || bKeep)
            bOk = WriteOut(m_szLine, len);
        for (int i = nFirstEnding; bOk && i < nCur; ++i) {
            const CBlock& block = blocks.GetAt(i);
            if (block.m_nText < 0)
                continue;
            const CString& strText = texts.GetAt(block.m_nText);
            bOk = WriteOut(strText, (size_t)strText.GetLength());
            if (bOk && document)
                document->AddScriptToLastSource(block.m_strScript);
        }
    }
    if (bOk && crt_ferror(m_pInFile)) {
        m_writeFailure.m_failure = UPDATE_FAIL_READ;
        m_writeFailure.m_dwError = GetLastError();
        bOk = FALSE;
    }
    return bOk;
}
