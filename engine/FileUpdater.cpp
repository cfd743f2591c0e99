#include "FileUpdater.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DigestStore.h"
#include "MosaikerDoc.h"
#include "PagePool.h"

namespace {
const int kLineSize = 256;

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

// The page's pieces for the finder, watching their line ends on the way:
// the line end of the first line break, and whether the text, written again
// with one line end or the other, would give each piece's bytes back. (A
// stream reads a CR LF as one "\n" and never splits it, so a piece ending
// in "\n" took one byte more from the file exactly when it was a CR LF.)
class CPageLines : public CLineSource {
public:
    explicit CPageLines(CRTFILE* pFile) : m_source(pFile) {}

    BOOL Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter) override
    {
        if (!m_source.Next(ppData, pLen, pPosAfter))
            return FALSE;
        Look(*ppData, *pLen, *pPosAfter);
        return TRUE;
    }
    BOOL Failed() const override { return m_source.Failed(); }

    // CR LF for a page without a line break.
    AfxLineEnd FirstLineEnd() const
    {
        return m_bBreak && !m_bFirstCrLf ? AFX_LINE_END_LF : AFX_LINE_END_CRLF;
    }
    // Every piece written with lineEnd would be the bytes it was read from.
    BOOL WrittenAsIs(AfxLineEnd lineEnd) const
    {
        return lineEnd == AFX_LINE_END_CRLF ? m_bCrLfAsIs : m_bLfAsIs;
    }

private:
    void Look(const char* p, size_t len, crt_fpos_t posAfter)
    {
        const crt_fpos_t nBytes = posAfter - m_posBefore;
        m_posBefore = posAfter;
        const bool bBreak = len > 0 && p[len - 1] == '\n';
        const bool bCrLf = bBreak && nBytes == (crt_fpos_t)len + 1;
        if (nBytes != (crt_fpos_t)len + (bCrLf ? 1 : 0))
            m_bCrLfAsIs = m_bLfAsIs = FALSE;
        if (bBreak) {
            if (!m_bBreak) {
                m_bBreak = TRUE;
                m_bFirstCrLf = bCrLf;
            }
            // Written as LF, a "\n" after a CR of the text is CR LF still.
            const char chBefore = len >= 2 ? p[len - 2] : m_chLast;
            m_bCrLfAsIs = m_bCrLfAsIs && bCrLf;
            m_bLfAsIs = m_bLfAsIs && bCrLf == (chBefore == '\r');
        }
        if (len > 0)
            m_chLast = p[len - 1];
    }

    CStreamLineSource m_source;
    crt_fpos_t m_posBefore = 0;
    char m_chLast = 0;
    BOOL m_bBreak = FALSE;
    BOOL m_bFirstCrLf = FALSE;
    BOOL m_bCrLfAsIs = TRUE;
    BOOL m_bLfAsIs = TRUE;
};

BOOL SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b)
{
    return a.dwFileAttributes == b.dwFileAttributes && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftCreationTime.dwLowDateTime == b.ftCreationTime.dwLowDateTime &&
           a.ftCreationTime.dwHighDateTime == b.ftCreationTime.dwHighDateTime;
}

// The digest store's key of a script: its absolute path, so that the window
// program and the console, started anywhere, share it.
CString FullPath(const char* path)
{
    char szFull[MAX_PATH];
    DWORD n = GetFullPathName(path, MAX_PATH, szFull, nullptr);
    return n > 0 && n < MAX_PATH ? CString(szFull) : CString(path);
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
    // The marks as the text written reads them: from the "<" of the first
    // and last mark lines.
    BOOL bSeen = FALSE, bFirst = TRUE, bLineStart = TRUE;
    size_t len = 0;
    while (crt_fgets(m_szLine, kLineSize, m_pInFile, &len)) {
        size_t at = MarkLineAt(m_szLine, len, bFirst, bLineStart);
        bFirst = FALSE;
        bLineStart = len > 0 && m_szLine[len - 1] == '\n';
        if (at == CMarkKey::npos)
            continue;
        if (!bSeen)
            CopyMark(beginMark, beginSize, m_szLine + at);
        else
            CopyMark(endMark, endSize, m_szLine + at);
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

BOOL CFileUpdater::WriteOut(CPageSink& sink, const char* data, size_t len)
{
    if (len == 0 || sink.Write(data, len))
        return TRUE;
    m_writeFailure.m_failure = sink.m_failure;
    m_writeFailure.m_dwError = sink.m_dwError;
    return FALSE;
}

// The text that replaces a block: the script from the "<" of its first mark
// line through the end of its end mark (blanks after it aside), so that the
// page keeps what stands before and after the marks on their lines. FALSE
// when the script cannot be read or has no two mark lines. Each page reads
// the scripts of the list before its blocks are looked for (a run keeps a
// text while its file looks the same), so the text is the script as it is
// then.
BOOL CFileUpdater::ReadScriptText(const char* path, CString& strText)
{
    strText.Empty();
    // Opening fails for a script that is missing or no regular file.
    m_pScriptFile = crt_fopen(path, "rt");
    if (!m_pScriptFile)
        return FALSE;
    std::string text;
    size_t len = 0;
    while (crt_fgets(m_szScriptLine, kLineSize, m_pScriptFile, &len))
        text.append(m_szScriptLine, len);
    BOOL bReadError = crt_ferror(m_pScriptFile);
    crt_fclose(m_pScriptFile);
    m_pScriptFile = nullptr;
    CScriptMarks marks;
    if (bReadError || !FindScriptMarks(text.data(), text.size(), marks))
        return FALSE;
    strText = CString(text.substr(marks.m_nBeginAt, marks.m_nEndAt - marks.m_nBeginAt));
    return TRUE;
}

int CFileUpdater::CopyScript(const char* path)
{
    if (!m_bWriting)
        return 0;
    CString strText;
    if (!ReadScriptText(path, strText))
        return 0;
    return WriteOut(*m_pSink, strText, (size_t)strText.GetLength()) ? 1 : 0;
}

void CFileUpdater::SetPageSink(CPageSink* pSink)
{
    CommitQueued();
    m_pSink = pSink ? pSink : &m_saveSink;
}

void CFileUpdater::KeepScripts(BOOL bKeep)
{
    m_bKeepScripts = bKeep;
    if (!bKeep) {
        m_texts.clear();
        m_shapes.clear();
        m_shapeKeys.clear();
        m_entryTexts.clear();
    }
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
    int nBatch = std::min(m_saveSink.GetCommitBatch(), CSaveBatch::GetWaitLimit() / nWorkers);
    CPagePool::CSettings settings;
    settings.nBatch = nBatch;
    settings.pObserver = m_pObserver;
    settings.pDigests = m_pDigests;
    settings.pKeeper = m_saveSink.GetKeeper();
    settings.bReplaceUnlike = m_bReplaceUnlike;
    settings.bKeepLineEnds = m_bKeepLineEnds;
    settings.bKeepScripts = m_bKeepScripts;
    settings.bLookOnly = m_bLookOnly;
    m_pPool.reset(new CPagePool(nWorkers, settings));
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
    CPagePool::CResult result;
    while (m_pPool->TakeDone(result, bWait)) {
        m_nUnlikeBlocks += result.nUnlikeBlocks;
        m_nUnlikePages += result.nUnlikePages;
        for (const CUnlikeSeen& seen : result.firstUnlike)
            if (m_firstUnlike.size() < kFirstUnlike)
                m_firstUnlike.push_back(seen);
        Tell(result.outcome, result.bWritten);
    }
}

// What the last page told became of it, and the listener hears of it.
void CFileUpdater::Tell(const CPageOutcome& outcome, BOOL bWritten)
{
    m_failure = outcome.m_failure;
    m_dwLastError = outcome.m_dwError;
    m_bWritten = bWritten;
    if (m_pDone)
        m_pDone->OnPageDone(outcome.m_failure == UPDATE_OK ? 1 : 0);
}

void CFileUpdater::QueueFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts)
{
    if (m_pPool && m_pSink == &m_saveSink && m_pPool->GetSettings().bLookOnly == m_bLookOnly) {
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
// putting it in place failed. The texts of a page put in place are
// remembered as written.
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
        BOOL bInPlace = outcome.m_failure == UPDATE_OK || outcome.m_failure == UPDATE_FAIL_NOT_DURABLE;
        if (bInPlace && m_pDigests && !page.written.empty()) {
            std::unique_lock<std::mutex> lock;
            if (m_pDigestLock)
                lock = std::unique_lock<std::mutex>(*m_pDigestLock);
            for (const auto& written : page.written)
                m_pDigests->Add(written.first, written.second);
        }
        page.written.clear();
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
        BOOL bWritten = m_queue.front().bWritten;
        m_queue.pop_front();
        // A missing script kept its block, the other blocks were written.
        Tell(outcome,
             bWritten && (outcome.m_failure == UPDATE_OK || outcome.m_failure == UPDATE_FAIL_SCRIPT_MISSING ||
                          outcome.m_failure == UPDATE_FAIL_NOT_DURABLE));
    }
}

// A script's text as it is now: read again unless it is kept and its file
// looks as it did. Its version changes only when the text does.
const CFileUpdater::CScriptText& CFileUpdater::ScriptText(const std::string& strPath)
{
    CScriptText& text = m_texts[strPath];
    WIN32_FILE_ATTRIBUTE_DATA stamp = {};
    BOOL bFound = GetFileAttributesEx(strPath.c_str(), GetFileExInfoStandard, &stamp);
    if (text.nVersion && m_bKeepScripts && bFound && text.bFound && SameStamp(stamp, text.stamp))
        return text;
    CString strText;
    BOOL bText = ReadScriptText(strPath.c_str(), strText);
    if (!text.nVersion || bText != text.bText || strText != text.strText) {
        text.bText = bText;
        text.strText = strText;
        text.nVersion = ++m_nTextVersions;
    }
    text.bFound = bFound;
    text.stamp = stamp;
    if (text.strKey.IsEmpty())
        text.strKey = FullPath(strPath.c_str());
    return text;
}

// The shape of each entry of the list, made again only when its script's
// text or its marks changed; the texts written before as the store holds
// them now.
BOOL CFileUpdater::PrepareShapes(const CScriptArray& scripts)
{
    try {
        const size_t nEntries = (size_t)scripts.GetSize();
        BOOL bRemade = m_shapes.size() != nEntries;
        m_shapes.resize(nEntries);
        m_shapeKeys.resize(nEntries);
        m_entryTexts.assign(nEntries, nullptr);
        for (size_t i = 0; i < nEntries; ++i) {
            const CSctipt& entry = scripts.GetAt((int)i);
            std::string strPath = (entry.m_strPath + entry.m_strName).str();
            const CScriptText& text = ScriptText(strPath);
            m_entryTexts[i] = &text;
            CScriptShape& shape = m_shapes[i];
            CShapeKey& key = m_shapeKeys[i];
            if (key.nVersion != text.nVersion || key.strPath != strPath ||
                key.strBeginMark != entry.m_strBeginMark || key.strEndMark != entry.m_strEndMark) {
                key.strPath = strPath;
                key.nVersion = text.nVersion;
                key.strBeginMark = entry.m_strBeginMark;
                key.strEndMark = entry.m_strEndMark;
                shape = CScriptShape();
                shape.m_strBeginMark = entry.m_strBeginMark;
                shape.m_strEndMark = entry.m_strEndMark;
                if (text.bText)
                    MakeScriptShape(text.strText, (size_t)text.strText.GetLength(), shape);
                bRemade = TRUE;
            }
            std::unique_lock<std::mutex> lock;
            if (m_pDigests && m_pDigestLock)
                lock = std::unique_lock<std::mutex>(*m_pDigestLock);
            const std::vector<CTextDigest>* pWritten = m_pDigests ? m_pDigests->Find(text.strKey) : nullptr;
            if (pWritten)
                shape.m_written = *pWritten;
            else
                shape.m_written.clear();
        }
        // Each shape counts the begin marks of every entry in its text.
        if (bRemade)
            LinkShapes(m_shapes);
        return TRUE;
    } catch (...) {
        m_shapes.clear();
        m_shapeKeys.clear();
        m_entryTexts.clear();
        return FALSE;
    }
}

// What the report shows of a page, in page order: the script of each block
// replaced (when the page's new text is in place or was its text already)
// and each block left because it is like none of its candidates.
void CFileUpdater::Report(CMosaikerDoc* document, const CScriptArray& scripts, const CPageBlocks& found,
                          const CArray<CBlock, const CBlock&>& blocks, BOOL bReplaced)
{
    if (!document)
        return;
    for (int i = 0; i < blocks.GetSize(); ++i) {
        const CBlock& block = blocks.GetAt(i);
        if (block.m_nEntry < 0) {
            const CFoundBlock& f = found.m_blocks[(size_t)i];
            CString strLine;
            strLine.Format("line %d: block unlike %s left unchanged", f.m_nBeginLine,
                           (LPCTSTR)scripts.GetAt(f.m_nLikest).m_strName);
            document->AddScriptToLastSource(strLine);
        } else if (bReplaced && block.m_pText) {
            document->AddScriptToLastSource(block.m_strScript);
        }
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

    // Pass 1: the scripts as they are now, then the page's blocks.
    if (!PrepareShapes(scripts))
        return Fail(UPDATE_FAIL_SYSTEM, ERROR_NOT_ENOUGH_MEMORY);
    CPageLines lines(m_pInFile);
    CPageBlocks found;
    if (!FindBlocks(lines, m_shapes, m_bReplaceUnlike, found))
        return Fail(UPDATE_FAIL_READ, GetLastError());
    if (m_pObserver)
        m_pObserver->OnPageBlocks(path, found);

    // A block whose script cannot give its text keeps its lines, and so
    // does a block like none of its candidates.
    CArray<CBlock, const CBlock&> blocks;
    int nReplaced = 0, nMissing = 0, nUnlike = 0;
    for (const CFoundBlock& f : found.m_blocks) {
        CBlock block;
        block.m_posBegin = f.m_posBegin;
        block.m_posEnd = f.m_posEnd;
        block.m_nEntry = f.m_nOwner;
        if (f.m_nOwner >= 0) {
            const CSctipt& entry = scripts.GetAt(f.m_nOwner);
            block.m_strScript = entry.m_strPath + entry.m_strName;
            const CScriptText* pText = m_entryTexts[(size_t)f.m_nOwner];
            if (pText->bText) {
                block.m_pText = &pText->strText;
                ++nReplaced;
            } else {
                ++nMissing;
            }
        } else {
            ++nUnlike;
        }
        blocks.Add(block);
    }
    m_nUnlikeBlocks += nUnlike;
    if (nUnlike > 0)
        ++m_nUnlikePages;
    for (const CFoundBlock& f : found.m_blocks)
        if (f.m_bUnlike && f.m_nOwner < 0 && m_firstUnlike.size() < kFirstUnlike)
            m_firstUnlike.push_back(CUnlikeSeen{path, f.m_nBeginLine, scripts.GetAt(f.m_nLikest).m_strName});
    // A page that is not written still shows its blocks left unlike.
    auto refuse = [&](UpdateFailure failure, DWORD dwError) {
        Report(document, scripts, found, blocks, FALSE);
        return Fail(failure, dwError);
    };
    if (m_bLookOnly || nReplaced == 0) {
        CloseAll();
        Report(document, scripts, found, blocks, FALSE);
        return nMissing > 0 && !m_bLookOnly ? Fail(UPDATE_FAIL_SCRIPT_MISSING) : CQueuedPage();
    }

    // A page that would get its own bytes back is left as it is: compared
    // only when its line ends would stay, since otherwise it changes.
    const AfxLineEnd lineEnd = m_bKeepLineEnds ? lines.FirstLineEnd() : AFX_LINE_END_CRLF;
    if (lines.WrittenAsIs(lineEnd)) {
        BOOL bSame = FALSE;
        if (!SameText(path, lineEnd, blocks, &bSame))
            return refuse(m_writeFailure.m_failure, m_writeFailure.m_dwError);
        if (bSame) {
            CloseAll();
            Report(document, scripts, found, blocks, TRUE);
            return nMissing > 0 ? Fail(UPDATE_FAIL_SCRIPT_MISSING) : CQueuedPage();
        }
    }

    // Refused before anything is written; a preview refuses what the save would.
    if (!m_pSink->Prepare(path))
        return refuse(m_pSink->m_failure, m_pSink->m_dwError);
    m_pSink->m_lineEnd = lineEnd;
    if (!m_pSink->Begin(path))
        return refuse(m_pSink->m_failure, m_pSink->m_dwError);
    m_bWriting = TRUE;
    m_writeFailure = CPageOutcome();
    BOOL bOk = WriteBlocks(*m_pSink, blocks);
    m_bWriting = FALSE;
    BOOL bTaken = m_pSink->End(bOk);
    CloseAll();
    if (!bTaken || !bOk) {
        CPageOutcome failure = bOk ? CPageOutcome{m_pSink->m_failure, m_pSink->m_dwError} : m_writeFailure;
        return refuse(failure.m_failure, failure.m_dwError);
    }
    Report(document, scripts, found, blocks, TRUE);
    CQueuedPage page;
    page.bTaken = TRUE;
    page.bWritten = TRUE;
    if (nMissing > 0)
        page.outcome.m_failure = UPDATE_FAIL_SCRIPT_MISSING;
    if (m_pDigests && m_pSink->WritesPages()) {
        for (int i = 0; i < blocks.GetSize(); ++i) {
            const CBlock& block = blocks.GetAt(i);
            if (block.m_pText)
                page.written.emplace_back(m_entryTexts[(size_t)block.m_nEntry]->strKey,
                                          m_shapes[(size_t)block.m_nEntry].m_digest);
        }
    }
    return page;
}

// Writes the page's new text into a sink that compares it with the page's
// bytes. FALSE when the page cannot be read (m_writeFailure says why).
BOOL CFileUpdater::SameText(const char* path, AfxLineEnd lineEnd, const CArray<CBlock, const CBlock&>& blocks,
                            BOOL* pSame)
{
    *pSame = FALSE;
    m_writeFailure = CPageOutcome();
    CCompareSink compare;
    compare.m_lineEnd = lineEnd;
    if (!compare.Begin(path)) {
        m_writeFailure = CPageOutcome{compare.m_failure, compare.m_dwError};
        return FALSE;
    }
    BOOL bOk = WriteBlocks(compare, blocks);
    if (!bOk && compare.m_failure == UPDATE_OK && !compare.m_bDiffers)
        return FALSE; // the page, read again, failed
    BOOL bSame = compare.End(bOk);
    if (compare.m_failure != UPDATE_OK) {
        m_writeFailure = CPageOutcome{compare.m_failure, compare.m_dwError};
        return FALSE;
    }
    *pSame = bSame;
    return TRUE;
}

// Pass 2: the page's bytes as they are, each replaced block (from the start
// of its begin mark to the end of its end mark) swapped for its script's
// text; blocks left unchanged are page text like any other. FALSE when a
// write fails or the page cannot be read to its end, so that a part of it is
// never put in place.
BOOL CFileUpdater::WriteBlocks(CPageSink& sink, const CArray<CBlock, const CBlock&>& blocks)
{
    BOOL bOk = TRUE;
    crt_rewind(m_pInFile);
    int nCur = 0;
    while (nCur < blocks.GetSize() && !blocks.GetAt(nCur).m_pText)
        ++nCur;
    BOOL bInside = FALSE;
    size_t len = 0;
    crt_fpos_t posStart = 0, posAfter = 0;
    while (bOk && crt_fgets(m_szLine, kLineSize, m_pInFile, &len)) {
        if (crt_fgetpos(m_pInFile, &posAfter) != 0) {
            m_writeFailure.m_failure = UPDATE_FAIL_READ;
            m_writeFailure.m_dwError = GetLastError();
            return FALSE;
        }
        // A byte of the piece at index i stands at posStart + i: only its
        // line end can be two bytes.
        const crt_fpos_t posEndOfText = posStart + (crt_fpos_t)len;
        size_t at = 0;
        while (bOk && at < len) {
            if (!bInside) {
                const CBlock* pNext = nCur < blocks.GetSize() ? &blocks.GetAt(nCur) : nullptr;
                if (!pNext || pNext->m_posBegin >= posEndOfText) {
                    bOk = WriteOut(sink, m_szLine + at, len - at);
                    break;
                }
                const size_t nBegin = (size_t)(pNext->m_posBegin - posStart);
                bOk = WriteOut(sink, m_szLine + at, nBegin - at) &&
                      WriteOut(sink, *pNext->m_pText, (size_t)pNext->m_pText->GetLength());
                at = nBegin;
                bInside = TRUE;
            }
            const CBlock& block = blocks.GetAt(nCur);
            if (block.m_posEnd > posEndOfText)
                break;
            at = (size_t)(block.m_posEnd - posStart);
            bInside = FALSE;
            do
                ++nCur;
            while (nCur < blocks.GetSize() && !blocks.GetAt(nCur).m_pText);
        }
        posStart = posAfter;
    }
    if (bOk && crt_ferror(m_pInFile)) {
        m_writeFailure.m_failure = UPDATE_FAIL_READ;
        m_writeFailure.m_dwError = GetLastError();
        bOk = FALSE;
    }
    return bOk;
}
