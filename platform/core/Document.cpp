/*
 * Implements the document side of a document and view pair: resets, path and title changes all end
 * in calls on the windows in m_viewList. Opening a file runs through SetPathName, which also sets
 * the title and so reaches the views.
 */
#include "Document.h"

#include <algorithm>

#include "WinApp.h"
#include "Wnd.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument() = default;

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    for (CWnd* pView : m_viewList)
        pView->OnDocumentTitleChanged();
}

BOOL CDocument::OnNewDocument()
{
    // Emptied directly rather than through SetPathName, so the title and the recent files stay as
    // they were.
    m_strPathName.Empty();
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    SetPathName(lpszPathName);
    return TRUE;
}

void CDocument::SetPathName(LPCTSTR lpszPathName)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    SetTitle(m_strPathName);
    if (CWinApp* pApp = AfxGetApp(); pApp && !m_strPathName.IsEmpty())
        pApp->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CWnd* pView)
{
    if (std::find(m_viewList.begin(), m_viewList.end(), pView) == m_viewList.end())
        m_viewList.push_back(pView);
}

void CDocument::RemoveView(CWnd* pView)
{
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), pView), m_viewList.end());
}

void CDocument::UpdateAllViews(CWnd* pSender, LPARAM lHint, CObject* pHint)
{
    // Iterates over a copy, because a view's handler may call AddView or RemoveView and so
    // invalidate iterators into m_viewList.
    for (CWnd* pView : std::vector<CWnd*>(m_viewList))
        if (pView != pSender)
            pView->OnDocumentUpdate(pSender, lHint, pHint);
}
