// CUpdateApp: the application object of mosaiker-update. It reads the
// settings from the profile as the window program stores them, never writes
// them, and runs the update (or its preview) with the console's front end.
#pragma once

#include <string>
#include <vector>

#include "Afx.h"
#include "ConsoleWnd.h"

struct CUpdateOptions;

class CUpdateApp : public CWinApp {
public:
    CUpdateApp();

    BOOL InitInstance() override;
    // Runs the command line; the exit status.
    int Run(int argc, char** argv);

private:
    int RunUpdate(const CUpdateOptions& options);
    int RunHistory();
    int RunUndo(const CUpdateOptions& options);
    int RunInit(const CUpdateOptions& options);
    int RunFindBlocks(const CUpdateOptions& options);
};
