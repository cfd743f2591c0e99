// CConsoleFrontEnd: a run as mosaiker-update shows it: the progress bar on
// stderr, each page's report entry as it is done, the warnings of its marks
// and, with --diff, its difference on stdout.
#pragma once

#include "UpdateRun.h"

class CConsoleWnd;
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
    // In the report, as a page's own lines are.
    void OnPageNote(const CPageResult& note) override;
    // On stderr, as every message of the program: "mosaiker-update: text".
    void ShowError(const CString& strText) override;

private:
    CMosaikerDoc* m_pDoc;
    CConsoleWnd* m_pWnd;
    bool m_bWarn;
};
