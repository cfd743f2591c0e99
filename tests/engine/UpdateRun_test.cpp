// The update run over a folder tree: what is walked, in which order, and
// what reaches the main window, the report and the user.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "Fault.h"
#include "FolderLock.h"
#include "MosaikerDoc.h"
#include "PreviewSink.h"
#include "TestModalUI.h"
#include "TestUtil.h"
#include "WindowFrontEnd.h"
#include "resource.h"

namespace {

// A main window that records the progress messages it receives.
class CRecordingWnd : public CWnd {
public:
    CMosaikerDoc* m_pDoc = nullptr;
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::vector<std::string> stepped; // "file new" or "file old" at each step
    CDocument* GetActiveDocument() override { return m_pDoc; }
    LRESULT OnProgress(WPARAM w, LPARAM) { return Record(WM_PROGRESS_START, w); }
    LRESULT OnStep(WPARAM w, LPARAM)
    {
        // The file of this step, by walk order, as it is on disk right now.
        size_t nStep = 0;
        for (const auto& m : messages)
            nStep += m.first == WM_PROGRESS_STEP;
        if (m_pDoc && (int)nStep < m_pDoc->m_report.GetSize()) {
            CSource source;
            m_pDoc->m_report.GetSource((int)nStep, source);
            const CSource* s = &source;
            std::string text = ReadFileBytes(std::string(s->m_strFolder + s->m_strFileName));
            stepped.push_back(std::string(s->m_strFileName) +
                              (text.find('\r') != std::string::npos ? " new" : " old"));
        }
        return Record(WM_PROGRESS_STEP, w);
    }
    LRESULT OnEnd(WPARAM w, LPARAM) { return Record(WM_PROGRESS_END, w); }
    LRESULT Record(UINT m, WPARAM w)
    {
        messages.push_back({m, w});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
ON_MESSAGE(WM_PROGRESS_START, OnProgress)
ON_MESSAGE(WM_PROGRESS_STEP, OnStep)
ON_MESSAGE(WM_PROGRESS_END, OnEnd)
END_MESSAGE_MAP()

// The window's side of a run that lets it go on for its first n questions,
// as a Cancel pressed then would.
class CStopAfter : public CWindowFrontEnd {
public:
    CStopAfter(CWnd* pMainWnd, CMosaikerDoc* pDoc, int n) : CWindowFrontEnd(pMainWnd, pDoc), m_nLeft(n) {}
    BOOL ContinueRun() override { return m_nLeft-- > 0; }

private:
    int m_nLeft;
};

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetDataFolder(dataFolder.path().c_str());
        wnd.CreateHandle();
        wnd.m_pDoc = &doc;
        app.m_pMainWnd = &wnd;
        previousUI = AfxSetModalUI(&ui);
        WriteFileBytes(dir / "s.js", "<s>\nnew\n</s>\n");
        data.m_scripts.Add(CSctipt("s.js", "<s>\n", "</s>\n", dir.path().c_str()));
        data.m_strExtensions = "html,htm,asp";
        data.m_strFolder = (dir / "site/").c_str();
        data.m_bIncludeSubfolders = 1;
        // The pages' blocks hold a stand-in text unlike the script.
        data.m_nUnlikeRule = CDataObj::UNLIKE_REPLACE;
        // New pages come with CR LF, so the cases tell them from old ones.
        data.m_bKeepLineEnds = FALSE;
        mkdir((dir / "site").c_str(), 0755);
    }
    void TearDown() override
    {
        AfxSetModalUI(previousUI);
        app.m_pMainWnd = nullptr;
        AfxSetDataFolder(nullptr);
    }
    void Page(const std::string& rel, const std::string& text = "<s>\nold\n</s>\n")
    {
        WriteFileBytes(dir / ("site/" + rel), text);
    }
    void Folder(const std::string& rel) { mkdir((dir / ("site/" + rel)).c_str(), 0755); }
    void SetWorkers(int nWorkers) { data.m_nWorkers = nWorkers; }
    // The report as "folder-relative-to-site|file" lines.
    std::vector<std::string> Report()
    {
        std::vector<std::string> out;
        std::string site = dir / "site/";
        for (int i = 0; i < doc.m_report.GetSize(); ++i) {
            CSource source;
            doc.m_report.GetSource(i, source);
            const CSource* s = &source;
            std::string folder = (LPCTSTR)s->m_strFolder;
            out.push_back(folder.substr(0, site.size()) == site
                              ? folder.substr(site.size()) + "|" + (LPCTSTR)s->m_strFileName
                              : folder + "|" + (LPCTSTR)s->m_strFileName);
        }
        return out;
    }

    TempDir dir;
    TempDir dataFolder;
    CWinApp app{"MosaikerTest"};
    CRecordingWnd wnd;
    CMosaikerDoc doc;
    CDataObj data;
    CTestModalUI ui;
    CModalUI* previousUI = nullptr;
};

TEST_F(UpdateRunTest, ExtensionsMatchAsSubstringsWithExactCase)
{
    for (const char* name :
         {"a.html", "a.htm", "a.asp", "a.ht", "a.sp", "a.m", "a.HTM", "a.txt", "a.", "noext"})
        Page(name, "x\n");
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ((std::vector<std::string>{"|a.", "|a.asp", "|a.ht", "|a.htm", "|a.html", "|a.m", "|a.sp"}),
              Report());
}

TEST_F(UpdateRunTest, WalkIsOwnFilesFirstThenEachSubfolderDepthFirst)
{
    Folder("s1");
    Folder("s1/deep");
    Folder("s2");
    Page("f1.html");
    Page("f2.html");
    Page("s1/g.html");
    Page("s1/deep/h.html");
    Page("s2/g.html");
    Page(".hidden.html");
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ((std::vector<std::string>{"|.hidden.html", "|f1.html", "|f2.html", "s1/|g.html",
                                        "s1/deep/|h.html", "s2/|g.html"}),
              Report());
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/s2/g.html"));
    CSource first;
    doc.m_report.GetSource(0, first);
    EXPECT_EQ(1, first.m_scriptPaths.GetSize());

    // The exact messages: the count, a step after each file, the end.
    std::vector<std::pair<UINT, WPARAM>> expected{{WM_PROGRESS_START, 6}};
    for (int i = 0; i < 6; ++i)
        expected.push_back({WM_PROGRESS_STEP, 0});
    expected.push_back({WM_PROGRESS_END, 0});
    EXPECT_EQ(expected, wnd.messages);
    EXPECT_EQ(6, data.m_nFileCount);

    data.m_bIncludeSubfolders = 0;
    wnd.messages.clear();
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ((std::vector<std::string>{"|.hidden.html", "|f1.html", "|f2.html"}), Report());
    EXPECT_EQ(3u, wnd.messages.front().second);
}

TEST_F(UpdateRunTest, FolderWithoutSeparatorIsWalkedAsIfItHadOne)
{
    Page("a.html");
    data.m_strFolder = (dir / "site").c_str();
    EXPECT_EQ(1, data.Update());
    ASSERT_EQ(1, doc.m_report.GetSize());
    CSource first;
    doc.m_report.GetSource(0, first);
    EXPECT_EQ(CString((dir / "site/").c_str()), first.m_strFolder);
    EXPECT_EQ(CString((dir / "site").c_str()), data.m_strFolder);
}

TEST_F(UpdateRunTest, OnlyRegularFilesAreOpenedAndLinkLoopsAreWalkedOnce)
{
    Page("a.html");
    ASSERT_EQ(0, mkfifo((dir / "site/fifo.html").c_str(), 0644));
    ASSERT_EQ(0, symlink("..", (dir / "site/up").c_str()));
    ASSERT_EQ(0, symlink(".", (dir / "site/self").c_str()));
    Folder("sub");
    ASSERT_EQ(0, symlink("../sub", (dir / "site/sub/loop").c_str()));
    Page("sub/b.html");
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ((std::vector<std::string>{"|a.html", "sub/|b.html"}), Report());
}

// The window's side of a run that records the folders the walk leaves out,
// relative to the test's folder.
class CSkipRecorder : public CWindowFrontEnd {
public:
    CSkipRecorder(CWnd* pMainWnd, CMosaikerDoc* pDoc, const std::string& base)
        : CWindowFrontEnd(pMainWnd, pDoc), m_base(base)
    {
    }
    void OnFolderSkipped(const char* folder, const char* walkedAs) override
    {
        skipped.push_back(Rel(folder) + "|" + (walkedAs ? Rel(walkedAs) : "-"));
    }
    std::string Rel(const std::string& path) const
    {
        return path.compare(0, m_base.size(), m_base) == 0 ? path.substr(m_base.size()) : path;
    }
    std::vector<std::string> skipped;

private:
    std::string m_base;
};

// Links between sibling folders lead neither to a folder nor to one above
// it, so only the walk's memory of the folders it went through stops it.
TEST_F(UpdateRunTest, EachRealFolderIsWalkedOnceWhereverLinksLead)
{
    using Strings = std::vector<std::string>;
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // under site/: name, target
        Strings report;
        Strings skipped; // "folder|walked as", "-" for a folder above the walk
    } rows[] = {
        {"one link each way",
         {{"a/x", "../b"}, {"b/y", "../a"}},
         {"|top.html", "a/|p.html", "a/x/|q.html"},
         {"site/a/x/y/|site/a/", "site/b/|site/a/x/"}},
        {"two links each way",
         {{"a/x1", "../b"}, {"a/x2", "../b"}, {"b/y1", "../a"}, {"b/y2", "../a"}},
         {"|top.html", "a/|p.html", "a/x1/|q.html"},
         {"site/a/x1/y1/|site/a/", "site/a/x1/y2/|site/a/", "site/a/x2/|site/a/x1/", "site/b/|site/a/x1/"}},
        {"two links to one folder outside",
         {{"l1", "../out"}, {"l2", "../out"}},
         {"|top.html", "a/|p.html", "b/|q.html", "l1/|r.html"},
         {"site/l2/|site/l1/"}},
        {"links up, into the walk and above it",
         {{"a/up", ".."}, {"a/top", "/"}},
         {"|top.html", "a/|p.html", "b/|q.html"},
         {"site/a/top/|-", "site/a/up/|site/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dir / "site");
        std::filesystem::remove_all(dir / "out");
        Folder("");
        Folder("a");
        Folder("b");
        Page("top.html");
        Page("a/p.html");
        Page("b/q.html");
        mkdir((dir / "out").c_str(), 0755);
        WriteFileBytes(dir / "out/r.html", "<s>\nold\n</s>\n");
        for (const auto& link : row.links)
            ASSERT_EQ(0, symlink(link.second.c_str(), (dir / ("site/" + link.first)).c_str())) << link.first;
        CSkipRecorder recorder(&wnd, &doc, dir.path());
        wnd.messages.clear();
        // The folder outside is reached as the user allows it.
        data.m_bFollowLinksOut = TRUE;

        EXPECT_EQ(1, data.Update(&recorder));
        EXPECT_EQ(row.report, Report());
        EXPECT_EQ(row.skipped, recorder.skipped) << "each told once, in the processing walk";
        // The range sent first is the number of files processed.
        ASSERT_FALSE(wnd.messages.empty());
        EXPECT_EQ(std::make_pair((UINT)WM_PROGRESS_START, (WPARAM)row.report.size()), wnd.messages.front());
        EXPECT_EQ(row.report.size() + 2, wnd.messages.size());
        EXPECT_EQ((int)row.report.size(), data.m_nFileCount);
        EXPECT_TRUE(ui.calls.empty());
        EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/b/q.html"));
    }
}

// A link that leads outside the source folder is left out and named, page
// or folder, unless the user allows it; a link inside the tree is walked.
TEST_F(UpdateRunTest, LinksOutOfTheSourceFolderAreLeftOutUnlessAllowed)
{
    mkdir((dir / "out").c_str(), 0755);
    WriteFileBytes(dir / "out/o.html", "<s>\nold\n</s>\n");
    WriteFileBytes(dir / "elsewhere.html", "<s>\nold\n</s>\n");
    Folder("a");
    Page("a/p.html");
    ASSERT_EQ(0, symlink("../out", (dir / "site/b").c_str()));
    ASSERT_EQ(0, symlink("../elsewhere.html", (dir / "site/e.html").c_str()));
    ASSERT_EQ(0, symlink("a", (dir / "site/c").c_str()));
    EXPECT_EQ(1, data.Update());
    // The report names each link with the warning; the pages outside stay.
    std::vector<std::string> lines;
    for (const CReportLine& line : GetReportLines(doc.m_report))
        lines.push_back(std::string(line.m_strText));
    const std::string site = dir / "site/";
    EXPECT_EQ((std::vector<std::string>{site, "e.html (unchanged)",
                                        "warning: leads outside the source folder: skipped", site + "a/",
                                        "p.html", std::string(dir / "s.js"), site + "b/",
                                        "warning: leads outside the source folder: skipped"}),
              lines);
    EXPECT_EQ("<s>\nold\n</s>\n", ReadFileBytes(dir / "out/o.html"));
    EXPECT_EQ("<s>\nold\n</s>\n", ReadFileBytes(dir / "elsewhere.html"));
    EXPECT_EQ(2, data.m_summary.nLinksOut);

    data.m_bFollowLinksOut = TRUE;
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ((std::vector<std::string>{"|e.html", "a/|p.html", "b/|o.html"}), Report());
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "out/o.html"));
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "elsewhere.html"));
}

// A page with two paths is updated once, under the path the walk meets
// first (a folder's pages in name order, then its subfolders), and the
// other is named; the walk remembers only pages with more than one name.
TEST_F(UpdateRunTest, APageReachedTwiceIsUpdatedOnceUnderItsFirstPath)
{
    struct CRecorder : CWindowFrontEnd {
        using CWindowFrontEnd::CWindowFrontEnd;
        void OnPageSkipped(const char* path, const char* updatedAs) override
        {
            told.push_back(Rel(path) + " as " + Rel(updatedAs));
        }
        std::string Rel(const std::string& path) const { return path.substr(base.size()); }
        std::string base;
        std::vector<std::string> told;
    };
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // under site/: name, target (symlink)
        std::vector<std::pair<std::string, std::string>> hard;  // under site/: new name, existing page
        std::vector<std::string> told;
    } rows[] = {
        {"a link to a page after it", {{"a.html", "b.html"}}, {}, {"b.html as a.html"}},
        {"a link to a page before it", {{"c.html", "b.html"}}, {}, {"c.html as b.html"}},
        {"a link to a page of the folder above", {{"sub/l.html", "../b.html"}}, {}, {"sub/l.html as b.html"}},
        {"a link to a page of a subfolder", {{"l.html", "sub/s.html"}}, {}, {"sub/s.html as l.html"}},
        {"two names of one page", {}, {{"sub/h.html", "b.html"}}, {"sub/h.html as b.html"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0, system(("rm -rf '" + dir / "site" + "'").c_str()));
        Folder("");
        Folder("sub");
        Page("b.html");
        Page("sub/s.html");
        for (const auto& link : row.links)
            ASSERT_EQ(0, symlink(link.second.c_str(), (dir / ("site/" + link.first)).c_str()));
        for (const auto& name : row.hard)
            ASSERT_EQ(0,
                      link((dir / ("site/" + name.second)).c_str(), (dir / ("site/" + name.first)).c_str()));
        CRecorder recorder(&wnd, &doc);
        recorder.base = dir / "site/";
        EXPECT_EQ(1, data.Update(&recorder));
        EXPECT_EQ(row.told, recorder.told);
        // Once: a second update of the same text would leave it unchanged,
        // so only the count of pages told shows it.
        EXPECT_EQ(2, data.m_summary.nPages);
        EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/b.html"));
        EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/sub/s.html"));
    }
}

// A run that looks before it writes tells each folder and page it leaves
// out once, in the walk that writes, whichever way the question goes; the
// checking walk's pages come as looks, so a front end shows each page's
// warnings once by taking them from the pages that are not.
TEST_F(UpdateRunTest, TheCheckingWalkTellsNoSkipTwice)
{
    struct CRecorder : CWindowFrontEnd {
        using CWindowFrontEnd::CWindowFrontEnd;
        void OnFolderSkipped(const char* folder, const char*) override { told.push_back(folder); }
        void OnPageSkipped(const char* path, const char*) override { told.push_back(path); }
        void OnPageDone(const CPageResult& result, BOOL bLook) override
        {
            CWindowFrontEnd::OnPageDone(result, bLook);
            for (const CReportWarning& warning : result.m_warnings)
                if (!bLook)
                    told.push_back(std::string(result.Path()) + ": " + (LPCTSTR)warning.m_strText);
        }
        std::vector<std::string> told;
    };
    data.m_nUnlikeRule = CDataObj::UNLIKE_ASK;
    Folder("a");
    ASSERT_EQ(0, symlink("..", (dir / "site/a/up").c_str()));
    ASSERT_EQ(0, symlink("p.html", (dir / "site/a/q.html").c_str()));
    const std::string site = dir / "site/";
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        // A page with a block unlike its script and a begin mark left open,
        // and a link to it.
        Page("a/p.html", "<s>\nother();\n</s>\n<s>\n");
        ui.answers = {answer};
        CRecorder recorder(&wnd, &doc);
        EXPECT_EQ(1, data.Update(&recorder));
        const std::string page = site + "a/p.html";
        std::vector<std::string> expected;
        if (answer == IDNO)
            expected.push_back(page + ": block unlike s.js left unchanged");
        expected.push_back(page +
                           ": begin mark of s.js with no end mark of its own before the next block; the "
                           "block is left as it is");
        expected.push_back(site + "a/q.html");
        expected.push_back(site + "a/up/");
        EXPECT_EQ(expected, recorder.told);
    }
    ui.answers.clear();
}

// Another program at work while a run goes: at the nth question whether to
// go on, it acts. With one worker, the questions come before each folder of
// the counting walk, then before each folder and each page of the writing one.
class CMeddler : public CWindowFrontEnd {
public:
    CMeddler(CMosaikerDoc* pDoc, int n, std::function<void()> act)
        : CWindowFrontEnd(nullptr, pDoc), m_nLeft(n), m_act(std::move(act))
    {
    }
    BOOL ContinueRun() override
    {
        if (--m_nLeft == 0)
            m_act();
        return TRUE;
    }

private:
    int m_nLeft;
    std::function<void()> m_act;
};

// What the walk read is what it writes: a folder swapped for a link to
// another folder once the walk is in it, or a page changed after it was
// read, never steers or loses a write.
TEST_F(UpdateRunTest, ChangesByOthersDuringARunLeadNowhereAndLoseNothing)
{
    const std::string site = dir / "site/";
    SetWorkers(1);
    Page("a.html");
    Folder("sub");
    Page("sub/b.html");
    mkdir((dir / "other").c_str(), 0755);
    WriteFileBytes(dir / "other/b.html", "<s>\nold\n</s>\n");
    {
        // Asked before the site and sub/, then the site, a.html, sub/ and
        // b.html: sub/ is open by then.
        CMeddler meddler(&doc, 6, [&] {
            ASSERT_EQ(0, rename((site + "sub").c_str(), (site + "sub.moved").c_str()));
            ASSERT_EQ(0, symlink("../other", (site + "sub").c_str()));
        });
        EXPECT_EQ(1, CUpdateRun(data.RunOptions(), meddler).Run());
        EXPECT_EQ("<s>\nold\n</s>\n", ReadFileBytes(dir / "other/b.html"));
        EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(site + "sub.moved/b.html"));
        EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(site + "a.html"));
        ASSERT_EQ(0, unlink((site + "sub").c_str()));
        ASSERT_EQ(0, rename((site + "sub.moved").c_str(), (site + "sub").c_str()));
    }
    // Edited (in place, or saved by a rename) after the run read it and
    // before its batch is put in place: left as the editor made it.
    for (bool bRename : {false, true}) {
        SCOPED_TRACE(bRename ? "saved by a rename" : "written in place");
        Page("a.html");
        Page("c.html");
        Page("sub/b.html");
        // Asked before the site and sub/, then the site, a.html and c.html:
        // a.html is read by then.
        CMeddler meddler(&doc, 5, [&] {
            const std::string edited = "<s>\nold\n</s>\n<p>edited</p>\n";
            if (bRename) {
                WriteFileBytes(site + "a.new", edited);
                ASSERT_EQ(0, rename((site + "a.new").c_str(), (site + "a.html").c_str()));
            } else {
                WriteFileBytes(site + "a.html", edited);
            }
        });
        EXPECT_EQ(0, CUpdateRun(data.RunOptions(), meddler).Run());
        EXPECT_EQ("<s>\nold\n</s>\n<p>edited</p>\n", ReadFileBytes(site + "a.html"));
        EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(site + "sub/b.html"));
        std::vector<std::string> lines;
        for (const CReportLine& line : GetReportLines(doc.m_report))
            lines.push_back(std::string(line.m_strText));
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ((std::vector<std::string>{"a.html", std::string(dir / "s.js"),
                                            "failed: changed during the update: left as it is", "c.html"}),
                  std::vector<std::string>(lines.begin() + 1, lines.begin() + 5));
    }
}

// A FIFO found where a page was listed is skipped as such and stops
// nothing; a page with other names (hard links) is written, and the report
// says the other names keep the old text.
TEST_F(UpdateRunTest, AFifoStopsNothingAndHardLinksAreNamed)
{
    const std::string site = dir / "site/";
    SetWorkers(1);
    Page("a.html");
    Page("b.html");
    Page("c.html");
    ASSERT_EQ(0, link((site + "c.html").c_str(), (dir / "c-copy.html").c_str()));
    // Asked before the site, then the site, a.html and b.html.
    CMeddler meddler(&doc, 4, [&] {
        ASSERT_EQ(0, unlink((site + "b.html").c_str()));
        ASSERT_EQ(0, mkfifo((site + "b.html").c_str(), 0644));
    });
    EXPECT_EQ(1, CUpdateRun(data.RunOptions(), meddler).Run());
    std::vector<std::string> lines;
    for (const CReportLine& line : GetReportLines(doc.m_report))
        lines.push_back(std::string(line.m_strText));
    const std::string script = dir / "s.js";
    EXPECT_EQ(
        (std::vector<std::string>{site, "a.html", script, "b.html (unchanged)",
                                  "warning: not a page (a FIFO, device or socket): skipped", "c.html", script,
                                  "warning: has 1 other name (hard links), which keep the old text"}),
        lines);
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(site + "a.html"));
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(site + "c.html"));
    EXPECT_EQ("<s>\nold\n</s>\n", ReadFileBytes(dir / "c-copy.html"));
}

// One update or Undo of a folder at a time: while another holds the
// folder's lock, a run says who and writes nothing; a look still runs.
TEST_F(UpdateRunTest, OneRunOfAFolderAtATime)
{
    AfxSetDataFolder((dir / "data").c_str());
    Page("a.html");
    {
        CFolderLock other;
        ASSERT_TRUE(other.Take((dir / "site/").c_str()));
        EXPECT_EQ(0, data.Update());
        EXPECT_EQ("<s>\nold\n</s>\n", ReadFileBytes(dir / "site/a.html"));
        ASSERT_EQ(2u, ui.calls.size());
        EXPECT_EQ("Another update or Undo of " + dir / "site/" + " is going on (process " +
                      std::to_string(getpid()) + "); try again when it is done.",
                  ui.calls[1].text);
        CPreviewSink sink(false);
        CRunOptions options = data.RunOptions();
        options.pPreview = &sink;
        CWindowFrontEnd frontEnd(nullptr, &doc);
        EXPECT_EQ(1, CUpdateRun(options, frontEnd).Run());
        EXPECT_EQ(1, frontEnd.m_summary.nChanged);
    }
    // Let go when its holder is done (or ends, however it ends).
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/a.html"));
    AfxSetDataFolder(nullptr);
}

TEST_F(UpdateRunTest, NothingMatchingIsNoFailureAndSendsNoMessage)
{
    Page("a.txt", "x\n");
    doc.AddSource("/old/", "stale.html");
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ(0, doc.m_report.GetSize());
    EXPECT_TRUE(wnd.messages.empty());
}

TEST_F(UpdateRunTest, RefusedRunChangesNothing)
{
    Page("a.html");
    doc.AddSource("/old/", "stale.html");
    struct Row {
        const char* name;
        void (*spoil)(CDataObj&);
    } rows[] = {
        {"no script", [](CDataObj& d) { d.m_scripts.RemoveAll(); }},
        {"no folder", [](CDataObj& d) { d.m_strFolder.Empty(); }},
        {"no extension list", [](CDataObj& d) { d.m_strExtensions.Empty(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDataObj spoiled;
        spoiled = data;
        row.spoil(spoiled);
        EXPECT_EQ(0, spoiled.Update());
        EXPECT_EQ((std::vector<std::string>{"/old/|stale.html"}), Report());
        EXPECT_TRUE(wnd.messages.empty());
        EXPECT_TRUE(ui.calls.empty());
    }
    EXPECT_EQ("<s>\nold\n</s>\n", ReadFileBytes(dir / "site/a.html"));
}

TEST_F(UpdateRunTest, FailedFileKeepsItsEntryAndTheRunGoesOn)
{
    Page("a.html");
    Page("b.html");
    chmod((dir / "site/a.html").c_str(), 0444);
    Folder("x");
    Page("x/a.html");
    EXPECT_EQ(0, data.Update());
    EXPECT_EQ((std::vector<std::string>{"|a.html", "|b.html", "x/|a.html"}), Report());
    EXPECT_EQ(5u, wnd.messages.size());
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/x/a.html"));
    EXPECT_TRUE(ui.calls.empty());
}

// Pages written to disk are committed several at a time; still each file's
// step comes in walk order, and only once the file is old or new for good.
TEST_F(UpdateRunTest, EachStepComesOnceItsFileIsInPlace)
{
    std::vector<std::string> expected;
    std::string listing;
    // More than one commit's worth, with a failure in the first and in the second.
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.html", i);
        Page(name);
        expected.push_back(std::string(name) + (i == 5 || i == 290 ? " old" : " new"));
        listing += (i ? " " : "") + std::string(name);
    }
    chmod((dir / "site/f005.html").c_str(), 0444);
    chmod((dir / "site/f290.html").c_str(), 0444);
    EXPECT_EQ(0, data.Update());
    EXPECT_EQ(expected, wnd.stepped);
    EXPECT_EQ(302u, wnd.messages.size());
    EXPECT_EQ(300, data.m_nFileCount);
    EXPECT_EQ(300, doc.m_report.GetSize());
    EXPECT_EQ(listing, ListFolder(dir / "site/"));
}

// The window's way with blocks unlike their script: a checking walk finds
// them before anything is written, one question asks about them, and the
// answer holds for the run.
TEST_F(UpdateRunTest, UnlikeBlocksAreAskedAboutBeforeAnythingIsWritten)
{
    // Answers from the queue, seeing the pages as they are when asked.
    struct CAskingUI : CTestModalUI {
        std::function<void()> onAsk;
        int MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override
        {
            if (onAsk)
                onAsk();
            return CTestModalUI::MessageBox(hOwner, lpszText, lpszCaption, nType);
        }
    } asking;
    AfxSetModalUI(&asking);
    data.m_nUnlikeRule = CDataObj::UNLIKE_ASK;
    const std::string empty = "<s>\n</s>\n", unlike = "<s>\nother();\n</s>\n",
                      fresh = "<s>\r\nnew\r\n</s>\r\n";
    struct Row {
        const char* name;
        int answer;
        int result;
        std::string a, b; // the pages afterwards
    } rows[] = {
        {"Yes replaces them too", IDYES, 1, fresh, fresh + "x\r\n" + fresh},
        {"No leaves them and updates the rest", IDNO, 1, fresh, unlike + "x\n" + unlike},
        {"Cancel writes nothing", IDCANCEL, 0, empty, unlike + "x\n" + unlike},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Page("a.html", empty);
        Page("b.html", unlike + "x\n" + unlike);
        Page("c.html", "no block\n");
        asking.calls.clear();
        asking.answers = {row.answer};
        wnd.messages.clear();
        bool bUntouched = false;
        asking.onAsk = [&] {
            bUntouched = ReadFileBytes(dir / "site/a.html") == empty &&
                         ReadFileBytes(dir / "site/b.html") == unlike + "x\n" + unlike;
        };
        EXPECT_EQ(row.result, data.Update());
        EXPECT_TRUE(bUntouched);
        ASSERT_EQ(1u, asking.calls.size());
        // It names the blocks, each with the script it is most like; No is
        // the default answer.
        EXPECT_EQ("2 blocks in 1 pages do not look like the script that would replace them.\n\n"
                  "b.html:1, most like s.js\nb.html:5, most like s.js\n\nReplace them too?",
                  asking.calls[0].text);
        EXPECT_EQ("Mosaiker", asking.calls[0].caption);
        EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), asking.calls[0].type);
        EXPECT_EQ(row.a, ReadFileBytes(dir / "site/a.html"));
        EXPECT_EQ(row.b, ReadFileBytes(dir / "site/b.html"));
        // The bar goes over the pages once to look, and once more to write
        // unless the run was cancelled.
        size_t nStarts = 0, nSteps = 0;
        for (const auto& m : wnd.messages) {
            nStarts += m.first == WM_PROGRESS_START;
            nSteps += m.first == WM_PROGRESS_STEP;
        }
        EXPECT_EQ(row.answer == IDCANCEL ? 1u : 2u, nStarts);
        EXPECT_EQ(row.answer == IDCANCEL ? 3u : 6u, nSteps);
        EXPECT_EQ(WM_PROGRESS_END, wnd.messages.back().first);
    }
    // Past the first five, the question says how many more there are.
    asking.onAsk = nullptr;
    std::string many;
    for (int i = 0; i < 7; ++i)
        many += unlike;
    Page("b.html", many);
    asking.calls.clear();
    asking.answers = {IDCANCEL};
    EXPECT_EQ(0, data.Update());
    ASSERT_EQ(1u, asking.calls.size());
    EXPECT_NE(std::string::npos,
              asking.calls[0].text.find("b.html:13, most like s.js\nand 2 more\n\nReplace"))
        << asking.calls[0].text;
    // Blocks that all look like their script ask nothing.
    Page("b.html", empty);
    asking.calls.clear();
    EXPECT_EQ(1, data.Update());
    EXPECT_TRUE(asking.calls.empty());
    EXPECT_EQ(fresh, ReadFileBytes(dir / "site/b.html"));
    AfxSetModalUI(&ui);
}

// The texts a run writes are remembered in the data folder, so a block that
// holds one of them is still its script's after the script changed beyond
// likeness; without that record the same block looks like no script.
TEST_F(UpdateRunTest, TextsWrittenAreRememberedAcrossRuns)
{
    AfxSetDataFolder((dir / "data").c_str());
    data.m_nUnlikeRule = CDataObj::UNLIKE_LEAVE;
    const std::string store = dir / "data/script-digests.txt";
    Page("a.html", "<s>\n</s>\n");
    ASSERT_EQ(1, data.Update());
    EXPECT_EQ("<s>\r\nnew\r\n</s>\r\n", ReadFileBytes(dir / "site/a.html"));
    std::string stored = ReadFileBytes(store);
    EXPECT_EQ(0u, stored.find("Mosaiker script digests 1"));
    EXPECT_NE(std::string::npos, stored.find(" 1 " + std::string(dir / "s.js"))) << stored;

    WriteFileBytes(dir / "s.js", "<s>\nnewer();\n</s>\n");
    ASSERT_EQ(1, data.Update());
    EXPECT_EQ("<s>\r\nnewer();\r\n</s>\r\n", ReadFileBytes(dir / "site/a.html"));
    EXPECT_EQ(0, data.m_summary.nUnlikeBlocks);

    // A run that writes nothing leaves the file as it is.
    std::string before = ReadFileBytes(store);
    ASSERT_EQ(1, data.Update());
    EXPECT_EQ(before, ReadFileBytes(store));

    ASSERT_EQ(0, std::remove(store.c_str()));
    WriteFileBytes(dir / "s.js", "<s>\nnewest();\n</s>\n");
    EXPECT_EQ(1, data.Update());
    EXPECT_EQ("<s>\r\nnewer();\r\n</s>\r\n", ReadFileBytes(dir / "site/a.html"));
    EXPECT_EQ(1, data.m_summary.nUnlikeBlocks);
    AfxSetDataFolder(nullptr);
}

// The window names a damaged digest store in the report, on a line of its
// own with the warning under it, and counts the warning; the update keeps
// the store beside, the preview only says so.
TEST_F(UpdateRunTest, ADamagedDigestStoreIsNamedInTheReport)
{
    AfxSetDataFolder((dir / "data").c_str());
    const std::string store = dir / "data/script-digests.txt";
    mkdir((dir / "data").c_str(), 0755);
    Page("a.html", "<s>\n</s>\n");
    struct Row {
        const char* name;
        bool bPreview;
        std::string warning;
        std::string listed; // the data folder afterwards
    } rows[] = {
        {"a preview", true,
         "warning: damaged at line 1: the digests that could be read are used; an update keeps it beside and "
         "writes it anew",
         "script-digests.txt"},
        {"an update", false,
         "warning: damaged at line 1: kept as script-digests.txt.damaged; the digests that could be read are "
         "used",
         "journal locks script-digests.txt script-digests.txt.damaged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(store, "no store of ours\n");
        CPreviewSink sink(false);
        CRunOptions options = data.RunOptions();
        options.pPreview = row.bPreview ? &sink : nullptr;
        CWindowFrontEnd frontEnd(&wnd, &doc);
        CUpdateRun run(options, frontEnd);
        EXPECT_EQ(1, run.Run());
        std::vector<std::string> lines;
        for (const CReportLine& line : GetReportLines(doc.m_report))
            lines.push_back(std::string(line.m_strText));
        ASSERT_LE(3u, lines.size());
        EXPECT_EQ(store, lines[0]);
        EXPECT_EQ(row.warning, lines[1]);
        EXPECT_EQ(std::string(dir / "site/"), lines[2]);
        EXPECT_EQ(1, run.Summary().nWarnings);
        EXPECT_EQ(row.listed, ListFolder((dir / "data").c_str()));
        EXPECT_EQ("no store of ours\n", ReadFileBytes(row.bPreview ? store : store + ".damaged"));
    }
    AfxSetDataFolder(nullptr);
}

// Pages of a run rewritten by several workers: a page whose save fails stays
// old, every other is new, and the steps still come in walk order, each once
// its page is in place.
TEST_F(UpdateRunTest, AFaultOnOnePageOfAParallelRunLeavesItOld)
{
    struct Row {
        const char* name;
        AfxFaultOp op;
        int nth;
    } rows[] = {
        {"a rename fails", AFX_FAULT_RENAME, 37},
        {"a write fails", AFX_FAULT_WRITE, 100},
        {"a page cannot be opened", AFX_FAULT_OPEN, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dir / "site");
        Folder("");
        for (int i = 0; i < 200; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s/f%03d.html", i < 100 ? "a" : "b", i);
            if (i == 0 || i == 100)
                Folder(i ? "b" : "a");
            Page(name);
        }
        wnd.messages.clear();
        wnd.stepped.clear();
        SetWorkers(4);
        // No journal: its opens and writes, between the workers' in an order
        // that varies, would take the fault meant for a page (and a journal
        // that fails stops every later page, as it should).
        data.m_nKeepRuns = 0;
        AfxInjectFault(row.op, row.nth, EIO);
        EXPECT_EQ(0, data.Update());
        AfxClearFaults();
        SetWorkers(0);
        data.m_nKeepRuns = 10;

        ASSERT_EQ(200u, wnd.stepped.size());
        std::vector<std::string> old;
        for (int i = 0; i < 200; ++i) {
            CSource source;
            doc.m_report.GetSource(i, source);
            const CSource* s = &source;
            std::string path = std::string(s->m_strFolder + s->m_strFileName);
            std::string text = ReadFileBytes(path);
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.html", i);
            EXPECT_EQ(name, std::string(s->m_strFileName));
            bool bNew = text == "<s>\r\nnew\r\n</s>\r\n";
            EXPECT_TRUE(bNew || text == "<s>\nold\n</s>\n") << path;
            EXPECT_EQ(std::string(name) + (bNew ? " new" : " old"), wnd.stepped[(size_t)i]);
            if (bNew)
                EXPECT_EQ(1, s->m_scriptPaths.GetSize()) << path;
            else
                old.push_back(name);
        }
        EXPECT_EQ(1u, old.size());
        EXPECT_EQ(ListFolder(dir / "site/a/").find("tmp"), std::string::npos);
        EXPECT_EQ(ListFolder(dir / "site/b/").find("tmp"), std::string::npos);
    }
}

// A stopped run hands out no further page: the pages handed out are
// finished and reported, the same pages whatever the workers, no other page
// is touched, and the run tells it did not complete.
TEST_F(UpdateRunTest, AStoppedRunFinishesThePagesHandedOutAndNoOther)
{
    int nFirst = -1;
    for (int nWorkers : {1, 4}) {
        SCOPED_TRACE(nWorkers);
        std::filesystem::remove_all(dir / "site");
        Folder("");
        Folder("sub");
        for (int i = 0; i < 1500; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%sf%04d.html", i % 2 ? "sub/" : "", i);
            Page(name);
        }
        wnd.messages.clear();
        wnd.stepped.clear();
        CStopAfter control(&wnd, &doc, 1000);
        SetWorkers(nWorkers);
        EXPECT_EQ(0, data.Update(&control));
        SetWorkers(0);

        // Every page handed out has its entry and its step, and is new.
        int nReported = doc.m_report.GetSize();
        EXPECT_LT(nReported, 1500);
        EXPECT_GT(nReported, 0);
        if (nFirst < 0)
            nFirst = nReported;
        EXPECT_EQ(nFirst, nReported);
        EXPECT_EQ((size_t)nReported, wnd.stepped.size());
        std::set<std::string> reported;
        for (int i = 0; i < nReported; ++i) {
            CSource source;
            doc.m_report.GetSource(i, source);
            const CSource* s = &source;
            reported.insert(std::string(s->m_strFolder + s->m_strFileName));
        }
        int nNew = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "site")) {
            if (!entry.is_regular_file())
                continue;
            std::string text = ReadFileBytes(entry.path().string());
            bool bNew = text == "<s>\r\nnew\r\n</s>\r\n";
            EXPECT_TRUE(bNew || text == "<s>\nold\n</s>\n") << entry.path();
            EXPECT_EQ(bNew, reported.count(entry.path().string()) == 1) << entry.path();
            nNew += bNew;
        }
        EXPECT_EQ(nReported, nNew);
    }
}

TEST_F(UpdateRunTest, MissingFolderShowsTheSystemErrorBox)
{
    data.m_strFolder = (dir / "nowhere/").c_str();
    EXPECT_EQ(0, data.Update());
    ASSERT_EQ(2u, ui.calls.size());
    EXPECT_EQ("MessageBeep", ui.calls[0].kind);
    EXPECT_EQ(0xFFFFFFFFu, ui.calls[0].type);
    EXPECT_EQ("MessageBox", ui.calls[1].kind);
    EXPECT_EQ("Error:", ui.calls[1].caption);
    EXPECT_EQ((UINT)MB_ICONERROR, ui.calls[1].type);
    EXPECT_EQ("The system cannot find the path specified.\r\n"
              "HRESULT = 0x00000003\n"
              "Facility = 0, Severity = 0, Scode = 3\n"
              "FindFirstFile",
              ui.calls[1].text);
    EXPECT_TRUE(wnd.messages.empty());
    // The report names the folder under its own line.
    ASSERT_EQ(1, doc.m_report.GetSize());
    std::vector<CReportLine> lines = GetReportLines(doc.m_report);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(dir / "nowhere/", std::string(lines[0].m_strText));
    EXPECT_EQ("failed: cannot be listed: The system cannot find the path specified.",
              std::string(lines[1].m_strText));
}

TEST(ShowSystemErrorTest, SplitsTheCodeIntoItsFields)
{
    CTestModalUI ui;
    CModalUI* prev = AfxSetModalUI(&ui);
    ShowSystemError(0x80070005, "");
    ShowSystemError(0x12345678, "ctx");
    AfxSetModalUI(prev);
    ASSERT_EQ(4u, ui.calls.size());
    EXPECT_NE(std::string::npos,
              ui.calls[1].text.find("HRESULT = 0x80070005\nFacility = 7, Severity = 1, Scode = 5\n"));
    EXPECT_EQ("HRESULT = 0x12345678\nFacility = 4660, Severity = 0, Scode = 22136\nctx", ui.calls[3].text);
}

} // namespace
