/*
 * Runs the window program inside the test process, with its profile, data folder and modal UI
 * redirected to the test's own. SetUp redirects, Start initialises the platform and then theApp,
 * Close undoes both, and TearDown closes a program still running before it restores the defaults.
 * One QApplication, made in main, serves all the tests.
 */
#include "AppTest.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>
#include <cstdlib>

#include "DataFolder.h"
#include "Profile.h"

const char* const kRegistryKey = "Local AppWizard-Generated Applications";

void AppTest::SetUp()
{
    AfxSetProfileFolder(profile.path().c_str());
    AfxSetDataFolder(dataFolder.path().c_str());
    previousUI = AfxSetModalUI(&ui);
}

void AppTest::TearDown()
{
    // The program has to exit while the redirections still hold, so that what it saves or asks on
    // the way out stays within the test.
    if (running)
        Close();
    AfxSetModalUI(previousUI);
    AfxSetProfileFolder(nullptr);
    AfxSetDataFolder(nullptr);
    // Closed windows may still await their deferred delete and would count as top-level widgets
    // below.
    Pump();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window outlived the program";
}

void AppTest::StoreString(const char* section, const char* entry, const char* value)
{
    AfxProfileWrite(kRegistryKey, "Mosaiker", section, entry, value);
}

void AppTest::StoreInt(const char* section, const char* entry, int value)
{
    // -1 is stored as 4294967295 and StoredInt turns it back into -1, which then looks the same as
    // a missing value.
    AfxProfileWriteInt(kRegistryKey, "Mosaiker", section, entry, (DWORD)value);
}

std::string AppTest::StoredString(const char* section, const char* entry)
{
    CString value;
    return AfxProfileRead(kRegistryKey, "Mosaiker", section, entry, value) ? value.str() : std::string();
}

int AppTest::StoredInt(const char* section, const char* entry)
{
    DWORD value = 0;
    return AfxProfileReadInt(kRegistryKey, "Mosaiker", section, entry, &value) ? (int)value : -1;
}

BOOL AppTest::Start(const std::vector<std::string>& args)
{
    // argv points into these strings, so they are members that outlive this call, and the list is
    // complete before any pointer is taken.
    argStore.assign(1, "mosaiker");
    argStore.insert(argStore.end(), args.begin(), args.end());
    argv.clear();
    for (std::string& s : argStore)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);
    AfxWinInit((int)argStore.size(), argv.data());
    // Set before InitInstance, so that TearDown also cleans up after a failed start.
    running = true;
    BOOL ok = theApp.InitInstance();
    Pump();
    return ok;
}

void AppTest::Close()
{
    // There may be no main window, after a failed start for instance; the exit steps below run all
    // the same.
    if (CWnd* pMain = theApp.m_pMainWnd)
        AfxGetWidget(pMain)->close(); // the close box: WM_CLOSE
    theApp.ExitInstance();
    AfxWinTerm();
    running = false;
    Pump();
}

CMainFrame* AppTest::Frame() const
{
    return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
}

CMosaikerDoc* AppTest::Doc() const
{
    return Frame() ? dynamic_cast<CMosaikerDoc*>(Frame()->GetActiveDocument()) : nullptr;
}

CMosaikerView* AppTest::View() const
{
    return Frame() ? dynamic_cast<CMosaikerView*>(Frame()->GetActiveView()) : nullptr;
}

QWidget* AppTest::FrameWidget() const
{
    return AfxGetWidget(Frame());
}

void AppTest::Command(UINT nID)
{
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void AppTest::Pump()
{
    // Handling one event can queue others, hence the repeats. Deferred deletes are sent explicitly
    // because processEvents leaves them pending when no event loop is running.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Needs a started program, since Doc() is null before. "/s/a.js" is split into the name "a.js" and
// the folder "/s/".
void AppTest::AddScript(const std::string& path, const std::string& text)
{
    WriteFileBytes(path, text);
    CDataObj& data = Doc()->m_data;
    char begin[256], end[256];
    ASSERT_TRUE(data.m_fileUpdater.ReadMarks(path.c_str(), begin, sizeof begin, end, sizeof end));
    size_t slash = path.rfind('/');
    data.m_scripts.Add(
        CSctipt(path.substr(slash + 1).c_str(), begin, end, path.substr(0, slash + 1).c_str()));
}

std::string AppTest::Caption() const
{
    CString text;
    Frame()->GetWindowText(text);
    return text.str();
}

int main(int argc, char** argv)
{
    // QApplication picks its platform plug-in when it is built, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The program takes the translations of the user's language from beside
    // itself, where the build puts them: whatever the machine's language, the
    // tests see the texts as written.
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
