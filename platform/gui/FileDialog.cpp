/*
 * Asks the installed modal UI for a file path and splits the answer into name, extension and
 * title. It passes template id 0 to CDialog and replaces DoModal, so no dialog window is built
 * here.
 */
#include "FileDialog.h"

#include <cstring>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt),
      m_strFileName(lpszFileName), m_strFilter(lpszFilter), m_dwFlags(dwFlags)
{
}

intptr_t CFileDialog::DoModal()
{
    char dir[MAX_PATH];
    if (!GetCurrentDirectory(MAX_PATH, dir) || std::strlen(dir) >= MAX_PATH)
        dir[0] = 0;
    HWND hOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    CString path;
    int result = AfxGetModalUI()->FileDialog(hOwner, m_bOpenFileDialog, m_strFilter, dir, m_strFileName,
                                             m_dwFlags, path);
    // Any result other than IDOK counts as a cancel and leaves m_strPathName as it was.
    if (result != IDOK)
        return IDCANCEL;
    m_strPathName = path;
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    int sep = m_strPathName.ReverseFind(AFX_PATH_SEP);
    return sep < 0 ? m_strPathName : m_strPathName.Mid(sep + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // Searching the name and not the path keeps a dot in a folder name out: "a.b/readme" has no
    // extension.
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    // Only the last dot splits: "data.tar.gz" gives the title "data.tar" and the extension "gz".
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
