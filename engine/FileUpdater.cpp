#include "FileUpdater.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "Placeholders.h"
#include "PreviewSink.h"
#include "SiteMemory.h"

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

    // The page breaks its lines with CR alone (old Mac line ends): it holds
    // a CR that is no part of a CR LF and no line break the finder knows, so
    // its marks are never at a line's start.
    BOOL CrOnly() const { return !m_bBreak && m_bLoneCr; }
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
        // A stream reads CR LF as "\n": a CR left in the text stood alone.
        if (!m_bLoneCr && std::memchr(p, '\r', len))
            m_bLoneCr = TRUE;
    }

    CStreamLineSource m_source;
    crt_fpos_t m_posBefore = 0;
    char m_chLast = 0;
    BOOL m_bBreak = FALSE;
    BOOL m_bFirstCrLf = FALSE;
    BOOL m_bCrLfAsIs = TRUE;
    BOOL m_bLfAsIs = TRUE;
    BOOL m_bLoneCr = FALSE;
};

const char* const kCrOnlyText = "its lines end in CR only: left as it is";

CString Name(const CRunScripts& scripts, int nEntry)
{
    return nEntry >= 0 && (size_t)nEntry < scripts.size() ? scripts[(size_t)nEntry].m_strName : CString("?");
}

// The page's notes in page order: each block left unlike (with the script it
// is most like) and each begin mark that does not pair up.
void Note(CPageResult& result, const CRunScripts& scripts, const CPageBlocks& found,
          const std::vector<CString>& edited)
{
    // The first block left unlike that begins on each line, found once for
    // all the events (one edited by hand is named so, by the guard).
    std::unordered_map<int, size_t> unlikeAt;
    for (size_t i = 0; i < found.m_blocks.size(); ++i) {
        const CFoundBlock& b = found.m_blocks[i];
        if (b.m_bUnlike && b.m_nOwner < 0 && edited[i].IsEmpty())
            unlikeAt.emplace(b.m_nBeginLine, i);
    }
    for (const CBlockEvent& e : found.m_events) {
        CString strText;
        switch (e.m_kind) {
        case BLOCK_EVENT_UNLIKE: {
            auto it = unlikeAt.find(e.m_nLine);
            if (it == unlikeAt.end())
                break;
            const CFoundBlock& b = found.m_blocks[it->second];
            result.m_unlike.push_back(
                CReportUnlike{b.m_nBeginLine, b.m_nEndLine, Name(scripts, b.m_nLikest), b.m_nScore});
            result.m_warnings.push_back(CReportWarning{
                e.m_nLine, "block unlike " + Name(scripts, e.m_nEntry) + " left unchanged", TRUE});
            break;
        }
        case BLOCK_EVENT_UNCLOSED:
            strText = "begin mark of " + Name(scripts, e.m_nEntry) +
                      " with no end mark of its own before the next block; the block is left as it is";
            result.m_warnings.push_back(CReportWarning{e.m_nLine, strText, FALSE});
            break;
        case BLOCK_EVENT_BEGIN_IGNORED:
            strText.Format("begin mark of %s inside the block of %s opened at line %d; it is ignored",
                           (LPCTSTR)Name(scripts, e.m_nEntry), (LPCTSTR)Name(scripts, e.m_nBlockEntry),
                           e.m_nBlockLine);
            result.m_warnings.push_back(CReportWarning{e.m_nLine, strText, FALSE});
            break;
        }
    }
}

// What the report lists under the page, in page order: the script of each
// block replaced (when the page's new text is in place or was its text
// already) and each block left because it is like none of its candidates,
// or was edited by hand since it was written (edited: the date, or empty).
void List(CPageResult& result, const CRunScripts& scripts, const CPageScripts& texts,
          const CPageBlocks& found, const std::vector<CString>& edited, BOOL bReplaced)
{
    for (size_t i = 0; i < found.m_blocks.size(); ++i) {
        const CFoundBlock& b = found.m_blocks[i];
        if (b.m_nOwner < 0) {
            CString strLine;
            if (!edited[i].IsEmpty())
                strLine.Format("line %d: block of %s edited by hand since %s left unchanged", b.m_nBeginLine,
                               (LPCTSTR)Name(scripts, b.m_nLikest), (LPCTSTR)edited[i]);
            else
                strLine.Format("line %d: block unlike %s left unchanged", b.m_nBeginLine,
                               (LPCTSTR)Name(scripts, b.m_nLikest));
            result.m_lines.push_back(strLine);
        } else if (bReplaced && texts.Text((size_t)b.m_nOwner)) {
            result.m_lines.push_back(scripts[(size_t)b.m_nOwner].File());
            result.m_scripts.push_back(scripts[(size_t)b.m_nOwner].File());
        }
    }
}

// The page's path from the source folder, "/" between its folders; the
// file name alone for a page outside it.
std::string PagePath(const CString& strPath, const CString& strRoot)
{
    const std::string& path = strPath.str();
    const std::string& root = strRoot.str();
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0)
        return path.substr(root.size());
    const size_t nSep = path.rfind(AFX_PATH_SEP);
    return nSep == std::string::npos ? path : path.substr(nSep + 1);
}

// The script a block is counted under: its owner, or the one it is most like.
int ScriptOf(const CFoundBlock& b)
{
    return b.m_nOwner >= 0 ? b.m_nOwner : b.m_nLikest;
}

// Each block's place among the blocks of its script in the page, from 0:
// how the site's memory names it.
std::vector<int> Ordinals(const CPageBlocks& found, const CPageScripts& texts)
{
    std::vector<int> ordinals(found.m_blocks.size(), 0);
    std::map<std::string, int> counts;
    for (size_t i = 0; i < found.m_blocks.size(); ++i) {
        const int s = ScriptOf(found.m_blocks[i]);
        if (s >= 0)
            ordinals[i] = counts[texts.Key((size_t)s).str()]++;
    }
    return ordinals;
}

// A block of a script whose text is neither the text last written there
// nor the script's own now was edited by hand since: it is named and, unless
// asked otherwise, left (its owner taken away, so that it keeps its lines).
// One that looks like none of its scripts but holds exactly the text last
// written there is that script's (its span is that whole text, so it takes
// no page text); edited, it stays left, named as edited. A blank block
// holds nothing to lose and waits to be filled; a block with no record
// keeps the rules alone.
void Guard(CPageResult& result, const CRunScripts& scripts, const CPageScripts& texts, CPageBlocks& found,
           const std::vector<int>& ordinals, const CRewriteOptions& options, std::vector<CString>& edited)
{
    std::vector<CSiteMemory::CRecord> records;
    const CString strPage = result.Path();
    for (size_t i = 0; i < found.m_blocks.size(); ++i) {
        CFoundBlock& f = found.m_blocks[i];
        const int s = ScriptOf(f);
        if (s < 0 || f.m_bBlank || !texts.Text((size_t)s))
            continue;
        const size_t owner = (size_t)s;
        if (!options.pMemory->FindBlock(strPage, texts.Key(owner), ordinals[i], records))
            continue;
        const CScriptShape& shape = texts.Shapes()[owner];
        BOOL bWritten = FALSE;
        const CSiteMemory::CRecord* pNewest = nullptr;
        for (const CSiteMemory::CRecord& r : records) {
            bWritten = bWritten || r.m_digest == f.m_digest;
            if (!pNewest || r.m_strTime > pNewest->m_strTime)
                pNewest = &r;
        }
        const BOOL bUnlike = f.m_nOwner < 0;
        if (bUnlike && bWritten) {
            f.m_nOwner = s;
            continue;
        }
        if (bWritten || (!bUnlike && shape.m_bText && f.m_digest == shape.m_digest))
            continue;
        CEditedBlock e;
        e.m_nBeginLine = f.m_nBeginLine;
        e.m_nEndLine = f.m_nEndLine;
        e.m_strScript = Name(scripts, s);
        e.m_strScriptFile = scripts[owner].File();
        e.m_strSince = CSiteMemory::Since(records);
        e.m_written = pNewest->m_digest;
        e.m_current = f.m_digest;
        e.m_bReplaced = options.bReplaceEdited && !bUnlike;
        result.m_edited.push_back(e);
        if (e.m_bReplaced)
            continue;
        edited[i] = e.m_strSince;
        f.m_nOwner = -1;
        result.m_warnings.push_back(CReportWarning{f.m_nBeginLine,
                                                   "block of " + e.m_strScript + " edited by hand since " +
                                                       e.m_strSince + ": left unchanged",
                                                   TRUE});
    }
}

// The page's blocks as it holds them now, for the site's memory.
void Remember(CPageResult& result, const CPageScripts& texts, const CPageBlocks& found,
              const std::vector<int>& ordinals)
{
    for (size_t i = 0; i < found.m_blocks.size(); ++i) {
        const CFoundBlock& f = found.m_blocks[i];
        const int s = ScriptOf(f);
        if (s < 0)
            continue;
        CBlockWritten b;
        b.m_nIndex = ordinals[i];
        if (f.m_nOwner >= 0 && texts.Text((size_t)f.m_nOwner)) {
            b.m_strScript = texts.Key((size_t)f.m_nOwner);
            b.m_digest = texts.Shapes()[(size_t)f.m_nOwner].m_digest;
            b.m_pText = texts.Shapes()[(size_t)f.m_nOwner].m_pText;
        } else {
            b.m_strScript = texts.Key((size_t)s);
            b.m_digest = f.m_digest;
            b.m_bKept = TRUE;
        }
        result.m_blocks.push_back(b);
    }
    result.m_bBlocks = TRUE;
}
} // namespace

CFileUpdater::CFileUpdater() : m_pPage(new CPageScripts)
{
}

CFileUpdater::~CFileUpdater()
{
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

void CFileUpdater::Fail(CPageResult& result, UpdateFailure failure, DWORD dwError)
{
    CloseAll();
    result.m_outcome.m_failure = failure;
    result.m_outcome.m_dwError = dwError;
}

BOOL CFileUpdater::WriteOut(CPageSink& sink, const char* data, size_t len)
{
    if (len == 0 || sink.Write(data, len))
        return TRUE;
    m_writeFailure.m_failure = sink.m_failure;
    m_writeFailure.m_dwError = sink.m_dwError;
    return FALSE;
}

CPageResult CFileUpdater::Rewrite(const CString& strFolder, const CString& strFileName,
                                  const CRunScripts& scripts, CScriptTexts& texts, CPageSink& sink,
                                  const CRewriteOptions& options)
{
    CPageFile page;
    page.m_strName = strFileName;
    page.m_strPath = strFolder + strFileName;
    CPageResult result = Rewrite(page, scripts, texts, sink, options);
    result.m_strFolder = strFolder;
    return result;
}

CPageResult CFileUpdater::Rewrite(const CPageFile& pageIn, const CRunScripts& scripts, CScriptTexts& texts,
                                  CPageSink& sink, const CRewriteOptions& options)
{
    CPageFile page = pageIn;
    CPageResult result;
    result.m_strFolder = page.m_pFolder ? page.m_pFolder->Path() : CString();
    result.m_strFileName = page.m_strName;
    const CString strPath = page.m_strPath;
    const char* path = strPath;
    if (!CloseAll()) {
        Fail(result, UPDATE_FAIL_SYSTEM, GetLastError());
        return result;
    }
    if (std::strlen(path) >= MAX_PATH) {
        Fail(result, UPDATE_FAIL_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
        return result;
    }
    m_pInFile = page.Open("rt", &page.m_state);
    if (!m_pInFile) {
        // A FIFO or a device where the walk listed a page: nothing to update.
        if (GetLastError() == ERROR_BAD_FILE_TYPE)
            result.m_warnings.push_back(CReportWarning{0, kNotAPageText, FALSE});
        else
            Fail(result, UPDATE_FAIL_SYSTEM, GetLastError());
        return result;
    }
    page.m_bState = TRUE;
    result.m_bOpened = TRUE;

    // Pass 1: the scripts as they are now, then the page's blocks.
    if (!texts.Prepare(scripts, options.pDigests, options.pDigestLock) ||
        !m_pPage->For(texts, PagePath(strPath, options.strRoot), options.pDigests, options.pDigestLock)) {
        Fail(result, UPDATE_FAIL_SYSTEM, ERROR_NOT_ENOUGH_MEMORY);
        return result;
    }
    const CPageScripts& view = *m_pPage;
    CPageLines lines(m_pInFile);
    CPageBlocks found;
    if (!FindBlocks(lines, view.Shapes(), options.bReplaceUnlike, found)) {
        Fail(result, UPDATE_FAIL_READ, GetLastError());
        return result;
    }
    // Its blocks cannot be told, so nothing of it is touched; the user is
    // told, as a page left unread would leave a block old unseen.
    if (lines.CrOnly()) {
        result.m_warnings.push_back(CReportWarning{0, kCrOnlyText, FALSE});
        CloseAll();
        return result;
    }
    // The blocks' places among their script's, as the site's memory names
    // them: only a run with a memory needs them.
    std::vector<int> ordinals;
    std::vector<CString> edited(found.m_blocks.size());
    if (options.pMemory) {
        ordinals = Ordinals(found, view);
        Guard(result, scripts, view, found, ordinals, options, edited);
    }
    Note(result, scripts, found, edited);
    // The guard's warnings among the rules', in page order.
    if (!result.m_edited.empty())
        std::stable_sort(
            result.m_warnings.begin(), result.m_warnings.end(),
            [](const CReportWarning& a, const CReportWarning& b) { return a.m_nLine < b.m_nLine; });

    // A block whose script cannot give its text keeps its lines, and so
    // does a block like none of its candidates.
    CBlocks blocks;
    int nReplaced = 0, nMissing = 0;
    for (const CFoundBlock& f : found.m_blocks) {
        if (f.m_nOwner < 0)
            continue;
        if (const CString* pText = view.Text((size_t)f.m_nOwner)) {
            blocks.push_back(CBlock{f.m_posBegin, f.m_posEnd, pText});
            ++nReplaced;
            continue;
        }
        ++nMissing;
        const CString strScript = scripts[(size_t)f.m_nOwner].File();
        if (std::find(result.m_missing.begin(), result.m_missing.end(), strScript) == result.m_missing.end())
            result.m_missing.push_back(strScript);
    }
    // A page that is not written still shows its blocks left unlike.
    auto refuse = [&](UpdateFailure failure, DWORD dwError) {
        List(result, scripts, view, found, edited, FALSE);
        Fail(result, failure, dwError);
        return result;
    };
    auto done = [&](BOOL bReplaced) {
        CloseAll();
        List(result, scripts, view, found, edited, bReplaced);
        if (bReplaced && options.pMemory && sink.WritesPages())
            Remember(result, view, found, ordinals);
        if (nMissing > 0 && !options.bLookOnly)
            result.m_outcome.m_failure = UPDATE_FAIL_SCRIPT_MISSING;
        return result;
    };
    if (options.bLookOnly || nReplaced == 0)
        return done(FALSE);

    const AfxLineEnd lineEnd = options.bKeepLineEnds ? lines.FirstLineEnd() : AFX_LINE_END_CRLF;
    if (!sink.WritesPages()) {
        // A look: the sink sees the page's bytes beside the new text in one
        // pass and tells whether they differ; a page that would change is
        // refused where the save would refuse it.
        sink.m_lineEnd = lineEnd;
        if (!sink.Begin(page))
            return refuse(sink.m_failure, sink.m_dwError);
        m_writeFailure = CPageOutcome();
        const BOOL bOk = WriteBlocks(sink, blocks);
        const BOOL bTaken = sink.End(bOk);
        CloseAll();
        if (!bOk || !bTaken) {
            CPageOutcome failure = bOk ? CPageOutcome{sink.m_failure, sink.m_dwError} : m_writeFailure;
            return refuse(failure.m_failure, failure.m_dwError);
        }
        if (sink.WouldChange() && !sink.Prepare(page))
            return refuse(sink.m_failure, sink.m_dwError);
        result.m_bChanged = sink.WouldChange();
        result.m_bWritten = TRUE;
        result.m_strDiff = sink.TakeDiff();
        return done(TRUE);
    }

    // A page that would get its own bytes back is left as it is: compared
    // only when its line ends would stay, since otherwise it changes.
    if (lines.WrittenAsIs(lineEnd)) {
        BOOL bSame = FALSE;
        if (!SameText(page, lineEnd, blocks, &bSame))
            return refuse(m_writeFailure.m_failure, m_writeFailure.m_dwError);
        if (bSame)
            return done(TRUE);
    }

    // Refused before anything is written.
    if (!sink.Prepare(page))
        return refuse(sink.m_failure, sink.m_dwError);
    sink.m_lineEnd = lineEnd;
    if (!sink.Begin(page))
        return refuse(sink.m_failure, sink.m_dwError);
    m_writeFailure = CPageOutcome();
    BOOL bOk = WriteBlocks(sink, blocks);
    BOOL bTaken = sink.End(bOk);
    CloseAll();
    if (!bTaken || !bOk) {
        CPageOutcome failure = bOk ? CPageOutcome{sink.m_failure, sink.m_dwError} : m_writeFailure;
        return refuse(failure.m_failure, failure.m_dwError);
    }
    result.m_bWritten = TRUE;
    result.m_bTaken = TRUE;
    // The rename gives this name the new text; the page's other names keep the old.
    if (page.m_state.nLinks > 1) {
        CString strText;
        strText.Format("has %u other name%s (hard links), which keep the old text", page.m_state.nLinks - 1,
                       page.m_state.nLinks == 2 ? "" : "s");
        result.m_warnings.push_back(CReportWarning{0, strText, FALSE});
    }
    for (const CFoundBlock& f : found.m_blocks)
        if (f.m_nOwner >= 0 && view.Text((size_t)f.m_nOwner) && !view.DigestKey((size_t)f.m_nOwner).IsEmpty())
            result.m_written.emplace_back(view.DigestKey((size_t)f.m_nOwner),
                                          view.Shapes()[(size_t)f.m_nOwner].m_digest);
    return done(TRUE);
}

// Writes the page's new text into a sink that compares it with the page's
// bytes as pass 2 reads them, stopping at the first difference, so the page
// is not opened again. FALSE when the page cannot be read (m_writeFailure
// says why).
BOOL CFileUpdater::SameText(const CPageFile& page, AfxLineEnd lineEnd, const CBlocks& blocks, BOOL* pSame)
{
    *pSame = FALSE;
    m_writeFailure = CPageOutcome();
    CPreviewSink compare(false, true);
    compare.m_lineEnd = lineEnd;
    compare.Begin(page);
    const BOOL bOk = WriteBlocks(compare, blocks);
    if (!bOk && !compare.Differs())
        return FALSE; // the page, read again, failed
    compare.End(bOk);
    *pSame = bOk && !compare.WouldChange();
    return TRUE;
}

// Pass 2: the page's bytes as they are, each replaced block (from the start
// of its begin mark to the end of its end mark) swapped for its script's
// text. A sink that wants them also gets the page's own bytes, piece by
// piece as they were in the file. FALSE when a write fails or the page
// cannot be read to its end, so that a part of it is never put in place.
BOOL CFileUpdater::WriteBlocks(CPageSink& sink, const CBlocks& blocks)
{
    BOOL bOk = TRUE;
    const BOOL bOld = sink.WantsOld();
    crt_rewind(m_pInFile);
    size_t nCur = 0;
    BOOL bInside = FALSE;
    size_t len = 0;
    crt_fpos_t posStart = 0, posAfter = 0;
    while (bOk && crt_fgets(m_szLine, kLineSize, m_pInFile, &len)) {
        if (crt_fgetpos(m_pInFile, &posAfter) != 0) {
            m_writeFailure.m_failure = UPDATE_FAIL_READ;
            m_writeFailure.m_dwError = GetLastError();
            return FALSE;
        }
        if (bOld) {
            // A piece that took a byte more than it holds ended in CR LF.
            const BOOL bCrLf =
                len > 0 && m_szLine[len - 1] == '\n' && posAfter - posStart == (crt_fpos_t)len + 1;
            sink.Old(m_szLine, bCrLf ? len - 1 : len);
            if (bCrLf)
                sink.Old("\r\n", 2);
        }
        // A byte of the piece at index i stands at posStart + i: only its
        // line end can be two bytes.
        const crt_fpos_t posEndOfText = posStart + (crt_fpos_t)len;
        size_t at = 0;
        while (bOk && at < len) {
            if (!bInside) {
                const CBlock* pNext = nCur < blocks.size() ? &blocks[nCur] : nullptr;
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
            const CBlock& block = blocks[nCur];
            if (block.m_posEnd > posEndOfText)
                break;
            at = (size_t)(block.m_posEnd - posStart);
            bInside = FALSE;
            ++nCur;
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
