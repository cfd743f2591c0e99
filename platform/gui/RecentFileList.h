// CRecentFileList: the files opened last, most recent first, kept in the
// profile (a section of entries "File1", "File2", ... as the entry format
// names them) and shown on a menu in place of its first command's item, as
// "&1 name", "&2 name", ... The list is bounded: adding a file beyond its size
// lets the oldest go, and a file added again moves to the top.
#pragma once

#include <vector>

#include "Afx.h"

class CCmdUI;

class CRecentFileList {
public:
    // nStart: the number the first item shows less one; nSize files at most
    // (16 at most, the commands ID_FILE_MRU_FILE1 on). nMaxDispLen: a longer
    // path is shown with its middle folders left out.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = 60);

    int GetSize() const { return m_nSize; }
    // The i-th file ("" for an empty place).
    const CString& operator[](int nIndex) const { return m_arrNames[(size_t)nIndex]; }
    // The file becomes the first; an empty name is not added.
    void Add(LPCTSTR lpszPathName);
    void Remove(int nIndex);
    // From and to the application's profile. A stored name that is empty or
    // holds a control character is no file's name: it is left out.
    void ReadList();
    void WriteList();

    // The text the menu shows for file nIndex (control characters escaped,
    // "&" doubled, the middle left out of a long path); FALSE for an empty place.
    BOOL GetDisplayName(CString& strName, int nIndex) const;
    // In a popup's update: the items of the list in place of the item the
    // update is asked for (whose command is that of the first file), or,
    // while the list is empty, that item alone, disabled.
    void UpdateMenu(CCmdUI* pCmdUI);

private:
    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<CString> m_arrNames;
    CString m_strOriginal; // the item's own text, shown while the list is empty
};
