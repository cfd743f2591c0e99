// Start-up, title and caption, the settings' way in and out of the profile,
// New / Open / Save, and the maximized state kept for the next start.
#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "AppTest.h"
#include "BuildInfo.h"
#include "resource.h"

namespace {

TEST_F(AppTest, EmptyProfileStartsWithDefaultsAndAnEmptyTitle)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Doc(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_STREQ(theApp.m_pszAppName, "Mosaiker");
    EXPECT_EQ(Doc()->m_data.m_strExtensions, "html,htm,asp");
    EXPECT_EQ(Doc()->m_data.m_strFolder, "");
    EXPECT_EQ(Doc()->m_data.m_bIncludeSubfolders, 1);
    EXPECT_EQ(Doc()->m_data.m_scripts.GetSize(), 0);
    EXPECT_TRUE(Doc()->m_bSettingsChanged);
    EXPECT_EQ(Doc()->GetTitle(), "");
    EXPECT_EQ(Caption(), " - Mosaiker");
    EXPECT_TRUE(FrameWidget()->isVisible());
    EXPECT_FALSE(FrameWidget()->isMaximized());
    // The view measured its font at its initial update.
    EXPECT_GT(View()->m_nLineHeight, 0);
    EXPECT_GT(View()->m_nCharWidth, 0);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Ready");
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(AppTest, StoredFolderBecomesTitleAndCaption)
{
    std::string folder = site.path();
    StoreString("Folders", "Source", folder.c_str());
    StoreString("Folders", "Data", "htm");
    StoreInt("Folders", "IncludeSubfolders", 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Doc()->m_data.m_strFolder, folder.c_str());
    EXPECT_EQ(Doc()->m_data.m_strExtensions, "htm");
    EXPECT_EQ(Doc()->m_data.m_bIncludeSubfolders, 0);
    EXPECT_EQ(Doc()->GetTitle(), folder.c_str());
    EXPECT_EQ(Caption(), folder + " - Mosaiker");
}

TEST_F(AppTest, SettingsAndMaximizedAreWrittenAtExitEvenWhenNothingChanged)
{
    ASSERT_TRUE(Start());
    Close();
    EXPECT_EQ(StoredString("Folders", "Data"), "html,htm,asp");
    EXPECT_EQ(StoredInt("Folders", "Count"), 0);
    EXPECT_EQ(StoredInt("Folders", "IncludeSubfolders"), 1);
    EXPECT_EQ(StoredInt("Settings", "Maximized"), 0);
}

TEST_F(AppTest, SettingsAppliedInMemoryAreSavedWhenTheDocumentGoes)
{
    ASSERT_TRUE(Start());
    Doc()->m_data.m_strFolder = "/sites/new/";
    Doc()->SettingsChanged(1);
    EXPECT_EQ(Caption(), "/sites/new/ - Mosaiker");
    EXPECT_EQ(StoredString("Folders", "Source"), ""); // not before the exit
    Close();
    EXPECT_EQ(StoredString("Folders", "Source"), "/sites/new/");
}

// A count far above the stored sections, as a damaged profile holds it: the
// window starts with the sections there are and saves those at the exit.
TEST_F(AppTest, ADamagedCountStartsWithTheStoredEntriesAndSavesThem)
{
    for (const char* section : {"0", "2"}) {
        StoreString(section, "Name", (std::string("s") + section + ".js").c_str());
        StoreString(section, "BeginMark", "<s>\n");
        StoreString(section, "EndMark", "</s>\n");
        StoreString(section, "Path", "/js/");
    }
    StoreInt("Folders", "Count", 2147483647);
    ASSERT_TRUE(Start());
    const CScriptArray& scripts = Doc()->m_data.m_scripts;
    ASSERT_EQ(scripts.GetSize(), 2);
    EXPECT_EQ(scripts[0].m_strName, "s0.js");
    EXPECT_EQ(scripts[1].m_strName, "s2.js");
    EXPECT_EQ(Doc()->m_data.m_nCount, 2);
    Close();
    EXPECT_EQ(StoredInt("Folders", "Count"), 2);
    EXPECT_EQ(StoredString("1", "Name"), "s2.js");
    EXPECT_EQ(StoredString("2", "Name"), "") << "a stale section is removed";
}

// How the window was left decides how the next start shows it.
struct WindowStateCase {
    const char* name;
    void (*leave)(QWidget*);
    int stored;
};

const WindowStateCase kWindowStates[] = {
    {"normal", [](QWidget* w) { w->showNormal(); }, 0},
    {"maximized", [](QWidget* w) { w->showMaximized(); }, 1},
    {"minimized after maximized",
     [](QWidget* w) {
         w->showMaximized();
         w->showMinimized();
     },
     0},
};

TEST_F(AppTest, CloseStoresWhetherTheWindowWasMaximized)
{
    for (const WindowStateCase& c : kWindowStates) {
        SCOPED_TRACE(c.name);
        StoreInt("Settings", "Maximized", 1 - c.stored);
        ASSERT_TRUE(Start());
        c.leave(FrameWidget());
        Pump();
        Close();
        EXPECT_EQ(StoredInt("Settings", "Maximized"), c.stored);
    }
}

TEST_F(AppTest, StoredMaximizedOpensTheWindowMaximized)
{
    StoreInt("Settings", "Maximized", 1);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(FrameWidget()->isMaximized());
}

// Ctrl+N reloads the settings from the profile and keeps them marked for
// saving; the report stays. Ctrl+O asks for a site file, and a Cancel there
// changes nothing.
TEST_F(AppTest, NewReinitialisesTheDocumentFromTheProfileAndOpenCancelledChangesNothing)
{
    StoreString("Folders", "Source", "/stored/");
    ASSERT_TRUE(Start());
    CMosaikerDoc* pDoc = Doc();
    pDoc->AddSource("/stored/", "kept.html");
    pDoc->m_data.m_strFolder = "/applied/";
    pDoc->m_bSettingsChanged = FALSE;
    Frame()->OnAccelerator(ID_FILE_NEW);
    EXPECT_EQ(Doc(), pDoc) << "the document is re-initialised in place";
    EXPECT_EQ(pDoc->m_data.m_strFolder, "/stored/");
    EXPECT_TRUE(pDoc->m_bSettingsChanged);
    EXPECT_EQ(Caption(), "/stored/ - Mosaiker");
    EXPECT_EQ(pDoc->m_report.GetSize(), 1);

    pDoc->m_data.m_strFolder = "/applied/";
    Frame()->OnAccelerator(ID_FILE_OPEN);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "FileDialog");
    EXPECT_EQ(pDoc->m_data.m_strFolder, "/applied/");
    EXPECT_EQ(pDoc->m_report.GetSize(), 1);
}

// A file on the command line is opened as a site file; one that is none is
// named in a box, and the window starts as New starts it.
TEST_F(AppTest, FileNameOnTheCommandLineThatIsNoSiteFileStartsAsNewDoes)
{
    StoreString("Folders", "Source", "/stored/");
    std::string page = site / "page.html";
    WriteFileBytes(page, "<p>untouched</p>\n");
    ASSERT_TRUE(Start({page}));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text.find(page + ":1: "), 0u) << ui.calls[0].text;
    EXPECT_EQ(Doc()->m_data.m_strFolder, "/stored/");
    EXPECT_TRUE(Doc()->m_bSettingsChanged);
    EXPECT_EQ(Caption(), "/stored/ - Mosaiker");
    EXPECT_EQ(ReadFileBytes(page), "<p>untouched</p>\n");
}

TEST_F(AppTest, SaveWritesTheSettingsAtOnce)
{
    ASSERT_TRUE(Start());
    Doc()->m_data.m_strFolder = "/saved/";
    Frame()->OnAccelerator(ID_FILE_SAVE);
    EXPECT_EQ(StoredString("Folders", "Source"), "/saved/");
    EXPECT_TRUE(Doc()->m_bSettingsChanged);
}

TEST_F(AppTest, ExitCommandClosesTheMainWindow)
{
    ASSERT_TRUE(Start());
    QWidget* w = FrameWidget();
    Command(ID_APP_EXIT);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(w->isVisible());
    Close();
    EXPECT_EQ(StoredString("Folders", "Data"), "html,htm,asp");
}

// Desktops match the window to its entry by the desktop id; the window's icon
// has every size the icon theme gets, so it is sharp at any scale.
TEST_F(AppTest, WindowCarriesTheDesktopIdAndTheIconAtEverySize)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), MOSAIKER_APP_ID);
    QIcon icon = FrameWidget()->windowIcon();
    for (int n : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(n, n)));
    }
    // At scale 2 a 32-pixel icon is the 64-pixel file itself, not a scaled copy.
    QImage shown =
        icon.pixmap(QSize(32, 32), 2.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage file(MOSAIKER_SOURCE_DIR "/data/icons/hicolor/64x64/apps/" MOSAIKER_APP_ID ".png");
    ASSERT_FALSE(file.isNull());
    file = file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), QSize(64, 64));
    EXPECT_TRUE(shown == file) << "the 64-pixel icon differs from its file";
}

// The whole start: InitInstance, the message loop with its idle updates,
// and the exit once the main window closes.
TEST_F(AppTest, MessageLoopRunsUntilTheMainWindowCloses)
{
    StoreString("Folders", "Source", "/looped/");
    bool cutEnabled = true;
    std::string caption;
    QTimer::singleShot(0, [&]() {
        ASSERT_NE(Frame(), nullptr);
        caption = Caption();
        CToolBar& toolbar = Frame()->m_wndToolBar;
        cutEnabled = toolbar.GetButtonAction(toolbar.CommandToIndex(ID_EDIT_CUT))->isEnabled();
        FrameWidget()->close();
    });
    char name[] = "mosaiker";
    char* args[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, args), 0);
    EXPECT_EQ(caption, "/looped/ - Mosaiker");
    EXPECT_FALSE(cutEnabled) << "the idle update ran before the first event";
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(StoredInt("Settings", "Maximized"), 0);
    EXPECT_EQ(StoredString("Folders", "Source"), "/looped/");
}

} // namespace
