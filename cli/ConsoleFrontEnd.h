// CConsoleFrontEnd: a run as mosaiker-update shows it: the progress bar on
// stderr, each page's report entry as it is done, the warnings of its marks
// and, with --diff, its difference on stdout.
#pragma once

#include <cstdio>
#include <string>

#include "Source.h"
#include "UpdateRun.h"

class CConsoleWnd;
class CJsonReport;
class CMosaikerDoc;

// Writes "path:line: warning: text" on stderr (without the line when it is 0).
void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text);

// Lines kept for the end of a run in an unnamed temporary file, so that a
// run of any size keeps none of them in memory (in memory only where no
// such file can be made or written).
class CConsoleSpill {
public:
    CConsoleSpill();
    ~CConsoleSpill();
    CConsoleSpill(const CConsoleSpill&) = delete;
    CConsoleSpill& operator=(const CConsoleSpill&) = delete;
    void Add(const char* data, size_t len);
    // Everything added, in order, to pStream (ConsoleWrite).
    void CopyTo(FILE* pStream);

private:
    FILE* m_pFile = nullptr;
    std::string m_strMemory; // what the file could not take
};

class CConsoleFrontEnd : public CRunFrontEnd {
public:
    // A block left unlike is always named; the other warnings with bWarn.
    // The report's lines go to stdout as each page is told, in style; with
    // bHoldReport (a diff goes to stdout meanwhile) they follow the diff at
    // the end. The pages that failed are named on stderr at the end.
    CConsoleFrontEnd(CConsoleWnd* pWnd, bool bWarn, ReportStyle style, bool bHoldReport)
        : m_pWnd(pWnd), m_bWarn(bWarn), m_style(style), m_bHoldReport(bHoldReport)
    {
    }
    // What the run kept for its end: the report (with bHoldReport) on stdout,
    // then the failures on stderr.
    void Finish();

    void OnProgressStart(int nPages) override;
    void OnPageDone(const CPageResult& result, BOOL bLook) override;
    void OnProgressEnd() override;
    void OnFolderSkipped(const char* folder, const char* walkedAs) override;
    void OnPageSkipped(const char* path, const char* updatedAs) override;
    // Named with the pages that failed, after the report.
    void OnFolderFailed(const char* folder, DWORD dwError) override;
    // Named as a warning, with or without --warn.
    void OnLinkOut(const char* path) override;
    // In the report, as a page's own lines are.
    void OnPageNote(const CPageResult& note) override;
    // "mosaiker-update: warning: path: text" on stderr, with or without --warn.
    void OnStoreWarning(const char* path, const CString& strText) override;
    // On stderr, as every message of the program: "mosaiker-update: text".
    void ShowError(const CString& strText) override;
    // A look stops once stdout cannot be written: no more of its diff can
    // reach the user.
    BOOL ContinueRun() override;
    // With --format json every result and note goes to the JSON report
    // instead, and stderr keeps only the errors.
    void SetJson(CJsonReport* pJson) { m_pJson = pJson; }

private:
    CJsonReport* m_pJson = nullptr;
    void Report(const CSource& source);

    CConsoleWnd* m_pWnd;
    bool m_bWarn;
    ReportStyle m_style;
    bool m_bHoldReport;
    CString m_strPrevFolder; // of the last entry reported
    CConsoleSpill m_report;
    CConsoleSpill m_failures;
};
