// Undo: every page of a run given back its bytes and mode, a page changed
// since left and named, a run kept for another try when a page failed, the
// pages of a run stopped before their renames, and the runs undone in turn.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "JournalTest.h"

namespace {

class JournalUndoTest : public JournalTest {
protected:
    std::string Manifest(int nRun) const { return JournalFolder() + std::to_string(nRun) + "/manifest"; }
    std::string Kept(int nRun, int nKept) const
    {
        return JournalFolder() + std::to_string(nRun) + "/" + std::to_string(nKept);
    }
};

// The lines of a manifest, each without its "\n", a "sum" line as "<sum>".
std::vector<std::string> ManifestLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(path);
    for (size_t at = 0; at < text.size();) {
        size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        lines.push_back(line.compare(0, 4, "sum ") == 0 ? "<sum>" : line);
        at = lf == std::string::npos ? text.size() : lf + 1;
    }
    return lines;
}

// The lines as a writer would write them: each "<sum>" the sum of the bytes
// since the last one.
void WriteManifest(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    CSha256 sha;
    for (const std::string& line : lines) {
        if (line != "<sum>") {
            text += line + "\n";
            sha.Add(line.data(), line.size());
            sha.Add("\n", 1);
            continue;
        }
        BYTE digest[CSha256::kSize];
        ASSERT_TRUE(sha.Final(digest));
        sha = CSha256();
        text += "sum ";
        for (BYTE b : digest) {
            char sz[3];
            std::snprintf(sz, sizeof sz, "%02x", b);
            text += sz;
        }
        text += "\n";
    }
    WriteFileBytes(path, text);
}

// The line that starts with prefix.
std::string& LineOf(std::vector<std::string>& lines, const std::string& prefix)
{
    for (std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    ADD_FAILURE() << "no line " << prefix;
    static std::string none;
    return none;
}

// A page line with its field n (0 "page", 1 the kept file, 2 the mode, 3 and 5
// the sizes) set to value.
std::string WithField(const std::string& line, int n, const std::string& value)
{
    size_t at = 0;
    for (int i = 0; i < n; ++i)
        at = line.find(' ', at) + 1;
    return line.substr(0, at) + value + line.substr(line.find(' ', at));
}

std::string Replaced(std::string s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    EXPECT_NE(std::string::npos, at) << from << " in " << s;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST_F(JournalUndoTest, UndoGivesEveryPageItsBytesAndModeBack)
{
    Page("a.html", "head\n<s>\nold a\n</s>\ntail without line end", 0640);
    Page("sub/b.htm", "<s>\r\nold b\r\n</s>\r\n\x1a" + std::string("\0x\rCR alone", 11), 0755);
    Page("plain.html", "no block\n");
    Page("other/real.html", "<s>\nold real\n</s>\n", 0600);
    ASSERT_EQ(0, symlink("other/real.html", (Site() + "link.html").c_str()));
    JournalTree before = SnapshotTree(Site());

    EXPECT_EQ(1, obj.Update());
    std::vector<CJournalRunInfo> runs = Runs();
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(CString(Site().c_str()), runs[0].m_strFolder);
    // The file the link leads to is kept when the link is updated; updated
    // again under its own name, it does not change.
    EXPECT_EQ(3, runs[0].m_nPages);
    EXPECT_TRUE(runs[0].m_bClosed);
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "other/real.html"));

    // A run that changes no page keeps no journal.
    EXPECT_EQ(1, obj.Update());
    EXPECT_EQ(1u, Runs().size());

    std::vector<CUndoPage> pages;
    wnd.messages.clear();
    EXPECT_EQ(UNDO_DONE, Undo(runs[0].m_nNumber, pages));
    EXPECT_TRUE(before == SnapshotTree(Site())) << "every page's bytes and mode, the link a link";
    EXPECT_EQ(3u, pages.size());
    for (const CUndoPage& p : pages)
        EXPECT_EQ(UNDO_RESTORED, p.m_outcome) << p.m_strPath;
    EXPECT_EQ(3, wnd.range);
    EXPECT_EQ(5u, wnd.messages.size());
    EXPECT_EQ((UINT)WM_PROGRESS_END, wnd.messages.back());
    EXPECT_TRUE(Runs().empty()) << "the undone run is removed";
    EXPECT_EQ("", ListFolder(JournalFolder()));
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(JournalUndoTest, APageChangedSinceIsLeftAndNamedAndTheOthersRestored)
{
    Page("a.html");
    Page("b.html");
    Page("c.html");
    Page("d.html");
    EXPECT_EQ(1, obj.Update());
    WriteFileBytes(Site() + "b.html", "edited by hand\n");
    unlink((Site() + "c.html").c_str());

    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_PARTLY, Undo(Runs().at(0).m_nNumber, pages));
    EXPECT_EQ((std::vector<std::string>{"a.html: ", "b.html: changed since the update: left as it is",
                                        "c.html: gone since the update: not restored", "d.html: "}),
              Outcomes(pages));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ("edited by hand\n", ReadFileBytes(Site() + "b.html"));
    EXPECT_FALSE(PathExists(Site() + "c.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "d.html"));
    EXPECT_TRUE(Runs().empty()) << "nothing left to try again";
}

// A page that could not be restored keeps the run, so that Undo can be tried
// again; the pages restored the first time count as restored then.
TEST_F(JournalUndoTest, APageThatFailsKeepsTheRunForAnotherTry)
{
    Page("a.html", kOld, 0664);
    Page("b.html");
    EXPECT_EQ(1, obj.Update());
    int nRun = Runs().at(0).m_nNumber;
    chmod((Site() + "a.html").c_str(), 0444);

    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_PARTLY, Undo(nRun, pages));
    EXPECT_EQ((std::vector<std::string>{"a.html: read-only: not restored", "b.html: "}), Outcomes(pages));
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    ASSERT_EQ(1u, Runs().size());

    chmod((Site() + "a.html").c_str(), 0664);
    EXPECT_EQ(UNDO_DONE, Undo(nRun, pages));
    EXPECT_EQ((std::vector<std::string>{"a.html: ", "b.html: "}), Outcomes(pages));
    JournalTree after = SnapshotTree(Site());
    EXPECT_EQ(kOld, after["a.html"].bytes);
    EXPECT_EQ(0664u, after["a.html"].mode);
    EXPECT_EQ("a.html b.html", ListFolder(Site()));
    EXPECT_TRUE(Runs().empty());
}

// The page line is on the disk before the rename: a run stopped between the
// two still lists the page, whose text is then the old one. Stopped just
// after its new text got its temporary name, that file is left beside it.
TEST_F(JournalUndoTest, APageKeptButNeverRenamedCountsAsRestored)
{
    Page("a.html");
    Page("b.html");
    Page("c.html");
    AfxInjectFault(AFX_FAULT_RENAME, 2, EIO);
    EXPECT_EQ(0, obj.Update());
    AfxClearFaults();
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
    EXPECT_EQ(3, Runs().at(0).m_nPages);
    // As a run killed there leaves it: no "closed" line, b's new text as b.tmp.
    std::string manifest = JournalFolder() + std::to_string(Runs().at(0).m_nNumber) + "/manifest";
    std::string text = ReadFileBytes(manifest);
    ASSERT_NE(std::string::npos, text.find("\nclosed "));
    WriteFileBytes(manifest, text.substr(0, text.find("closed ")));
    WriteFileBytes(Site() + "b.tmp", kNew);
    WriteFileBytes(Site() + "a.tmp", "a file of the user's\n");
    ASSERT_FALSE(Runs().at(0).m_bClosed);

    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages));
    EXPECT_EQ("a.html a.tmp b.html c.html", ListFolder(Site()));
    EXPECT_EQ("a file of the user's\n", ReadFileBytes(Site() + "a.tmp"));
    for (const char* name : {"a.html", "b.html", "c.html"})
        EXPECT_EQ(kOld, ReadFileBytes(Site() + name)) << name;
}

// Two saves of one page in a batch (through a link and under its own name),
// the script changed between them: each keeps the page's old text, and undo
// restores it whether the run renamed both or stopped between the two.
TEST_F(JournalUndoTest, APageSavedTwiceInABatchGetsItsOldTextBack)
{
    const std::string first = "<s>\r\nfirst\r\n</s>\r\n", second = "<s>\r\nsecond\r\n</s>\r\n";
    for (const std::string* pHeld : {&second, &first}) {
        SCOPED_TRACE(*pHeld);
        Page("a.html");
        CJournalRun run;
        ASSERT_TRUE(run.Open(JournalFolder().c_str(), Site().c_str()));
        std::vector<CJournalRun::CItem> items(2);
        for (size_t i = 0; i < 2; ++i) {
            const std::string& text = i == 0 ? first : second;
            CSha256 sha;
            sha.Add(text.data(), text.size());
            ASSERT_TRUE(sha.Final(items[i].m_new));
            items[i].m_nNewSize = (long long)text.size();
            items[i].m_strPath = (Site() + "a.html").c_str();
        }
        ASSERT_TRUE(run.KeepBatch(items));
        EXPECT_TRUE(items[0].m_bKept && items[1].m_bKept);
        // The renames, as a new file over the page.
        WriteFileBytes(Site() + "new", *pHeld);
        ASSERT_EQ(0, rename((Site() + "new").c_str(), (Site() + "a.html").c_str()));
        run.Close(10);

        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages));
        EXPECT_EQ((std::vector<std::string>{"a.html: ", "a.html: "}), Outcomes(pages));
        EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    }
}

TEST_F(JournalUndoTest, AnEarlierRunIsUndoneOnlyAfterTheLaterRunsOnItsPages)
{
    Page("a.html");
    Page("b.html");
    EXPECT_EQ(1, obj.Update()); // run 1: a, b
    WriteFileBytes(dir / "s.js", "<s>\nnewer\n</s>\n");
    obj.m_strExtensions = "htm"; // nothing
    Page("c.htm");
    EXPECT_EQ(1, obj.Update()); // run 2: c only
    obj.m_strExtensions = "html";
    EXPECT_EQ(1, obj.Update()); // run 3: a, b again
    std::vector<CJournalRunInfo> runs = Runs();
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(3, runs[0].m_nNumber);

    CJournal journal(JournalFolder().c_str());
    EXPECT_EQ(std::vector<int>{3}, journal.LaterRunsTouching(1));
    EXPECT_TRUE(journal.LaterRunsTouching(2).empty());
    JournalTree after = SnapshotTree(Site());
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_LATER_RUNS, Undo(1, pages));
    EXPECT_TRUE(after == SnapshotTree(Site())) << "nothing changed";
    EXPECT_EQ(UNDO_DONE, Undo(2, pages)) << "no later run touched c.htm";
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "c.htm"));
    EXPECT_EQ(UNDO_DONE, Undo(3, pages));
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(UNDO_DONE, Undo(1, pages));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(UNDO_NO_RUN, Undo(1, pages));
}

// A manifest is checked, not trusted: a line that would write outside the
// folder the run walked, set bits beyond the permission bits, or that
// cannot be read, never writes outside; the pages it can still restore are
// restored, and the journal is kept and says why.
TEST_F(JournalUndoTest, ATamperedManifestWritesNothingOutsideAndKeepsTheJournal)
{
    const std::string outside = dir / "outside.html";
    typedef std::vector<std::string> Lines;
    // A page line of a file outside the site whose text is the run's new text.
    auto addOutside = [&](Lines& lines, const std::string& path, int nRun) {
        std::string line = Replaced(LineOf(lines, "page 1 "), "page 1 ", "page 3 ");
        line = line.substr(0, line.rfind(' ') + 1) + path;
        lines.insert(lines.end() - 2, line);
        LineOf(lines, "closed ") = Replaced(LineOf(lines, "closed "), " 2", " 3");
        WriteFileBytes(Kept(nRun, 3), kOld);
    };
    // The line names no page that can be read, so its kept text is named by none.
    const char* const kLine7 =
        "line 7 of its manifest cannot be read; its folder in the journal holds an old "
        "text its manifest does not name (2)";
    struct Row {
        const char* name;
        std::function<void(Lines&, int)> tamper;
        // A change made after the sums were written (may be null).
        std::function<void(std::string&)> raw;
        const char* kept; // m_strKept; null: the run is undone and removed
        std::string a, b; // the pages after the undo
        unsigned modeA;
    } rows[] = {
        {"a path outside the folder", [&](Lines& l, int n) { addOutside(l, outside, n); }, nullptr,
         "1 page could not be restored", kOld, kOld, 0644},
        {"a path with a .. step", [&](Lines& l, int n) { addOutside(l, Site() + "../outside.html", n); },
         nullptr,
         "line 8 of its manifest cannot be read; its folder in the journal holds an old text its manifest "
         "does not name (3)",
         kOld, kOld, 0644},
        {"mode 7777",
         [&](Lines& l, int) { LineOf(l, "page 1 ") = WithField(LineOf(l, "page 1 "), 2, "7777"); }, nullptr,
         nullptr, kOld, kOld, 0777},
        {"a line cut short",
         [&](Lines& l, int) { LineOf(l, "page 2 ").resize(LineOf(l, "page 2 ").size() / 2); }, nullptr,
         kLine7, kOld, kNew, 0644},
        {"a size of 20 digits",
         [&](Lines& l, int) {
             LineOf(l, "page 2 ") = WithField(LineOf(l, "page 2 "), 3, "99999999999999999999");
         },
         nullptr, kLine7, kOld, kNew, 0644},
        {"a negative size",
         [&](Lines& l, int) { LineOf(l, "page 2 ") = WithField(LineOf(l, "page 2 "), 5, "-13"); }, nullptr,
         kLine7, kOld, kNew, 0644},
        {"a kept number of ten digits",
         [&](Lines& l, int) { LineOf(l, "page 2 ") = WithField(LineOf(l, "page 2 "), 1, "2000000000"); },
         nullptr, kLine7, kOld, kNew, 0644},
        {"a closing line that counts other pages",
         [&](Lines& l, int) { LineOf(l, "closed ") = Replaced(LineOf(l, "closed "), " 2", " 3"); }, nullptr,
         "its manifest's last line counts 3 pages, but it lists 2", kOld, kOld, 0644},
        {"a line changed since it was written", [&](Lines&, int) {},
         [&](std::string& text) { text.replace(text.find(" 0644 ", text.find("\npage 2 ")), 6, " 0664 "); },
         "the lines of its manifest before line 8 are not as they were written", kOld, kOld, 0644},
        {"the folder changed since it was written", [&](Lines& l, int n) { addOutside(l, outside, n); },
         [&](std::string& text) { text = Replaced(text, "folder " + Site(), "folder " + dir.path()); },
         "the first lines of its manifest are not as they were written", kNew, kNew, 0644},
        {"an old text no line names",
         [&](Lines& l, int) {
             l.erase(std::find(l.begin(), l.end(), LineOf(l, "page 2 ")));
             LineOf(l, "closed ") = Replaced(LineOf(l, "closed "), " 2", " 1");
         },
         nullptr, "its folder in the journal holds an old text its manifest does not name (2)", kOld, kNew,
         0644},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Page("a.html");
        Page("b.html");
        WriteFileBytes(outside, kNew);
        ASSERT_EQ(1, obj.Update());
        const int nRun = Runs().at(0).m_nNumber;
        Lines lines = ManifestLines(Manifest(nRun));
        Lines tampered = lines;
        row.tamper(tampered, nRun);
        WriteManifest(Manifest(nRun), tampered);
        if (row.raw) {
            std::string text = ReadFileBytes(Manifest(nRun));
            row.raw(text);
            WriteFileBytes(Manifest(nRun), text);
        }

        CJournal journal(JournalFolder().c_str());
        std::vector<CUndoPage> pages;
        const UndoResult result = journal.Undo(nRun, pages, &wnd);
        EXPECT_EQ(kNew, ReadFileBytes(outside)) << "nothing outside the folder is written";
        EXPECT_EQ(row.a, ReadFileBytes(Site() + "a.html"));
        EXPECT_EQ(row.b, ReadFileBytes(Site() + "b.html"));
        JournalTree after = SnapshotTree(Site());
        EXPECT_EQ(row.modeA, after["a.html"].mode) << "permission bits only";
        if (row.kept) {
            EXPECT_EQ(UNDO_PARTLY, result);
            EXPECT_EQ(row.kept, journal.m_strKept.str());
            EXPECT_EQ(1u, Runs().size()) << "the journal is kept";
            journal.RemoveRun(nRun);
        } else {
            EXPECT_EQ(UNDO_DONE, result);
            EXPECT_TRUE(Runs().empty());
        }
    }
}

// The kept text of a page is its old file itself, on the page's file
// system: Undo puts it back without writing a byte, so a full disk stops it
// not. Where no link can be made, the copy of old needs room.
TEST_F(JournalUndoTest, OnAFullDiskTheKeptFilesThemselvesArePutBack)
{
    Page("a.html", "<s>\nold a\n</s>\n", 0640);
    Page("sub/b.html");
    struct stat st;
    ASSERT_EQ(0, stat((Site() + "a.html").c_str(), &st));
    JournalTree before = SnapshotTree(Site());
    const int kWrites = 1000; // every write Undo could make fails for want of room
    ASSERT_EQ(1, obj.Update());
    for (int n = 1; n <= kWrites; ++n)
        AfxInjectFault(AFX_FAULT_WRITE, n, ENOSPC);
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages));
    EXPECT_TRUE(before == SnapshotTree(Site())) << "bytes and modes";
    struct stat back;
    ASSERT_EQ(0, stat((Site() + "a.html").c_str(), &back));
    EXPECT_EQ(st.st_ino, back.st_ino) << "the old file itself";
    EXPECT_EQ("a.html sub", ListFolder(Site())) << "no temporary name left";
    EXPECT_TRUE(Runs().empty());
    AfxClearFaults();

    ASSERT_EQ(1, obj.Update());
    for (int n = 1; n <= kWrites; ++n) {
        AfxInjectFault(AFX_FAULT_WRITE, n, ENOSPC);
        AfxInjectFault(AFX_FAULT_LINK, n, EXDEV);
    }
    CJournal journal(JournalFolder().c_str());
    EXPECT_EQ(UNDO_PARTLY, journal.Undo(Runs().at(0).m_nNumber, pages, &wnd));
    EXPECT_EQ((std::vector<std::string>{"a.html: no room to write: not restored",
                                        "sub/b.html: no room to write: not restored"}),
              Outcomes(pages));
    EXPECT_EQ("2 pages could not be restored", journal.m_strKept.str());
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    AfxClearFaults();
    for (int n = 1; n <= kWrites; ++n)
        AfxInjectFault(AFX_FAULT_LINK, n, EXDEV);
    EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages)) << "copied, once there is room";
    EXPECT_TRUE(before == SnapshotTree(Site()));
}

// A run that followed links out of its folder says so in its manifest:
// only then does Undo give back a page outside the folder.
TEST_F(JournalUndoTest, APageOutsideTheFolderIsRestoredOnlyWhenTheRunFollowedLinksOut)
{
    const std::string elsewhere = dir / "elsewhere.html";
    WriteFileBytes(elsewhere, kOld);
    ASSERT_EQ(0, symlink(elsewhere.c_str(), (Site() + "x.html").c_str()));
    Page("a.html");
    obj.m_bFollowLinksOut = TRUE;
    for (bool bWithout : {false, true}) {
        SCOPED_TRACE(bWithout ? "the run's manifest without it" : "as the run wrote it");
        ASSERT_EQ(1, obj.Update());
        ASSERT_EQ(kNew, ReadFileBytes(elsewhere));
        const int nRun = Runs().at(0).m_nNumber;
        std::vector<std::string> lines = ManifestLines(Manifest(nRun));
        EXPECT_EQ("options sums follow-links-out", LineOf(lines, "options"));
        if (bWithout) {
            LineOf(lines, "options") = "options sums";
            WriteManifest(Manifest(nRun), lines);
        }
        CJournal journal(JournalFolder().c_str());
        std::vector<CUndoPage> pages;
        EXPECT_EQ(bWithout ? UNDO_PARTLY : UNDO_DONE, journal.Undo(nRun, pages, &wnd));
        EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
        EXPECT_EQ(bWithout ? kNew : kOld, ReadFileBytes(elsewhere));
        EXPECT_EQ(bWithout ? 1u : 0u, Runs().size());
        if (bWithout) {
            EXPECT_EQ(elsewhere + ": outside the folder the update walked: left as it is",
                      Outcomes(pages).at(0));
        }
    }
}

// A folder walked through a link: its pages are recorded by the folder as
// walked, a page reached through a link by its real path; the manifest says
// where the folder was on the disk, so Undo finds both inside, and a link
// that leads elsewhere since leads Undo nowhere.
TEST_F(JournalUndoTest, AFolderWalkedThroughALinkIsUndoneWhereItWasOnTheDisk)
{
    Page("a.html");
    Page("other/b.html");
    ASSERT_EQ(0, symlink("other/b.html", (Site() + "l.html").c_str()));
    const std::string via = dir / "via";
    ASSERT_EQ(0, symlink(Site().c_str(), via.c_str()));
    mkdir((dir / "elsewhere").c_str(), 0755);
    WriteFileBytes(dir / "elsewhere/a.html", kNew);
    obj.m_strFolder = (via + "/").c_str();
    ASSERT_EQ(1, obj.Update());
    ASSERT_EQ(kNew, ReadFileBytes(Site() + "other/b.html"));
    const int nRun = Runs().at(0).m_nNumber;
    std::vector<std::string> lines = ManifestLines(Manifest(nRun));
    EXPECT_EQ("real " + Site(), LineOf(lines, "real "));

    unlink(via.c_str());
    ASSERT_EQ(0, symlink((dir / "elsewhere").c_str(), via.c_str()));
    CJournal journal(JournalFolder().c_str());
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_PARTLY, journal.Undo(nRun, pages, &wnd));
    EXPECT_EQ(
        (std::vector<std::string>{
            "other/b.html: ", via + "/a.html: leads outside the folder the update walked: left as it is"}),
        Outcomes(pages));
    EXPECT_EQ(kNew, ReadFileBytes(dir / "elsewhere/a.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "other/b.html"));

    unlink(via.c_str());
    ASSERT_EQ(0, symlink(Site().c_str(), via.c_str()));
    EXPECT_EQ(UNDO_DONE, journal.Undo(nRun, pages, &wnd));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_TRUE(Runs().empty());
}

// A run stopped between naming a page's new text and renaming it leaves that
// text beside the page under a temporary name; with several workers saving
// pages of one name ("b.html", "b.htm") the names need not follow each other.
// The next update of the folder removes each file whose bytes are exactly a
// new text its stopped run recorded for that page, names it under the page
// in the report, and touches nothing else.
TEST_F(JournalUndoTest, TheNextUpdateRemovesTheNewTextsAStoppedUpdateLeft)
{
    Page("a.html");
    Page("b.html");
    Page("c.htm");
    AfxInjectFault(AFX_FAULT_RENAME, 2, EIO); // b.html
    EXPECT_EQ(0, obj.Update());
    AfxClearFaults();
    ASSERT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
    // As a run killed there leaves it: no "closed" line, b's new text and
    // one of c's named.
    const int nRun = Runs().at(0).m_nNumber;
    std::string text = ReadFileBytes(Manifest(nRun));
    WriteFileBytes(Manifest(nRun), text.substr(0, text.find("closed ")));
    WriteFileBytes(Site() + "b.tmp2", kNew);
    WriteFileBytes(Site() + "c.tmp", kNew);
    // The user's files: one of another text, one of another name.
    WriteFileBytes(Site() + "a.tmp", std::string(kNew) + "\n");
    WriteFileBytes(Site() + "a.html.tmp", kNew);
    ASSERT_FALSE(Runs().at(0).m_bClosed);

    EXPECT_EQ(1, obj.Update());
    EXPECT_EQ("a.html a.html.tmp a.tmp b.html c.htm", ListFolder(Site()));
    EXPECT_EQ(std::string(kNew) + "\n", ReadFileBytes(Site() + "a.tmp"));
    std::vector<std::string> report;
    for (const CReportLine& line : GetReportLines(doc.m_report))
        report.push_back(line.m_strText.str());
    const std::string script = dir / "s.js";
    // b was never renamed, so the stopped run kept no second name of its
    // old text: no warning of other names.
    EXPECT_EQ((std::vector<std::string>{Site(), "a.html (unchanged)", script, "b.html", script,
                                        "a new text left by a stopped update was removed: b.tmp2",
                                        "c.htm (unchanged)", script,
                                        "a new text left by a stopped update was removed: c.tmp"}),
              report);

    // Both runs undone, the later first: every page as it was.
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages));
    EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages));
    for (const char* name : {"a.html", "b.html", "c.htm"})
        EXPECT_EQ(kOld, ReadFileBytes(Site() + name)) << name;
    EXPECT_TRUE(Runs().empty());
}

} // namespace
