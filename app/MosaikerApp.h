// CMosaikerApp: the application object. It starts the single-document
// machinery and remembers whether the main window was maximized.
#pragma once

#include "DocTemplate.h"
#include "RecentFileList.h"

class CMosaikerApp : public CWinApp {
public:
    CMosaikerApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout();

    // Sites: File > Open Site... asks for a site file, the recent sites open
    // one again (one that is gone is taken off the list, with a box), Close
    // Site goes back to the profile's settings.
    void OnFileOpenSite();
    void OnOpenRecentSite(UINT nID);
    void OnUpdateRecentSiteMenu(CCmdUI* pCmdUI);
    void OnFileCloseSite();
    void OnUpdateFileCloseSite(CCmdUI* pCmdUI);
    // A site opened is put first among the recent sites, and the list stored.
    void AddToRecentFileList(LPCTSTR lpszPathName) override;
    // The last sites opened, most recent first ("Recent Site List" in the profile).
    enum { kRecentSites = 4 };
    CRecentFileList m_recentSites{0, "Recent Site List", "Site%d", kRecentSites};

    BOOL m_bMaximized = 0;     // set by the main frame when it closes
    BOOL m_bPrintOnly = FALSE; // started with /p or /pt: printed, no window

    DECLARE_MESSAGE_MAP()
};

extern CMosaikerApp theApp;
