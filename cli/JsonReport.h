// CJsonReport: mosaiker-update's report as one JSON document on stdout
// (--format json), written as the run's results come, so that a run of any
// size keeps none of them: the folders in walk order, each with its pages
// (outcome, scripts inserted, blocks left with the reason, warnings, a
// diff), then the run's own warnings and errors, the totals and the exit
// status. README.md gives its schema.
#pragma once

#include <string>
#include <vector>

#include "Afx.h"
#include "PageResult.h"
#include "UpdateRun.h"

class CJsonReport {
public:
    // mode: "check", "diff", "update" or "undo"; site: the site file, or empty.
    CJsonReport(const char* mode, const CString& strSite);

    // A page's result as the walk that writes (or looks) gives it.
    void Page(const CPageResult& result, bool bCheck);
    // A folder that cannot be listed.
    void FolderFailed(const char* folder, DWORD dwError);
    // A page or folder the run passed over (path: a folder ends in its
    // separator), and why.
    void Skipped(const char* path, const char* text);
    // A page Undo restored, or left with the reason.
    void UndoPage(const CString& strPath, bool bRestored, const CString& strReason);
    // What concerns the run, not one page: kept until the end (the first
    // kMaxNotes of each; the rest counted).
    void Warning(const char* path, const char* text);
    void Error(const char* text);
    // Ends the document with the totals and the status.
    void Close(const CRunSummary& summary, int nStatus);
    // For Undo: its totals.
    void CloseUndo(int nRestored, int nLeft, int nStatus);

    // A JSON string of the text: quotes, backslashes and control characters
    // escaped, each byte that is no part of UTF-8 as U+FFFD.
    static std::string Quote(const std::string& strText);

    enum { kMaxNotes = 1000 };

private:
    void Folder(const CString& strFolder);
    void Emit(const std::string& text);
    void End(const std::string& strTotals, int nStatus);

    bool m_bFolderOpen = false;
    bool m_bFirstFolder = true;
    bool m_bFirstPage = true;
    CString m_strFolder;
    std::vector<std::string> m_warnings, m_errors;
    int m_nMoreWarnings = 0, m_nMoreErrors = 0;
};
