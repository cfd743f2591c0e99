// The manifest's lines: what the writer writes, what the store and Undo
// read back, and manifests that are not what the journal wrote.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "File.h"
#include "JournalTest.h"

namespace {

// Holds the manifest's text form to its exact bytes and follows altered manifests through listing,
// page reading and undo. The JournalLinesTest cases call the line writers, the parsers and the
// reader directly, with SomePage and Hex supplying a page and its digests as text. The
// JournalManifestTest cases work on disk through this fixture: an update writes a run, or the test
// makes a run's folder by hand, and Runs, ReadPages and Undo are then asked what they make of it.
// A manifest is rewritten after Update and before Undo, because a full undo removes the run.
class JournalManifestTest : public JournalTest {};

// The path holds a backslash, a CR and an LF, so one page exercises three escapes. The digests run
// in opposite directions, m_old from 00 up to 1f and m_new from ff down to e0, so swapped or
// reversed fields show up.
CJournalPage SomePage()
{
    CJournalPage page;
    page.m_strPath = "/site/a\\b\r\nc.html";
    page.m_nKept = 3;
    page.m_dwMode = 0640;
    page.m_nOldSize = 12;
    for (int i = 0; i < CSha256::kSize; ++i) {
        page.m_old[i] = (BYTE)i;
        page.m_new[i] = (BYTE)(0xff - i);
    }
    // A size of zero is valid and must survive the round trip, unlike a kept number of 0, which
    // the parser refuses.
    page.m_nNewSize = 0;
    return page;
}

// Gives the digests of SomePage as text: Hex(0, 1) is m_old and Hex(0xff, -1) is m_new. The mask
// holds each value to one byte, so two digits and the ending null fit in sz.
std::string Hex(int first, int step)
{
    std::string s;
    for (int i = 0; i < CSha256::kSize; ++i) {
        char sz[3];
        std::snprintf(sz, sizeof sz, "%02x", (first + step * i) & 0xff);
        s += sz;
    }
    return s;
}

// A page's line, byte for byte, and the page read back from it; the lines
// around the pages likewise.
TEST(JournalLinesTest, EachLineIsWrittenAsTheManifestSaysAndReadBack)
{
    const CJournalPage page = SomePage();
    const std::string line = ManifestPageLine(page);
    // The mode is written in octal with a leading 0, the old size and digest come before the new
    // ones, and the path stands last. Its single backslash is doubled, and its CR and LF become
    // the two-character escapes \r and \n, so the page stays on one line.
    EXPECT_EQ("page 3 0640 12 " + Hex(0, 1) + " 0 " + Hex(0xff, -1) + " /site/a\\\\b\\r\\nc.html\n", line);
    CJournalPage back;
    // The parser takes a line without its "\n", which is how CManifestReader hands lines out.
    ASSERT_TRUE(ParseManifestPage(line.substr(0, line.size() - 1), back));
    EXPECT_EQ(page.m_strPath, back.m_strPath);
    EXPECT_EQ(3, back.m_nKept);
    EXPECT_EQ(0640u, back.m_dwMode);
    EXPECT_EQ(12, back.m_nOldSize);
    EXPECT_EQ(0, back.m_nNewSize);
    EXPECT_EQ(0, std::memcmp(page.m_old, back.m_old, CSha256::kSize));
    EXPECT_EQ(0, std::memcmp(page.m_new, back.m_new, CSha256::kSize));

    EXPECT_EQ("Mosaiker journal 1\nstarted 1700000000\nfolder /a\\nb\\\\/\noptions sums\n",
              ManifestHead(1700000000LL, "/a\nb\\/"));
    // The third argument is the folder's real path. Equal to the folder it adds no line; where it
    // differs, as /data/s/ does below, a "real" line follows the options.
    EXPECT_EQ("Mosaiker journal 1\nstarted 1\nfolder /s/\noptions sums follow-links-out\n",
              ManifestHead(1, "/s/", "/s/", TRUE));
    EXPECT_EQ("Mosaiker journal 1\nstarted 1\nfolder /s/\noptions sums\nreal /data/s/\n",
              ManifestHead(1, "/s/", "/data/s/"));
    EXPECT_EQ("sum " + Hex(0, 1) + "\n", ManifestSumLine(page.m_old));
    EXPECT_EQ("closed 1700000009 2\n", ManifestClosedLine(1700000009LL, 2));
    long long t = 0, n = 0;
    EXPECT_TRUE(ParseManifestStarted("started 1700000000", t));
    EXPECT_EQ(1700000000LL, t);
    CString folder;
    EXPECT_TRUE(ParseManifestFolder("folder /a\\nb\\\\/", folder));
    EXPECT_EQ(CString("/a\nb\\/"), folder);
    CManifestOptions options;
    EXPECT_TRUE(ParseManifestOptions("options sums follow-links-out", options));
    EXPECT_TRUE(options.m_bSums && options.m_bFollowLinksOut);
    // The same object is parsed into again on purpose: the flag set by the line before must be
    // cleared when follow-links-out is absent.
    EXPECT_TRUE(ParseManifestOptions("options sums", options));
    EXPECT_TRUE(options.m_bSums && !options.m_bFollowLinksOut);
    BYTE sum[CSha256::kSize];
    EXPECT_TRUE(ParseManifestSum("sum " + Hex(0xff, -1), sum));
    EXPECT_EQ(0, std::memcmp(page.m_new, sum, sizeof sum));
    EXPECT_TRUE(ParseManifestClosed("closed 1700000009 2", t, n));
    EXPECT_EQ(1700000009LL, t);
    EXPECT_EQ(2, n);
    // Every string goes through all five parsers, so it must be refused by the one its first word
    // names and also not be taken by another. "folder /a" fails for want of the closing separator,
    // "closed 1" for want of its page count.
    for (const char* bad :
         {"started ", "started 12x", "started -1", "Started 1", "folder ", "folder /a\\x/", "folder site/",
          "folder /a/../b/", "folder /a//b/", "folder /a", "options  sums", "options sums sums",
          "options sums later", "sum 00", "closed", "closed 1", "closed 1 -2", "closed 1 2 3", "page 1"}) {
        EXPECT_FALSE(ParseManifestStarted(bad, t) || ParseManifestFolder(bad, folder) ||
                     ParseManifestOptions(bad, options) || ParseManifestSum(bad, sum) ||
                     ParseManifestClosed(bad, t, n))
            << bad;
    }
}

// A line of any other form than the writer's is no page.
TEST(JournalLinesTest, APageLineOfAnotherFormIsNoPage)
{
    const std::string line = ManifestPageLine(SomePage());
    const std::string good = line.substr(0, line.size() - 1);
    // Changes the first match of from in a fresh copy of the good line, so a row differs from a
    // valid line in one place only. The check names a pattern that is not there, which would
    // otherwise leave replace to throw on npos.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return s.replace(at, from.size(), to);
    };
    // Most rows keep the rest of the line valid so that one rule alone can refuse it. The
    // upper-case row, for example, turns the leading 00 of the digest into 0A and keeps its 64
    // digits; 0440 lacks the owner's write bit 0200.
    const struct {
        const char* name;
        std::string line;
    } rows[] = {
        {"kept 0", with("page 3 ", "page 0 ")},
        {"kept of ten digits", with("page 3 ", "page 1234567890 ")},
        {"no owner's write bit", with(" 0640 ", " 0440 ")},
        {"mode beyond 07777", with(" 0640 ", " 10640 ")},
        {"mode not octal", with(" 0640 ", " 0680 ")},
        {"upper-case digest", with(Hex(0, 1), "0A" + Hex(0, 1).substr(2))},
        {"digest one digit short", with(Hex(0, 1), Hex(0, 1).substr(1))},
        {"no new size", with(" 0 " + Hex(0xff, -1), " " + Hex(0xff, -1))},
        {"relative path", with(" /site/", " site/")},
        {"a .. step", with(" /site/", " /site/../")},
        {"a . step", with(" /site/", " /site/./")},
        {"a doubled separator", with(" /site/", " /site//")},
        {"a folder", with("c.html", "c.html/")},
        {"escape at the end", good + "\\"},
        {"path of kMaxJournalPath bytes", with("c.html", std::string(kMaxJournalPath, 'c'))},
        {"negative size", with(" 12 ", " -12 ")},
        {"size of 19 digits", with(" 12 ", " 1234567890123456789 ")},
        {"two spaces", with(" 12 ", "  12 ")},
    };
    CJournalPage page;
    EXPECT_TRUE(ParseManifestPage(good, page));
    // The limit from the inside: before the c's the path has 11 bytes, or 14 as escaped, so
    // kMaxJournalPath - 20 of them give a path 9 bytes below the limit. The row with
    // kMaxJournalPath c's ends 11 bytes above it.
    EXPECT_TRUE(ParseManifestPage(with("c.html", std::string(kMaxJournalPath - 20, 'c')), page))
        << "a path longer than MAX_PATH";
    for (const auto& row : rows)
        EXPECT_FALSE(ParseManifestPage(row.line, page)) << row.name << ": " << row.line;
}

// The reader gives every line without its "\n", whatever chunks the file is
// read in, and passes over a line longer than kMaxLine and a last line cut
// short, or, asked for their kinds, tells them; a line of kMaxLine bytes is
// a line.
TEST(JournalLinesTest, TheReaderPassesOverLinesTooLongAndALastLineCutShort)
{
    TempDir dir;
    const std::string longest(CManifestReader::kMaxLine, 'L');
    // In order: a short line, one a single byte over kMaxLine, an empty line, a short line, one of
    // exactly kMaxLine bytes, and a "c" with no "\n" after it.
    WriteFileBytes(dir / "manifest", "a\n" + longest + "x\n" + "\nb\n" + longest + "\nc");
    // A chunk of 1 byte splits every line of more than one byte, and 7 puts the breaks at shifting
    // places, so a line has to be carried over from one read to the next.
    for (size_t nChunk : {(size_t)1, (size_t)7, (size_t)4096, (size_t)CManifestReader::kChunk}) {
        SCOPED_TRACE(nChunk);
        HANDLE h = CreateFile((dir / "manifest").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        CManifestReader reader(h, nChunk);
        std::vector<std::string> lines;
        std::string line;
        while (reader.Next(line))
            lines.push_back(line);
        CloseHandle(h);
        EXPECT_EQ((std::vector<std::string>{"a", "", "b", longest}), lines);

        // The file is opened anew because the first reader has used up the handle's position.
        h = CreateFile((dir / "manifest").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        CManifestReader kinds(h, nChunk);
        lines.clear();
        CManifestReader::LineKind kind = CManifestReader::LINE_WHOLE;
        // Asked for the kind, Next also stops at the lines it otherwise passes over. The one too
        // long comes with empty text, the one cut short with the text it has, here "c".
        while (kinds.Next(line, &kind))
            lines.push_back((kind == CManifestReader::LINE_TOO_LONG    ? "too long:"
                             : kind == CManifestReader::LINE_CUT_SHORT ? "cut short:"
                                                                       : "") +
                            line);
        CloseHandle(h);
        EXPECT_EQ((std::vector<std::string>{"a", "too long:", "", "b", longest, "cut short:c"}), lines);
    }
}

// A manifest as runs wrote it before there were sums (no "options" line) is
// read and undone as it always was, and checked all the same.
TEST_F(JournalManifestTest, AManifestWithoutSumsIsStillUndone)
{
    Page("a.html");
    Page("b.html");
    // Holds the same text as an updated page, so the digest in the line forged below matches and
    // only the file's place can keep Undo from it.
    WriteFileBytes(dir / "outside.html", kNew);
    // Update gives 1 for success, not a count: two pages are replaced here.
    EXPECT_EQ(1, obj.Update());
    CJournal journal(JournalFolder().c_str());
    const int nRun = Runs().at(0).m_nNumber;
    const std::string manifest = journal.RunFolder(nRun).str() + "manifest";
    std::string text, extra;
    const std::string written = ReadFileBytes(manifest);
    for (size_t at = 0; at < written.size();) {
        // Each piece runs up to and including its "\n"; the step to lf + 1 relies on every line of
        // the manifest having one.
        const size_t lf = written.find('\n', at);
        const std::string line = written.substr(at, lf + 1 - at);
        if (line.compare(0, 4, "sum ") != 0 && line.compare(0, 8, "options ") != 0)
            text += line;
        // Takes page 1's line up to the space before its path and puts the outside file there,
        // keeping number, mode, sizes and digests. The / binds tighter than the +, so the "\n"
        // ends up behind the whole path.
        if (line.compare(0, 7, "page 1 ") == 0)
            extra = line.substr(0, line.rfind(' ') + 1) + dir / "outside.html\n";
        at = lf + 1;
    }
    WriteFileBytes(manifest, text);
    std::vector<CJournalPage> pages;
    ASSERT_TRUE(journal.ReadPages(nRun, pages));
    EXPECT_EQ(2u, pages.size());
    std::vector<CUndoPage> result;
    EXPECT_EQ(UNDO_DONE, journal.Undo(nRun, result, &wnd));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
    EXPECT_TRUE(Runs().empty());

    // Its page outside the folder is left, and the run kept.
    EXPECT_EQ(1, obj.Update());
    const int nNext = Runs().at(0).m_nNumber;
    // The forged line names kept text 1, so that file must hold the old text its digest stands
    // for; otherwise the page could be left for damage instead of for its place.
    WriteFileBytes(journal.RunFolder(nNext).str() + "1", kOld);
    text = ReadFileBytes(journal.RunFolder(nNext).str() + "manifest");
    std::string old;
    for (size_t at = 0; at < text.size();) {
        const size_t lf = text.find('\n', at);
        const std::string line = text.substr(at, lf + 1 - at);
        // The forged page goes in before the closing line, whose count is raised from 2 to 3 to
        // agree with the page lines now there.
        if (line.compare(0, 7, "closed ") == 0)
            old += extra + line.substr(0, line.rfind(' ') + 1) + "3\n";
        else if (line.compare(0, 4, "sum ") != 0 && line.compare(0, 8, "options ") != 0)
            old += line;
        at = lf + 1;
    }
    WriteFileBytes(journal.RunFolder(nNext).str() + "manifest", old);
    EXPECT_EQ(UNDO_PARTLY, journal.Undo(nNext, result, &wnd));
    EXPECT_EQ(kNew, ReadFileBytes(dir / "outside.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ("1 page could not be restored", journal.m_strKept.str());
}

// Lines of other forms are no pages; Undo, which reads the manifest whole,
// restores what it can and keeps the run, as it does for a kept text that
// is not what was kept.
TEST_F(JournalManifestTest, ForeignLinesAreNoPagesAndADamagedKeptTextIsNotRestored)
{
    // The text put in its place later, with "old A" for "old a", has the same 15 bytes in length,
    // so the size cannot give the damage away; the digest has to.
    Page("a.html", "<s>\nold a\n</s>\n");
    Page("b.html");
    EXPECT_EQ(1, obj.Update());
    CJournal journal(JournalFolder().c_str());
    int nRun = Runs().at(0).m_nNumber;
    std::string manifest = journal.RunFolder(nRun).str() + "manifest";
    std::string text = ReadFileBytes(manifest);
    // Cuts out page 1's line with its "\n"; the first half of it serves below as a last line cut
    // short.
    std::string line = text.substr(text.find("page 1 "));
    line = line.substr(0, line.find('\n') + 1);
    std::string digits(64, '0');
    // The row with a null byte gives its length, 15, because a string made from a plain literal
    // would end before that byte. These lines are added behind the closing line, so ReadPages must
    // still find two pages.
    for (const std::string& bad : {
             std::string("garbage\n"),
             std::string("page 3 0644 1 ") + digits + " 1 " + digits + " relative/path.html\n",
             std::string("page ../../x 0644 1 ") + digits + " 1 " + digits + " /x.html\n",
             std::string("page 4 0444 1 ") + digits + " 1 " + digits + " /read-only.html\n",
             std::string("page 5 0644 1 ") + digits.substr(1) + "g 1 " + digits + " /bad-digest.html\n",
             std::string("page 6 0644 1 ") + digits + " 1 " + digits + " /bad\\escape.html\n",
             std::string("page 7 0644 1 \0", 15) + "\n", std::string(100000, 'x') + "\n",
             line.substr(0, line.size() / 2), // cut short, as by a stop
         })
        text += bad;
    WriteFileBytes(manifest, text);
    std::vector<CJournalPage> pages;
    ASSERT_TRUE(journal.ReadPages(nRun, pages));
    EXPECT_EQ(2u, pages.size());
    EXPECT_EQ(2, Runs().at(0).m_nPages);

    // The kept text of a.html no longer is what was kept.
    WriteFileBytes(journal.RunFolder(nRun).str() + std::to_string(pages[0].m_nKept), "<s>\nold A\n</s>\n");
    std::vector<CUndoPage> result;
    EXPECT_EQ(UNDO_PARTLY, journal.Undo(nRun, result, &wnd));
    // An empty text after the name means the page was restored, so b.html is undone although
    // a.html before it was not.
    EXPECT_EQ((std::vector<std::string>{"a.html: its old text in the journal is damaged: left as it is",
                                        "b.html: "}),
              Outcomes(result));
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
    EXPECT_EQ("line 10 of its manifest comes after its end; 1 page could not be restored",
              journal.m_strKept.str());
    EXPECT_EQ(1u, Runs().size());
}

TEST_F(JournalManifestTest, AFolderThatIsNoRunIsNotListedNorUndone)
{
    // The literal of the binary row is in two parts because a hex escape takes in every hex digit
    // that follows, and the E of ELF is one.
    struct Row {
        const char* name;
        const char* manifest; // null: no manifest
    } rows[] = {
        {"no manifest", nullptr},
        {"empty", ""},
        {"another header", "Mosaiker journal 2\nstarted 1\nfolder /s/\n"},
        {"no folder line", "Mosaiker journal 1\nstarted 1\n"},
        {"binary", "\x7f"
                   "ELF\0\0\0\1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mkdir(JournalFolder().c_str(), 0700);
        std::string run = JournalFolder() + "7/";
        mkdir(run.c_str(), 0700);
        if (row.manifest)
            WriteFileBytes(run + "manifest", row.manifest);
        EXPECT_TRUE(Runs().empty());
        std::vector<CUndoPage> pages;
        // 7 is a number a run may have, so the refusal comes from what the folder holds, not from
        // its name.
        EXPECT_EQ(UNDO_NO_RUN, Undo(7, pages));
        // The manifest goes first, since rmdir removes only an empty folder; the next row then
        // starts with no run 7. Where no manifest was written, unlink fails and changes nothing.
        unlink((run + "manifest").c_str());
        rmdir(run.c_str());
    }
}

} // namespace
