/*
 * Moves one script entry between memory and a profile section, and copies it between objects.
 * CDataObj names the sections by list index, so its first entry is saved in section "0" and built
 * again from there by the section constructor.
 */
#include "Sctipt.h"

IMPLEMENT_DYNCREATE(CSctipt, CCmdTarget)

BEGIN_MESSAGE_MAP(CSctipt, CCmdTarget)
END_MESSAGE_MAP()

CSctipt::CSctipt() = default;

// The folder comes last although it is the second field: callers pass
// (name, begin mark, end mark, folder).
CSctipt::CSctipt(LPCTSTR lpszName, LPCTSTR lpszBeginMark, LPCTSTR lpszEndMark, LPCTSTR lpszPath)
{
    m_strName = lpszName;
    m_strBeginMark = lpszBeginMark;
    m_strEndMark = lpszEndMark;
    m_strPath = lpszPath;
}

// A fresh command-target base: only the four strings are copied.
CSctipt::CSctipt(const CSctipt& other) : CCmdTarget()
{
    *this = other;
}

CSctipt::CSctipt(CWinApp* pApp, LPCTSTR lpszSection)
{
    LoadSection(pApp, lpszSection);
}

CSctipt::~CSctipt() = default;

// The copy constructor relies on this too, so a field added to the class must be copied here or
// copies lose it. The base part is left untouched.
CSctipt& CSctipt::operator=(const CSctipt& other)
{
    m_strName = other.m_strName;
    m_strBeginMark = other.m_strBeginMark;
    m_strEndMark = other.m_strEndMark;
    m_strPath = other.m_strPath;
    return *this;
}

int CSctipt::LoadSection(CWinApp* pApp, LPCTSTR lpszSection)
{
    // The four value names must stay the same as in SaveSection, or entries already stored no
    // longer load.
    m_strName = pApp->GetProfileString(lpszSection, "Name");
    m_strBeginMark = pApp->GetProfileString(lpszSection, "BeginMark");
    m_strEndMark = pApp->GetProfileString(lpszSection, "EndMark");
    m_strPath = pApp->GetProfileString(lpszSection, "Path");
    return 1;
}

int CSctipt::SaveSection(CWinApp* pApp, LPCTSTR lpszSection)
{
    pApp->WriteProfileString(lpszSection, "Name", m_strName);
    pApp->WriteProfileString(lpszSection, "BeginMark", m_strBeginMark);
    pApp->WriteProfileString(lpszSection, "EndMark", m_strEndMark);
    pApp->WriteProfileString(lpszSection, "Path", m_strPath);
    return 1;
}
