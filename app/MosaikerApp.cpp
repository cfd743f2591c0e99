#include "MosaikerApp.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <sys/stat.h>

#include <cerrno>

#include "AboutDlg.h"
#include "BuildInfo.h"
#include "CmdUI.h"
#include "Dialogs.h"
#include "FileDialog.h"
#include "MainFrm.h"
#include "Menus.h"
#include "MosaikerDoc.h"
#include "MosaikerView.h"
#include "Print.h"
#include "Printable.h"
#include "QtWnd.h"
#include "SiteFile.h"
#include "Strings.h"
#include "resource.h"

namespace {
// The application object takes its name from the string table when it is
// built, so the resources are registered first (they are plain data).
bool RegisterResources()
{
    ResRegisterStrings();
    ResRegisterDialogs();
    ResRegisterMenus();
    ResRegisterToolBars();
    return true;
}
const bool g_bResourcesRegistered = RegisterResources();

// The application icon at every size the icon theme gets it.
QIcon AppIcon()
{
    QIcon icon;
    for (int nSize : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/mosaiker/hicolor/%1x%1/apps/" MOSAIKER_APP_ID ".png").arg(nSize),
                     QSize(nSize, nSize));
    return icon;
}
} // namespace

CMosaikerApp theApp;

BEGIN_MESSAGE_MAP(CMosaikerApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpenSite)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentSite)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentSiteMenu)
ON_COMMAND(ID_FILE_CLOSE, OnFileCloseSite)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateFileCloseSite)
END_MESSAGE_MAP()

CMosaikerApp::CMosaikerApp() = default;

BOOL CMosaikerApp::InitInstance()
{
    // The texts in the user's language before anything loads one. The
    // translations lie at the same place relative to the program installed
    // and built.
    QString strTranslations =
        QCoreApplication::applicationDirPath() + QStringLiteral("/" MOSAIKER_TRANSLATIONS_DIR);
    AfxInstallTranslations("mosaiker", strTranslations.toUtf8().constData());
    AfxEnableControlContainer();
    Enable3dControls();
    // Desktops match the window to its desktop entry by this name, so it must
    // be known before the window is made.
    QGuiApplication::setDesktopFileName(QStringLiteral(MOSAIKER_APP_ID));
    QIcon icon = AppIcon();
    QApplication::setWindowIcon(icon);
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    m_recentSites.ReadList();

    CSingleDocTemplate* pDocTemplate = new CSingleDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CMosaikerDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CMosaikerView));
    AddDocTemplate(pDocTemplate);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_bPrintOnly = cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrint ||
                   cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo;
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    // The frame took icon 128 (32 and 16 pixels); the window shows every size.
    if (QWidget* pWidget = AfxGetWidget(m_pMainWnd))
        pWidget->setWindowIcon(icon);

    if (GetProfileInt("Settings", "Maximized", 0))
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    else
        m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

int CMosaikerApp::ExitInstance()
{
    // Printing from the command line showed no window: the profile keeps
    // what the last window left, and the status says whether it printed.
    if (m_bPrintOnly) {
        CWinApp::ExitInstance();
        return AfxPrintFailed() ? 1 : 0;
    }
    WriteProfileInt("Settings", "Maximized", m_bMaximized);
    return CWinApp::ExitInstance();
}

void CMosaikerApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

void CMosaikerApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    m_recentSites.Add(lpszPathName);
    m_recentSites.WriteList();
}

void CMosaikerApp::OnFileOpenSite()
{
    CString strFilter = AfxTranslate("Messages", "Site files (mosaiker.ini)|mosaiker.ini|All files (*)|*||");
    CFileDialog dlg(TRUE, "ini", CSiteFile::kFileName, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, strFilter,
                    m_pMainWnd);
    if (dlg.DoModal() != IDOK)
        return;
    OpenDocumentFile(dlg.GetPathName());
}

void CMosaikerApp::OnOpenRecentSite(UINT nID)
{
    const int nIndex = (int)(nID - ID_FILE_MRU_FILE1);
    if (nIndex < 0 || nIndex >= m_recentSites.GetSize() || m_recentSites[nIndex].IsEmpty())
        return;
    const CString strPath = m_recentSites[nIndex];
    // A site moved or removed since: the list no longer offers it.
    struct stat st;
    if (stat(strPath, &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        CString strText;
        strText.Format(AfxTranslate("Messages", "%s is no longer there: it is taken off the recent sites."),
                       (LPCTSTR)PrintableText(strPath));
        m_recentSites.Remove(nIndex);
        m_recentSites.WriteList();
        ::MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, strText, AfxLoadString(AFX_IDS_APP_TITLE),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    OpenDocumentFile(strPath);
}

void CMosaikerApp::OnUpdateRecentSiteMenu(CCmdUI* pCmdUI)
{
    m_recentSites.UpdateMenu(pCmdUI);
}

void CMosaikerApp::OnFileCloseSite()
{
    if (CMosaikerDoc* pDoc =
            m_pMainWnd ? dynamic_cast<CMosaikerDoc*>(m_pMainWnd->GetActiveDocument()) : nullptr)
        pDoc->CloseSite();
}

void CMosaikerApp::OnUpdateFileCloseSite(CCmdUI* pCmdUI)
{
    CMosaikerDoc* pDoc = m_pMainWnd ? dynamic_cast<CMosaikerDoc*>(m_pMainWnd->GetActiveDocument()) : nullptr;
    pCmdUI->Enable(pDoc && !pDoc->m_data.m_strSite.IsEmpty());
}
