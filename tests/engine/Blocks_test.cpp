// Which lines form a block and which script's text it holds: the rules on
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

TEST(BlocksTest, BlocksFollowTheirOwnEndMarks)
{
    struct Row {
        const char* name;
        // Entry order matters. With {"b", "a"} the line "</b> <a>" closes b and opens a, as a
        // comes after b; with {"a", "b"} the same line only closes b, and a's begin mark is
        // reported as ignored.
        std::vector<std::string> scripts;
        std::string page;
        // Blocks come first, as begin line, end line and owner, both lines counted from 1 and
        // included; what follows " | " are the events, each with its line. "1-5 unlike x" is a
        // block no candidate is like, named after x only because x is the first that closes.
        std::string blocks;
    } rows[] = {
        {"one block", {"a"}, "x\n<a>\ncode A\n</a>\ny\n", "2-4 a"},
        {"another entry's end mark does not close it", {"a", "b"}, "<a>\ncode A\n</b>\n</a>\n", "1-4 a"},
        {"a begin mark with no end mark of its own after it is left; later blocks are found",
         {"a", "b"},
         "x\n<a>\ncode A\n</b>\n<b>\ncode B\n</b>\n",
         "5-7 b | unclosed 2 a"},
        {"the own end mark is looked for from the line after the begin mark",
         {"m"},
         "<!--m-->\nm();\n<!--m-->\nx\n<!--m-->\n<!--m-->\n",
         "1-3 m; 5-6 m"},
        {"a text that holds its end mark closes at the (k+1)-th one",
         {"two"},
         "<script>\nslides();\n</script>\n<script>\nnext();\n</script>\nafter\n",
         "1-6 two"},
        {"its own begin mark in its text is no news", {"two"}, kFiles.at("two") + "after\n", "1-6 two"},
        {"an older text with its end mark fewer times runs on to the next block",
         {"two"},
         "<script>\nslides();\n</script>\n<p>1</p>\n<p>2</p>\n<p>3</p>\n<p>4</p>\n<script>\nslides();\n"
         "</script>\n",
         "1-10 unlike two | unlike 1 two; ignored 8 two in 1 two"},
        {"so a placeholder of such a text does not close",
         {"two"},
         "<script>\n</script>\n",
         " | unclosed 1 two"},
        {"a later entry's begin mark in the closing line opens the next block",
         {"b", "a"},
         "<b>\ncode B\n</b> <a>\ncode A\n</a>\n",
         "1-3 b; 3-5 a"},
        {"an earlier entry's begin mark in the closing line is ignored",
         {"a", "b"},
         "<b>\ncode B\n</b> <a>\ncode A\n</a>\n",
         "1-3 b | ignored 3 a in 1 b"},
        {"begin marks inside a block are ignored",
         {"a", "b"},
         "<a>\ncode A\n<b>\n</a>\n",
         "1-4 a | ignored 3 b in 1 a"},
        {"the block goes to the candidate it is like, not the first",
         {"menu", "track"},
         "<script>\ntrack();\n</script>\n<script>\nmenu();\n</script>\n",
         "1-3 track; 4-6 menu"},
        {"the first candidate like it takes it even when it closes later",
         {"x", "y"},
         "<s>\ny();\n</y>\nx();\n</x>\n",
         "1-5 x"},
        {"an earlier candidate closing later but unlike it leaves it to a later one",
         {"x", "y"},
         "<s>\ny();\n</y>\nother\nmore\nstuff\n</x>\n",
         "1-3 y"},
        {"like none: spans the first closing candidate's extent and is named after it",
         {"x", "z"},
         "<s>\nw();\n</z>\nw();\n</x>\n<s>\n</z>\n",
         "1-5 unlike x; 6-7 z | unlike 1 x"},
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
        {"a NUL byte is data", {"a"}, std::string("\0<a>\ncode A\n\0</a>\n", 18), "1-3 a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestScript> scripts;
        // "empty" is no key of kFiles. It stands for a's text with an empty end mark, and is put
        // before a to show that such an entry neither takes the block nor hides it from the next
        // one.
        for (const std::string& n : row.scripts)
            scripts.push_back(n == "empty" ? MakeScript(n, kFiles.at("a"), "<a>\n", "")
                                           : MakeScript(n, kFiles.at(n)));
        EXPECT_EQ(row.blocks, Describe(Find(row.page, scripts), row.scripts));
    }
}

TEST(BlocksTest, PositionsAreThoseAfterTheBoundaryPieces)
{
    std::vector<TestScript> scripts = Scripts({"b", "a"});
    const std::string page = "x\r\n<b>\r\ncode B\r\n</b> <a>\r\n</a>\r\n";
    CPageBlocks found = Find(page, scripts);
    ASSERT_EQ(2u, found.m_blocks.size());
    // A begin position lies after the begin mark's piece: "x" and its break take 3 bytes, "<b>"
    // and its break 5, which makes 8. Positions count the bytes of the file, so each CR LF is two
    // although the piece shows one "\n".
    EXPECT_EQ(8, found.m_blocks[0].m_posBegin);
    EXPECT_EQ(26, found.m_blocks[0].m_posEnd);
    // Both blocks share the line "</b> <a>", so the first one's end and the second one's begin are
    // the same position, and nothing lies between them to be copied.
    EXPECT_EQ(26, found.m_blocks[1].m_posBegin);
    EXPECT_EQ(32, found.m_blocks[1].m_posEnd);
}

TEST(BlocksTest, ABlockIsLikeAScriptWhenItsInnerLinesSaySo)
{
    // Four different inner lines, so the limits can be counted. The lines in common must be at
    // least half of the block's different lines and at least half of the script's: 4 of 8 is
    // enough and 4 of 9 is not; 2 of 4 is enough, while "alpha(); x();" has half of its own lines
    // in common but only 1 of the script's 4. Blanks around a line do not count.
    const std::string kScript = "<s>\nalpha();\nbeta();\ngamma();\ndelta();\n</s>\n";
    // The store is asked by the script's name. The digest kept for t.js therefore does not make a
    // block s.js's own, and as a digest covers the lines in their order, old and older swapped are
    // not recognized either.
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
        {"a new version: half of its lines are the script's",
         "alpha();\nbeta();\ngamma();\ndelta();\ne();\nf();\ng();\nh();\n", true, kScript},
        {"less than half of its lines are the script's",
         "alpha();\nbeta();\ngamma();\ndelta();\ne();\nf();\ng();\nh();\ni();\n", false, kScript},
        {"half of the script's lines", "alpha();\nbeta();\nx();\ny();\n", true, kScript},
        {"less than half of the script's lines", "alpha();\nx();\n", false, kScript},
        {"lines count once however often they come", "alpha();\nalpha();\nalpha();\nbeta();\nx();\n", true,
         kScript},
        {"an unrelated block", "foo();\nbar();\n", false, kScript},
        {"no inner lines", "", true, kScript},
        {"blank inner lines only", "  \n\t\n\n", true, kScript},
        {"a text written from the script before", "old();\nolder();\n", true, kScript},
        {"those lines in another order", "older();\nold();\n", false, kScript},
        {"a text written from another script", "other();\n", false, kScript},
        {"a script without inner lines, a block with some", "x();\n", false, "<s>\n</s>\n"},
        {"a script without inner lines, a blank block", " \n", true, "<s>\n</s>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestScript> scripts = {MakeScript("s.js", row.script)};
        CPageBlocks found = Find("<s>\n" + row.inner + "</s>\n", scripts, &written);
        ASSERT_EQ(1u, found.m_blocks.size());
        // There is one candidate and it closes in every row, so a block is found each time;
        // likeness shows only in the owner, which is -1 when there is none, and in the count of
        // unlike blocks.
        EXPECT_EQ(row.like ? 0 : -1, found.m_blocks[0].m_nOwner);
        EXPECT_EQ(row.like ? 0 : 1, found.m_nUnlike);
    }
}

TEST(BlocksTest, UnlikeBlocksAreLeftOrGivenToTheFirstClosingCandidate)
{
    std::vector<TestScript> scripts = Scripts({"menu", "track"});
    const std::string page = "<script>\nmenu();\n</script>\n<script>\nother();\n</script>\n"
                             "<script>\ntrack();\n</script>\n";
    CPageBlocks found;
    std::string once = Rewrite(page, scripts, nullptr, FALSE, &found);
    EXPECT_EQ("1-3 menu; 4-6 unlike menu; 7-9 track | unlike 4 menu", Describe(found, {"menu", "track"}));
    // The unlike block keeps its text, but the page is written because the other two blocks are
    // replaced, and so every line comes out with CR LF, the untouched ones too.
    EXPECT_EQ(CrLf(page), once);

    once = Rewrite(page, scripts, nullptr, TRUE, &found);
    EXPECT_EQ("1-3 menu; 4-6 replaced unlike menu; 7-9 track | unlike 4 menu",
              Describe(found, {"menu", "track"}));
    EXPECT_EQ(
        CrLf("<script>\nmenu();\n</script>\n<script>\nmenu();\n</script>\n<script>\ntrack();\n</script>\n"),
        once);

    // A page whose only block is unlike is left as it is.
    const std::string lone = "<p>\n<script>\nother();\n</script>\n";
    // With no block to replace the page is returned byte for byte: its LF ends stay, where a
    // rewritten page would have CR LF.
    EXPECT_EQ(lone, Rewrite(lone, scripts, nullptr));
}

TEST(BlocksTest, AScriptThatGaveNoTextKeepsTheBlocksItWrote)
{
    CDigestStore written;
    TestScript gone = MakeScript("gone", "<script>\nold();\n</script>\n");
    written.Add("gone", gone.shape.m_digest);
    // Cleared only after the digest has been stored, since the digest is taken from the text the
    // script gave earlier.
    gone.shape.m_bText = FALSE;
    // gone comes first and shares its marks with menu, so it is asked first for every block. It
    // must turn down menu's block for menu to get it, and the last block, like neither, is named
    // after gone as the first that closes.
    std::vector<TestScript> scripts = {gone, MakeScript("menu", kFiles.at("menu"))};
    const std::string page = "<script>\nold();\n</script>\n<script>\nmenu();\n</script>\n"
                             "<script>\n</script>\n<script>\nx();\n</script>\n";
    // Its own text (by its digest) and a placeholder stay its own and keep
    // their lines; another script's block is not its own.
    EXPECT_EQ("1-3 gone; 4-6 menu; 7-8 gone; 9-11 unlike gone | unlike 9 gone",
              Describe(Find(page, scripts, &written), {"gone", "menu"}));
}

// Each case is updated three times; the second and third runs change
// nothing, where the rule of any end mark closing a block piled the rest of
// the script up after it at every run.
TEST(BlocksTest, AnUpdateRunAgainChangesNothing)
{
    const std::string kLong = std::string(400, 'l');
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> scripts;
        std::string page;
        std::string firstRun; // with LF line ends; the update writes CR LF
    } rows[] = {
        {"a script that holds another entry's end mark",
         {{"a", "<a>\nx();\n</b>\ny();\n</a>\n"}, {"b", "<b>\ncode B\n</b>\n"}},
         "<p>\n<a>\n</a>\n<b>\n</b>\n",
         "<p>\n<a>\nx();\n</b>\ny();\n</a>\n<b>\ncode B\n</b>\n"},
        {"a script that holds its own end mark twice",
         {{"d", "<d>\n</d>\nmid\n</d>\nmore\n</d>\n"}},
         "<d>\n</d>\nmid\n</d>\n</d>\n<p>\n",
         "<d>\n</d>\nmid\n</d>\nmore\n</d>\n<p>\n"},
        {"two script elements in one script, two blocks of it",
         {{"two", kFiles.at("two")}},
         "<script>\nslides(1);\n</script>\n<script>\nnext();\n</script>\n<p>\n" + kFiles.at("two"),
         kFiles.at("two") + "<p>\n" + kFiles.at("two")},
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestScript> scripts;
        for (const auto& s : row.scripts)
            scripts.push_back(MakeScript(s.first, s.second));
        // One store serves all three runs, as each Rewrite adds the digests of the texts it writes
        // and looks up those of the runs before.
        CDigestStore written;
        std::string page = Rewrite(row.page, scripts, &written);
        // The later runs are compared with this result and not with the row's text, as the page
        // has CR LF line ends from here on.
        EXPECT_EQ(CrLf(row.firstRun), page);
        for (int run = 2; run <= 3; ++run) {
            SCOPED_TRACE(run);
            EXPECT_EQ(page, Rewrite(page, scripts, &written));
        }
    }
}

TEST(BlocksTest, AnEarlierTextOfTheScriptIsReplacedByItsDigest)
{
    // The script was rewritten from scratch: its blocks share no line with
    // the new text, but the store knows the old one was written from it.
    TestScript old = MakeScript("menu", "<script>\nshowMenu(1);\n</script>\n");
    TestScript now = MakeScript("menu", "<script>\nnav.build();\nnav.show();\n</script>\n");
    CDigestStore written;
    const std::string page = "<script>\nshowMenu(1);\n</script>\n";
    // The store is still empty and no line is shared, so the block is unlike and the page stays as
    // it is, LF ends included.
    EXPECT_EQ(page, Rewrite(page, {now}, &written));
    ASSERT_EQ(CrLf(page), Rewrite(page, {old}, &written));
    // The page now has CR LF ends, yet the digest stored by the run before still matches, because
    // lines are hashed with "\n" whatever the file holds.
    EXPECT_EQ(CrLf(now.text), Rewrite(page, {now}, &written));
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

TEST(BlocksTest, AScriptShapeCountsItsInnerLines)
{
    struct Row {
        const char* name;
        std::string text;
        const char* end;
        BOOL ok;
        // How often the end mark comes between the marks; a block of the script closes one end
        // mark later than that.
        int endInside;
        size_t lines;
        // Differs from the count before it: the digest takes in every inner line as it stands,
        // while the lines for the likeness are trimmed, with blank ones and repeats dropped. " x
        // ", "" and " x" make 3 lines for the digest and 1 for the likeness. A line longer than a
        // piece counts once per piece in both.
        int digestLines;
    } rows[] = {
        {"inner lines between the first and last mark", "<a>\n x \n\n x\n</a>\n", "</a>\n", TRUE, 0, 1, 3},
        {"its end mark between its marks", "<a>\n</a>\n<b>\n</a>\n", "</a>\n", TRUE, 1, 2, 2},
        {"an end mark without a line break is found anywhere", "<a>\nx</a>y\n</a>\n", "</a>", TRUE, 1, 1, 1},
        {"a long line is several inner lines", "<a>\n" + std::string(300, 'x') + "\n</a>\n", "</a>\n", TRUE,
         0, 2, 2},
        {"one mark line only", "<a>\ncode\n", "</a>\n", FALSE, 0, 0, 0},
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
    const std::string textA = "<a>\nx\ny\n</a>\n", textB = "<b>\nx\ny\n</b>\n", textC = "<a>\nxy\n</a>\n";
    ASSERT_TRUE(MakeScriptShape(textA.data(), textA.size(), a));
    // textB ends in "</b>" while b's end mark is "</a>", and still gives a shape: the inner lines
    // are bounded by the text's own mark lines. That lets two scripts with different marks have
    // the same digest.
    ASSERT_TRUE(MakeScriptShape(textB.data(), textB.size(), b));
    EXPECT_EQ(a.m_digest, b.m_digest);
    ASSERT_TRUE(MakeScriptShape(textC.data(), textC.size(), b));
    // "x" and "y" on two lines must not hash like "xy" on one, so the line breaks have to be part
    // of what is hashed.
    EXPECT_NE(a.m_digest, b.m_digest);
    BYTE expected[CSha256::kSize];
    CSha256 sha;
    sha.Add("x\ny\n", 4);
    ASSERT_TRUE(sha.Final(expected));
    EXPECT_EQ(0, memcmp(expected, a.m_digest.m_bytes, sizeof expected));
}

} // namespace
