// CConsoleFrontEnd: a run as mosaiker-update shows it: the progress bar on
// stderr, each page's report entry as it is done, the warnings of its marks
// and, with --diff, its difference on stdout.
#pragma once

#include "UpdateRun.h"

class CConsoleWnd;
class CJsonReport;
class CMosaikerDoc;

// Writes "path:line: warning: text" on stderr (without the line when it is 0).
void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text);

class CConsoleFrontEnd : public CRunFrontEnd {
public:
    // A block left unlike is always named; the other warnings with bWarn.
    CConsoleFrontEnd(CMosaikerDoc* pDoc, CConsoleWnd* pWnd, bool bWarn)
        : m_pDoc(pDoc), m_pWnd(pWnd), m_bWarn(bWarn)
    {
    }

    void OnProgressStart(int nPages) override;
    void OnPageDone(const CPageResult& result, BOOL bLook) override;
    void OnProgressEnd() override;
    void OnFolderSkipped(const char* folder, const char* walkedAs) override;
    void OnPageSkipped(const char* path, const char* updatedAs) override;
    // Named with the pages that failed, after the report.
    void OnFolderFailed(const char* folder, DWORD dwError) override;
    // Named as a warning, with or without --warn.
    void OnLinkOut(const char* path) override;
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
    CMosaikerDoc* m_pDoc;
    CConsoleWnd* m_pWnd;
    bool m_bWarn;
};
