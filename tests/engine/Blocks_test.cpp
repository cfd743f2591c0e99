// Which bytes form a block and which script's text it holds: the rules on
// small pages, the likeness of a block to a script, and updates run again
// and again over the same page.
#include <map>

#include <gtest/gtest.h>

#include "BlocksTest.h"
#include "TestUtil.h"

namespace {

// The scripts the cases pick from, by name.
const std::map<std::string, std::string> kFiles = {
    {"a", "<a>\ncode A\n</a>\n"},
    // No line break after its end mark, so "</b>" is found anywhere in a line.
    {"b", "<b>\ncode B\n</b>"},
    {"menu", "<script>\nmenu();\n</script>\n"},
    {"track", "<script>\ntrack();\n</script>\n"},
    // Its text holds its own end mark once between its marks.
    {"two", "<script>\nslides();\n</script>\n<script>\nnext();\n</script>\n"},
    {"x", "<s>\ny();\n</y>\nx();\n</x>\n"},
    {"y", "<s>\ny();\n</y>\n"},
    {"z", "<s>\nz();\n</z>\n"},
    {"m", "<!--m-->\nm();\n<!--m-->\n"},
    // Its text holds a line with b's begin mark between its marks.
    {"c", "<c>\n<b>\n</c>\n"},
    // Two scripts whose begin marks are the same and whose end marks differ.
    {"stats", "<script>\nstats();\n</script><!-- stats -->\n"},
    {"nav", "<script>\nnav();\n</script>\n"},
};

// The order of the names is the order of the entries, which decides which script is asked first
// when several share a begin mark. An unknown name makes at() throw, so a misspelt case fails
// instead of running with fewer scripts.
std::vector<TestScript> Scripts(const std::vector<std::string>& names)
{
    std::vector<TestScript> scripts;
    for (const std::string& n : names)
        scripts.push_back(MakeScript(n, kFiles.at(n)));
    return scripts;
}

TEST(BlocksTest, MemorySourceReadsAsTheTextStream)
{
    // The tests feed pages from memory; the update reads them from a text
    // stream. Both must give the same pieces at the same positions.
    const std::string rows[] = {
        "a\r\nb\nc",
        std::string(254, 'x') + "\r\n" + std::string(255, 'y') + "\r\nz\r",
        std::string(255, 'x') + "\r\n\r\r\n",
        std::string("a\0b\x1a\r\n", 6) + std::string(600, 'q'),
        "",
    };
    TempDir dir;
    for (const std::string& bytes : rows) {
        // Lengths sit around the piece limit of 255 bytes. 254 x's and their line break, read as
        // one "\n", just fill a piece; 255 y's fill one alone, so their break comes as a piece of
        // its own. A lone "\r", a NUL and a 0x1a byte are the other places where a text stream
        // could differ from a plain split at "\n".
        SCOPED_TRACE(bytes.size());
        WriteFileBytes(dir / "p.html", bytes);
        CRTFILE* f = crt_fopen((dir / "p.html").c_str(), "rt");
        ASSERT_TRUE(f);
        CStreamLineSource stream(f);
        CMemoryLineSource memory(bytes);
        const char *p1 = nullptr, *p2 = nullptr;
        size_t n1 = 0, n2 = 0;
        crt_fpos_t pos1 = 0, pos2 = 0;
        for (;;) {
            BOOL b1 = stream.Next(&p1, &n1, &pos1);
            BOOL b2 = memory.Next(&p2, &n2, &pos2);
            // Both sources have to end at the same call; were one to run on, the pieces after this
            // would be compared out of step.
            ASSERT_EQ(b1, b2);
            if (!b1)
                break;
            // Built from pointer and length, since a piece may hold a NUL byte that would cut a C
            // string comparison short.
            EXPECT_EQ(std::string(p1, n1), std::string(p2, n2));
            EXPECT_EQ(pos1, pos2);
        }
        // Next gives FALSE at the end of the page and gives no reason for it, so a read error has
        // to be asked for separately.
        EXPECT_FALSE(stream.Failed());
        crt_fclose(f);
    }
}

TEST(BlocksTest, MarksAreFoundWhereTheLineHoldsThem)
{
    // A mark that ended in a line break ends a line, blanks aside; the end
    // of the page ends a line; any other mark is found anywhere.
    struct Row {
        const char* name;
        const char* mark;
        std::string piece;
        bool last;
        size_t at;
    } rows[] = {
        {"at the line's end", "<a>\n", "x <a>\n", false, 2},
        {"blanks and tabs after it", "<a>\n", "<a> \t\n", false, 0},
        {"the mark's own trailing blanks do not matter", "<a>  \n", "<a>\n", false, 0},
        {"text after it", "<a>\n", "<a> x\n", false, CMarkKey::npos},
        {"at the page's end without a line break", "<a>\n", "<a>", true, 0},
        {"blanks after it at the page's end", "<a>\n", "<a>  ", true, 0},
        {"a full piece of a longer line ends no line", "<a>\n", std::string(252, 'x') + "<a>", false,
         CMarkKey::npos},
        {"a mark without a line break anywhere", "</b>", "x</b> tail\n", false, 1},
        {"and its first place", "</b>", "</b></b>\n", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMarkKey key(row.mark);
        EXPECT_EQ(row.at, key.Find(row.piece.data(), row.piece.size(), row.last || row.piece.back() == '\n'));
    }
    EXPECT_TRUE(CMarkKey(" \n").IsEmpty());
}

TEST(BlocksTest, ScriptMarksMayBeIndented)
{
    struct Row {
        const char* name;
        std::string file;
        bool ok;
        std::string begin, end, text;
    } rows[] = {
        {"at the margin", "<a>\ncode\n</a>\n", true, "<a>\n", "</a>\n", "<a>\ncode\n</a>"},
        {"indented with blanks and tabs, the text as it stands", "  <a>\n\tcode\n\t</a>\n", true, "<a>\n",
         "</a>\n", "<a>\n\tcode\n\t</a>"},
        {"lines before and after the marks are not the text", "// a\n<a>\ncode\n</a>\n// end\n", true,
         "<a>\n", "</a>\n", "<a>\ncode\n</a>"},
        {"blanks after the end mark are not the text", "<a>\ncode\n</a>  \n", true, "<a>\n", "</a>  \n",
         "<a>\ncode\n</a>"},
        {"a byte-order mark before the first", "\xEF\xBB\xBF<a>\ncode\n</a>", true, "<a>\n", "</a>",
         "<a>\ncode\n</a>"},
        {"the third mark line is the end mark", "<a>\n<b>\n</a>\n", true, "<a>\n", "</a>\n",
         "<a>\n<b>\n</a>"},
        {"one mark line", "\t<a>\ncode\n", false, "<a>\n", "", ""},
        {"blanks inside a long line are no indentation", std::string(255, 'x') + "  <a>\n<b>\n", false,
         "<b>\n", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScriptMarks marks;
        EXPECT_EQ(row.ok, (bool)FindScriptMarks(row.file.data(), row.file.size(), marks));
        EXPECT_EQ(row.begin, marks.m_strBegin);
        EXPECT_EQ(row.end, marks.m_strEnd);
        if (row.ok) {
            EXPECT_EQ(row.text, row.file.substr(marks.m_nBeginAt, marks.m_nEndAt - marks.m_nBeginAt));
        }
    }
}

TEST(BlocksTest, BlocksFollowTheirOwnEndMarks)
{
    struct Row {
        const char* name;
        std::vector<std::string> scripts;
        std::string page;
        std::string blocks;
    } rows[] = {
        {"one block", {"a"}, "x\n<a>\ncode A\n</a>\ny\n", "2-4 a"},
        {"another entry's end mark does not close it", {"a", "b"}, "<a>\ncode A\n</b>\n</a>\n", "1-4 a"},
        {"a begin mark with no end mark of its own before the next begin line is left; later blocks are "
         "found",
         {"a", "b"},
         "x\n<a>\ncode A\n</b>\n<b>\ncode B\n</b>\n",
         "5-7 b | unclosed 2 a"},
        {"a block may not take a line that holds a begin mark",
         {"a", "b"},
         "<a>\ncode A\n<b>\n</a>\n",
         " | unclosed 1 a; unclosed 3 b"},
        {"unless its text holds one: then it is ignored",
         {"c", "b"},
         "<c>\nx <b>\n</c>\n",
         "1-3 unlike c | unlike 1 c; ignored 2 b in 1 c"},
        {"and not told of when its text holds that very line", {"c", "b"}, "<c>\n<b>\n</c>\n", "1-3 c"},
        {"the own end mark is looked for from the line after the begin mark",
         {"m"},
         "<!--m-->\nm();\n<!--m-->\nx\n<!--m-->\n<!--m-->\n",
         "1-3 m; 5-6 m"},
        {"a text that holds its end mark closes at the (k+1)-th one, and its own begin mark is no news",
         {"two"},
         kFiles.at("two") + "after\n",
         "1-6 two"},
        {"an older text with its end mark fewer times runs on to the next block",
         {"two"},
         "<script>\nslides();\n</script>\n<p>1</p>\n<p>2</p>\n<p>3</p>\n<p>4</p>\n<script>\nslides();\n"
         "</script>\n",
         "1-10 unlike two | unlike 1 two"},
        {"so a placeholder of such a text does not close",
         {"two"},
         "<script>\n</script>\n",
         " | unclosed 1 two"},
        {"a begin mark after the end mark on the closing line opens the next block",
         {"b", "a"},
         "<b>\ncode B\n</b> <a>\ncode A\n</a>\n",
         "1-3 b; 3-5 a"},
        {"whatever the order of the list",
         {"a", "b"},
         "<b>\ncode B\n</b> <a>\ncode A\n</a>\n",
         "1-3 b; 3-5 a"},
        {"text before a begin mark and after an end mark without a line break",
         {"b"},
         "<td>x</td> <b>\ncode B\n</b> tail\n",
         "1-3 b"},
        {"an end mark at the page's end", {"a"}, "<a>\ncode A\n</a>", "1-3 a"},
        {"an end mark with blanks after it at the page's end", {"a"}, "<a>\ncode A\n</a> \t", "1-3 a"},
        {"blanks after a begin mark", {"a"}, "<a> \ncode A\n</a>\n", "1-3 a"},
        {"the block goes to the candidate it is like, not the first",
         {"menu", "track"},
         "<script>\ntrack();\n</script>\n<script>\nmenu();\n</script>\n",
         "1-3 track; 4-6 menu"},
        {"a like candidate beats one that closes later and is not",
         {"x", "y"},
         "<s>\ny();\n</y>\nother\nmore\nstuff\n</x>\n",
         "1-3 y"},
        {"of two texts found exactly, the longer one takes the block",
         {"y", "x"},
         "<s>\ny();\n</y>\nx();\n</x>\n",
         "1-5 x"},
        {"a candidate that would take a block goes to the page's end",
         {"nav", "stats"},
         kFiles.at("stats") + "<p>keep me</p>\n" + kFiles.at("nav"),
         "1-3 stats; 5-7 nav"},
        {"like none: named after the likest, with its extent",
         {"x", "z"},
         "<s>\nw();\n</z>\nw();\n</x>\n<s>\n</z>\n",
         "1-3 unlike z; 6-7 z | unlike 1 z"},
        {"a candidate that never closes is passed over",
         {"x", "z"},
         "<s>\nw();\n</z>\n",
         "1-3 unlike z | unlike 1 z"},
        {"entries with an empty mark are never looked for", {"empty", "a"}, "<a>\ncode A\n</a>\n", "1-3 a"},
        {"CR LF lines and long lines count as physical lines",
         {"a"},
         std::string(600, 'x') + "\r\n<a>\r\n" + std::string(300, ' ') + "\r\n</a>\r\n",
         "2-4 a"},
        {"a mark at the end of a long line is found in its last piece",
         {"a"},
         std::string(300, 'x') + "<a>\ncode A\n</a>\n",
         "1-3 a"},
        {"a mark split across two pieces is not found",
         {"a"},
         std::string(253, 'x') + "<a>\ncode A\n</a>\n",
         ""},
        {"a NUL byte is data", {"a"}, std::string("\0<a>\ncode A\n</a>\n", 17), "1-3 a"},
        // A span whose end mark does not stand alone, or that holds its end
        // mark's text on an inner line, may have run past page text: it is
        // its script's only when it holds the text exactly.
        {"text before the end mark on its line",
         {"a"},
         "<a>\ncode A\n<p>x</p></a>\n",
         "1-3 unlike a | unlike 1 a"},
        {"its end mark's text with more after it on an inner line",
         {"a"},
         "<a>\ncode A\n</a> <!-- a -->\n<p>x</p>\n</a>\n",
         "1-5 unlike a | unlike 1 a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestScript> scripts;
        for (const std::string& n : row.scripts)
            scripts.push_back(n == "empty" ? MakeScript(n, kFiles.at("a"), "<a>\n", "")
                                           : MakeScript(n, kFiles.at(n)));
        EXPECT_EQ(row.blocks, Describe(Find(row.page, scripts), row.scripts));
    }
}

TEST(BlocksTest, ABlockIsExactlyItsMarksAndWhatLiesBetween)
{
    std::vector<TestScript> scripts = Scripts({"b", "a"});
    const std::string page = "x\r\n<b>\r\ncode B\r\n</b> <a>\r\n</a>\r\n";
    CPageBlocks found = Find(page, scripts);
    ASSERT_EQ(2u, found.m_blocks.size());
    EXPECT_EQ(3, found.m_blocks[0].m_posBegin);
    EXPECT_EQ(20, found.m_blocks[0].m_posEnd);
    EXPECT_EQ(21, found.m_blocks[1].m_posBegin);
    EXPECT_EQ(30, found.m_blocks[1].m_posEnd);
    // Text before and after the marks on their lines, and a byte-order
    // mark, stay byte for byte; a script's own indentation goes with it.
    const std::string before = "\xEF\xBB\xBF<td>keep</td> <a>\nold\n  </a> \t\r\nafter\n";
    EXPECT_EQ("\xEF\xBB\xBF<td>keep</td> <a>\ncode A\n</a> \t\r\nafter\n",
              Rewrite(before, Scripts({"a"}), nullptr, TRUE));
    std::vector<TestScript> indented = {MakeScript("i", "\t<a>\n\tcode A\n\t</a>\n")};
    EXPECT_EQ("  <a>\n\tcode A\n\t</a>\n", Rewrite("  <a>\n code A\n  </a>\n", indented, nullptr));
}

TEST(BlocksTest, TheLikestScriptWins)
{
    const std::string kScript = "<s>\nalpha();\nbeta();\ngamma();\ndelta();\n</s>\n";
    CDigestStore written;
    // An earlier text of the script, and one of another script.
    written.Add("s.js", MakeScript("s.js", "<s>\nold();\nolder();\n</s>\n").shape.m_digest);
    written.Add("t.js", MakeScript("t.js", "<s>\nother();\n</s>\n").shape.m_digest);
    struct Row {
        const char* name;
        std::string inner;
        bool like;
        std::string script;
    } rows[] = {
        {"the same text", "alpha();\nbeta();\ngamma();\ndelta();\n", true, kScript},
        {"indented, with trailing blanks", "  alpha();  \n\tbeta();\ngamma();\t\ndelta();\n", true, kScript},
        {"one line edited", "alpha();\nbeta();\ngamma();\ndelta(2);\n", true, kScript},
        {"a line dropped", "alpha();\nbeta();\ngamma();\n", true, kScript},
        {"a new version: four short lines more",
         "alpha();\nbeta();\ngamma();\ndelta();\ne();\nf();\ng();\nh();\n", true, kScript},
        {"its lines and as much again",
         "alpha();\nbeta();\ngamma();\ndelta();\nepsilon();\nzeta();\neta();\ntheta();\n", false, kScript},
        {"an unrelated block", "foo();\nbar();\n", false, kScript},
        {"no inner lines", "", true, kScript},
        {"blank inner lines only", "  \n\t\n\n", true, kScript},
        {"a text written from the script before", "old();\nolder();\n", true, kScript},
        {"those lines in another order", "older();\nold();\n", false, kScript},
        {"a text written from another script", "other();\n", false, kScript},
        {"a script without inner lines, a block with some", "x();\n", false, "<s>\n</s>\n"},
        {"a script without inner lines, a blank block", " \n", true, "<s>\n</s>\n"},
        // A one-line script stays like its copies when it is edited: the
        // measure counts bytes, not whole lines.
        {"a one-line script edited", "cssdropdown.startchrome(\"chromemenu\")\n", true,
         "<s>\ncssdropdown.startchrome(\"chromemenu2\")\n</s>\n"},
        {"a short one with a digit changed", "showMenu(1);\n", true, "<s>\nshowMenu(2);\n</s>\n"},
        {"a one-line script and a block that holds it and as much again", "showMenu(1);\nshowMenu(2);\n",
         false, "<s>\nshowMenu(1);\n</s>\n"},
        {"different kinds of block: a tracker and a menu set-up",
         "_uacct = \"UA-1234567-1\";\nurchinTracker();\n", false,
         "<s>\nddsmoothmenu.init({ mainmenuid: \"smoothmenu1\", orientation: 'h' })\n</s>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestScript> scripts = {MakeScript("s.js", row.script)};
        CPageBlocks found = Find("<s>\n" + row.inner + "</s>\n", scripts, &written);
        ASSERT_EQ(1u, found.m_blocks.size());
        EXPECT_EQ(row.like ? 0 : -1, found.m_blocks[0].m_nOwner) << found.m_blocks[0].m_nScore;
        EXPECT_EQ(row.like ? 0 : 1, found.m_nUnlike);
        EXPECT_EQ(0, found.m_blocks[0].m_nLikest);
        // The measure is symmetric: the script's text as a block of a script
        // that holds the block's.
        const bool bMeasured = found.m_blocks[0].m_nScore < 1000;
        if (bMeasured && row.script != "<s>\n</s>\n") {
            std::vector<TestScript> swapped = {MakeScript("t.js", "<s>\n" + row.inner + "</s>\n")};
            CPageBlocks back = Find(row.script, swapped);
            ASSERT_EQ(1u, back.m_blocks.size());
            EXPECT_EQ(found.m_blocks[0].m_nScore, back.m_blocks[0].m_nScore);
        }
    }
}

TEST(BlocksTest, UnlikeBlocksAreLeftOrGivenToTheirLikestCandidate)
{
    std::vector<TestScript> scripts = Scripts({"menu", "track"});
    // "tr();" is like neither, but more like track();.
    const std::string page = "<script>\nmenu();\n</script>\n<script>\ntr();\n</script>\n"
                             "<script>\ntrack();\n</script>\n";
    CPageBlocks found;
    EXPECT_EQ(page, Rewrite(page, scripts, nullptr, FALSE, &found));
    EXPECT_EQ("1-3 menu; 4-6 unlike track; 7-9 track | unlike 4 track", Describe(found, {"menu", "track"}));

    std::string once = Rewrite(page, scripts, nullptr, TRUE, &found);
    EXPECT_EQ("1-3 menu; 4-6 replaced unlike track; 7-9 track | unlike 4 track",
              Describe(found, {"menu", "track"}));
    EXPECT_EQ("<script>\nmenu();\n</script>\n<script>\ntrack();\n</script>\n<script>\ntrack();\n</script>\n",
              once);

    // A block whose span runs past a begin mark is its script's only when
    // it holds the script's text exactly; otherwise it is left even when
    // unlike blocks are replaced: it may hold page text.
    std::vector<TestScript> two = Scripts({"two"});
    const std::string older = "<script>\nslides();\n</script>\n<p>text</p>\n<script>\nslides();\n</script>\n";
    EXPECT_EQ(older, Rewrite(older, two, nullptr, TRUE, &found));
    EXPECT_EQ("1-7 unlike two | unlike 1 two", Describe(found, {"two"}));
}

TEST(BlocksTest, AScriptThatGaveNoTextKeepsTheBlocksItWrote)
{
    CDigestStore written;
    TestScript gone = MakeScript("gone", "<script>\nold();\n</script>\n");
    written.Add("gone", gone.shape.m_digest);
    gone.shape.m_bText = FALSE;
    std::vector<TestScript> scripts = {gone, MakeScript("menu", kFiles.at("menu"))};
    const std::string page = "<script>\nold();\n</script>\n<script>\nmenu();\n</script>\n"
                             "<script>\n</script>\n<script>\nx();\n</script>\n";
    // Its own text (by its digest) and a placeholder stay its own and keep
    // their lines; another script's block is not its own.
    EXPECT_EQ("1-3 gone; 4-6 menu; 7-8 gone; 9-11 unlike menu | unlike 9 menu",
              Describe(Find(page, scripts, &written), {"gone", "menu"}));
}

// Each case is updated three times; the second and third runs change
// nothing.
TEST(BlocksTest, AnUpdateRunAgainChangesNothing)
{
    const std::string kLong = std::string(400, 'l');
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> scripts;
        std::string page;
        std::string firstRun;
    } rows[] = {
        {"a script that holds another entry's end mark",
         {{"a", "<a>\nx();\n</b>\ny();\n</a>\n"}, {"b", "<b>\ncode B\n</b>\n"}},
         "<p>\n<a>\n</a>\n<b>\n</b>\n",
         "<p>\n<a>\nx();\n</b>\ny();\n</a>\n<b>\ncode B\n</b>\n"},
        // A span past its own end mark or a begin mark is its script's only
        // when it holds the text exactly: an edited copy is left.
        {"a script that holds its own end mark twice, a copy and an edited one",
         {{"d", "<d>\n</d>\nmid\n</d>\nmore\n</d>\n"}},
         "<d>\n</d>\nmid\n</d>\nmore\n</d>\n<p>\n<d>\n</d>\nmid\n</d>\nmore2\n</d>\n",
         "<d>\n</d>\nmid\n</d>\nmore\n</d>\n<p>\n<d>\n</d>\nmid\n</d>\nmore2\n</d>\n"},
        {"two script elements in one script, two blocks of it",
         {{"two", kFiles.at("two")}},
         "<script>\nslides(1);\n</script>\n<script>\nnext();\n</script>\n<p>\n" + kFiles.at("two"),
         "<script>\nslides(1);\n</script>\n<script>\nnext();\n</script>\n<p>\n" + kFiles.at("two")},
        {"a script with a line longer than a piece",
         {{"a", "<a>\n" + kLong + "\n</a>\n"}},
         "<a>\n</a>\n",
         "<a>\n" + kLong + "\n</a>\n"},
        {"scripts that share their marks, and a block like neither",
         {{"menu", "<script>\nmenu();\nnav();\n</script>\n"}, {"track", kFiles.at("track")}},
         "<script>\ntrack();\n</script>\n<script>\nmenu(1);\nnav();\n</script>\n<script>\nother();\n</"
         "script>\n",
         "<script>\ntrack();\n</script>\n<script>\nmenu();\nnav();\n</script>\n<script>\nother();\n</"
         "script>\n"},
        {"an unclosed begin mark, then a block written for another script",
         {{"a", "<a>\nx\ny\n</a>\n"}, {"e", "<e>\nx\ny\n</a>\n</e>\n"}},
         "<a>\n<e>\n</e>\n",
         "<a>\n<e>\nx\ny\n</a>\n</e>\n"},
        {"CR LF pages keep CR LF",
         {{"a", "<a>\ncode A\n</a>\n"}},
         "<a>\r\n</a>\r\n",
         "<a>\r\ncode A\r\n</a>\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestScript> scripts;
        for (const auto& s : row.scripts)
            scripts.push_back(MakeScript(s.first, s.second));
        CDigestStore written;
        std::string page = Rewrite(row.page, scripts, &written);
        EXPECT_EQ(row.firstRun, page);
        for (int run = 2; run <= 3; ++run) {
            SCOPED_TRACE(run);
            EXPECT_EQ(page, Rewrite(page, scripts, &written));
        }
    }
}

TEST(BlocksTest, AnEarlierTextOfTheScriptIsReplacedByItsDigest)
{
    // The script was rewritten from scratch: its blocks share little with
    // the new text, but the store knows the old one was written from it.
    TestScript old = MakeScript("menu", "<script>\nshowMenu(1);\n</script>\n");
    TestScript now = MakeScript("menu", "<script>\nnav.build();\nnav.show();\n</script>\n");
    CDigestStore written;
    const std::string page = "<script>\nshowMenu(1);\n</script>\n";
    EXPECT_EQ(page, Rewrite(page, {now}, &written));
    ASSERT_EQ(page, Rewrite(page, {old}, &written));
    EXPECT_EQ(now.text + "\n", Rewrite(page, {now}, &written));
}

TEST(BlocksTest, ThePageIsReadOncePieceByPiece)
{
    // Every block's first candidate closes only at the page's end and is
    // like none of them: deciding each block needs the page's last line.
    std::vector<TestScript> scripts = Scripts({"x", "y"});
    std::string page;
    const int kBlocks = 3000;
    for (int i = 0; i < kBlocks; ++i)
        page += "<s>\ny();\n</y>\n" + std::string(300, 'p') + "\n";
    // The lines q and r keep the last block from being like x. Up to "</x>" it has y();, </y>, two
    // pieces of p's, q and r: 2 of 6 lines are x's. Without q and r it would be 2 of 4, and x
    // would take the block from y.
    page += "q\nr\n</x>\n";
    CMemoryLineSource source(page);
    CPageBlocks found;
    ASSERT_TRUE(FindBlocks(source, Shapes(scripts, nullptr), FALSE, found));
    // Five pieces a block, since the 300 p's and their break are split into 255 and 46 bytes, and
    // three for the closing lines: 15003 reads. Going back to the page for each undecided block
    // would give a far higher count.
    EXPECT_EQ(kBlocks * 5 + 3, source.m_nReads);
    ASSERT_EQ((size_t)kBlocks, found.m_blocks.size());
    for (const CFoundBlock& b : found.m_blocks)
        ASSERT_EQ(1, b.m_nOwner);
    EXPECT_EQ(0, found.m_nUnlike);

    // A source that fails gives no result.
    struct CFailing : CMemoryLineSource {
        using CMemoryLineSource::CMemoryLineSource;
        // Every piece is still delivered; only the answer at the end tells of the failure, so
        // FindBlocks has to ask for it after the last piece.
        BOOL Failed() const override { return TRUE; }
    } failing("<s>\ny();\n</y>\n");
    EXPECT_FALSE(FindBlocks(failing, Shapes(scripts, nullptr), FALSE, found));
    // found still held the 3000 blocks of the call before, so it has to be emptied on failure, not
    // merely left alone.
    EXPECT_TRUE(found.m_blocks.empty());
}

// A script's trigrams are counted in a table that grows as they come: every
// one keeps its count however often it grew, and one never added is not there.
TEST(BlocksTest, TrigramsKeepTheirCountsAsTheTableGrows)
{
    CTrigrams t;
    std::map<uint32_t, uint32_t> expected;
    uint32_t g = 12345;
    for (int i = 0; i < 30000; ++i) {
        g = (g * 1103515245u + 12345u) & 0xFFFFFFu;
        const uint32_t trigram = i % 3 == 0 ? g % 97 : g; // some repeat often
        t.Add(trigram);
        ++expected[trigram];
    }
    EXPECT_EQ(30000, t.m_nTotal);
    EXPECT_EQ(expected.size(), t.m_counts.size());
    size_t nSeen = 0;
    t.ForEach([&](uint32_t trigram, uint32_t nAt) {
        ++nSeen;
        EXPECT_EQ(expected[trigram], t.m_counts[nAt]) << trigram;
        EXPECT_EQ((int)nAt, t.Find(trigram));
    });
    EXPECT_EQ(expected.size(), nSeen);
    for (uint32_t absent : {0x1000000u - 1, 0xABCDEFu, 98u}) {
        if (!expected.count(absent)) {
            EXPECT_EQ(-1, t.Find(absent)) << absent;
        }
    }

    // Likeness by these counts: a text is wholly like itself, and not at all
    // like one that shares none of its trigrams.
    CTrigrams a, b;
    const std::string text = "<a>\nvar menu = [1, 2, 3];\nshow(menu);\n</a>\n";
    const std::string other = "<a>\nQQQQ ZZZZ\n</a>\n";
    TextTrigrams(text.data(), text.size(), a);
    TextTrigrams(other.data(), other.size(), b);
    EXPECT_EQ(1000, TrigramLikeness(a, a, nullptr));
    EXPECT_EQ(0, TrigramLikeness(a, b, nullptr));
}

TEST(BlocksTest, AScriptShapeCountsItsInnerLines)
{
    struct Row {
        const char* name;
        std::string text;
        const char* end;
        BOOL ok;
        int endInside;
        size_t lines;
        int digestLines;
    } rows[] = {
        {"the lines between the first and the last", "<a>\n x \n\n x\n</a>", "</a>\n", TRUE, 0, 1, 3},
        {"its end mark between its marks", "<a>\n</a>\n<b>\n</a>", "</a>\n", TRUE, 1, 2, 2},
        {"an end mark without a line break is found anywhere", "<a>\nx</a>y\n</a>", "</a>", TRUE, 1, 1, 1},
        {"a long line is several inner lines", "<a>\n" + std::string(300, 'x') + "\n</a>", "</a>\n", TRUE, 0,
         2, 2},
        {"an indented end mark", "<a>\ncode\n  </a>", "</a>\n", TRUE, 0, 1, 1},
        {"one line only", "<a>", "</a>\n", FALSE, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScriptShape shape;
        shape.m_strBeginMark = "<a>\n";
        shape.m_strEndMark = row.end;
        EXPECT_EQ(row.ok, MakeScriptShape(row.text.data(), row.text.size(), shape));
        EXPECT_EQ(row.ok, shape.m_bText);
        EXPECT_EQ(row.endInside, shape.m_nEndInside);
        EXPECT_EQ(row.lines, shape.m_lines.size());
        EXPECT_EQ(row.digestLines, shape.m_digest.m_nLines);
    }
    // The digest is that of the inner lines, each ended by "\n".
    CScriptShape a, b;
    a.m_strEndMark = b.m_strEndMark = "</a>\n";
    const std::string textA = "<a>\nx\ny\n</a>", textB = "<b>\nx\ny\n</b>", textC = "<a>\nxy\n</a>";
    ASSERT_TRUE(MakeScriptShape(textA.data(), textA.size(), a));
    ASSERT_TRUE(MakeScriptShape(textB.data(), textB.size(), b));
    EXPECT_EQ(a.m_digest, b.m_digest);
    ASSERT_TRUE(MakeScriptShape(textC.data(), textC.size(), b));
    EXPECT_NE(a.m_digest, b.m_digest);
    BYTE expected[CSha256::kSize];
    CSha256 sha;
    sha.Add("x\ny\n", 4);
    ASSERT_TRUE(sha.Final(expected));
    EXPECT_EQ(0, memcmp(expected, a.m_digest.m_bytes, sizeof expected));

    // Lines with a begin mark of any entry of the list, counted once linked.
    std::vector<CScriptShape> shapes = Shapes(Scripts({"c", "b", "two"}), nullptr);
    EXPECT_EQ(1, shapes[0].m_nBeginInside);
    EXPECT_EQ(0, shapes[1].m_nBeginInside);
    EXPECT_EQ(1, shapes[2].m_nBeginInside);
}

} // namespace
