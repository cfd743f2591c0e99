// Find Shared Blocks: the shared corpus's six blocks with the counts its
// notes give, a site with a menu made by hand for each folder depth (its
// one script with {{root}}, made and updated with), the text with {{root}}
// proposed only where versions differ by their relative prefix, and a scan
// that reads and never writes, stops when asked and holds what no block can.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "FindBlocks.h"
#include "MenuSite.h"
#include "Placeholders.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = std::string(MOSAIKER_SOURCE_DIR) + "/tests/data/corpus/wordsandbuttons/";

class CStopAfter : public CScanFrontEnd {
public:
    explicit CStopAfter(int nPages = -1) : m_nLeft(nPages) {}
    void OnProgressStart(int nPages) override { m_starts.push_back(nPages); }
    void OnPageDone() override { ++m_nDone; }
    BOOL ContinueRun() override { return m_nLeft < 0 || m_nLeft-- > 0; }
    std::vector<int> m_starts;
    int m_nDone = 0;

private:
    int m_nLeft;
};

CScanOptions Options(const std::string& folder, int nMinPages = 3)
{
    CScanOptions options;
    options.strFolder = folder.c_str();
    options.strExtensions = "html";
    options.nMinPages = nMinPages;
    return options;
}

// The group whose most common text is text, or null.
const CSharedBlock* GroupOf(const std::vector<CSharedBlock>& blocks, const std::string& text)
{
    for (const CSharedBlock& b : blocks)
        if (b.versions[0].strText == text)
            return &b;
    return nullptr;
}

// Each of the corpus's six blocks is a group whose most common text is the
// block as extracted, in as many pages as its notes count holding it
// exactly; its edited copies are versions of it. Registered, each group is
// marked as its script's. The pages are read, never written.
TEST(FindBlocksTest, TheCorpusBlocks)
{
    std::map<std::string, int> exact; // script -> pages holding it exactly
    for (const CorpusCopy& copy : CorpusCopies(kCorpus))
        ++exact[copy.script];
    ASSERT_EQ(exact.size(), 6u);

    CScanOptions options = Options(kCorpus + "site");
    for (const auto& e : exact)
        options.scripts.push_back(CRunScript{(kCorpus + "scripts/").c_str(), e.first.c_str(), "", ""});
    const TreeState before = Snapshot(kCorpus + "site");
    CStopAfter frontEnd;
    CBlockScan scan(options, frontEnd);
    ASSERT_EQ(scan.Run(), 1);
    EXPECT_EQ(Snapshot(kCorpus + "site"), before);
    EXPECT_EQ(scan.Summary().nPages, 246);
    EXPECT_EQ(frontEnd.m_starts, std::vector<int>({246, 246}));
    EXPECT_EQ(frontEnd.m_nDone, 2 * 246);

    int nScript = 0;
    for (const auto& e : exact) {
        SCOPED_TRACE(e.first);
        const std::string text = ReadFileBytes(kCorpus + "scripts/" + e.first);
        const CSharedBlock* pBlock = GroupOf(scan.Blocks(), text);
        ASSERT_TRUE(pBlock);
        EXPECT_EQ(pBlock->versions[0].nPages, e.second);
        EXPECT_GE(pBlock->nPages, e.second);
        EXPECT_EQ(pBlock->nRegistered, nScript++);
        EXPECT_EQ(pBlock->strBegin + "\n", text.substr(text.find('<'), text.find('\n') - text.find('<') + 1));
        EXPECT_TRUE(pBlock->strTemplate.empty());
    }
    // The "next slide" logic: 11 pages as extracted, and the copies its
    // notes name edited, in 2 more.
    const CSharedBlock* pNext = GroupOf(scan.Blocks(), ReadFileBytes(kCorpus + "scripts/slides-next.js"));
    ASSERT_TRUE(pNext);
    int nEdited = 0;
    for (const CBlockVersion& v : pNext->versions)
        nEdited += v.strText.find("function next(slides, disable_the_button)") != std::string::npos &&
                           &v != &pNext->versions[0]
                       ? v.nPages
                       : 0;
    EXPECT_EQ(nEdited, 2);
    // Most pages first.
    for (size_t i = 1; i < scan.Blocks().size(); ++i)
        EXPECT_GE(scan.Blocks()[i - 1].nPages, scan.Blocks()[i].nPages);
}

class FindBlocksSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menusite::Write(m_dir.path());
        AfxSetDataFolder((m_dir / "data").c_str());
    }
    void TearDown() override { AfxSetDataFolder(nullptr); }

    CWinApp m_app{"MosaikerFindBlocksTest"};
    TempDir m_dir;
};

// The menu, the tracker and the footer, with their counts; the menu's
// versions differ by their links' prefix, so one text with {{root}} gives
// three of them, each on its pages. Made a script and updated with, it
// gives each page the links of its depth, the edited copies too; a second
// update changes nothing, and the next scan finds that script's.
TEST_F(FindBlocksSiteTest, AMenuForEveryDepth)
{
    CStopAfter frontEnd;
    CBlockScan scan(Options(m_dir / "site/"), frontEnd);
    ASSERT_EQ(scan.Run(), 1);
    const std::vector<CSharedBlock>& blocks = scan.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    const CSharedBlock* pMenu = nullptr;
    for (const CSharedBlock& b : blocks) {
        EXPECT_EQ(b.nPages, 11) << b.strBegin;
        EXPECT_EQ(b.nBlocks, 11) << b.strBegin;
        if (b.strBegin == "<script type=\"text/javascript\" id=\"menu\">")
            pMenu = &b;
    }
    ASSERT_TRUE(pMenu);
    EXPECT_TRUE(GroupOf(blocks, menusite::Tracker()));
    EXPECT_EQ(GroupOf(blocks, menusite::Tracker())->nVersions, 1);
    EXPECT_TRUE(GroupOf(blocks, menusite::Footer()));
    EXPECT_EQ(pMenu->strEnd, "</script>");
    EXPECT_EQ(pMenu->nVersions, 5);
    EXPECT_EQ(pMenu->nLines, 6);
    // Three exact copies a depth; the walk met the top folder's first.
    ASSERT_EQ(pMenu->versions.size(), 5u);
    EXPECT_EQ(pMenu->versions[0].strText, menusite::Menu(""));
    EXPECT_EQ(pMenu->versions[0].nPages, 3);
    EXPECT_EQ(pMenu->versions[0].strPage, (m_dir / "site/about.html").c_str());
    EXPECT_EQ(pMenu->versions[0].nLine, 10);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_LT(pMenu->versions[i].nLikeness, 1000);
        EXPECT_GE(pMenu->versions[i].nLikeness, kLikeThreshold);
    }
    EXPECT_EQ(pMenu->nTemplateVersions, 3);
    EXPECT_EQ(pMenu->strTemplate, menusite::Menu("{{root}}"));

    // Make Script: a new file only, then registered and updated with.
    const std::string script = m_dir / "shared/menu.js";
    fs::create_directories(m_dir / "shared");
    ASSERT_TRUE(WriteScriptFile(script.c_str(), pMenu->strTemplate, FALSE));
    EXPECT_FALSE(WriteScriptFile(script.c_str(), "other", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadFileBytes(script), menusite::Menu("{{root}}"));

    CDataObj data;
    data.m_strFolder = (m_dir / "site/").c_str();
    data.m_strExtensions = "html";
    data.m_nKeepRuns = 0;
    data.m_nUnlikeRule = CDataObj::UNLIKE_LEAVE;
    CSctipt entry;
    ASSERT_TRUE(data.ReadScriptEntry(script.c_str(), entry));
    data.m_scripts.Add(entry);
    data.Update();
    EXPECT_EQ(data.m_summary.nUnlikeBlocks, 0);
    for (const menusite::Page& page : menusite::Pages())
        EXPECT_EQ(ReadFileBytes(m_dir / ("site/" + page.rel)),
                  menusite::PageText(page, menusite::Menu(page.root)))
            << page.rel;
    const TreeState once = Snapshot(m_dir / "site");
    data.Update();
    EXPECT_EQ(Snapshot(m_dir / "site"), once);

    CScanOptions again = Options(m_dir / "site/");
    again.scripts = data.RunOptions().scripts;
    CBlockScan rescan(again, frontEnd);
    ASSERT_EQ(rescan.Run(), 1);
    const CSharedBlock* pAfter = nullptr;
    for (const CSharedBlock& b : rescan.Blocks())
        pAfter = b.strBegin == pMenu->strBegin ? &b : pAfter;
    ASSERT_TRUE(pAfter);
    EXPECT_EQ(pAfter->nRegistered, 0);
    EXPECT_EQ(pAfter->nVersions, 3);
    EXPECT_EQ(pAfter->nTemplateVersions, 3);
}

// Blocks in two pages only are listed when asked for, not by default; a
// scan stopped between pages lists nothing and says so.
TEST_F(FindBlocksSiteTest, MinimumPagesAndStop)
{
    const std::string extra = "<div class=\"note\">\n<p>Closed in August</p>\n</div>\n";
    for (const char* rel : {"site/index.html", "site/about.html"})
        WriteFileBytes(m_dir / rel, ReadFileBytes(m_dir / rel) + extra);
    CStopAfter frontEnd;
    CBlockScan scan(Options(m_dir / "site/"), frontEnd);
    ASSERT_EQ(scan.Run(), 1);
    EXPECT_FALSE(GroupOf(scan.Blocks(), extra));
    CBlockScan two(Options(m_dir / "site/", 2), frontEnd);
    ASSERT_EQ(two.Run(), 1);
    ASSERT_TRUE(GroupOf(two.Blocks(), extra));
    EXPECT_EQ(GroupOf(two.Blocks(), extra)->nPages, 2);

    CStopAfter stop(5);
    CBlockScan stopped(Options(m_dir / "site/"), stop);
    EXPECT_EQ(stopped.Run(), 0);
    EXPECT_TRUE(stopped.Summary().bStopped);
    EXPECT_TRUE(stopped.Blocks().empty());
}

// What no block can hold: a line longer than a block may be, a page of CR
// line ends (one long line), a page without a last line break, an empty
// one, thousands of lines that open a block and never close it; a list
// that its <div> only wraps is a part of the menu, not a block of its own.
TEST(FindBlocksEdgeTest, PagesOfEveryShape)
{
    TempDir dir;
    const std::string menu = "<div id=\"nav\">\n<ul>\n<li>Home</li>\n<li>News</li>\n</ul>\n</div>\n";
    const std::string longLine = "<div class=\"x\">\n" + std::string(70 * 1024, 'a') + "\n</div>\n";
    for (int i = 0; i < 4; ++i) {
        const std::string name = dir / ("site/p" + std::to_string(i) + ".html");
        fs::create_directories(dir / "site");
        std::string text = "<p>page " + std::to_string(i) + "</p>\n" + menu + longLine;
        if (i == 1)
            text.pop_back();
        WriteFileBytes(name, text);
    }
    std::string cr = "<p>cr</p>\r" + menu + longLine;
    for (char& c : cr)
        c = c == '\n' ? '\r' : c;
    WriteFileBytes(dir / "site/cr.html", cr);
    WriteFileBytes(dir / "site/empty.html", "");
    // Thousands of lines that open the menu's block, none closed, then the menu.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "<div id=\"nav\">\n";
    WriteFileBytes(dir / "site/many.html", many + menu);
    CStopAfter frontEnd;
    CBlockScan scan(Options(dir / "site/"), frontEnd);
    ASSERT_EQ(scan.Run(), 1);
    ASSERT_EQ(scan.Blocks().size(), 1u);
    EXPECT_EQ(scan.Blocks()[0].versions[0].strText, menu);
    EXPECT_EQ(scan.Blocks()[0].nPages, 5);
    EXPECT_EQ(scan.Blocks()[0].nBlocks, 5);
    EXPECT_EQ(scan.Summary().nPages, 7);
}

// More groups than the scan keeps: it keeps kMaxGroups and says so.
TEST(FindBlocksEdgeTest, TheGroupsAreCapped)
{
    TempDir dir;
    fs::create_directories(dir / "site");
    std::string page;
    for (unsigned i = 0; i < 700; ++i) {
        // Words of no two blocks alike.
        std::string word;
        for (unsigned h = i * 2654435761u, k = 0; k < 12; ++k, h = h * 1103515245u + 12345u)
            word += (char)('a' + (h >> 16) % 26);
        page += "<div>\n<p>" + word + "</p>\n</div>\n";
    }
    for (const char* name : {"a.html", "b.html", "c.html"})
        WriteFileBytes(dir / "site/" + name, page);
    CStopAfter frontEnd;
    CBlockScan scan(Options(dir / "site/"), frontEnd);
    ASSERT_EQ(scan.Run(), 1);
    EXPECT_EQ(scan.Blocks().size(), (size_t)CBlockScan::kMaxGroups);
    EXPECT_TRUE(scan.Summary().bTruncated);
    for (const CSharedBlock& b : scan.Blocks())
        EXPECT_EQ(b.nPages, 3);
}

struct TemplateCase {
    const char* a;
    int depthA;
    const char* b;
    int depthB;
    const char* expected; // null: none
};

TEST(FindBlocksTemplateTest, OnlyARelativePrefixBecomesRoot)
{
    const TemplateCase cases[] = {
        {"<a href=\"x.html\">\n", 0, "<a href=\"../x.html\">\n", 1, "<a href=\"{{root}}x.html\">\n"},
        {"<a href=\"../x.html\">\n", 1, "<a href=\"../../../x.html\">\n", 3, "<a href=\"{{root}}x.html\">\n"},
        // A link without the prefix stays as it is.
        {"<a href=\"../../x\"> <a href=\"/y\">\n", 2, "<a href=\"x\"> <a href=\"/y\">\n", 0,
         "<a href=\"{{root}}x\"> <a href=\"/y\">\n"},
        {"<a href=\"../x\"> <a href=\"../y\">\n", 1, "<a href=\"x\"> <a href=\"y\">\n", 0,
         "<a href=\"{{root}}x\"> <a href=\"{{root}}y\">\n"},
        // Braces the text holds are written so that they stay.
        {"f({{a}}, 'x.html')\n", 0, "f({{a}}, '../x.html')\n", 1, "f({{{{a}}, '{{root}}x.html')\n"},
        {"same\n", 0, "same\n", 1, nullptr},
        {"a x.html\n", 0, "a ../x.html\n", 0, nullptr},
        {"a x.html\n", 0, "b ../x.html\n", 1, nullptr},
        {"a ./x.html\n", 0, "a ../x.html\n", 1, nullptr},
    };
    for (const TemplateCase& c : cases) {
        std::string t;
        const BOOL bFound = CBlockScan::RootTemplate(c.a, c.depthA, c.b, c.depthB, t);
        EXPECT_EQ(bFound != FALSE, c.expected != nullptr) << c.a << " / " << c.b;
        if (c.expected) {
            EXPECT_EQ(t, c.expected);
            for (int depth : {c.depthA, c.depthB}) {
                CPageValues values;
                for (int i = 0; i < depth; ++i)
                    values.strRoot += "../";
                EXPECT_EQ(ExpandPlaceholders(t.data(), t.size(), values), depth == c.depthA ? c.a : c.b);
            }
        }
    }
}

} // namespace
