// The writer of a run: what an update keeps of each page it replaces, and
// what a journal that cannot be written stops.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "JournalTest.h"

namespace {

// Checks what a run keeps of the pages an update replaces, and that no page is replaced once the
// journal cannot cover it. The first case drives CJournalRun by hand as the keeper of a
// CSaveBatch; the others run whole updates with faults injected into links, opens, writes, flushes
// and syncs. Where a run is left, undoing it must bring the site back to the snapshot taken
// before. That undo also removes the run, so the next row of a table finds an empty journal.
class JournalRunTest : public JournalTest {};

// As the keeper of a batch of saves, the run records each page with the
// digest and size its writer took of the new text; a page without a digest
// cannot be recorded, is withheld, and no later page is kept.
TEST_F(JournalRunTest, AsTheKeeperItRecordsEachPageWithItsNewTextsDigest)
{
    Page("a.html");
    Page("b.html");
    Page("c.html");
    JournalTree before = SnapshotTree(Site());
    CJournalRun run;
    ASSERT_TRUE(run.Open(JournalFolder().c_str(), Site().c_str()));
    // One digest serves the three pages, as they all get the text kNew.
    CSha256 sha;
    sha.Add(kNew, std::strlen(kNew));
    BYTE digest[CSha256::kSize];
    ASSERT_TRUE(sha.Final(digest));
    CSaveBatch batch;
    for (const char* name : {"a.html", "b.html", "c.html"}) {
        // The new text is written and finished in the CSaveFile first; the page itself is replaced
        // only in CommitAll. The batch takes the file over with the move, so its outcome is read
        // through GetFile.
        std::unique_ptr<CSaveFile> pFile(new CSaveFile);
        ASSERT_TRUE(pFile->SetFileName((Site() + name).c_str()));
        ASSERT_TRUE(pFile->Open());
        ASSERT_TRUE(pFile->WriteBytes(kNew, std::strlen(kNew)));
        ASSERT_TRUE(pFile->Finish());
        // Only b.html comes without a digest. It stands in the middle to show both sides: a.html
        // before it is kept and replaced, c.html after it is withheld although its own digest is
        // good.
        batch.Add(std::move(pFile), name[0] == 'b' ? nullptr : digest, (long long)std::strlen(kNew));
    }
    batch.CommitAll(&run);
    EXPECT_EQ(SAVE_OK, batch.GetFile(0).GetError());
    // Both pages carry the same system error: c.html is refused with the reason that broke the run
    // at b.html.
    for (int i : {1, 2}) {
        EXPECT_EQ(SAVE_WITHHELD, batch.GetFile(i).GetError());
        EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, batch.GetFile(i).GetSystemError());
    }
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "c.html"));
    EXPECT_TRUE(run.IsBroken());
    int nRun = Runs().at(0).m_nNumber;
    run.Close(10);

    std::vector<CJournalPage> pages;
    ASSERT_TRUE(CJournal(JournalFolder().c_str()).ReadPages(nRun, pages));
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(CString((Site() + "a.html").c_str()), pages[0].m_strPath);
    EXPECT_EQ((long long)std::strlen(kNew), pages[0].m_nNewSize);
    EXPECT_EQ(0, std::memcmp(digest, pages[0].m_new, sizeof digest));
    EXPECT_FALSE(Runs().at(0).m_bClosed) << "a broken run reads as stopped in the middle";
    std::vector<CUndoPage> result;
    // A run without its closing line can still be undone in full.
    EXPECT_EQ(UNDO_DONE, Undo(nRun, result));
    EXPECT_TRUE(before == SnapshotTree(Site()));
}

// A link costs no copy; where the system makes none the old text is copied.
TEST_F(JournalRunTest, TheOldTextIsALinkOrWhereNoneCanBeMadeACopy)
{
    struct Row {
        const char* name;
        int err; // of every link, 0 for none
        bool bSameFile;
    } rows[] = {
        {"link", 0, true},
        {"another file system", EXDEV, false},
        {"links forbidden", EPERM, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Page("a.html", "<s>\nold a\n</s>\n", 0640);
        Page("b.html");
        JournalTree before = SnapshotTree(Site());
        struct stat st;
        // The file's identity is taken before the update, which puts a new file under this name; a
        // kept link must still lead to the old one.
        ASSERT_EQ(0, stat((Site() + "a.html").c_str(), &st));
        // One fault for each of the two pages' links. With err 0 the loop does not run and the
        // links are made.
        for (int n = 1; row.err && n <= 2; ++n)
            AfxInjectFault(AFX_FAULT_LINK, n, row.err);
        EXPECT_EQ(1, obj.Update());
        // Cleared before Undo, so that no fault left over can strike there.
        AfxClearFaults();
        CJournalRunInfo run = Runs().at(0);
        std::vector<CJournalPage> kept;
        ASSERT_TRUE(CJournal(JournalFolder().c_str()).ReadPages(run.m_nNumber, kept));
        ASSERT_EQ(2u, kept.size());
        EXPECT_EQ(CString((Site() + "a.html").c_str()), kept[0].m_strPath);
        EXPECT_EQ(0640u, kept[0].m_dwMode);
        struct stat keptSt;
        std::string strKept = CJournal(JournalFolder().c_str()).RunFolder(run.m_nNumber).str() +
                              std::to_string(kept[0].m_nKept);
        ASSERT_EQ(0, stat(strKept.c_str(), &keptSt));
        // An inode number is unique only within its device, so both must agree for the kept text
        // to be the same file. A copy has the same bytes but another identity.
        EXPECT_EQ(row.bSameFile, keptSt.st_ino == st.st_ino && keptSt.st_dev == st.st_dev);
        EXPECT_EQ("<s>\nold a\n</s>\n", ReadFileBytes(strKept));

        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, Undo(run.m_nNumber, pages));
        EXPECT_TRUE(before == SnapshotTree(Site()));
    }
}

TEST_F(JournalRunTest, AJournalThatCannotBeOpenedChangesNoPage)
{
    Page("a.html");
    Page("b.html");
    JournalTree before = SnapshotTree(Site());
    // A plain file used as a folder in the path makes the first row fail by itself, without an
    // injected fault.
    WriteFileBytes(dir / "plain-file", "");
    // An err of 0 means no fault is injected. The empty reason of that row is found in any text,
    // so only the start of its message is checked.
    struct Row {
        const char* name;
        std::string dataFolder;
        AfxFaultOp op;
        int err;
        const char* reason;
    } rows[] = {
        {"data folder below a file", dir / "plain-file/data", AFX_FAULT_OPEN, 0, ""},
        {"manifest cannot be made", data.path(), AFX_FAULT_OPEN, EACCES, "Access is denied."},
        {"no room for the manifest", data.path(), AFX_FAULT_WRITE, ENOSPC,
         "There is not enough space on the disk."},
        {"manifest cannot be synced", data.path(), AFX_FAULT_FLUSH, EIO, "I/O device error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AfxSetDataFolder(row.dataFolder.c_str());
        ui.calls.clear();
        doc.ClearReport();
        // Puts one entry in the report, so that an update that cleared it before the journal was
        // open would be noticed.
        doc.AddSource("/old/", "stale.html");
        if (row.err)
            AfxInjectFault(row.op, 1, row.err);
        EXPECT_EQ(0, obj.Update());
        AfxClearFaults();
        EXPECT_TRUE(before == SnapshotTree(Site()));
        EXPECT_EQ(1, doc.m_report.GetSize()) << "the report stays";
        std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].find(std::string("Mosaiker|") + CUpdateRun::kJournalRefused)) << boxes[0];
        EXPECT_NE(std::string::npos, boxes[0].find(row.reason)) << boxes[0];
        EXPECT_TRUE(Runs().empty());
    }
    AfxSetDataFolder(data.path().c_str());
    // The folders for the journal and the locks may stay behind, but the failed attempts must
    // leave no run's folder in the journal.
    EXPECT_EQ("journal locks", ListFolder(data.path()));
    EXPECT_EQ("", ListFolder(JournalFolder()));

    // Journals turned off: the update writes without one.
    obj.m_nKeepRuns = 0;
    // The data folder is made unusable again: the update can succeed only if it does not need a
    // journal there.
    AfxSetDataFolder((dir / "plain-file/data").c_str());
    EXPECT_EQ(1, obj.Update());
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
}

TEST_F(JournalRunTest, AJournalFailingDuringTheRunStopsReplacingPages)
{
    // With err 0 the error depends on the call: EXDEV for a link, which leads to a copy, and EIO
    // for the sync. ENOSPC on a link is not answered with a copy; it stops the journal.
    struct Row {
        const char* name;
        std::vector<std::pair<AfxFaultOp, int>> faults; // each of the Nth call in order, from 1
        int err;
        const char* replaced; // the pages replaced before the journal failed
        const char* reason;
    } rows[] = {
        // No room for the second page's link: the journal covers no more of the run.
        {"no room for a link", {{AFX_FAULT_LINK, 2}}, ENOSPC, "a", "There is not enough space on the disk."},
        // Copies, as on another file system, synced at once (after the three
        // pages' own syncs) and failing.
        {"copies not synced",
         {{AFX_FAULT_LINK, 1}, {AFX_FAULT_LINK, 2}, {AFX_FAULT_LINK, 3}, {AFX_FAULT_SYNC, 4}},
         0,
         "",
         "I/O device error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Page("a.html");
        Page("b.html");
        Page("c.html");
        JournalTree before = SnapshotTree(Site());
        ui.calls.clear();
        for (const auto& f : row.faults)
            AfxInjectFault(f.first, f.second, row.err ? row.err : f.first == AFX_FAULT_LINK ? EXDEV : EIO);
        // The result is 0 even where a.html was already replaced before the journal failed.
        EXPECT_EQ(0, obj.Update());
        AfxClearFaults();
        for (const char* name : {"a", "b", "c"})
            EXPECT_EQ(std::strchr(row.replaced, name[0]) ? kNew : kOld,
                      ReadFileBytes(Site() + name + ".html"))
                << name;
        EXPECT_EQ("a.html b.html c.html", ListFolder(Site())) << "no temporary file left";
        std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].find(std::string("Mosaiker|") + CUpdateRun::kJournalStopped)) << boxes[0];
        EXPECT_NE(std::string::npos, boxes[0].find(row.reason)) << boxes[0];
        if (!*row.replaced) {
            EXPECT_TRUE(Runs().empty()) << "a run that replaced nothing leaves nothing";
            EXPECT_EQ("", ListFolder(JournalFolder()));
            continue;
        }
        ASSERT_EQ(1u, Runs().size());
        // Only a.html was replaced, so the run holds one page, and undoing that one is enough to
        // restore the site.
        EXPECT_EQ(1, Runs()[0].m_nPages);
        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, Undo(Runs()[0].m_nNumber, pages));
        EXPECT_TRUE(before == SnapshotTree(Site()));
    }
}

} // namespace
