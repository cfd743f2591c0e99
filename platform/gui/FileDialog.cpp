/*
 * Runs the file picker through the modal-UI seam and keeps the chosen paths. DoModal turns the
 * picker's single string into full paths, from which the position calls and the name, extension
 * and title getters then read.
 */
#include "FileDialog.h"

#include <cstring>

// The template id is 0 because DoModal is overridden and builds no controls from a template.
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
    if (result != IDOK)
        return IDCANCEL;
    // Several files come as the Explorer dialog fills its buffer: the folder,
    // then each name, each ended by a NUL.
    m_paths.clear();
    // Without a NUL the string is one full path, which is also how a single pick is read when
    // several are allowed.
    int nNul = (m_dwFlags & OFN_ALLOWMULTISELECT) ? path.Find('\0') : -1;
    if (nNul < 0) {
        m_paths.push_back(path);
    } else {
        CString strFolder = path.Left(nNul);
        if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
            strFolder += AFX_PATH_SEP;
        // For "/a", "x", "y" joined by NULs, the folder becomes "/a/" and the names start at 3 and
        // 5, giving "/a/x" and "/a/y". The last name may lack its NUL, and empty names are
        // skipped.
        for (int nStart = nNul + 1; nStart < path.GetLength();) {
            int nEnd = path.Find('\0', nStart);
            if (nEnd < 0)
                nEnd = path.GetLength();
            if (nEnd > nStart)
                m_paths.push_back(strFolder + path.Mid(nStart, nEnd - nStart));
            nStart = nEnd + 1;
        }
        if (m_paths.empty())
            return IDCANCEL;
    }
    m_strPathName = m_paths.front();
    return IDOK;
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is the index of the next path, plus one so that null ends.
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>((uintptr_t)1);
}

// With two paths, position 1 gives the first and moves to 2; position 2 gives the second and
// becomes null. A null or too large position gives an empty string.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    size_t i = (size_t) reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    pos = i < m_paths.size() ? reinterpret_cast<POSITION>((uintptr_t)(i + 1)) : nullptr;
    return m_paths[i - 1];
}

CString CFileDialog::GetFileName() const
{
    int sep = m_strPathName.ReverseFind(AFX_PATH_SEP);
    return sep < 0 ? m_strPathName : m_strPathName.Mid(sep + 1);
}

// Only the last dot counts: "a.tar.gz" gives "gz". A name without a dot gives an empty string.
CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// Cuts at the same dot as GetFileExt, so "a.tar.gz" gives "a.tar", and a name that has only a
// leading dot gives an empty title.
CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
