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
    // Reads the document from its file; FALSE (the user told why) leaves it
    // as it was. The base reads nothing.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // The file the document was read from ("" for a new one); setting it
    // retitles the document with it and puts it first among the
    // application's recent files.
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCTSTR lpszPathName);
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
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CWnd*> m_viewList;
};
