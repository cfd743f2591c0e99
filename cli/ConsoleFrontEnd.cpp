#include "ConsoleFrontEnd.h"

#include <cstdio>
#include <string>

#include "ConsoleOut.h"
#include "ConsoleWnd.h"
#include "JsonReport.h"
#include "MosaikerDoc.h"
#include "Printable.h"

void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text)
{
    if (pWnd)
        pWnd->ClearProgress();
    // Names are printed escaped, and so is the text, which may hold some.
    const CString strPath = PrintableText(path), strText = PrintableText(text);
    if (nLine > 0)
        ConsolePrint(stderr, "%s:%d: warning: %s\n", (LPCTSTR)strPath, nLine, (LPCTSTR)strText);
    else
        ConsolePrint(stderr, "%s: warning: %s\n", (LPCTSTR)strPath, (LPCTSTR)strText);
    ConsoleFlush(stderr);
}

void CConsoleFrontEnd::OnProgressStart(int nPages)
{
    m_pWnd->OnProgressStart((WPARAM)nPages, 0);
}

// The page's warnings in page order, then its report entry; a diff is
// printed as it comes, so that a long run keeps none in memory. A page of a
// checking walk comes again in the walk that writes: only that one is shown.
void CConsoleFrontEnd::OnPageDone(const CPageResult& result, BOOL bLook)
{
    if (!bLook && m_pJson) {
        m_pJson->Page(result, true);
    } else if (!bLook) {
        const CString strPath = result.Path();
        for (const CReportWarning& warning : result.m_warnings)
            if (m_bWarn || warning.m_bUnlike)
                PrintWarning(m_pWnd, strPath, warning.m_nLine, warning.m_strText);
        if (CSource* pSource = m_pDoc->AddPageResult(result))
            pSource->m_strDiff.Empty();
        if (!result.m_strDiff.empty()) {
            m_pWnd->ClearProgress();
            ConsoleWrite(stdout, result.m_strDiff.data(), result.m_strDiff.size());
            ConsoleFlush(stdout);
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
    if (!m_bWarn && !m_pJson)
        return;
    std::string strText = walkedAs
                              ? std::string("the same folder as ") + walkedAs + ", walked already; skipped"
                              : std::string("leads to a folder that holds it; skipped");
    if (m_pJson)
        return m_pJson->Skipped(folder, strText.c_str());
    PrintWarning(m_pWnd, folder, 0, strText.c_str());
}

void CConsoleFrontEnd::OnFolderFailed(const char* folder, DWORD dwError)
{
    if (m_pJson)
        return m_pJson->FolderFailed(folder, dwError);
    m_pDoc->AddPageResult(FolderFailure(folder, dwError));
}

void CConsoleFrontEnd::OnStoreWarning(const char* path, const CString& strText)
{
    if (m_pJson)
        return m_pJson->Warning(path, strText);
    m_pWnd->ClearProgress();
    ConsolePrint(stderr, "mosaiker-update: warning: %s: %s\n", (LPCTSTR)PrintableText(path),
                 (LPCTSTR)PrintableText(strText));
    ConsoleFlush(stderr);
}

void CConsoleFrontEnd::ShowError(const CString& strText)
{
    if (m_pJson)
        m_pJson->Error(strText);
    m_pWnd->ClearProgress();
    ConsolePrint(stderr, "mosaiker-update: %s\n", (LPCTSTR)strText);
    ConsoleFlush(stderr);
}

void CConsoleFrontEnd::OnLinkOut(const char* path)
{
    if (m_pJson)
        return m_pJson->Skipped(path, kLinkOutText);
    PrintWarning(m_pWnd, path, 0, kLinkOutText);
}

void CConsoleFrontEnd::OnPageSkipped(const char* path, const char* updatedAs)
{
    if (!m_bWarn && !m_pJson)
        return;
    std::string strText = std::string("the same page as ") + updatedAs + ", updated already";
    if (m_pJson)
        return m_pJson->Skipped(path, strText.c_str());
    PrintWarning(m_pWnd, path, 0, strText.c_str());
}

BOOL CConsoleFrontEnd::ContinueRun()
{
    return ConsoleFailed(stdout) ? FALSE : TRUE;
}
