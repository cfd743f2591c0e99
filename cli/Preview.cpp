/*
 * Prints the warnings of a run on stderr, those that OnWarning lets through and those that other
 * code hands to PrintWarning directly.
 */
#include "Preview.h"

#include <cstdio>

#include "ConsoleWnd.h"
#include "MosaikerDoc.h"

void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text)
{
    // Without a window there is no bar to take away.
    if (pWnd)
        pWnd->ClearProgress();
    if (nLine > 0)
        std::fprintf(stderr, "%s:%d: warning: %s\n", path, nLine, text);
    else
        std::fprintf(stderr, "%s: warning: %s\n", path, text);
    std::fflush(stderr);
}

CPageWatch::CPageWatch(CMosaikerDoc* pDoc, const CFileUpdater& updater, CPreviewSink* pPreview,
                       CConsoleWnd* pWnd, bool bWarn)
    : CRunRecord(pDoc, pDoc->m_data.m_scripts, updater, pPreview), m_pWnd(pWnd), m_bWarn(bWarn)
{
}

void CPageWatch::OnWarning(const char* path, int nLine, const CString& strText, BOOL bUnlike)
{
    if (m_bWarn || bUnlike)
        PrintWarning(m_pWnd, path, nLine, strText);
}
