// The window program's update, as a user runs it: the application starts on
// the offscreen platform, takes the run's settings, and its main frame's
// Update command runs with the progress bar in the real window (its look for
// blocks unlike their scripts first, the question answered yes); then the
// window closes. bench-peak times the whole process, as it does the
// console's. With --replace-unlike the answer is given before, as Preview's
// OK gives it with "Replace unlike blocks too" checked: no look, no
// question, the same work as the console's --replace-unlike.
//
//   bench-window [--replace-unlike] --folder DIR --extensions LIST --script FILE...
//
// The exit status is 0 when the report lists pages; the bench checks the
// pages themselves.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "ModalUI.h"
#include "MosaikerApp.h"
#include "MosaikerDoc.h"
#include "QtWnd.h"
#include "resource.h"

namespace {
// Says yes to the window's question whether to replace blocks that look like
// none of their scripts, as the console's --replace-unlike does without one.
class CYesUI : public CModalUI {
public:
    int MessageBox(HWND, LPCTSTR, LPCTSTR, UINT) override { return IDYES; }
    void MessageBeep(UINT) override {}
    BOOL OpenLink(LPCTSTR) override { return FALSE; }
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: bench-window [--replace-unlike] --folder DIR --extensions LIST --script FILE...\n");
    std::exit(2);
}
} // namespace

int main(int argc, char** argv)
{
    std::string folder, extensions;
    std::vector<std::string> scripts;
    bool bReplaceUnlike = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replace-unlike") == 0) {
            bReplaceUnlike = true;
            continue;
        }
        if (i + 1 >= argc)
            Usage();
        if (std::strcmp(argv[i], "--folder") == 0)
            folder = argv[++i];
        else if (std::strcmp(argv[i], "--extensions") == 0)
            extensions = argv[++i];
        else if (std::strcmp(argv[i], "--script") == 0)
            scripts.push_back(argv[++i]);
        else
            Usage();
    }
    if (folder.empty() || extensions.empty() || scripts.empty())
        Usage();

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);
    if (!AfxWinInit(qtArgc, argv))
        return 2;
    CYesUI yes;
    AfxSetModalUI(&yes);
    if (!theApp.InitInstance())
        return 2;
    CMainFrame* pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    CMosaikerDoc* pDoc = pFrame ? dynamic_cast<CMosaikerDoc*>(pFrame->GetActiveDocument()) : nullptr;
    if (!pDoc)
        return 2;
    CDataObj& data = pDoc->m_data;
    data.m_strFolder = folder.c_str();
    data.m_strExtensions = extensions.c_str();
    data.m_bIncludeSubfolders = 1;
    data.m_scripts.RemoveAll();
    for (const std::string& script : scripts) {
        CSctipt entry;
        if (!data.ReadScriptEntry(script.c_str(), entry)) {
            std::fprintf(stderr, "bench-window: %s has no marks\n", script.c_str());
            return 2;
        }
        data.m_scripts.Add(entry);
    }
    // The benchmark's settings stay out of the profile.
    pDoc->m_bSettingsChanged = FALSE;

    if (bReplaceUnlike)
        pFrame->Update(pDoc, CDataObj::UNLIKE_REPLACE);
    else
        pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_UPDATE, 0), 0);
    int nPages = pDoc->m_report.GetSize();

    AfxGetWidget(pFrame)->close();
    theApp.ExitInstance();
    AfxWinTerm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return nPages > 0 ? 0 : 1;
}
