// The window's side of a run over a site with a site file: the blocks edited
// by hand since they were written are asked about after the checking walk,
// as the unlike ones are, and the settings are saved to the site's file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "SiteFile.h"
#include "TestModalUI.h"
#include "TestUtil.h"
#include "WindowFrontEnd.h"

namespace {

// Drives CDataObj's Update and Save on a temporary site with one script, s.js, and a CTestModalUI
// in place of real message boxes. The fixture points the data object at the site's folder and its
// mosaiker.ini, and sends the global data folder to a second temporary folder. A test queues
// replies in ui.answers before a call, then checks the return value, the questions recorded in
// ui.calls and the bytes on disk. The data folder and the modal UI are global, so TearDown puts
// both back before the members they point to are destroyed.
class SiteRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetDataFolder(data_.path().c_str());
        previousUI = AfxSetModalUI(&ui);
        mkdir((dir / "site").c_str(), 0755);
        WriteFileBytes(dir / "site/s.js", "<s>\nnew\n</s>\n");
        data.m_scripts.Add(CSctipt("s.js", "<s>\n", "</s>\n", (dir / "site/").c_str()));
        data.m_strExtensions = "html";
        data.m_strFolder = (dir / "site/").c_str();
        data.m_strSite = (dir / "site/mosaiker.ini").c_str();
        data.m_nKeepRuns = 0;
    }
    void TearDown() override
    {
        AfxSetModalUI(previousUI);
        AfxSetDataFolder(nullptr);
    }

    TempDir dir, data_;
    CWinApp app{"MosaikerTest"};
    CDataObj data;
    CTestModalUI ui;
    CModalUI* previousUI = nullptr;
};

TEST_F(SiteRunTest, EditedBlocksAreAskedAboutAndNoIsTheDefault)
{
    // Edited as people edit: still like the script, so that it is its.
    const std::string old = "<s>\nshowMenu('home', 'news', 'about', 'contact');\n</s>\n";
    const std::string edited = "<s>\nshowMenu('home', 'news', 'about', 'contact', 'mine');\n</s>\n";
    const std::string newer = "<s>\nshowMenu('home', 'news', 'about', 'contact', 'shop');\n</s>\n";
    struct Row {
        const char* name;
        int answer;
        int result;
        // The bytes expected in a.html and b.html after the second Update.
        std::string a, b; // a was edited by hand, b was not
    } rows[] = {
        {"Yes replaces them too", IDYES, 1, newer, newer},
        {"No leaves them and updates the rest", IDNO, 1, edited, newer},
        {"Cancel writes nothing", IDCANCEL, 0, edited, old},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(dir / "site/s.js", old);
        WriteFileBytes(dir / "site/a.html", "<s>\n</s>\n");
        WriteFileBytes(dir / "site/b.html", "<s>\n</s>\n");
        ui.calls.clear();
        ui.answers = {};
        // Fills both empty blocks with the old text and records it as written, which the later
        // edit is judged against; empty blocks raise no question.
        ASSERT_EQ(1, data.Update(nullptr));
        EXPECT_TRUE(ui.calls.empty());
        // Now a.html differs from what was written while b.html still holds it, so only one block
        // in one page is counted below.
        WriteFileBytes(dir / "site/a.html", edited);
        WriteFileBytes(dir / "site/s.js", newer);
        ui.answers = {row.answer};
        EXPECT_EQ(row.result, data.Update(nullptr));
        ASSERT_EQ(1u, ui.calls.size());
        EXPECT_EQ("1 blocks in 1 pages were edited by hand since Mosaiker wrote them.\n\na.html:1, block of "
                  "s.js\n\n"
                  "Replace them with their scripts' text?",
                  ui.calls[0].text);
        // MB_DEFBUTTON2 makes the second button, No, the default, so a stray Enter keeps the hand
        // edits.
        EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), ui.calls[0].type);
        EXPECT_EQ(row.a, ReadFileBytes(dir / "site/a.html"));
        EXPECT_EQ(row.b, ReadFileBytes(dir / "site/b.html"));
        // Drops the site's record of written texts, so the next row's fresh pages are not compared
        // with what this row wrote.
        unlink((dir / "site/.mosaiker/pages.txt").c_str());
    }
}

TEST_F(SiteRunTest, SettingsAreSavedToTheSiteFileAndReadBack)
{
    data.m_strExtensions = "html,shtml";
    data.m_bKeepLineEnds = FALSE;
    ASSERT_EQ(1, data.Save());
    const std::string text = ReadFileBytes(dir / "site/mosaiker.ini");
    EXPECT_NE(std::string::npos, text.find("Data=html,shtml\n"));
    EXPECT_NE(std::string::npos, text.find("KeepLineEnds=0\n"));
    // The script lies in the site's own folder, so its Path is written empty, yet loads back as
    // the full folder. The line end in each mark is stored as a backslash and an n.
    EXPECT_NE(std::string::npos, text.find("Name=s.js\nPath=\nBeginMark=<s>\\n\nEndMark=</s>\\n\n"));
    CDataObj back;
    CString strError;
    ASSERT_TRUE(CSiteFile::Load(data.m_strSite, back, strError)) << (LPCTSTR)strError;
    EXPECT_EQ(data.m_strFolder, back.m_strFolder);
    EXPECT_EQ("html,shtml", std::string(back.m_strExtensions));
    EXPECT_FALSE(back.m_bKeepLineEnds);
    ASSERT_EQ(1, back.m_scripts.GetSize());
    EXPECT_EQ(data.m_scripts.GetAt(0).m_strPath, back.m_scripts.GetAt(0).m_strPath);
    EXPECT_EQ("<s>\n", std::string(back.m_scripts.GetAt(0).m_strBeginMark));
    // A site file that is a link is never written through.
    unlink(data.m_strSite);
    WriteFileBytes(dir / "elsewhere.ini", "mine\n");
    ASSERT_EQ(0, symlink((dir / "elsewhere.ini").c_str(), data.m_strSite));
    ui.answers = {IDOK};
    EXPECT_EQ(0, data.Save());
    EXPECT_EQ("mine\n", ReadFileBytes(dir / "elsewhere.ini"));
    // The calls are not cleared in this test, so a count of one also shows that the first Save
    // asked nothing.
    ASSERT_EQ(1u, ui.calls.size());
    EXPECT_NE(std::string::npos,
              ui.calls[0].text.find("is a link: a site file is never written through one"));
}

} // namespace
