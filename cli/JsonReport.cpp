/*
 * Writes one JSON document to stdout in pieces: the constructor opens it, each page or folder goes
 * out as it is told, and End closes it. What is written cannot be taken back, so the comma or
 * closing bracket an item needs is written just before the next one, as m_bFolderOpen,
 * m_bFirstFolder and m_bFirstPage direct. Warnings and errors wait in memory, since their arrays
 * come after the folders. Close or CloseUndo must be called once, after everything else.
 */
#include "JsonReport.h"

#include <cstdio>

#include "Check.h"
#include "ConsoleOut.h"
#include "Printable.h"

namespace {
// A path as the report prints it (control characters escaped), quoted.
std::string Name(const char* path)
{
    // A null path gives an empty JSON string.
    return CJsonReport::Quote(PrintableText(std::string(path ? path : "")));
}

std::string Number(long long n)
{
    return std::to_string(n);
}

// Keeps the separator: with "/" as separator, "a/b/c.html" gives "a/b/". A path without one gives
// an empty folder.
CString FolderOfPath(const CString& strPath)
{
    const char* pSep = _mbsrchr(strPath, AFX_PATH_SEP);
    return pSep ? CString((LPCTSTR)strPath, (int)(pSep - (LPCTSTR)strPath) + 1) : CString();
}

// The part after the last separator, or the whole path when it has none.
CString NameOfPath(const CString& strPath)
{
    const char* pSep = _mbsrchr(strPath, AFX_PATH_SEP);
    return pSep ? CString(pSep + 1) : strPath;
}
} // namespace

std::string CJsonReport::Quote(const std::string& s)
{
    std::string out = "\"";
    const size_t n = s.size();
    // Each branch moves i on by itself: by one byte, or by the whole length of a valid UTF-8
    // sequence.
    for (size_t i = 0; i < n;) {
        const unsigned char c = (unsigned char)s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\u%04x", c);
            out += sz;
            ++i;
        } else if (c < 0x80) {
            out += (char)c;
            ++i;
        } else {
            // A well-formed UTF-8 sequence (no overlong form, no surrogate)
            // stays; any other byte is U+FFFD.
            size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
            // A length of 0 marks a byte that cannot begin a sequence, such as a stray
            // continuation byte. A sequence cut off by the end of the text fails here too, before
            // any byte past the end is read.
            bool bOk = len > 0 && i + len <= n;
            for (size_t k = 1; bOk && k < len; ++k)
                bOk = ((unsigned char)s[i + k] & 0xC0) == 0x80;
            // After E0, a second byte below A0 would be an overlong form; after ED, one from A0 up
            // would be a surrogate.
            if (bOk && len == 3) {
                const unsigned char c1 = (unsigned char)s[i + 1];
                bOk = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
            }
            // After F0, a second byte below 90 would be an overlong form; after F4, one from 90 up
            // would lie beyond U+10FFFF.
            if (bOk && len == 4) {
                const unsigned char c1 = (unsigned char)s[i + 1];
                bOk = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
            }
            if (bOk) {
                out.append(s, i, len);
                i += len;
            } else {
                // Only the one byte is passed over, and the next is judged afresh: E2 82 41 gives
                // U+FFFD twice, then "A".
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    return out + "\"";
}

CJsonReport::CJsonReport(const char* mode, const CString& strSite)
{
    // Leaves the "folders" array open, for End to close. An empty site is written as null, not as
    // an empty string.
    Emit("{\n  \"mosaiker\": 1,\n  \"mode\": " + Quote(mode) + ",\n  \"site\": " +
         (strSite.IsEmpty() ? std::string("null") : Name(strSite)) + ",\n  \"folders\": [");
}

void CJsonReport::Emit(const std::string& text)
{
    ConsoleWrite(stdout, text.data(), text.size());
}

// Makes strFolder the open folder, closing the one before. Only pages that follow each other share
// an object: pages from folders a, b and a again give three objects.
void CJsonReport::Folder(const CString& strFolder)
{
    if (m_bFolderOpen && strFolder == m_strFolder)
        return;
    std::string text;
    if (m_bFolderOpen)
        text += "\n    ]}";
    text += m_bFirstFolder ? "\n    " : ",\n    ";
    text += "{\"folder\": " + Name(strFolder) + ", \"pages\": [";
    Emit(text);
    m_bFirstFolder = false;
    m_bFolderOpen = true;
    m_bFirstPage = true;
    m_strFolder = strFolder;
}

void CJsonReport::Page(const CPageResult& result, bool bCheck)
{
    // Must come before m_bFirstPage is read, because opening a folder sets it again.
    Folder(result.m_strFolder);
    std::string text = m_bFirstPage ? "\n      " : ",\n      ";
    m_bFirstPage = false;
    const UpdateFailure failure = result.m_outcome.m_failure;
    // A failure outranks m_bChanged.
    const char* pszOutcome = failure != UPDATE_OK ? "failed" : result.m_bChanged ? "changed" : "unchanged";
    text += "{\"path\": " + Name(result.Path()) + ", \"name\": " + Name(result.m_strFileName) +
            ", \"outcome\": \"" + pszOutcome + "\"";
    if (failure != UPDATE_OK) {
        // Missing scripts are added to the reason, the first after a space and the others after
        // commas, as in "reason a.js, b.js".
        CString strFailure = UpdateFailureText(failure, result.m_outcome.m_dwError, result.m_bOpened);
        if (failure == UPDATE_FAIL_SCRIPT_MISSING)
            for (size_t i = 0; i < result.m_missing.size(); ++i)
                strFailure += (i == 0 ? " " : ", ") + result.m_missing[i];
        text += ", \"failure\": " + Quote(PrintableText(strFailure.str()));
    }
    text += ", \"scripts\": [";
    for (size_t i = 0; i < result.m_scripts.size(); ++i)
        text += (i ? ", " : "") + Name(result.m_scripts[i]);
    text += "], \"left\": [";
    // Both loops below fill the same "left" array, so they share one bFirst: an edited block after
    // an unlike one still gets its comma.
    bool bFirst = true;
    for (const CReportUnlike& unlike : result.m_unlike) {
        // The likeness loses its last digit: a score of 873 is written as 87.
        text += std::string(bFirst ? "" : ", ") + "{\"line\": " + Number(unlike.m_nBeginLine) +
                ", \"end_line\": " + Number(unlike.m_nEndLine) + ", \"script\": " + Name(unlike.m_strLikest) +
                ", \"reason\": \"unlike\", \"likeness\": " + Number(unlike.m_nScore / 10) + "}";
        bFirst = false;
    }
    for (const CEditedBlock& edited : result.m_edited) {
        // A block that was replaced is not left in the page, so it has no place in this array.
        if (edited.m_bReplaced)
            continue;
        text += std::string(bFirst ? "" : ", ") + "{\"line\": " + Number(edited.m_nBeginLine) +
                ", \"end_line\": " + Number(edited.m_nEndLine) + ", \"script\": " + Name(edited.m_strScript) +
                ", \"reason\": \"edited\", \"since\": " + Quote(edited.m_strSince.str()) + "}";
        bFirst = false;
    }
    text += "], \"warnings\": [";
    bFirst = true;
    for (const CReportWarning& warning : result.m_warnings) {
        if (warning.m_bUnlike)
            continue; // the blocks left, above
        text += std::string(bFirst ? "" : ", ") + "{\"line\": " + Number(warning.m_nLine) +
                ", \"text\": " + Quote(PrintableText(warning.m_strText.str())) + "}";
        bFirst = false;
    }
    text += "]";
    if (bCheck && !result.m_strDiff.empty())
        text += ", \"diff\": " + Quote(result.m_strDiff);
    text += "}";
    Emit(text);
}

void CJsonReport::FolderFailed(const char* folder, DWORD dwError)
{
    // The failed folder is written as a complete object with no pages. No folder is open after it,
    // so the next page begins a new one.
    if (m_bFolderOpen)
        Emit("\n    ]}");
    m_bFolderOpen = false;
    Emit(std::string(m_bFirstFolder ? "\n    " : ",\n    ") + "{\"folder\": " + Name(folder) +
         ", \"failure\": " + Quote("cannot be listed: " + SystemText(dwError).str()) + ", \"pages\": []}");
    m_bFirstFolder = false;
}

void CJsonReport::Skipped(const char* path, const char* text)
{
    const CString strPath = path;
    // A folder is listed as an entry of its parent. For "a/b/" the last separator is cut off
    // first, which gives folder "a/" and name "b", to which the "/" is added again.
    const BOOL bFolder = strPath.Right(1) == "/";
    Folder(bFolder ? FolderOfPath(strPath.Left(strPath.GetLength() - 1)) : FolderOfPath(strPath));
    std::string json = m_bFirstPage ? "\n      " : ",\n      ";
    m_bFirstPage = false;
    json +=
        "{\"path\": " + Name(path) + ", \"name\": " +
        Name(bFolder ? NameOfPath(strPath.Left(strPath.GetLength() - 1)) + "/" : NameOfPath(strPath)) +
        ", \"outcome\": \"skipped\", \"scripts\": [], \"left\": [], \"warnings\": [{\"line\": 0, \"text\": " +
        Quote(PrintableText(std::string(text))) + "}]}";
    Emit(json);
}

void CJsonReport::UndoPage(const CString& strPath, bool bRestored, const CString& strReason)
{
    // Undo gives only a path, so its folder is cut from it; as in Page, this comes before
    // m_bFirstPage is read.
    Folder(FolderOfPath(strPath));
    std::string text = m_bFirstPage ? "\n      " : ",\n      ";
    m_bFirstPage = false;
    text += "{\"path\": " + Name(strPath) + ", \"name\": " + Name(NameOfPath(strPath)) + ", \"outcome\": \"" +
            (bRestored ? "restored" : "left") + "\"";
    if (!bRestored)
        text += ", \"failure\": " + Quote(PrintableText(strReason.str()));
    text += ", \"scripts\": [], \"left\": [], \"warnings\": []}";
    Emit(text);
}

void CJsonReport::Warning(const char* path, const char* text)
{
    // Bounds the memory that waiting notes take: the 1001st and later ones are only counted, and
    // End writes the counts.
    if (m_warnings.size() >= kMaxNotes) {
        ++m_nMoreWarnings;
        return;
    }
    m_warnings.push_back("{\"path\": " + Name(path) +
                         ", \"text\": " + Quote(PrintableText(std::string(text))) + "}");
}

void CJsonReport::Error(const char* text)
{
    if (m_errors.size() >= kMaxNotes) {
        ++m_nMoreErrors;
        return;
    }
    m_errors.push_back(Quote(text));
}

void CJsonReport::End(const std::string& strTotals, int nStatus)
{
    // Three endings: an open folder has its pages and object closed before the array; after a
    // folder that failed only the array is closed; with no folder at all the bracket closes on the
    // same line, giving [].
    std::string text = m_bFolderOpen ? "\n    ]}\n  ],\n" : m_bFirstFolder ? "],\n" : "\n  ],\n";
    m_bFolderOpen = false;
    text += "  \"warnings\": [";
    for (size_t i = 0; i < m_warnings.size(); ++i)
        text += std::string(i ? ",\n    " : "\n    ") + m_warnings[i];
    text += m_warnings.empty() ? "],\n" : "\n  ],\n";
    text += "  \"errors\": [";
    for (size_t i = 0; i < m_errors.size(); ++i)
        text += std::string(i ? ",\n    " : "\n    ") + m_errors[i];
    text += m_errors.empty() ? "],\n" : "\n  ],\n";
    // Both counts appear together, and only when some note was dropped.
    if (m_nMoreWarnings || m_nMoreErrors)
        text += "  \"more_warnings\": " + Number(m_nMoreWarnings) +
                ", \"more_errors\": " + Number(m_nMoreErrors) + ",\n";
    text += "  \"totals\": {" + strTotals + "},\n  \"status\": " + Number(nStatus) + "\n}\n";
    Emit(text);
    ConsoleFlush(stdout);
}

void CJsonReport::Close(const CRunSummary& s, int nStatus)
{
    // End puts the braces around the totals, so only the members are passed.
    End("\"pages\": " + Number(s.nPages) + ", \"changed\": " + Number(s.nChanged) +
            ", \"failed\": " + Number(s.nFailed) + ", \"warnings\": " + Number(s.nWarnings) +
            ", \"unlike\": " + Number(s.nUnlikeBlocks) + ", \"edited\": " + Number(s.nEditedBlocks) +
            ", \"folders_failed\": " + Number(s.nFoldersFailed) + ", \"links_out\": " + Number(s.nLinksOut),
        nStatus);
}

void CJsonReport::CloseUndo(int nRestored, int nLeft, int nStatus)
{
    // Every page told to Undo is counted as restored or left: 3 restored and 1 left make 4 pages.
    End("\"pages\": " + Number(nRestored + nLeft) + ", \"restored\": " + Number(nRestored) +
            ", \"left\": " + Number(nLeft),
        nStatus);
}
