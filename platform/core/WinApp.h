// CWinThread and CWinApp: the current thread's main window and the
// application's profile. The profile lives in one store at the location
// "Software\<registry key>\<application name>" (see Profile.h).
#pragma once

#include <vector>

#include "AfxRes.h"
#include "CmdTarget.h"
#include "Collections.h"
#include "Geometry.h"
#include "Resource.h"
#include "String.h"

class CWnd;
class CDocument;
class CDocTemplate;
class CCommandLineInfo;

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

    // Saves the standard profile settings.
    int ExitInstance() override;
    // Idle time: the main window updates the state of its bars' commands.
    virtual BOOL OnIdle(LONG lCount);
    // Closes the main window (the Exit command).
    void OnAppExit();
    // A document was read from, or saved as, the file: an application that
    // keeps a list of recent files puts it first there.
    virtual void AddToRecentFileList(LPCTSTR lpszPathName) {}
    // The recent-file list ("Recent File List", "File1" ...), kept as read.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    BOOL Enable3dControls() { return TRUE; }

    // The window program's half, in the window layer (platform/gui).
    void AddDocTemplate(CDocTemplate* pTemplate);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    void CloseAllDocuments(BOOL bEndSession);
    // The message loop; returns ExitInstance's result once the main window is gone.
    int Run();
    void OnFileNew();
    void OnFileOpen();

    int m_nCmdShow = 1; // SW_SHOWNORMAL; -1 once the first frame has used it
    int m_argc = 0;     // the command line left after the toolkit took its options
    char** m_argv = nullptr;
    std::vector<CDocTemplate*> m_templateList; // owned; deleted when the window layer ends
    CStringArray m_recentFileList;

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strRegistryKey;
};

// The application object, or null before one is constructed.
CWinApp* AfxGetApp();
// The current thread: the application object (the system has one thread).
CWinThread* AfxGetThread();

// A dialog's size as the user left it: "<pszName>Width" and "<pszName>Height"
// in the profile's Settings (0 by 0 when none is kept or there is no
// application); kept again only when it is one.
CSize AfxGetLastSize(LPCTSTR pszName);
void AfxKeepLastSize(LPCTSTR pszName, const CSize& size);
