/*
 * Passes what an update run reports on to the main window and the document. Progress goes out as
 * window messages and results go in as report entries through AddPageResult, while questions are
 * asked in message boxes whose answer goes back to the run. The window, the document and the page
 * counter can each be missing, so every use is tested first.
 */
#include "WindowFrontEnd.h"

#include "MosaikerDoc.h"
#include "resource.h"

void CWindowFrontEnd::OnRunStart()
{
    if (m_pDoc)
        m_pDoc->ClearReport();
}

void CWindowFrontEnd::OnProgressStart(int nPages)
{
    // Starts again for each walk, so the count is that of the current walk and not of the run.
    if (m_pFileCount)
        *m_pFileCount = 0;
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_PROGRESS_START, (WPARAM)nPages, 0);
}

void CWindowFrontEnd::OnPageDone(const CPageResult& result, BOOL bLook)
{
    // A looking walk moves the counter and the progress bar but leaves no entry; otherwise a page
    // both looked at and written would be reported twice.
    if (m_pDoc && !bLook)
        m_pDoc->AddPageResult(result);
    if (m_pFileCount)
        ++*m_pFileCount;
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_PROGRESS_STEP, 0, 0);
}

void CWindowFrontEnd::OnProgressEnd()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_PROGRESS_END, 0, 0);
}

void CWindowFrontEnd::OnFolderFailed(const char* folder, DWORD dwError)
{
    // The box comes first and does not depend on the document, so the failure is seen even when no
    // report is kept.
    ShowSystemError(dwError, "FindFirstFile");
    if (m_pDoc)
        m_pDoc->AddPageResult(FolderFailure(folder, dwError));
}

void CWindowFrontEnd::OnLinkOut(const char* path)
{
    if (m_pDoc)
        m_pDoc->AddPageResult(LinkOutNote(path));
}

void CWindowFrontEnd::OnPageNote(const CPageResult& note)
{
    if (m_pDoc)
        m_pDoc->AddPageResult(note);
}

void CWindowFrontEnd::OnStoreWarning(const char* path, const CString& strText)
{
    if (!m_pDoc)
        return;
    // An entry without a file name, as a folder's: its path, then the warning.
    CPageResult note;
    note.m_strFolder = path;
    // The last value leaves the warning unmarked as unlike; FillSource drops marked ones, and the
    // text would not reach the report.
    note.m_warnings.push_back(CReportWarning{0, strText, FALSE});
    m_pDoc->AddPageResult(note);
}

// No is the default: a block replaced against its look may hold a page's own text.
int CWindowFrontEnd::AskUnlike(const CString& strQuestion)
{
    // Without a main window the box has no owner. The button's code is returned as it is, so the
    // caller has to tell Yes, No and Cancel apart.
    return MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, strQuestion, "Mosaiker",
                      MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
}

int CWindowFrontEnd::AskEdited(const CString& strQuestion)
{
    return MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, strQuestion, "Mosaiker",
                      MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
}
