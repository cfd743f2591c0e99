#include "Check.h"

#include <vector>

namespace {
const int kLineSize = 256;

BOOL IsUsable(const CSctipt& entry)
{
    return !entry.m_strBeginMark.IsEmpty() && !entry.m_strEndMark.IsEmpty();
}

BOOL IsFound(const char* line, size_t len, const CString& mark)
{
    return AfxFindInLine(line, len, mark, (size_t)mark.GetLength()) != nullptr;
}

void AddWarning(CCheckWarnings& warnings, const CString& strPath, int nLine, const CString& strText)
{
    CCheckWarning w;
    w.m_strPath = strPath;
    w.m_nLine = nLine;
    w.m_strText = strText;
    warnings.Add(w);
}

// An end mark found in a piece of a script file.
struct CEndHit {
    int nPiece;
    int nLine;
    int nEntry;
};

// Reads one script file as the page will hold it: its begin-mark line (the
// first piece that starts with "<"), its last mark piece, and every piece in
// between where some entry's end mark is found. FALSE when it cannot be read.
BOOL ScanScript(const CString& strPath, const CScriptArray& scripts, int& nBeginLine,
                std::vector<CEndHit>& hits)
{
    nBeginLine = 0;
    hits.clear();
    CRTFILE* pFile = crt_fopen(strPath, "rt");
    if (!pFile)
        return FALSE;
    char szLine[kLineSize];
    size_t len = 0;
    int nLine = 0, nNextLine = 1, nPiece = 0, nBeginPiece = 0, nLastMarkPiece = 0;
    while (crt_fgets(szLine, kLineSize, pFile, &len)) {
        nLine = nNextLine;
        ++nPiece;
        if (len > 0 && szLine[len - 1] == '\n')
            ++nNextLine;
        if (len > 0 && szLine[0] == '<') {
            if (!nBeginPiece) {
                nBeginPiece = nPiece;
                nBeginLine = nLine;
                continue;
            }
            nLastMarkPiece = nPiece;
        }
        if (!nBeginPiece)
            continue;
        // While its block is open in a page, every entry's end mark closes it.
        for (int k = 0; k < scripts.GetSize(); ++k) {
            const CSctipt& entry = scripts.GetAt(k);
            if (IsUsable(entry) && IsFound(szLine, len, entry.m_strEndMark)) {
                hits.push_back(CEndHit{nPiece, nLine, k});
                break;
            }
        }
    }
    crt_fclose(pFile);
    // Only the pieces before the end-mark line lie between the marks.
    while (!hits.empty() && hits.back().nPiece >= nLastMarkPiece)
        hits.pop_back();
    return TRUE;
}

CString SystemText(DWORD dwError)
{
    char* pszSystem = nullptr;
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, dwError,
                  LANG_USER_DEFAULT, reinterpret_cast<LPTSTR>(&pszSystem), 0, nullptr);
    CString strText;
    if (pszSystem) {
        strText = pszSystem;
        LocalFree(pszSystem);
    } else {
        strText.Format("error %u", (unsigned)dwError);
    }
    while (!strText.IsEmpty() &&
           (strText[strText.GetLength() - 1] == '\n' || strText[strText.GetLength() - 1] == '\r'))
        strText = strText.Left(strText.GetLength() - 1);
    return strText;
}
} // namespace

int CheckScriptList(const CScriptArray& scripts, CCheckWarnings& warnings)
{
    int nBefore = warnings.GetSize();
    std::vector<CEndHit> hits;
    for (int j = 0; j < scripts.GetSize(); ++j) {
        const CSctipt& entry = scripts.GetAt(j);
        if (!IsUsable(entry))
            continue;
        CString strPath = entry.m_strPath + entry.m_strName;
        int nBeginLine = 0;
        ScanScript(strPath, scripts, nBeginLine, hits);

        // The first entry in list order whose begin mark is found opens the
        // block, so a mark that holds an earlier entry's mark loses to it.
        for (int i = 0; i < j; ++i) {
            const CSctipt& earlier = scripts.GetAt(i);
            if (!IsUsable(earlier) || !IsFound(entry.m_strBeginMark, (size_t)entry.m_strBeginMark.GetLength(),
                                               earlier.m_strBeginMark))
                continue;
            CString strText;
            strText.Format("%s %s, which comes before it in the list and opens its blocks",
                           entry.m_strBeginMark == earlier.m_strBeginMark ? "same begin mark as"
                                                                          : "its begin mark holds that of",
                           (LPCTSTR)earlier.m_strName);
            AddWarning(warnings, strPath, nBeginLine, strText);
            break;
        }

        for (const CEndHit& hit : hits) {
            const CSctipt& closer = scripts.GetAt(hit.nEntry);
            CString strWhose =
                hit.nEntry == j ? CString("its own end mark") : "the end mark of " + closer.m_strName;
            AddWarning(warnings, strPath, hit.nLine,
                       strWhose +
                           " stands between its marks: its block closes here in every page, and the rest "
                           "of its text piles up after the block at each update");
        }
    }
    return warnings.GetSize() - nBefore;
}

CString UpdateFailureText(UpdateFailure failure, DWORD dwError, BOOL bPageOpened)
{
    switch (failure) {
    case UPDATE_OK:
        return CString();
    case UPDATE_FAIL_READ_ONLY:
        return "read-only";
    case UPDATE_FAIL_PATH_TOO_LONG:
        return "path too long";
    case UPDATE_FAIL_NO_DOT:
        return "no \".\" in its name for the temporary file";
    case UPDATE_FAIL_SCRIPT_MISSING:
        return "script missing";
    case UPDATE_FAIL_READ:
        return "cannot be read: " + SystemText(dwError);
    case UPDATE_FAIL_NOT_DURABLE:
        return "replaced, but its folder could not be synced: " + SystemText(dwError);
    case UPDATE_FAIL_SYSTEM:
        break;
    }
    if (dwError == ERROR_FILENAME_EXCED_RANGE)
        return "path too long";
    if (dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL)
        return "no room to write";
    CString strText = bPageOpened ? "cannot be written" : "cannot be read";
    if (dwError)
        strText += ": " + SystemText(dwError);
    return strText;
}
