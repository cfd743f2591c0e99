// The journal of the updates: what an update keeps, what undo gives back,
// what a journal that cannot be written stops, retention, and manifests
// that are not what the journal wrote.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "Fault.h"
#include "Journal.h"
#include "MosaikerDoc.h"
#include "TestModalUI.h"
#include "TestUtil.h"
#include "resource.h"

namespace {

// A main window that records the progress messages it receives.
class CProgressWnd : public CWnd {
public:
    // The fixture sets this to its own document before the window becomes the main window, and
    // GetActiveDocument hands it out.
    CMosaikerDoc* m_pDoc = nullptr;
    std::vector<UINT> messages;
    CDocument* GetActiveDocument() override { return m_pDoc; }
    LRESULT OnStart(WPARAM w, LPARAM)
    {
        messages.push_back(WM_PROGRESS_START);
        // The start message carries the number of steps in its first parameter, so a test can
        // compare it with the number of pages undone.
        range = (int)w;
        return 0;
    }
    LRESULT OnStep(WPARAM, LPARAM) { return Record(WM_PROGRESS_STEP); }
    LRESULT OnEnd(WPARAM, LPARAM) { return Record(WM_PROGRESS_END); }
    LRESULT Record(UINT m)
    {
        messages.push_back(m);
        return 0;
    }
    // Stays -1 until a start message arrives, which tells "no start" from a start with 0 steps.
    int range = -1;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
ON_MESSAGE(WM_PROGRESS_START, OnStart)
ON_MESSAGE(WM_PROGRESS_STEP, OnStep)
ON_MESSAGE(WM_PROGRESS_END, OnEnd)
END_MESSAGE_MAP()

struct FileState {
    std::string bytes; // a link: "-> target"
    // Permission bits only, masked with 07777; a link gets 0, so its own mode plays no part in a
    // comparison.
    unsigned mode = 0;
    bool operator==(const FileState& o) const { return bytes == o.bytes && mode == o.mode; }
};
typedef std::map<std::string, FileState> Tree;

// Adds the files and links below folder + rel to the tree, under names relative to folder. Both
// parts are joined without a separator, so folder must end with "/" and rel must be empty or end
// with "/". Folders get no entry of their own, so an empty one leaves no trace, and one that
// cannot be opened adds nothing.
void Walk(const std::string& folder, const std::string& rel, Tree& tree)
{
    DIR* d = opendir((folder + rel).c_str());
    if (!d)
        return;
    // The names are gathered and the folder closed before going deeper, so one folder handle is
    // open at a time however deep the tree is.
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) {
        struct stat st;
        std::string path = folder + rel + n;
        // lstat looks at the link itself. With stat, a link would be recorded as the file it leads
        // to, and an update that turned the link into a plain file would go unnoticed.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            Walk(folder, rel + n + "/", tree);
        } else if (S_ISLNK(st.st_mode)) {
            char target[512];
            // readlink writes no terminating null, so the text is cut by the returned length; a
            // failure (-1) gives an empty target.
            ssize_t len = readlink(path.c_str(), target, sizeof target);
            tree[rel + n] = {"-> " + std::string(target, (size_t)(len > 0 ? len : 0)), 0};
        } else {
            tree[rel + n] = {ReadFileBytes(path), (unsigned)(st.st_mode & 07777)};
        }
    }
}

Tree Snapshot(const std::string& folder)
{
    Tree tree;
    Walk(folder, "", tree);
    return tree;
}

// The same marks as the fixture's script around another body, so an update replaces the block.
// kNew is both the script's text and what such a page holds afterwards.
const char* kOld = "<s>\nold\n</s>\n";
const char* kNew = "<s>\nnew\n</s>\n";

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any update runs, so that the journal goes to the temporary folder that
        // JournalFolder() looks in.
        AfxSetDataFolder(data.path().c_str());
        wnd.CreateHandle();
        wnd.m_pDoc = &doc;
        app.m_pMainWnd = &wnd;
        previousUI = AfxSetModalUI(&ui);
        WriteFileBytes(dir / "s.js", "<s>\nnew\n</s>\n");
        obj.m_scripts.Add(CSctipt("s.js", "<s>\n", "</s>\n", dir.path().c_str()));
        obj.m_strExtensions = "html,htm";
        obj.m_strFolder = Site().c_str();
        obj.m_bIncludeSubfolders = 1;
        // The pages' blocks hold a stand-in text unlike the script.
        obj.m_nUnlikeRule = CDataObj::UNLIKE_REPLACE;
        // One batch for all the pages, so that a fault counted over the
        // batch hits the page it names.
        obj.m_nWorkers = 1;
        mkdir(Site().c_str(), 0755);
    }
    void TearDown() override
    {
        // Faults are set through free functions and not kept in the fixture, so one still armed
        // when a test ends would otherwise reach the next test.
        AfxClearFaults();
        // The test UI and the window are members of the fixture and die with it, so the pointers
        // to them must be taken back here.
        AfxSetModalUI(previousUI);
        app.m_pMainWnd = nullptr;
        AfxSetDataFolder(nullptr);
    }
    std::string Site() const { return dir / "site/"; }
    std::string JournalFolder() const { return data / "journal/"; }
    // Makes the page and the folders above it: each "/" in rel ends one folder to make, so
    // "sub/b.htm" makes "sub" first. A folder that is already there makes mkdir fail, which does
    // no harm. The mode is set by chmod after writing because the umask could take bits from a
    // mode given at creation.
    void Page(const std::string& rel, const std::string& text = kOld, unsigned mode = 0644)
    {
        for (size_t p = rel.find('/'); p != std::string::npos; p = rel.find('/', p + 1))
            mkdir((Site() + rel.substr(0, p)).c_str(), 0755);
        WriteFileBytes(Site() + rel, text);
        chmod((Site() + rel).c_str(), mode);
    }
    // The list comes newest first, so Runs().at(0) in the tests is the latest run.
    std::vector<CJournalRunInfo> Runs() const { return CJournal(JournalFolder().c_str()).ListRuns(); }
    // The outcome of each page, "path-relative-to-site: reason" ("" for restored).
    std::vector<std::string> Outcomes(const std::vector<CUndoPage>& pages) const
    {
        std::vector<std::string> out;
        for (const CUndoPage& p : pages) {
            std::string path = (LPCTSTR)p.m_strPath;
            if (path.compare(0, Site().size(), Site()) == 0)
                path = path.substr(Site().size());
            out.push_back(path + ": " + (LPCTSTR)p.m_strReason);
        }
        return out;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const CTestModalUI::Call& c : ui.calls)
            if (c.kind == "MessageBox")
                boxes.push_back(c.caption + "|" + c.text);
        return boxes;
    }
    UndoResult Undo(int nNumber, std::vector<CUndoPage>& pages)
    {
        return CJournal(JournalFolder().c_str()).Undo(nNumber, pages, &wnd);
    }

    TempDir dir;
    TempDir data;
    CWinApp app{"MosaikerTest"};
    CProgressWnd wnd;
    CMosaikerDoc doc;
    CDataObj obj;
    CTestModalUI ui;
    CModalUI* previousUI = nullptr;
};

// ---- update, then undo ----------------------------------------------------------

TEST_F(JournalTest, UndoGivesEveryPageItsBytesAndModeBack)
{
    Page("a.html", "head\n<s>\nold a\n</s>\ntail without line end", 0640);
    // Bytes that text handling could spoil: CR LF ends, a 0x1A, a null and a lone CR. The length
    // 11 counts from the null to the last "e"; without it the string would end at the null and be
    // empty.
    Page("sub/b.htm", "<s>\r\nold b\r\n</s>\r\n\x1a" + std::string("\0x\rCR alone", 11), 0755);
    Page("plain.html", "no block\n");
    Page("other/real.html", "<s>\nold real\n</s>\n", 0600);
    // The target is relative to the link's own folder, and the snapshot compares that target text,
    // so undo must leave the link as it was.
    ASSERT_EQ(0, symlink("other/real.html", (Site() + "link.html").c_str()));
    Tree before = Snapshot(Site());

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
    EXPECT_TRUE(before == Snapshot(Site())) << "every page's bytes and mode, the link a link";
    EXPECT_EQ(3u, pages.size());
    for (const CUndoPage& p : pages)
        EXPECT_EQ(UNDO_RESTORED, p.m_outcome) << p.m_strPath;
    EXPECT_EQ(3, wnd.range);
    // One start, three steps for the three pages, and one end. The messages were cleared just
    // before Undo, so those of the two updates are not counted.
    EXPECT_EQ(5u, wnd.messages.size());
    EXPECT_EQ((UINT)WM_PROGRESS_END, wnd.messages.back());
    EXPECT_TRUE(Runs().empty()) << "the undone run is removed";
    EXPECT_EQ("", ListFolder(JournalFolder()));
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(JournalTest, APageChangedSinceIsLeftAndNamedAndTheOthersRestored)
{
    Page("a.html");
    Page("b.html");
    Page("c.html");
    Page("d.html");
    EXPECT_EQ(1, obj.Update());
    // One page gets other bytes and one is removed, between two untouched pages, so the test also
    // shows that neither stops the work on the pages after it.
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
    // The result is UNDO_PARTLY, yet the run goes: a page changed or gone would fare no better on
    // another try. A read-only page, in the next test, does keep the run.
    EXPECT_TRUE(Runs().empty()) << "nothing left to try again";
}

// A page that could not be restored keeps the run, so that Undo can be tried
// again; the pages restored the first time count as restored then.
TEST_F(JournalTest, APageThatFailsKeepsTheRunForAnotherTry)
{
    Page("a.html", kOld, 0664);
    Page("b.html");
    EXPECT_EQ(1, obj.Update());
    int nRun = Runs().at(0).m_nNumber;
    // Only the mode changes and the bytes stay those of the update, so the refusal below comes
    // from the page being read-only and not from a changed text.
    chmod((Site() + "a.html").c_str(), 0444);

    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_PARTLY, Undo(nRun, pages));
    EXPECT_EQ((std::vector<std::string>{"a.html: read-only: not restored", "b.html: "}), Outcomes(pages));
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    ASSERT_EQ(1u, Runs().size());

    chmod((Site() + "a.html").c_str(), 0664);
    // The same list is passed again without being emptied, and the check below expects two entries
    // and not four, so Undo must start it afresh.
    EXPECT_EQ(UNDO_DONE, Undo(nRun, pages));
    EXPECT_EQ((std::vector<std::string>{"a.html: ", "b.html: "}), Outcomes(pages));
    Tree after = Snapshot(Site());
    EXPECT_EQ(kOld, after["a.html"].bytes);
    EXPECT_EQ(0664u, after["a.html"].mode);
    EXPECT_EQ("a.html b.html", ListFolder(Site()));
    EXPECT_TRUE(Runs().empty());
}

// The page line is on the disk before the rename: a run stopped between the
// two still lists the page, whose text is then the old one. Stopped just
// after its new text got its temporary name, that file is left beside it.
TEST_F(JournalTest, APageKeptButNeverRenamedCountsAsRestored)
{
    Page("a.html");
    Page("b.html");
    Page("c.html");
    // With one worker the second rename is that of b.html. Its page line is already in the
    // manifest by then, which is why the run below counts 3 pages although b.html kept its old
    // text.
    AfxInjectFault(AFX_FAULT_RENAME, 2, EIO);
    EXPECT_EQ(0, obj.Update());
    AfxClearFaults();
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
    EXPECT_EQ(3, Runs().at(0).m_nPages);
    // As a run killed there leaves it: no "closed" line, b's new text as b.tmp.
    std::string manifest = JournalFolder() + std::to_string(Runs().at(0).m_nNumber) + "/manifest";
    std::string text = ReadFileBytes(manifest);
    // Without this line the find below could return npos, and substr would then keep the whole
    // manifest, so the run would still count as closed.
    ASSERT_NE(std::string::npos, text.find("\nclosed "));
    // The cut is at the "c" of "closed", which keeps the line break before it, so the last page
    // line stays whole.
    WriteFileBytes(manifest, text.substr(0, text.find("closed ")));
    WriteFileBytes(Site() + "b.tmp", kNew);
    // Same kind of name as b.tmp but other bytes. Undo must remove b.tmp, which holds the new text
    // of b.html, and leave this file, so the name alone cannot decide.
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
TEST_F(JournalTest, APageSavedTwiceInABatchGetsItsOldTextBack)
{
    const std::string first = "<s>\r\nfirst\r\n</s>\r\n", second = "<s>\r\nsecond\r\n</s>\r\n";
    // The page holds the second text when both renames were done, and the first when the run
    // stopped between them. Undo must know either as the update's own text and not report the page
    // as changed.
    for (const std::string* pHeld : {&second, &first}) {
        SCOPED_TRACE(*pHeld);
        Page("a.html");
        CJournalRun run;
        ASSERT_TRUE(run.Open(JournalFolder().c_str(), Site().c_str()));
        std::vector<CJournalRun::CItem> items(2);
        for (size_t i = 0; i < 2; ++i) {
            const std::string& text = i == 0 ? first : second;
            CSha256 sha;
            // KeepBatch is not given the new text itself: its digest and size are how undo can
            // later tell whether the page still holds what the run wrote.
            sha.Add(text.data(), text.size());
            ASSERT_TRUE(sha.Final(items[i].m_new));
            items[i].m_nNewSize = (long long)text.size();
            items[i].m_strPath = (Site() + "a.html").c_str();
        }
        // Must come before the rename, while the page still has its old text. Both items then keep
        // that same text, though their new texts differ.
        ASSERT_TRUE(run.KeepBatch(items));
        EXPECT_TRUE(items[0].m_bKept && items[1].m_bKept);
        // The renames, as a new file over the page.
        WriteFileBytes(Site() + "new", *pHeld);
        // Writing into a.html directly would not do: the kept text may be a hard link to the same
        // file, and it would change along with the page. A rename puts a new file under the name
        // and leaves the old one to the journal.
        ASSERT_EQ(0, rename((Site() + "new").c_str(), (Site() + "a.html").c_str()));
        run.Close(10);

        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, Undo(Runs().at(0).m_nNumber, pages));
        EXPECT_EQ((std::vector<std::string>{"a.html: ", "a.html: "}), Outcomes(pages));
        EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    }
}

// A link costs no copy; where the system makes none the old text is copied.
TEST_F(JournalTest, TheOldTextIsALinkOrWhereNoneCanBeMadeACopy)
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
        Tree before = Snapshot(Site());
        struct stat st;
        ASSERT_EQ(0, stat((Site() + "a.html").c_str(), &st));
        // Arms one fault for each of the two pages' links; a row with err 0 arms none, and the
        // links are made.
        for (int n = 1; row.err && n <= 2; ++n)
            AfxInjectFault(AFX_FAULT_LINK, n, row.err);
        EXPECT_EQ(1, obj.Update());
        AfxClearFaults();
        CJournalRunInfo run = Runs().at(0);
        std::vector<CJournalPage> kept;
        ASSERT_TRUE(CJournal(JournalFolder().c_str()).ReadPages(run.m_nNumber, kept));
        ASSERT_EQ(2u, kept.size());
        EXPECT_EQ(CString((Site() + "a.html").c_str()), kept[0].m_strPath);
        EXPECT_EQ(0640u, kept[0].m_dwMode);
        struct stat keptSt;
        // A kept text is a file in the run's folder whose name is just its number, and RunFolder
        // ends with a separator.
        std::string strKept = CJournal(JournalFolder().c_str()).RunFolder(run.m_nNumber).str() +
                              std::to_string(kept[0].m_nKept);
        ASSERT_EQ(0, stat(strKept.c_str(), &keptSt));
        // Inode and device were read before the update. A hard link shares both with the old page,
        // while a copy is a file of its own with a new inode.
        EXPECT_EQ(row.bSameFile, keptSt.st_ino == st.st_ino && keptSt.st_dev == st.st_dev);
        EXPECT_EQ("<s>\nold a\n</s>\n", ReadFileBytes(strKept));

        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, Undo(run.m_nNumber, pages));
        EXPECT_TRUE(before == Snapshot(Site()));
    }
}

TEST_F(JournalTest, AnEarlierRunIsUndoneOnlyAfterTheLaterRunsOnItsPages)
{
    Page("a.html");
    Page("b.html");
    EXPECT_EQ(1, obj.Update()); // run 1: a, b
    // Run 3 needs this change: a.html and b.html already hold the first script text after run 1,
    // and a run that changes no page keeps no journal.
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
    // Run 2 is later than run 1 too but touched only c.htm, so it does not stand in the way.
    EXPECT_EQ(std::vector<int>{3}, journal.LaterRunsTouching(1));
    EXPECT_TRUE(journal.LaterRunsTouching(2).empty());
    Tree after = Snapshot(Site());
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_LATER_RUNS, Undo(1, pages));
    EXPECT_TRUE(after == Snapshot(Site())) << "nothing changed";
    // Undo need not go strictly from the newest run back: run 2 goes while run 3 is still there,
    // because they share no page.
    EXPECT_EQ(UNDO_DONE, Undo(2, pages)) << "no later run touched c.htm";
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "c.htm"));
    EXPECT_EQ(UNDO_DONE, Undo(3, pages));
    // Undoing run 3 gives back what run 1 wrote, not the first text of all; that comes only with
    // the undo of run 1 below.
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(UNDO_DONE, Undo(1, pages));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(UNDO_NO_RUN, Undo(1, pages));
}

// ---- a journal that cannot be written ------------------------------------------

TEST_F(JournalTest, AJournalThatCannotBeOpenedChangesNoPage)
{
    Page("a.html");
    Page("b.html");
    Tree before = Snapshot(Site());
    // A plain file where a folder is needed, so no data folder can be made below it. That row
    // needs no injected fault and has err 0.
    WriteFileBytes(dir / "plain-file", "");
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
        // Stands for the report of an earlier update. A run refused at the start must not clear
        // it, so one source is expected afterwards.
        doc.AddSource("/old/", "stale.html");
        if (row.err)
            AfxInjectFault(row.op, 1, row.err);
        EXPECT_EQ(0, obj.Update());
        AfxClearFaults();
        EXPECT_TRUE(before == Snapshot(Site()));
        EXPECT_EQ(1, doc.m_sources.GetSize()) << "the report stays";
        std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].find(std::string("Mosaiker|") + CUpdateRun::kJournalRefused)) << boxes[0];
        // An empty reason is found in every text, so the first row checks only the opening words
        // of the message.
        EXPECT_NE(std::string::npos, boxes[0].find(row.reason)) << boxes[0];
        EXPECT_TRUE(Runs().empty());
    }
    AfxSetDataFolder(data.path().c_str());
    // The journal folder itself was made and may stay, but the failed runs must leave nothing
    // inside it.
    EXPECT_EQ("journal", ListFolder(data.path()));
    EXPECT_EQ("", ListFolder(JournalFolder()));

    // Journals turned off: the update writes without one.
    obj.m_nKeepRuns = 0;
    // The data folder is again one that cannot be made, so the update succeeds only if it does not
    // try to open a journal at all.
    AfxSetDataFolder((dir / "plain-file/data").c_str());
    EXPECT_EQ(1, obj.Update());
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
}

TEST_F(JournalTest, AJournalFailingDuringTheRunStopsReplacingPages)
{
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
        Tree before = Snapshot(Site());
        ui.calls.clear();
        // A row's own error wins; with 0, links fail with EXDEV and the rest with EIO. In the
        // second row the three links thus fail as across file systems, which makes the journal
        // copy, and the fourth sync, the first after the pages' own three, fails with EIO.
        for (const auto& f : row.faults)
            AfxInjectFault(f.first, f.second, row.err ? row.err : f.first == AFX_FAULT_LINK ? EXDEV : EIO);
        EXPECT_EQ(0, obj.Update());
        AfxClearFaults();
        // row.replaced holds the first letters of the replaced pages: "a" expects new text in
        // a.html and old text in the other two, and "" expects old text in all three.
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
        // Only a.html was kept before the link for b.html failed, and no page may be replaced that
        // the journal does not hold.
        EXPECT_EQ(1, Runs()[0].m_nPages);
        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_DONE, Undo(Runs()[0].m_nNumber, pages));
        EXPECT_TRUE(before == Snapshot(Site()));
    }
}

// ---- manifests the journal did not write, kept texts changed --------------------

TEST_F(JournalTest, ForeignLinesAreIgnoredAndADamagedKeptTextIsNotRestored)
{
    Page("a.html", "<s>\nold a\n</s>\n");
    Page("b.html");
    EXPECT_EQ(1, obj.Update());
    CJournal journal(JournalFolder().c_str());
    int nRun = Runs().at(0).m_nNumber;
    std::string manifest = journal.RunFolder(nRun).str() + "manifest";
    std::string text = ReadFileBytes(manifest);
    // A genuine page line with its line break, from which the loop below takes its cut-off half.
    std::string line = text.substr(text.find("page 1 "));
    line = line.substr(0, line.find('\n') + 1);
    std::string digits(64, '0');
    // Lines that come near a page line but must not count. Those for pages 3 to 6 have one thing
    // wrong each: a relative path, a mode without write permission, a "g" among the hex digits, an
    // unknown escape. "../../x" stands where the number belongs that names the kept file. The half
    // line has no line break and so must stay last, or the next text would join it.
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
    EXPECT_EQ(UNDO_PARTLY, Undo(nRun, result));
    EXPECT_EQ((std::vector<std::string>{"a.html: its old text in the journal is damaged: left as it is",
                                        "b.html: "}),
              Outcomes(result));
    EXPECT_EQ(kNew, ReadFileBytes(Site() + "a.html"));
    EXPECT_EQ(kOld, ReadFileBytes(Site() + "b.html"));
}

TEST_F(JournalTest, AFolderThatIsNoRunIsNotListedNorUndone)
{
    struct Row {
        const char* name;
        // The literal of the binary row is split after \x7f because "E" is a hexadecimal digit and
        // would be read as part of the escape.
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
        // A number is a proper name for a run's folder, so it is the manifest alone that makes
        // these rows no run.
        std::string run = JournalFolder() + "7/";
        mkdir(run.c_str(), 0700);
        if (row.manifest)
            WriteFileBytes(run + "manifest", row.manifest);
        EXPECT_TRUE(Runs().empty());
        std::vector<CUndoPage> pages;
        EXPECT_EQ(UNDO_NO_RUN, Undo(7, pages));
        // rmdir needs an empty folder, so the manifest goes first; where the row has none, the
        // failing unlink does no harm. The next row makes folder 7 anew.
        unlink((run + "manifest").c_str());
        rmdir(run.c_str());
    }
}

// ---- retention -----------------------------------------------------------------

TEST_F(JournalTest, RetentionKeepsTheNewestRunsAndNeverOneStillBeingWritten)
{
    Page("a.html");
    // The one item serves all the runs. No new text is ever written, so its digest and size are
    // made up; a run just needs a kept page in order to stay.
    std::vector<CJournalRun::CItem> items(1);
    items[0].m_strPath = (Site() + "a.html").c_str();
    items[0].m_new[0] = 1;
    items[0].m_nNewSize = 3;
    CString strJournal = JournalFolder().c_str();
    for (int i = 0; i < 12; ++i) {
        CJournalRun run;
        ASSERT_TRUE(run.Open(strJournal, Site().c_str()));
        ASSERT_TRUE(run.KeepBatch(items));
        // Closing applies the retention, here 10 runs. The eleventh close removes run 1 and the
        // twelfth run 2, which leaves 3 to 12.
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
    // Run 13 is still open and not counted, so the one run to keep is 12, the newest finished one;
    // 3 to 11 go and two are listed.
    CJournal(strJournal).ApplyRetention(1);
    runs = Runs();
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(13, runs[0].m_nNumber);
    EXPECT_TRUE(runs[0].m_bBusy);
    EXPECT_FALSE(runs[0].m_bClosed);
    EXPECT_EQ(12, runs[1].m_nNumber);
    std::vector<CUndoPage> pages;
    EXPECT_EQ(UNDO_BUSY, Undo(13, pages));
    // Keeps no run: closing ends the busy state of run 13, and both it and run 12 are removed. It
    // has to come after the checks that need the run open.
    open.Close(0);
    EXPECT_TRUE(Runs().empty());
}

TEST(JournalPathTest, AbsolutePathsTakeOutDotsAndDoubledSeparators)
{
    char cwd[MAX_PATH];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // In the root folder the prefix is empty, since "/" + "/site/x.html" would expect a doubled
    // separator.
    std::string here = std::string(cwd) == "/" ? "" : cwd;
    // With bFolder the result ends with one separator, and without it the path's own ending stays,
    // as in "/a/b/". In "/a//b/./c/../d" the doubled separator and the "." drop out and ".." takes
    // "c" away, which gives "/a/b/d/". A ".." at the root has nothing to take away and leaves "/".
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
