// CSctipt: one registered script file and the two lines that delimit its block.
#pragma once

#include "Afx.h"

class CSctipt : public CCmdTarget {
    DECLARE_DYNCREATE(CSctipt)
public:
    CSctipt();
    CSctipt(LPCTSTR lpszName, LPCTSTR lpszBeginMark, LPCTSTR lpszEndMark, LPCTSTR lpszPath);
    CSctipt(const CSctipt& other);
    // Reads the entry from a profile section (see LoadSection).
    CSctipt(CWinApp* pApp, LPCTSTR lpszSection);
    ~CSctipt() override;
    CSctipt& operator=(const CSctipt& other);

    int LoadSection(CWinApp* pApp, LPCTSTR lpszSection);
    int SaveSection(CWinApp* pApp, LPCTSTR lpszSection);

    CString m_strName;      // file name without its folder
    CString m_strPath;      // folder up to and including its last separator
    CString m_strBeginMark; // first line of the file that starts with "<"
    CString m_strEndMark;   // last such line after it

    DECLARE_MESSAGE_MAP()
};

typedef CArray<CSctipt, const CSctipt&> CScriptArray;
