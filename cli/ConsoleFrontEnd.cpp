#include "ConsoleFrontEnd.h"

#include <cstdio>
#include <string>

#include "ConsoleWnd.h"
#include "MosaikerDoc.h"

void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text)
{
    if (pWnd)
        pWnd->ClearProgress();
    if (nLine > 0)
        std::fprintf(stderr, "%s:%d: warning: %s\n", path, nLine, text);
    else
        std::fprintf(stderr, "%s: warning: %s\n", path, text);
    std::fflush(stderr);
}

void CConsoleFrontEnd::OnProgressStart(int nPages)
{
    m_pWnd->OnProgressStart((WPARAM)nPages, 0);
}

// The page's warnings in page order, then its report entry; a diff is
// printed as it comes, so that a long run keeps none in memory.
void CConsoleFrontEnd::OnPageDone(const CPageResult& result, BOOL bLook)
{
    const CString strPath = result.Path();
    for (const CReportWarning& warning : result.m_warnings)
        if (m_bWarn || warning.m_bUnlike)
            PrintWarning(m_pWnd, strPath, warning.m_nLine, warning.m_strText);
    if (!bLook) {
        if (CSource* pSource = m_pDoc->AddPageResult(result))
            pSource->m_strDiff.Empty();
        if (!result.m_strDiff.empty()) {
            m_pWnd->ClearProgress();
            std::fwrite(result.m_strDiff.data(), 1, result.m_strDiff.size(), stdout);
            std::fflush(stdout);
        }
    }
    m_pWnd->OnProgressStep(0, 0);
}

void CConsoleFrontEnd::OnProgressEnd()
{
    m_pWnd->OnProgressEnd(0, 0);
}

void CConsoleFrontEnd::OnFolderSkipped(const char* folder, const char* walkedAs)
{
    if (!m_bWarn)
        return;
    std::string strText = walkedAs
                              ? std::string("the same folder as ") + walkedAs + ", walked already; skipped"
                              : std::string("leads to a folder that holds it; skipped");
    PrintWarning(m_pWnd, folder, 0, strText.c_str());
}

void CConsoleFrontEnd::OnFolderFailed(const char* folder, DWORD dwError)
{
    m_pDoc->AddPageResult(FolderFailure(folder, dwError));
}

void CConsoleFrontEnd::ShowError(const CString& strText)
{
    m_pWnd->ClearProgress();
    std::fprintf(stderr, "mosaiker-update: %s\n", (LPCTSTR)strText);
    std::fflush(stderr);
}

void CConsoleFrontEnd::OnPageNote(const CPageResult& note)
{
    m_pDoc->AddPageResult(note);
}

void CConsoleFrontEnd::OnLinkOut(const char* path)
{
    PrintWarning(m_pWnd, path, 0, kLinkOutText);
}

void CConsoleFrontEnd::OnPageSkipped(const char* path, const char* updatedAs)
{
    if (!m_bWarn)
        return;
    std::string strText = std::string("the same page as ") + updatedAs + ", updated already";
    PrintWarning(m_pWnd, path, 0, strText.c_str());
}
