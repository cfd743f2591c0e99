// CWinThread and CWinApp: the current thread's main window and the
// application's profile. The profile lives in one store at the location
// "Software\<registry key>\<application name>" (see Profile.h).
#pragma once

#include "CmdTarget.h"
#include "String.h"

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Without a name the application takes it from string AFX_IDS_APP_TITLE
    // when the string table has one (see AfxLoadString), else "Application".
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

    // Binds the profile to "Software\<lpszRegistryKey>\<profile name>".
    void SetRegistryKey(LPCTSTR lpszRegistryKey);

    // Like the class library's profile calls: a missing value gives the default.
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

private:
    CString m_strAppName;
    CString m_strRegistryKey;
};

// The application object, or null before one is constructed.
CWinApp* AfxGetApp();
// The current thread: the application object (the system has one thread).
CWinThread* AfxGetThread();

// String table: the resource layer registers its strings; a missing id gives
// an empty string.
struct AFX_STRING_ENTRY {
    UINT nID;
    LPCTSTR lpszText;
};
void AfxSetStringTable(const AFX_STRING_ENTRY* pEntries, int nCount);
CString AfxLoadString(UINT nID);
BOOL AfxHasString(UINT nID);

#define AFX_IDS_APP_TITLE 0xE000
