#include "DataObj.h"

#include "Profile.h"

IMPLEMENT_DYNCREATE(CDataObj, CCmdTarget)

BEGIN_MESSAGE_MAP(CDataObj, CCmdTarget)
END_MESSAGE_MAP()

CDataObj::CDataObj() = default;

CDataObj::~CDataObj() = default;

CDataObj& CDataObj::operator=(const CDataObj& other)
{
    if (this == &other)
        return *this;
    m_scripts.RemoveAll();
    for (int i = 0; i < other.m_scripts.GetSize(); ++i)
        m_scripts.Add(other.m_scripts.GetAt(i));
    m_strExtensions = other.m_strExtensions;
    m_strFolder = other.m_strFolder;
    m_bIncludeSubfolders = other.m_bIncludeSubfolders;
    m_nCount = other.m_nCount;
    return *this;
}

int CDataObj::Load()
{
    CWinApp* pApp = AfxGetApp();
    m_strExtensions = pApp->GetProfileString("Folders", "Data", "html,htm,asp");
    m_strFolder = pApp->GetProfileString("Folders", "Source", "");
    m_nCount = (int)pApp->GetProfileInt("Folders", "Count", 0);
    m_bIncludeSubfolders = (BOOL)pApp->GetProfileInt("Folders", "IncludeSubfolders", 1);
    m_scripts.RemoveAll();
    for (int i = 0; i < m_nCount; ++i) {
        CString strSection;
        strSection.Format("%d", i);
        m_scripts.Add(CSctipt(pApp, strSection));
    }
    return 1;
}

int CDataObj::Save()
{
    int n = m_scripts.GetSize();
    CWinApp* pApp = AfxGetApp();
    int nOld = (int)pApp->GetProfileInt("Folders", "Count", 0);
    m_nCount = n;
    pApp->WriteProfileString("Folders", "Data", m_strExtensions);
    pApp->WriteProfileString("Folders", "Source", m_strFolder);
    pApp->WriteProfileInt("Folders", "Count", m_nCount);
    pApp->WriteProfileInt("Folders", "IncludeSubfolders", m_bIncludeSubfolders);
    for (int i = 0; i < n; ++i) {
        CString strSection;
        strSection.Format("%d", i);
        m_scripts.ElementAt(i).SaveSection(pApp, strSection);
    }
    if (nOld > n) {
        CString strBase;
        strBase.Format("Software\\%s\\%s", pApp->m_pszRegistryKey ? pApp->m_pszRegistryKey : "",
                       pApp->m_pszProfileName);
        for (int i = nOld - 1; i >= n; --i) {
            CString strKey;
            strKey.Format("%s\\%d", (LPCTSTR)strBase, i);
            HKEY hKey = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
                RegCloseKey(hKey);
                RegDeleteKey(HKEY_CURRENT_USER, strKey);
            }
        }
    }
    return 1;
}

int CDataObj::ReadMarks(LPCTSTR lpszPath, CString& strBeginMark, CString& strEndMark)
{
    char szBegin[256];
    char szEnd[256];
    if (!m_fileUpdater.ReadMarks(lpszPath, szBegin, sizeof(szBegin), szEnd, sizeof(szEnd)))
        return 0;
    strBeginMark = szBegin;
    strEndMark = szEnd;
    return 1;
}

int CDataObj::ReadScriptEntry(LPCTSTR lpszPath, CSctipt& entry)
{
    CString strBegin, strEnd;
    if (!ReadMarks(lpszPath, strBegin, strEnd))
        return 0;
    const char* sep = _mbsrchr(lpszPath, AFX_PATH_SEP);
    CString strFolder = sep ? CString(lpszPath, (int)(sep - lpszPath) + 1) : CString();
    entry = CSctipt(sep ? sep + 1 : lpszPath, strBegin, strEnd, strFolder);
    return 1;
}
