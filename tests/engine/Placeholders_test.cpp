// Placeholders in script texts: what each expands to on a page, and an
// update with them: each page gets the text of its folder depth, a copy
// made for another depth is like its script, and a second run changes
// nothing, with the data folder's digests or a site's memory.
#include <filesystem>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "Placeholders.h"
#include "PreviewSink.h"
#include "SiteFile.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

struct ExpandCase {
    const char* page; // its path from the source folder
    const char* text;
    const char* expected;
};

TEST(PlaceholdersTest, ExpandOnEachPage)
{
    const ExpandCase cases[] = {
        // The top folder, and depth 3.
        {"index.html", "<a href=\"{{root}}news/\">", "<a href=\"news/\">"},
        {"a/b/c/index.html", "<a href=\"{{root}}news/\">", "<a href=\"../../../news/\">"},
        {"a/b/c/index.html", "{{page}} in {{path}}", "index.html in a/b/c/index.html"},
        {"index.html", "{{path}}", "index.html"},
        // Names with spaces, non-ASCII and bytes special in HTML, a script
        // string or a URL are percent-encoded: no quote, "<" or "&" is left.
        {"my folder/my page.html", "{{root}}|{{page}}|{{path}}",
         "../|my%20page.html|my%20folder/my%20page.html"},
        {"caf\xC3\xA9/\xC3\xBC.html", "{{path}}", "caf%C3%A9/%C3%BC.html"},
        {"a&b \"c\" <d>'e'\\f.html", "{{page}}", "a%26b%20%22c%22%20%3Cd%3E%27e%27%5Cf.html"},
        {"100%.html", "{{page}}", "100%25.html"},
        {"x/-._~.html", "{{path}}", "x/-._~.html"},
        // The escape, other names, and "{{" not closed: as they stand.
        {"a/p.html", "{{{{root}}", "{{root}}"},
        {"a/p.html", "{{{{{{root}}", "{{../"},
        {"a/p.html", "{{{root}}}", "{../}"},
        {"a/p.html", "{{other}} {{Root}} {{ root }}", "{{other}} {{Root}} {{ root }}"},
        {"a/p.html", "{{root", "{{root"},
        {"a/p.html", "{{root}\n{{root}}", "{{root}\n../"},
        {"a/p.html", "x {{ and {{page}}", "x {{ and p.html"},
        {"a/p.html", "}}{{", "}}{{"},
        {"a/p.html", "", ""},
        // A text that holds none of them stays as it is, "{{" and all.
        {"a/p.html", "if (a) {{ b(); }}", "if (a) {{ b(); }}"},
    };
    for (const ExpandCase& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(ExpandPlaceholders(text.data(), text.size(), PageValues(c.page)), c.expected)
            << "\"" << c.text << "\" on " << c.page;
    }
}

TEST(PlaceholdersTest, WhatATextHolds)
{
    EXPECT_EQ(FindPlaceholders("no {{ placeholder }} here", 25), 0u);
    EXPECT_EQ(FindPlaceholders("{{root}}{{path}}", 16), (unsigned)(PLACEHOLDER_ROOT | PLACEHOLDER_PATH));
    EXPECT_EQ(FindPlaceholders("{{page}}", 8), (unsigned)PLACEHOLDER_PAGE);
    EXPECT_EQ(FindPlaceholders("{{{{root}}", 10), (unsigned)PLACEHOLDER_ESCAPE);
    EXPECT_EQ(FindPlaceholders("{{root}", 7), 0u);
}

TEST(PlaceholdersTest, NotClosedOnItsLine)
{
    const std::string text = "<script>\n"
                             "a = '{{root';\n"                    // 2: not closed
                             "b = '{{page}}' + '{{{{' + {{x}};\n" // 3: all closed
                             "c = '{{path}'; d = '{{root';\n"     // 4: one line, named once
                             "e = '{{' +\n"                       // 5: its "}}" is on the next line
                             "'}}';\n"
                             "</script>\n";
    const std::vector<CUnclosedPlaceholder> found = UnclosedPlaceholders(text.data(), text.size(), 10);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].nLine, 2);
    EXPECT_EQ(found[0].strStart, "{{root';");
    EXPECT_EQ(found[1].nLine, 4);
    EXPECT_EQ(found[1].strStart, "{{path}'; d = '{{roo");
    EXPECT_EQ(found[2].nLine, 5);
    EXPECT_EQ(UnclosedPlaceholders(text.data(), text.size(), 1).size(), 1u);
}

TEST(PlaceholdersTest, EscapedBracesExpandToThemselves)
{
    for (const char* s : {"{{", "{{{", "{{{{", "a{{root}}b", "{x}", "{{{{{"}) {
        const std::string escaped = EscapeBraces(s);
        EXPECT_EQ(ExpandPlaceholders(escaped.data(), escaped.size(), PageValues("a/b/p.html")), s) << s;
    }
}

// Thousands of placeholders expand in one pass, to exactly their values.
TEST(PlaceholdersTest, ThousandsOfPlaceholders)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "<a href=\"{{root}}{{path}}\">{{page}}</a>\n";
    const std::string out = ExpandPlaceholders(text.data(), text.size(), PageValues("d/e/f g.html"));
    std::string line = "<a href=\"../../d/e/f%20g.html\">f%20g.html</a>\n";
    ASSERT_EQ(out.size(), 5000 * line.size());
    EXPECT_EQ(out.substr(out.size() - line.size()), line);
}

class PlaceholderUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { AfxSetDataFolder((m_dir / "data").c_str()); }
    void TearDown() override { AfxSetDataFolder(nullptr); }

    void Write(const std::string& rel, const std::string& bytes)
    {
        fs::create_directories(fs::path(m_dir / rel).parent_path());
        WriteFileBytes(m_dir / rel, bytes);
    }
    std::string Read(const std::string& rel) { return ReadFileBytes(m_dir / rel); }

    void Settings(CDataObj& data)
    {
        data.m_strFolder = (m_dir / "site/").c_str();
        data.m_strExtensions = "html";
        data.m_bIncludeSubfolders = 1;
        data.m_nKeepRuns = 0;
        data.m_nUnlikeRule = CDataObj::UNLIKE_LEAVE;
        CSctipt entry;
        ASSERT_TRUE(data.ReadScriptEntry((m_dir / "shared/menu.js").c_str(), entry));
        data.m_scripts.Add(entry);
    }

    static std::string Menu(const std::string& root)
    {
        return "<script id=\"menu\">\n"
               "document.write('<a href=\"" +
               root + "index.html\">Home</a>');\n" + "document.write('<a href=\"" + root +
               "Projects/list.html\">Projects</a>');\n" + "document.write('<a href=\"" + root +
               "Projects/old/list.html\">Old projects</a>');\n" + "</script>\n";
    }

    CWinApp m_app{"MosaikerPlaceholderTest"};
    TempDir m_dir;
};

// Each page gets the links of its depth; the copies made by hand for the
// top folder and for Projects/ are like the script wherever they are, so an
// old copy in the wrong folder is replaced too; a second update, and a look
// after it, change nothing.
TEST_F(PlaceholderUpdateTest, EachDepthGetsItsLinks)
{
    Write("shared/menu.js", Menu("{{root}}"));
    Write("site/index.html", "<p>top</p>\n" + Menu("") + "<p>end</p>\n");
    Write("site/Projects/list.html", "<p>list</p>\n" + Menu("../") + "<p>end</p>\n");
    Write("site/Projects/old/list.html", "<p>old</p>\n" + Menu("../") + "<p>end</p>\n");
    Write("site/Projects/old/a b/x.html", "<p>x</p>\n  " + Menu("") + "<p>end</p>\n");
    const std::string index = Read("site/index.html");

    CDataObj data;
    Settings(data);
    data.Update();
    EXPECT_EQ(Read("site/index.html"), index);
    EXPECT_EQ(Read("site/Projects/list.html"), "<p>list</p>\n" + Menu("../") + "<p>end</p>\n");
    EXPECT_EQ(Read("site/Projects/old/list.html"), "<p>old</p>\n" + Menu("../../") + "<p>end</p>\n");
    EXPECT_EQ(Read("site/Projects/old/a b/x.html"), "<p>x</p>\n  " + Menu("../../../") + "<p>end</p>\n");

    const std::map<std::string, std::string> once = TreeBytes(m_dir / "site");
    const TreeState state = Snapshot(m_dir / "site");
    CDataObj again;
    Settings(again);
    again.Update();
    EXPECT_EQ(Snapshot(m_dir / "site"), state);

    CPreviewSink look(true);
    CDataObj check;
    Settings(check);
    CRunOptions run = check.RunOptions();
    run.pPreview = &look;
    CRunFrontEnd quiet;
    CUpdateRun preview(run, quiet);
    EXPECT_EQ(preview.Run(), 1);
    EXPECT_EQ(preview.Summary().nChanged, 0);
    EXPECT_EQ(preview.Summary().nUnlikeBlocks, 0);
    EXPECT_EQ(TreeBytes(m_dir / "site"), once);
}

// The texts written before are kept for each depth: after the script is
// rewritten through, a block that holds the text once written at its depth
// is still its script's, while a copy of the top folder's text pasted
// deeper is not (so a second run decides as the first).
TEST_F(PlaceholderUpdateTest, TextsWrittenBeforeAreKnownAtTheirDepth)
{
    Write("shared/menu.js", Menu("{{root}}"));
    Write("site/index.html", "<script id=\"menu\">\n</script>\n");
    Write("site/a/b/page.html", "<script id=\"menu\">\n</script>\n");
    CDataObj data;
    Settings(data);
    data.Update();
    ASSERT_EQ(Read("site/index.html"), Menu(""));
    ASSERT_EQ(Read("site/a/b/page.html"), Menu("../../"));
    Write("site/a/b/copy.html", Menu(""));

    const std::string other = "<script id=\"menu\">\nshowMenu('{{root}}', 'all of it anew');\n</script>\n";
    Write("shared/menu.js", other);
    CDataObj again;
    Settings(again);
    again.Update();
    EXPECT_EQ(Read("site/index.html"), "<script id=\"menu\">\nshowMenu('', 'all of it anew');\n</script>\n");
    EXPECT_EQ(Read("site/a/b/page.html"),
              "<script id=\"menu\">\nshowMenu('../../', 'all of it anew');\n</script>\n");
    EXPECT_EQ(Read("site/a/b/copy.html"), Menu(""));
    const TreeState state = Snapshot(m_dir / "site");
    CDataObj third;
    Settings(third);
    third.Update();
    EXPECT_EQ(Snapshot(m_dir / "site"), state);
}

// A site's memory records the text written into each page, expanded: the
// next update knows every block as written by it, not edited by hand, and
// one really edited by hand is still told.
TEST_F(PlaceholderUpdateTest, ASiteRemembersTheTextsAsExpanded)
{
    Write("shared/menu.js", Menu("{{root}}"));
    Write("site/index.html", Menu(""));
    Write("site/a/b/page.html", Menu(""));
    CDataObj data;
    Settings(data);
    CString strError;
    ASSERT_TRUE(CSiteFile::Save((m_dir / "site/mosaiker.ini").c_str(), data, TRUE, strError)) << strError;
    CDataObj site;
    ASSERT_TRUE(CSiteFile::Load((m_dir / "site/mosaiker.ini").c_str(), site, strError)) << strError;
    site.m_nUnlikeRule = CDataObj::UNLIKE_LEAVE;
    site.m_nEditedRule = CDataObj::UNLIKE_LEAVE;
    site.Update();
    EXPECT_EQ(Read("site/a/b/page.html"), Menu("../../"));

    // Edited by hand on one page; the script changes so that both would change.
    std::string edited = Menu("../../");
    edited.replace(edited.find("Home"), 4, "Start");
    Write("site/a/b/page.html", edited);
    std::string changed = Menu("{{root}}");
    changed.replace(changed.find("Projects</a>"), 8, "Our work");
    Write("shared/menu.js", changed);
    site.Update();
    std::string top = Menu("");
    top.replace(top.find("Projects</a>"), 8, "Our work");
    EXPECT_EQ(Read("site/index.html"), top);
    EXPECT_EQ(Read("site/a/b/page.html"), edited);
}

} // namespace
