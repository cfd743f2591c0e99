// The store of the journal: its runs as listed and found, retention, and
// the absolute paths it compares.
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "JournalTest.h"

namespace {

class JournalStoreTest : public JournalTest {};

// Only a folder whose name "%d" makes of a positive number up to the highest
// a run is given is a run's folder.
TEST_F(JournalStoreTest, RunFoldersAreNamedByTheirNumbersAlone)
{
    mkdir(JournalFolder().c_str(), 0700);
    for (const char* name : {"1", "10", "3", "02", "0", "x1", "4a", "999999999", "1000000000"})
        mkdir((JournalFolder() + name).c_str(), 0700);
    WriteFileBytes(JournalFolder() + "5", "a file");
    CJournal journal(JournalFolder().c_str());
    EXPECT_EQ((std::vector<int>{1, 3, 10, 999999999}), journal.RunNumbers());
    EXPECT_EQ(JournalFolder() + "10/", journal.RunFolder(10).str());
    EXPECT_EQ(JournalFolder(), CJournal((data / "journal").c_str()).Folder().str()) << "the separator added";
}

// The newest run of a folder, told by the folder's absolute form; with
// bHeadOnly its pages are not counted.
TEST_F(JournalStoreTest, TheLastRunOfAFolderIsItsNewest)
{
    Page("a.html");
    mkdir((dir / "other").c_str(), 0755);
    std::vector<CJournalRun::CItem> items(1);
    items[0].m_strPath = (Site() + "a.html").c_str();
    items[0].m_new[0] = 1;
    items[0].m_nNewSize = 3;
    for (const std::string& folder : {Site(), Site(), dir / "other"}) {
        CJournalRun run;
        ASSERT_TRUE(run.Open(JournalFolder().c_str(), folder.c_str()));
        ASSERT_TRUE(run.KeepBatch(items));
        run.Close(10);
    }
    CJournal journal(JournalFolder().c_str());
    CJournalRunInfo info;
    ASSERT_TRUE(journal.FindLastRun((Site() + "sub/..//.").c_str(), info));
    EXPECT_EQ(2, info.m_nNumber);
    EXPECT_EQ(CString(Site().c_str()), info.m_strFolder);
    EXPECT_EQ(1, info.m_nPages);
    EXPECT_TRUE(info.m_bClosed);
    ASSERT_TRUE(journal.FindLastRun(Site().c_str(), info, TRUE));
    EXPECT_EQ(2, info.m_nNumber);
    EXPECT_EQ(0, info.m_nPages);
    EXPECT_FALSE(journal.FindLastRun((dir / "elsewhere").c_str(), info));
    EXPECT_EQ(0, info.m_nNumber);
    EXPECT_TRUE(journal.FindRun(1, info));
    EXPECT_EQ(1, info.m_nNumber);
    for (int n : {0, -1, 4, (int)CJournal::kMaxRunNumber + 1})
        EXPECT_FALSE(journal.FindRun(n, info)) << n;
}

TEST_F(JournalStoreTest, RetentionKeepsTheNewestRunsAndNeverOneStillBeingWritten)
{
    Page("a.html");
    std::vector<CJournalRun::CItem> items(1);
    items[0].m_strPath = (Site() + "a.html").c_str();
    items[0].m_new[0] = 1;
    items[0].m_nNewSize = 3;
    CString strJournal = JournalFolder().c_str();
    for (int i = 0; i < 12; ++i) {
        CJournalRun run;
        ASSERT_TRUE(run.Open(strJournal, Site().c_str()));
        ASSERT_TRUE(run.KeepBatch(items));
        run.Close(10);
    }
    std::vector<CJournalRunInfo> runs = Runs();
    ASSERT_EQ(10u, runs.size());
    EXPECT_EQ(12, runs.front().m_nNumber) << "newest first";
    EXPECT_EQ(3, runs.back().m_nNumber) << "the two oldest removed";

    // A run still being written is listed as busy, and neither counted nor
    // removed; one that kept nothing leaves nothing.
    CJournalRun open;
    ASSERT_TRUE(open.Open(strJournal, Site().c_str()));
    ASSERT_TRUE(open.KeepBatch(items));
    {
        CJournalRun empty;
        ASSERT_TRUE(empty.Open(strJournal, Site().c_str()));
        empty.Close(10);
    }
    CJournal(strJournal).ApplyRetention(1);
    runs = Runs();
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(13, runs[0].m_nNumber);
    EXPECT_TRUE(runs[0].m_bBusy);
    EXPECT_FALSE(runs[0].m_bClosed);
    EXPECT_EQ(12, runs[1].m_nNumber);
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_BUSY, Undo(13, pages));
    open.Close(0);
    EXPECT_TRUE(Runs().empty());
}

// A run told how many runs are kept removes the oldest others once it keeps
// a page, while it is still open (the removal then hides under the run), and
// never itself; a run that keeps nothing removes none.
TEST_F(JournalStoreTest, TheOldestRunsGoOnceARunKeepsAPageNotBefore)
{
    Page("a.html");
    std::vector<CJournalRun::CItem> items(1);
    items[0].m_strPath = (Site() + "a.html").c_str();
    items[0].m_new[0] = 1;
    items[0].m_nNewSize = 3;
    const CString strJournal = JournalFolder().c_str();
    for (int i = 0; i < 3; ++i) {
        CJournalRun run;
        ASSERT_TRUE(run.Open(strJournal, Site().c_str()));
        ASSERT_TRUE(run.KeepBatch(items));
        run.Close(10);
    }
    auto Numbers = [this] {
        std::vector<int> numbers;
        for (const CJournalRunInfo& info : Runs())
            numbers.push_back(info.m_nNumber);
        return numbers;
    };
    {
        CJournalRun idle;
        ASSERT_TRUE(idle.Open(strJournal, Site().c_str()));
        idle.SetKeepRuns(2);
        idle.Close(2);
    }
    EXPECT_EQ(Numbers(), (std::vector<int>{3, 2, 1})) << "a run that kept nothing removes none";

    CJournalRun run;
    ASSERT_TRUE(run.Open(strJournal, Site().c_str()));
    run.SetKeepRuns(2);
    ASSERT_TRUE(run.KeepBatch(items));
    // Removed on a thread of its own: looked at until it is done (bounded).
    std::vector<int> numbers;
    for (int i = 0; i < 500 && (numbers = Numbers()).size() > 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(numbers.size(), 2u) << "the oldest go while the run is open";
    EXPECT_GT(numbers[0], 3);
    EXPECT_EQ(numbers[1], 3);
    EXPECT_TRUE(Runs().front().m_bBusy);
    run.Close(2);
    EXPECT_EQ(Numbers(), numbers);
    EXPECT_TRUE(Runs().front().m_bClosed);
}

// The journal's own files are listed and removed without the path rule: a
// data folder deeper than MAX_PATH keeps runs, lists them and undoes them.
TEST_F(JournalStoreTest, AJournalDeeperThanMaxPathIsListedAndUndone)
{
    const std::string deep = data / (std::string(200, 'd') + "/" + std::string(100, 'e'));
    ASSERT_EQ(0, system(("mkdir -p '" + deep + "'").c_str()));
    AfxSetDataFolder(deep.c_str());
    const std::string journal = deep + "/journal/";
    ASSERT_GE(journal.size(), (size_t)MAX_PATH);
    Page("a.html");
    ASSERT_EQ(1, obj.Update());
    std::vector<CJournalRunInfo> runs = CJournal(journal.c_str()).ListRuns();
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(1, runs[0].m_nPages);
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_DONE, CJournal(journal.c_str()).Undo(runs[0].m_nNumber, pages, &wnd));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ("", ListFolder(journal)) << "the run's folder removed with its files";
}

TEST(JournalPathTest, AbsolutePathsTakeOutDotsAndDoubledSeparators)
{
    char cwd[MAX_PATH];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    std::string here = std::string(cwd) == "/" ? "" : cwd;
    struct Row {
        const char* path;
        BOOL bFolder;
        std::string expected;
    } rows[] = {
        {"/a/b.html", FALSE, "/a/b.html"},
        {"/a//b/./c/../d", TRUE, "/a/b/d/"},
        {"/a/b/", FALSE, "/a/b/"},
        {"/../..", TRUE, "/"},
        {"site/x.html", FALSE, here + "/site/x.html"},
        {"./site", TRUE, here + "/site/"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, CJournal::AbsolutePath(row.path, row.bFolder).str()) << row.path;
}

} // namespace
