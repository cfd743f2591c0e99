// CWinApp's window-program half: document templates, the command line, the
// Qt application and its message loop.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "DocTemplate.h"
#include "ModalUI_qt.h"
#include "Print.h"

namespace {
bool g_bRunning = false;
CQtModalUI* g_pQtModalUI = nullptr;

// While the Qt application is made: its messages wait here, and a fatal one
// (no platform plugin could start: no display) ends the program with the
// program's own line instead of Qt's advice and an abort.
CString g_strNoDisplay;
QtMessageHandler g_previousHandler = nullptr;
std::vector<std::pair<QtMsgType, QString>>* g_pHeld = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n",
                     g_strNoDisplay.IsEmpty() ? "cannot open a window: no display" : (LPCTSTR)g_strNoDisplay);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_pHeld)
        g_pHeld->emplace_back(type, text);
    (void)context;
}
} // namespace

void AfxSetNoDisplayMessage(LPCTSTR lpszText)
{
    g_strNoDisplay = lpszText;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The list takes ownership, since AfxWinTerm deletes its entries. A template must come from
    // new and be added once.
    if (pTemplate)
        m_templateList.push_back(pTemplate);
}

// A switch begins with "-", or with "/" when only letters follow ("/p",
// "/pt"): "/" followed by anything else begins a path, as on this system.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (int i = 1; i < m_argc; ++i) {
        const char* pszParam = m_argv[i];
        if (!pszParam)
            continue;
        BOOL bFlag = pszParam[0] == '-';
        if (pszParam[0] == '/' && pszParam[1]) {
            bFlag = TRUE;
            for (const char* p = pszParam + 1; *p && bFlag; ++p)
                bFlag = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z');
        }
        rCmdInfo.ParseParam(bFlag ? pszParam + 1 : pszParam, bFlag, i == m_argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, (int)CN_COMMAND, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // The document is printed without a dialog, then the program ends
        // (FALSE) without showing its window.
        if (rCmdInfo.m_strFileName.IsEmpty())
            OnFileNew();
        else
            OpenDocumentFile(rCmdInfo.m_strFileName);
        if (m_pMainWnd) {
            AfxSetDirectPrinter(rCmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo
                                    ? (LPCTSTR)rCmdInfo.m_strPrinterName
                                    : "");
            m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_PRINT_DIRECT, 0), 0);
        }
        return FALSE;
    default:
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_templateList.empty() ? nullptr : m_templateList.front()->OpenDocumentFile(lpszFileName);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* pTemplate : m_templateList)
        pTemplate->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew()
{
    if (!m_templateList.empty())
        m_templateList.front()->OpenDocumentFile(nullptr);
}

// There is no file to choose: Open initialises the document as New does.
void CWinApp::OnFileOpen()
{
    OnFileNew();
}

int CWinApp::Run()
{
    if (m_pMainWnd && QCoreApplication::instance()) {
        g_bRunning = true;
        bool inIdle = false;
        QMetaObject::Connection idle;
        // The dispatcher signals aboutToBlock when it runs out of events, which serves as idle
        // time. The guard keeps OnIdle from being entered again if it pumps events itself.
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            idle = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this, &inIdle]() {
                if (inIdle)
                    return;
                inIdle = true;
                OnIdle(0);
                inIdle = false;
            });
        OnIdle(0);
        QCoreApplication::exec();
        // The lambda refers to the local inIdle, so the connection must not outlive this block.
        QObject::disconnect(idle);
        g_bRunning = false;
    }
    return ExitInstance();
}

void AfxPostQuitMessage(int nExitCode)
{
    // Outside Run (tests drive the windows themselves) there is no loop to end.
    if (g_bRunning)
        QCoreApplication::exit(nExitCode);
}

void AfxPumpWaitingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL AfxWinInit(int argc, char** argv)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    pApp->m_argc = argc;
    pApp->m_argv = argv;
    // Closing the last window does not end the loop; that is left to AfxPostQuitMessage.
    QApplication::setQuitOnLastWindowClosed(false);
    // Only the console UI is replaced; any other UI already set stays.
    if (dynamic_cast<CConsoleModalUI*>(AfxGetModalUI())) {
        g_pQtModalUI = new CQtModalUI;
        AfxSetModalUI(g_pQtModalUI);
    }
    return TRUE;
}

void AfxWinTerm()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp) {
        // Documents are closed while their templates still exist, and only then are the templates
        // deleted.
        pApp->CloseAllDocuments(TRUE);
        for (CDocTemplate* pTemplate : pApp->m_templateList)
            delete pTemplate;
        pApp->m_templateList.clear();
        if (pApp->m_pMainWnd)
            pApp->m_pMainWnd->DestroyWindow();
        pApp->m_pMainWnd = nullptr;
        pApp->m_nCmdShow = SW_SHOWNORMAL;
    }
    AfxRemoveTranslations();
    // Unhooked before the delete, so the layer keeps no pointer to it.
    if (g_pQtModalUI && AfxGetModalUI() == g_pQtModalUI)
        AfxSetModalUI(nullptr);
    delete g_pQtModalUI;
    g_pQtModalUI = nullptr;
}

int AfxWinMain(int argc, char** argv)
{
    static int s_argc;
    s_argc = argc;
    int nReturnCode = -1;
    try {
        std::unique_ptr<QApplication> app;
        if (!QCoreApplication::instance()) {
            std::vector<std::pair<QtMsgType, QString>> held;
            g_pHeld = &held;
            g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
            app.reset(new QApplication(s_argc, argv));
            qInstallMessageHandler(g_previousHandler);
            g_pHeld = nullptr;
            // The window could open: what Qt said meanwhile is said after all.
            for (const auto& message : held) {
                QByteArray bytes = message.second.toLocal8Bit();
                std::fprintf(stderr, "%s\n", bytes.constData());
            }
        }
        CWinApp* pApp = AfxGetApp();
        if (!pApp || !AfxWinInit(s_argc, argv))
            return -1;
        if (!pApp->InitInstance()) {
            if (pApp->m_pMainWnd)
                pApp->m_pMainWnd->DestroyWindow();
            nReturnCode = pApp->ExitInstance();
        } else {
            nReturnCode = pApp->Run();
        }
        AfxWinTerm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } catch (...) {
        nReturnCode = -1;
    }
    return nReturnCode;
}
