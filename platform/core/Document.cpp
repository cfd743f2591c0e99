/*
 * Keeps a document's title and the list of its views, and passes title changes and updates on to
 * them. The views are borrowed pointers that are not deleted here.
 */
#include "Document.h"

#include <algorithm>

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
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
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
    // Walks a copy, so a view that adds or removes views while handling the update does not upset
    // the loop.
    for (CWnd* pView : std::vector<CWnd*>(m_viewList))
        if (pView != pSender)
            pView->OnDocumentUpdate(pSender, lHint, pHint);
}
