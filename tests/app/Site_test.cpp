// Sites in the window: File > Open Site... reads a site file's settings (an
// error is a box naming the file and line, and nothing changes), the caption
// names the site file, its settings go back to it and never to the profile,
// the File menu offers the last four sites opened, most recent first (one
// that is gone is taken off with a box), and Close Site goes back to the
// profile.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <sys/stat.h>

#include "AppTest.h"
#include "resource.h"

namespace {

class SiteWindowTest : public AppTest {
protected:
    // A site of its own under the test's folder: a site file, a script and a page.
    std::string MakeSite(const std::string& name, const std::string& extensions = "html")
    {
        const std::string folder = site / name;
        mkdir(folder.c_str(), 0755);
        WriteFileBytes(folder + "/s.js", "<s>\nnew();\n</s>\n");
        WriteFileBytes(folder + "/mosaiker.ini",
                       "[Folders]\nData=" + extensions + "\nIncludeSubfolders=0\n\n[0]\nName=s.js\nPath=\n");
        return folder + "/mosaiker.ini";
    }
    void Open(const std::string& ini)
    {
        ui.fileAnswers = {ini};
        Command(ID_FILE_OPEN);
    }
    // The File menu's items as the user sees them once it opens.
    std::vector<QAction*> FileItems()
    {
        QMenu* file = FrameWidget()->findChild<QMenuBar*>()->actions().value(0)->menu();
        EXPECT_NE(file, nullptr);
        if (!file)
            return {};
        Q_EMIT file->aboutToShow();
        std::vector<QAction*> items;
        for (QAction* a : file->actions())
            items.push_back(a);
        return items;
    }
    std::vector<std::string> RecentItems()
    {
        std::vector<std::string> texts;
        for (QAction* a : FileItems())
            if (a->text().startsWith('&') && a->text().size() > 1 && a->text()[1].isDigit())
                texts.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (disabled)"));
        return texts;
    }
    QAction* Item(const std::string& text)
    {
        for (QAction* a : FileItems())
            if (a->text().toStdString() == text)
                return a;
        ADD_FAILURE() << "no item " << text;
        return nullptr;
    }
};

TEST_F(SiteWindowTest, OpenSiteReadsItsSettingsNamesItInTheCaptionAndSavesThemToItAlone)
{
    StoreString("Folders", "Source", "/profile/");
    StoreString("Folders", "Data", "htm");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Caption(), "/profile/ - Mosaiker");
    EXPECT_FALSE(Item("&Close Site")->isEnabled());
    const std::string ini = MakeSite("a");
    Open(ini);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "FileDialog");
    EXPECT_EQ(ui.calls[0].text, "Site files (mosaiker.ini)|mosaiker.ini|All files (*)|*||");
    CDataObj& data = Doc()->m_data;
    EXPECT_EQ(data.m_strFolder, site / "a/");
    EXPECT_EQ(data.m_strSite, ini);
    EXPECT_EQ(data.m_strExtensions, "html");
    EXPECT_FALSE(data.m_bIncludeSubfolders);
    ASSERT_EQ(data.m_scripts.GetSize(), 1);
    EXPECT_EQ(data.m_scripts.GetAt(0).m_strBeginMark, "<s>\n");
    EXPECT_EQ(Caption(), ini + " - Mosaiker");
    EXPECT_TRUE(Item("&Close Site")->isEnabled());
    EXPECT_EQ(StoredString("Recent Site List", "Site1"), ini);
    // The profile's settings were saved as they were when the site opened.
    EXPECT_EQ(StoredString("Folders", "Source"), "/profile/");

    // A site whose settings change gets them, and the profile does not.
    const std::string before = ReadFileBytes(ini);
    data.m_strExtensions = "html,shtml";
    Doc()->SettingsChanged(1);
    Close();
    EXPECT_NE(ReadFileBytes(ini), before);
    EXPECT_NE(ReadFileBytes(ini).find("Data=html,shtml\n"), std::string::npos) << ReadFileBytes(ini);
    EXPECT_EQ(StoredString("Folders", "Data"), "htm");
    EXPECT_EQ(StoredString("Folders", "Source"), "/profile/");
}

TEST_F(SiteWindowTest, ASiteFileThatCannotBeReadIsABoxNamingFileAndLineAndChangesNothing)
{
    StoreString("Folders", "Source", "/profile/");
    ASSERT_TRUE(Start());
    Doc()->m_data.m_strExtensions = "typed";
    Doc()->AddSource("/profile/", "kept.html");
    const std::string ini = MakeSite("bad");
    WriteFileBytes(ini, "[Folders]\nData=html\n[Settings]\nKeepRuns=x\n");
    Open(ini);
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[1].kind, "MessageBox");
    EXPECT_EQ(ui.calls[1].text, ini + ":4: KeepRuns must be a whole number from 0 to 100, not \"x\"");
    EXPECT_EQ(Doc()->m_data.m_strExtensions, "typed");
    EXPECT_EQ(Doc()->m_data.m_strFolder, "/profile/");
    EXPECT_TRUE(Doc()->m_data.m_strSite.IsEmpty());
    EXPECT_EQ(Doc()->m_report.GetSize(), 1);
    EXPECT_EQ(Caption(), "/profile/ - Mosaiker");
    EXPECT_EQ(StoredString("Recent Site List", "Site1"), "");
}

TEST_F(SiteWindowTest, TheFileMenuOffersTheLastFourSitesMostRecentFirst)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(RecentItems(), std::vector<std::string>{});
    EXPECT_FALSE(Item("Recent &Site")->isEnabled());
    std::vector<std::string> ini;
    for (const char* name : {"s1", "s2", "s3", "s4", "s5"})
        ini.push_back(MakeSite(name));
    for (const std::string& path : ini)
        Open(path);
    EXPECT_EQ(RecentItems(),
              (std::vector<std::string>{"&1 " + ini[4], "&2 " + ini[3], "&3 " + ini[2], "&4 " + ini[1]}));
    // Each is one command: the third opens that site, which comes first.
    Item("&3 " + ini[2])->trigger();
    EXPECT_EQ(Caption(), ini[2] + " - Mosaiker");
    EXPECT_EQ(RecentItems(),
              (std::vector<std::string>{"&1 " + ini[2], "&2 " + ini[4], "&3 " + ini[3], "&4 " + ini[1]}));
    // The list lives in the profile: the next start offers it again.
    Close();
    ASSERT_TRUE(Start());
    EXPECT_EQ(RecentItems(),
              (std::vector<std::string>{"&1 " + ini[2], "&2 " + ini[4], "&3 " + ini[3], "&4 " + ini[1]}));

    // A site that is gone is taken off, with a box saying so.
    const std::string caption = Caption();
    unlink(ini[4].c_str());
    ui.calls.clear();
    Item("&2 " + ini[4])->trigger();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, ini[4] + " is no longer there: it is taken off the recent sites.");
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + ini[2], "&2 " + ini[3], "&3 " + ini[1]}));
    EXPECT_EQ(StoredString("Recent Site List", "Site2"), ini[3]);
    EXPECT_EQ(StoredString("Recent Site List", "Site4"), "");
    EXPECT_EQ(Caption(), caption) << "nothing was opened";
}

TEST_F(SiteWindowTest, CloseSiteGoesBackToTheProfileAndTheCommandLineOpensASite)
{
    StoreString("Folders", "Source", "/profile/");
    const std::string ini = MakeSite("c");
    ASSERT_TRUE(Start({ini}));
    EXPECT_EQ(Doc()->m_data.m_strSite, ini);
    EXPECT_EQ(Caption(), ini + " - Mosaiker");
    // Ctrl+N reads the site's stored settings again; a site left as it was
    // is not written at all.
    const std::string before = ReadFileBytes(ini);
    Doc()->m_data.m_strExtensions = "typed";
    Frame()->OnAccelerator(ID_FILE_NEW);
    EXPECT_EQ(Doc()->m_data.m_strExtensions, "html");
    EXPECT_EQ(Doc()->m_data.m_strSite, ini);

    Item("&Close Site")->trigger();
    EXPECT_TRUE(Doc()->m_data.m_strSite.IsEmpty());
    EXPECT_EQ(Doc()->m_data.m_strFolder, "/profile/");
    EXPECT_EQ(Caption(), "/profile/ - Mosaiker");
    EXPECT_EQ(ReadFileBytes(ini), before);
    // The profile's settings go to the profile again.
    Doc()->m_data.m_strExtensions = "asp";
    Close();
    EXPECT_EQ(StoredString("Folders", "Data"), "asp");
    EXPECT_EQ(ReadFileBytes(ini).find("asp"), std::string::npos);
}

} // namespace
