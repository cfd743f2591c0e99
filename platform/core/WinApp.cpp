#include "WinApp.h"

#include "Profile.h"
#include "Wnd.h"

namespace {
CWinApp* g_pApp = nullptr;
} // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName)
        m_strAppName = lpszAppName;
    else if (AfxHasString(AFX_IDS_APP_TITLE))
        // As written, never translated: the name names the profile too, and a
        // translation must not move the settings.
        m_strAppName =
            static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(AFX_IDS_APP_TITLE), RT_STRING));
    else
        m_strAppName = "Application";
    // These pointers borrow the buffer of m_strAppName, so a change to that string means setting
    // them again.
    m_pszAppName = m_strAppName;
    m_pszProfileName = m_pszAppName;
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the place; then it stays registered.
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    // Taken again after the assignment, which may have moved the string's buffer.
    m_pszRegistryKey = m_strRegistryKey;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    CString value;
    if (AfxProfileRead(m_pszRegistryKey, m_pszProfileName, lpszSection, lpszEntry, value))
        return value;
    return CString(lpszDefault);
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    DWORD value = 0;
    if (AfxProfileReadInt(m_pszRegistryKey, m_pszProfileName, lpszSection, lpszEntry, &value))
        return value;
    // A negative default comes back as its unsigned image: -1 as 0xFFFFFFFF.
    return (UINT)nDefault;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    return AfxProfileWrite(m_pszRegistryKey, m_pszProfileName, lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return AfxProfileWriteInt(m_pszRegistryKey, m_pszProfileName, lpszSection, lpszEntry, (DWORD)nValue);
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

int CWinApp::ExitInstance()
{
    // An override that does not call this one must save the list itself.
    SaveStdProfileSettings();
    return 0;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0 && m_pMainWnd)
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    return FALSE;
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_recentFileList.RemoveAll();
    for (UINT i = 0; i < nMaxMRU; ++i) {
        CString strEntry;
        strEntry.Format("File%u", i + 1);
        // A missing entry is added as an empty string, so index i stays tied to "File<i + 1>":
        // with nMaxMRU 4 the list has four slots even on a first run.
        m_recentFileList.Add(GetProfileString("Recent File List", strEntry, ""));
    }
}

void CWinApp::SaveStdProfileSettings()
{
    // Only entries that hold a name are written, so a list that stayed empty
    // leaves the profile as it was.
    for (int i = 0; i < m_recentFileList.GetSize(); ++i) {
        if (m_recentFileList.GetAt(i).IsEmpty())
            continue;
        CString strEntry;
        strEntry.Format("File%d", i + 1);
        // The number is the slot, not a running count: "a", "", "c" writes File1 and File3.
        WriteProfileString("Recent File List", strEntry, m_recentFileList.GetAt(i));
    }
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CSize AfxGetLastSize(LPCTSTR pszName)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return CSize(0, 0);
    const CString strName(pszName);
    return CSize((int)pApp->GetProfileInt("Settings", strName + "Width", 0),
                 (int)pApp->GetProfileInt("Settings", strName + "Height", 0));
}

void AfxKeepLastSize(LPCTSTR pszName, const CSize& size)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp || size.cx <= 0 || size.cy <= 0)
        return;
    const CString strName(pszName);
    pApp->WriteProfileInt("Settings", strName + "Width", size.cx);
    pApp->WriteProfileInt("Settings", strName + "Height", size.cy);
}

CWinThread* AfxGetThread()
{
    return g_pApp;
}
