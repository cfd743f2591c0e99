// What the site's memory keeps of the texts it wrote (.mosaiker/texts/, one
// file a text, only those its records name), the three texts of a block
// edited by hand lined up, and Take into the script.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "Journal.h"
#include "SiteMemory.h"
#include "TakeIntoScript.h"
#include "TestModalUI.h"
#include "TestUtil.h"
#include "ThreeWay.h"

namespace {

CTextDigest Digest(const std::vector<std::string>& lines)
{
    return AfxDigestOfLines(lines);
}

class SiteTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetDataFolder(data_.path().c_str());
        previousUI = AfxSetModalUI(&ui);
        mkdir(root.c_str(), 0755);
        data.m_scripts.Add(CSctipt("s.js", "<s>\n", "</s>\n", root.c_str()));
        data.m_strExtensions = "html";
        data.m_strFolder = root.c_str();
        data.m_strSite = (root + "mosaiker.ini").c_str();
        data.m_nKeepRuns = 0;
        data.m_nEditedRule = CDataObj::UNLIKE_LEAVE;
    }
    void TearDown() override
    {
        AfxSetModalUI(previousUI);
        AfxSetDataFolder(nullptr);
    }
    std::string Texts() const { return ListFolder(root + ".mosaiker/texts/"); }
    static std::string Name(const std::vector<std::string>& lines)
    {
        return AfxDigestHex(Digest(lines)) + ".text";
    }

    TempDir dir, data_;
    std::string root = dir / "site/";
    CWinApp app{"MosaikerTest"};
    CDataObj data;
    CTestModalUI ui;
    CModalUI* previousUI = nullptr;
};

TEST_F(SiteTextsTest, TheMemoryKeepsTheTextsItsRecordsNameAndNoOthers)
{
    WriteFileBytes(root + "s.js", "<s>\nold();\n</s>\n");
    WriteFileBytes(root + "a.html", "<s>\n</s>\n");
    WriteFileBytes(root + "b.html", "<s>\n</s>\n");
    ASSERT_EQ(1, data.Update(nullptr));
    const std::string oldName = Name({"old();"});
    EXPECT_EQ(Texts(), oldName);
    EXPECT_EQ(ReadFileBytes(root + ".mosaiker/texts/" + oldName), "old();\n");
    std::string text;
    ASSERT_TRUE(CSiteMemory::ReadText(root.c_str(), Digest({"old();"}), text));
    EXPECT_EQ(text, "old();\n");

    // A new text of the script: the old one is named by no record any more.
    WriteFileBytes(root + ".mosaiker/texts/notes", "mine\n");
    WriteFileBytes(root + "s.js", "<s>\nnew();\nmenu();\n</s>\n");
    ASSERT_EQ(1, data.Update(nullptr));
    const std::string newName = Name({"new();", "menu();"});
    EXPECT_EQ(Texts(), newName + " notes");

    // A block edited by hand keeps its record, and so the text it names.
    WriteFileBytes(root + "a.html", "<s>\nnew();\nmenu('mine');\n</s>\n");
    WriteFileBytes(root + "s.js", "<s>\nnew();\nmenu('shop');\n</s>\n");
    ASSERT_EQ(1, data.Update(nullptr));
    EXPECT_EQ(ReadFileBytes(root + "a.html"), "<s>\nnew();\nmenu('mine');\n</s>\n");
    const std::string newerName = Name({"new();", "menu('shop');"});
    std::set<std::string> both{newName, newerName};
    EXPECT_EQ(Texts(), *both.begin() + " " + *both.rbegin() + " notes");

    // A file that is not its text is none: it is not shown for it.
    WriteFileBytes(root + ".mosaiker/texts/" + newName, "new();\nmenu('other');\n");
    BOOL bDamaged = FALSE;
    EXPECT_FALSE(CSiteMemory::ReadText(root.c_str(), Digest({"new();", "menu();"}), text, &bDamaged));
    EXPECT_TRUE(bDamaged);
    // An update that writes a damaged text's file again keeps it beside first;
    // one that goes because no record names it is kept beside too.
    WriteFileBytes(root + ".mosaiker/texts/" + newerName, "<<<<<<< HEAD\n");
    WriteFileBytes(root + "a.html", "<s>\nnew();\nmenu('shop');\n</s>\n");
    ASSERT_EQ(1, data.Update(nullptr));
    EXPECT_EQ(ReadFileBytes(root + ".mosaiker/texts/" + newerName), "new();\nmenu('shop');\n");
    EXPECT_EQ(ReadFileBytes(root + ".mosaiker/texts/" + newerName + ".damaged"), "<<<<<<< HEAD\n");
    EXPECT_EQ(ReadFileBytes(root + ".mosaiker/texts/" + newName + ".damaged"), "new();\nmenu('other');\n");
    std::set<std::string> left{newerName, newerName + ".damaged", newName + ".damaged"};
    EXPECT_EQ(Texts(), *left.begin() + " " + *std::next(left.begin()) + " " + *left.rbegin() + " notes");
    // Nor is one reached through a link.
    rename((root + ".mosaiker/texts").c_str(), (dir / "elsewhere").c_str());
    ASSERT_EQ(0, symlink((dir / "elsewhere").c_str(), (root + ".mosaiker/texts").c_str()));
    EXPECT_FALSE(CSiteMemory::ReadText(root.c_str(), Digest({"new();", "menu('shop');"}), text));
}

// A line of more than a piece is kept in pieces, and read back whole.
TEST(SiteTextLinesTest, LongLinesKeepTheirDigestAndComeBackWhole)
{
    for (size_t n : {0u, 1u, 253u, 254u, 255u, 256u, 509u, 510u, 600u}) {
        SCOPED_TRACE(n);
        const std::vector<std::string> lines{"begin", std::string(n, 'x'), "end"};
        const std::string text =
            "<s>\n" + lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n</s>"; // as ReadScriptText gives it
        CScriptShape shape;
        shape.m_strBeginMark = "<s>\n";
        shape.m_strEndMark = "</s>\n";
        ASSERT_TRUE(MakeScriptShape(text.data(), text.size(), shape));
        EXPECT_TRUE(shape.m_digest == Digest(lines));
        EXPECT_EQ(*shape.m_pText, AfxLinesText(lines));
        EXPECT_EQ(AfxTextLines(*shape.m_pText), lines);
    }
}

// Each row as "written|page|script", a changed cell starred, "." for none.
std::vector<std::string> Rows(const std::vector<std::string>& w, const std::vector<std::string>& a,
                              const std::vector<std::string>& b)
{
    std::vector<std::string> shown;
    for (const CThreeWayRow& row : AfxAlignThree(w, a, b))
        shown.push_back((row.nBase < 0 ? "." : w[(size_t)row.nBase]) + "|" +
                        (row.nA < 0 ? "." : a[(size_t)row.nA] + (row.bASame ? "" : "*")) + "|" +
                        (row.nB < 0 ? "." : b[(size_t)row.nB] + (row.bBSame ? "" : "*")));
    return shown;
}

TEST(ThreeWayTest, TheTextsAreLinedUpAgainstTheWrittenOne)
{
    typedef std::vector<std::string> L;
    struct Row {
        const char* name;
        L w, a, b, rows;
    } rows[] = {
        {"all the same", {"x", "y"}, {"x", "y"}, {"x", "y"}, {"x|x|x", "y|y|y"}},
        {"a line changed in each",
         {"x", "y", "z"},
         {"x", "Y", "z"},
         {"x", "y", "Z"},
         {"x|x|x", "y|Y*|y", "z|z|Z*"}},
        {"lines added and dropped",
         {"x", "y"},
         {"x", "new", "y"},
         {"y", "tail"},
         {"x|x|.", ".|new*|.", "y|y|y", ".|.|tail*"}},
        {"nothing written known", {}, {"p"}, {"s", "t"}, {".|p*|s*", ".|.|t*"}},
        {"empty texts", {}, {}, {}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Rows(row.w, row.a, row.b), row.rows) << row.name;
}

class TakeTest : public SiteTextsTest {
protected:
    // A script with a line before its begin mark and CR LF line ends, its
    // text written into a page whose block was edited by hand since.
    void SetUp() override
    {
        SiteTextsTest::SetUp();
        script = "// the menu\r\n<s>\r\nmenu('home');\r\n</s>\r\n// end\r\n";
        WriteFileBytes(root + "s.js", script);
        WriteFileBytes(root + "a.html", "<p>\n<s>\n</s>\n</p>\n");
        WriteFileBytes(root + "b.html", "<s>\n</s>\n");
        ASSERT_EQ(1, data.Update(nullptr));
        WriteFileBytes(root + "a.html", "<p>\n<s>\nmenu('home', 'news');\nmore();\n</s>\n</p>\n");
        take.strSiteFolder = root.c_str();
        take.strPage = (root + "a.html").c_str();
        take.nBeginLine = 2;
        take.nEndLine = 5;
        take.current = Digest({"menu('home', 'news');", "more();"});
        take.strScript = (root + "s.js").c_str();
    }
    std::string script;
    CTakeBlock take;
};

TEST_F(TakeTest, TheBlocksTextBecomesTheScriptsAndThePagesOfTheOldTextTakeIt)
{
    CString strError, strNote;
    take.nKeepRuns = 5;
    // A text's file that no record names and is not its text: kept beside, and said.
    const std::string stray = std::string(64, '0') + ".text";
    WriteFileBytes(root + ".mosaiker/texts/" + stray, "mine\n");
    ASSERT_TRUE(AfxTakeIntoScript(take, strError, &strNote)) << (LPCTSTR)strError;
    EXPECT_EQ(ReadFileBytes(root + ".mosaiker/texts/" + stray + ".damaged"), "mine\n");
    EXPECT_NE(std::string(strNote).find("kept as " + stray + ".damaged"), std::string::npos)
        << (LPCTSTR)strNote;
    const std::string taken = "// the menu\r\n<s>\r\nmenu('home', 'news');\r\nmore();\r\n</s>\r\n// end\r\n";
    EXPECT_EQ(ReadFileBytes(root + "s.js"), taken);
    // The journal kept the script's old text: Undo gives it back.
    {
        CString strJournal;
        ASSERT_TRUE(CJournal::DefaultFolder(AfxGetApp(), strJournal, FALSE));
        CJournal journal(strJournal);
        CJournalRunInfo info;
        ASSERT_TRUE(journal.FindLastRun(root.c_str(), info));
        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, journal.Undo(info.m_nNumber, pages, nullptr));
        EXPECT_EQ(ReadFileBytes(root + "s.js"), script);
        WriteFileBytes(root + "s.js", taken);
    }
    // The old text is the script's still: the page holding it takes the new one.
    EXPECT_NE(ReadFileBytes(root + ".mosaiker/scripts.txt").find(AfxDigestHex(Digest({"menu('home');"}))),
              std::string::npos);
    ASSERT_EQ(1, data.Update(nullptr));
    EXPECT_EQ(ReadFileBytes(root + "b.html"), "<s>\nmenu('home', 'news');\nmore();\n</s>\n");
    EXPECT_EQ(ReadFileBytes(root + "a.html"), "<p>\n<s>\nmenu('home', 'news');\nmore();\n</s>\n</p>\n");
}

TEST_F(TakeTest, NothingIsWrittenWhenTheBlockTheScriptOrTheMemoryIsNotAsItWas)
{
    const std::string memory = ReadFileBytes(root + ".mosaiker/scripts.txt");
    struct Row {
        const char* name;
        std::function<void()> change;
        const char* error;
    } rows[] = {
        {"the page changed since the preview",
         [&] { WriteFileBytes(root + "a.html", "<p>\n<s>\nother();\n</s>\n</p>\n"); },
         "the block is no longer what the preview showed"},
        {"the block moved", [&] { take.nBeginLine = 1; }, "the block is no longer what the preview showed"},
        {"the block's mark line was edited",
         [&] {
             WriteFileBytes(root + "a.html", "<p>\n<s id='x'>\nmenu('home', 'news');\nmore();\n</s>\n</p>\n");
         },
         "first or last line is not the script's mark line"},
        {"the script has no marks", [&] { WriteFileBytes(root + "s.js", "no marks\n"); },
         "holds no begin and end mark"},
        {"the script leads out of the site",
         [&] {
             WriteFileBytes(dir / "outside.js", script);
             unlink((root + "s.js").c_str());
             symlink((dir / "outside.js").c_str(), (root + "s.js").c_str());
         },
         "leads outside the site through a link"},
        {"the memory is damaged",
         [&] { WriteFileBytes(root + ".mosaiker/scripts.txt", memory + "<<<<<<< HEAD\n"); },
         "damaged records"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        row.change();
        const TreeState before = Snapshot(dir.path());
        CString strError;
        EXPECT_FALSE(AfxTakeIntoScript(take, strError));
        EXPECT_NE(std::string(strError).find(row.error), std::string::npos) << (LPCTSTR)strError;
        EXPECT_EQ(Snapshot(dir.path()), before);
        unlink((root + "s.js").c_str());
    }
}

} // namespace

namespace {
// Each kind of page a site holds once a block of one was taken into the
// script, and what the next updates do with it: one as written takes the
// new text, one edited by hand is left and named (and replaced when the
// question is answered Yes), the one taken from holds the script's text
// already, one with no record (a copy made by hand) goes by the rules
// without a memory.
TEST_F(SiteTextsTest, TheKindsOfPagesAfterATakeIntoTheScript)
{
    const std::string old = "<s>\nshowMenu('home', 'news', 'about');\n</s>\n";
    const std::string mine = "<s>\nshowMenu('home', 'news', 'about', 'mine');\n</s>\n";
    const std::string taken = "<s>\nshowMenu('home', 'news', 'about', 'shop');\n</s>\n";
    WriteFileBytes(root + "s.js", old);
    for (const char* name : {"written.html", "edited.html", "taken.html"})
        WriteFileBytes(root + name, "<s>\n</s>\n");
    ASSERT_EQ(1, data.Update(nullptr));
    WriteFileBytes(root + "edited.html", mine);
    WriteFileBytes(root + "taken.html", taken);
    WriteFileBytes(root + "norecord.html", old);

    CTakeBlock take;
    take.strSiteFolder = root.c_str();
    take.strPage = (root + "taken.html").c_str();
    take.nBeginLine = 1;
    take.nEndLine = 3;
    take.current = Digest({"showMenu('home', 'news', 'about', 'shop');"});
    take.strScript = (root + "s.js").c_str();
    CString strError;
    ASSERT_TRUE(AfxTakeIntoScript(take, strError)) << (LPCTSTR)strError;
    EXPECT_EQ(ReadFileBytes(root + "s.js"), taken);

    data.m_nEditedRule = CDataObj::UNLIKE_ASK;
    ui.answers = {IDNO};
    ASSERT_EQ(1, data.Update(nullptr));
    struct Row {
        const char* page;
        std::string text;
    } rows[] = {
        {"written.html", taken},
        {"edited.html", mine},
        {"taken.html", taken},
        {"norecord.html", taken},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadFileBytes(root + row.page), row.text) << row.page;
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_NE(ui.calls[0].text.find("\n\nedited.html:1, block of s.js\n\n"), std::string::npos)
        << ui.calls[0].text;

    ui.calls.clear();
    ui.answers = {IDYES};
    ASSERT_EQ(1, data.Update(nullptr));
    EXPECT_EQ(ReadFileBytes(root + "edited.html"), taken);
}
} // namespace
