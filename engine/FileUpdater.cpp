#include "FileUpdater.h"

#include <cstring>
#include <vector>

#include "MosaikerDoc.h"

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

// The name of the temporary file: the page's path up to its last "." and
// "tmp", or with a number after "tmp" when that name is taken.
CString TempPath(const CString& strBase, int nTry)
{
    CString s = strBase + "tmp";
    if (nTry > 0) {
        CString n;
        n.Format("%d", nTry);
        s += n;
    }
    return s;
}

const int kMaxTempTries = 1000;
} // namespace

CFileUpdater::CFileUpdater() = default;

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
    if (m_pOutFile) {
        crt_fclose(m_pOutFile);
        m_pOutFile = nullptr;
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

int CFileUpdater::Fail(UpdateFailure failure, DWORD dwError)
{
    CloseAll();
    m_failure = failure;
    m_dwLastError = dwError;
    return 0;
}

BOOL CFileUpdater::WriteOut(const char* data, size_t len)
{
    if (m_pPreview)
        return m_pPreview->Write(data, len);
    return m_pOutFile && crt_fwrite(data, len, m_pOutFile) == len;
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
    if (!m_pOutFile && !m_pPreview)
        return 0;
    CString strText;
    if (!ReadScriptText(path, strText))
        return 0;
    return WriteOut(strText, (size_t)strText.GetLength()) ? 1 : 0;
}

int CFileUpdater::UpdateFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts)
{
    m_failure = UPDATE_OK;
    m_dwLastError = 0;
    if (!CloseAll())
        return Fail(UPDATE_FAIL_SYSTEM, GetLastError());
    if (std::strlen(path) >= MAX_PATH)
        return Fail(UPDATE_FAIL_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
    m_pInFile = crt_fopen(path, "rt");
    if (!m_pInFile)
        return Fail(UPDATE_FAIL_SYSTEM, GetLastError());
    if (m_pObserver)
        m_pObserver->OnPageOpened(path);

    // Pass 1: find the blocks. The state goes on from entry to entry, so one
    // line can close a block and open the next, or open and close one.
    const int nEntries = scripts.GetSize();
    std::vector<CEntryKeys> keys;
    keys.reserve((size_t)nEntries);
    for (int i = 0; i < nEntries; ++i)
        keys.emplace_back(scripts.GetAt(i));
    CArray<CBlock, const CBlock&> blocks;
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
    if (bInside && m_pObserver)
        m_pObserver->OnUnclosedBlock(path, nBeginLine, nOpener);
    if (blocks.GetSize() == 0) {
        CloseAll();
        return 1;
    }

    // A page that is a link is updated through it: its file is replaced and
    // the temporary file goes beside that file.
    char szTarget[MAX_PATH];
    if (!AfxResolveLink(path, szTarget, MAX_PATH))
        return Fail(GetLastError() == ERROR_FILENAME_EXCED_RANGE ? UPDATE_FAIL_PATH_TOO_LONG
                                                                 : UPDATE_FAIL_SYSTEM,
                    GetLastError());
    CString strTarget = szTarget;
    // The "." must be in the file's own name, so the temporary file stays
    // in the page's folder.
    int nDot = strTarget.ReverseFind('.');
    if (nDot < 0 || nDot < strTarget.ReverseFind(AFX_PATH_SEP))
        return Fail(UPDATE_FAIL_NO_DOT);
    CString strTempBase = strTarget.Left(nDot + 1);
    if (TempPath(strTempBase, 0).GetLength() >= MAX_PATH)
        return Fail(UPDATE_FAIL_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
    // Refused before anything is written; a preview refuses it too, as the
    // update would.
    DWORD dwAttr = GetFileAttributes(strTarget);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY))
        return Fail(UPDATE_FAIL_READ_ONLY, ERROR_ACCESS_DENIED);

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

    CString strTemp;
    if (m_pPreview) {
        if (!m_pPreview->Begin(path))
            return Fail(UPDATE_FAIL_SYSTEM);
    } else {
        for (int nTry = 0; nTry < kMaxTempTries && !m_pOutFile; ++nTry) {
            strTemp = TempPath(strTempBase, nTry);
            if (strTemp.GetLength() >= MAX_PATH)
                return Fail(UPDATE_FAIL_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
            m_pOutFile = crt_fopen(strTemp, "wxt");
            if (!m_pOutFile && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        if (!m_pOutFile)
            return Fail(UPDATE_FAIL_SYSTEM, GetLastError());
    }

    // Pass 2: copy the lines outside the blocks, put each script's text in
    // place of its block. Several boundaries may fall on one line.
    BOOL bOk = TRUE;
    crt_rewind(m_pInFile);
    int nCur = 0;
    bInside = FALSE;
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

    if (m_pPreview) {
        BOOL bEnd = m_pPreview->End(bOk);
        CloseAll();
        if (!bOk || !bEnd)
            return Fail(UPDATE_FAIL_SYSTEM);
    } else {
        DWORD dwError = 0;
        if (!bOk)
            dwError = GetLastError();
        if (bOk && crt_fcopymode(m_pOutFile, strTarget) != 0) {
            bOk = FALSE;
            dwError = GetLastError();
        }
        if (bOk && crt_fflush(m_pOutFile) != 0) {
            bOk = FALSE;
            dwError = GetLastError();
        }
        int nClose = crt_fclose(m_pOutFile);
        m_pOutFile = nullptr;
        if (bOk && nClose != 0) {
            bOk = FALSE;
            dwError = GetLastError();
        }
        CloseAll();
        if (bOk && crt_rename(strTemp, strTarget) != 0) {
            bOk = FALSE;
            dwError = GetLastError();
        }
        if (!bOk) {
            crt_remove(strTemp);
            return Fail(UPDATE_FAIL_SYSTEM, dwError);
        }
    }
    if (nReplaceable < blocks.GetSize())
        return Fail(UPDATE_FAIL_SCRIPT_MISSING);
    return 1;
}
