// CDocument: title, modified flag and the windows that show it.
#pragma once

#include <vector>

#include "CmdTarget.h"
#include "String.h"

class CWnd;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // Stores the title and tells every view, so a frame can retitle itself.
    virtual void SetTitle(LPCTSTR lpszTitle);
    virtual BOOL OnNewDocument();
    virtual void DeleteContents() {}
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // The window layer adds each view it creates for the document.
    void AddView(CWnd* pView);
    void RemoveView(CWnd* pView);
    const std::vector<CWnd*>& GetViews() const { return m_viewList; }
    void UpdateAllViews(CWnd* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

protected:
    CString m_strTitle;
    BOOL m_bModified = FALSE;
    std::vector<CWnd*> m_viewList;
};
