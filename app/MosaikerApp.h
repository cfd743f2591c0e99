// CMosaikerApp: the application object. It starts the single-document
// machinery and remembers whether the main window was maximized.
#pragma once

#include "DocTemplate.h"

class CMosaikerApp : public CWinApp {
public:
    CMosaikerApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout();

    BOOL m_bMaximized = 0;     // set by the main frame when it closes
    BOOL m_bPrintOnly = FALSE; // started with /p or /pt: printed, no window

    DECLARE_MESSAGE_MAP()
};

extern CMosaikerApp theApp;
