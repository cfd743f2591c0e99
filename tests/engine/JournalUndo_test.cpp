// Undo: every page of a run given back its bytes and mode, a page changed
// since left and named, a run kept for another try when a page failed, the
// pages of a run stopped before their renames, and the runs undone in turn.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "JournalTest.h"

namespace {

class JournalUndoTest : public JournalTest {};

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

} // namespace
