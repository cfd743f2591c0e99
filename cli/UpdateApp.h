// CUpdateApp: the application object of mosaiker-update. It reads the
// settings from the profile as the window program stores them, never writes
// them, and runs the update (or its preview) with a console main window.
#pragma once

#include <string>
#include <vector>

#include "Afx.h"
#include "ConsoleWnd.h"

class CMosaikerDoc;
class CPageWatch;
class CPreviewSink;
struct CUpdateOptions;

class CUpdateApp : public CWinApp, public CFileDoneListener {
public:
    CUpdateApp();

    BOOL InitInstance() override;
    // Runs the command line; the exit status.
    int Run(int argc, char** argv);

    void OnFileDone() override;

private:
    int RunUpdate(const CUpdateOptions& options);
    int RunHistory();
    int RunUndo(const CUpdateOptions& options);
    void PrintReport(BOOL bCheck) const;

    CMosaikerDoc* m_pDoc = nullptr;
    CPageWatch* m_pWatch = nullptr;
    CPreviewSink* m_pSink = nullptr;
};
