// Looking before writing: --check tells what an update would do and writes
// nothing; --diff shows it as a patch that gives what the update writes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Cli_helpers.h"

namespace {

// Runs the command line tool over small sites and holds its exit status, its two output streams
// and the bytes on disk against exact expectations. The fixture puts one menu script in place, and
// the tests write pages around it, some already up to date and some not. Preview runs leave the
// pages alone, so a test can run one first and then a real update over the same site. The diffs
// are judged by outside tools: patch must turn a copy of the old pages into the updated ones, and
// the hunks must equal those of diff -u.
const char* kMenu = "<script id=\"menu\">\nshowMenu(2);\n</script>\n";

class CheckTest : public CliTest {
protected:
    CheckTest() { Write("scripts/menu.js", kMenu); }
    // The strings in more follow --check on the command line. Update below uses the same script
    // list, so what this run foretells can be compared with what that one writes.
    CliResult Check(const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args = {"--check"};
        args.insert(args.end(), more.begin(), more.end());
        return RunSite({"scripts/menu.js"}, args);
    }
    CliResult Update() { return RunSite({"scripts/menu.js"}); }
};

// Output of a shell command run in folder.
std::string Shell(const std::string& folder, const std::string& command, int* pStatus)
{
    // popen hands back standard output alone, so a command whose error text matters has to
    // redirect it with 2>&1. The folder stands between single quotes and must not hold one itself.
    std::string out;
    FILE* p = popen(("cd '" + folder + "' && " + command).c_str(), "r");
    // This return leaves *pStatus untouched, which is why callers set it to -1 beforehand: a shell
    // that never started then fails their check for 0.
    if (!p)
        return out;
    char buf[4096];
    size_t n = 0;
    // Appending by the count read, not as a C string, keeps carriage returns and zero bytes as
    // they came. The pages compared here differ by such bytes.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    // A shell ended by a signal gives -1. For a pipeline this is the status of its last command,
    // so behind "| tail" it tells nothing about diff, and those callers pass nullptr.
    if (pStatus)
        *pStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Status and report are separate matters: a page can list the script and still need no change.
// Matching text counts as current with LF as well as CR LF, while indented marks make the page
// count as changed even though the text between them matches. A begin mark without its end mark
// gives neither a change nor a script line.
TEST_F(CheckTest, ExitStatusTellsWhetherAnUpdateWouldChangeAPage)
{
    const std::string current = "x\r\n<script id=\"menu\">\r\nshowMenu(2);\r\n</script>\r\ny\r\n";
    struct Row {
        const char* name;
        std::string page;
        int status;
        bool reported; // the page holds a complete block
    } rows[] = {
        {"no block", "<p>nothing</p>\n", 0, false},
        {"block holds the script's text", current, 0, true},
        {"old text in the block", "x\r\n<script id=\"menu\">\r\nold\r\n</script>\r\ny\r\n", 1, true},
        {"current text, LF line ends", "x\n<script id=\"menu\">\nshowMenu(2);\n</script>\ny\n", 0, true},
        {"current text, indented marks", "  <script id=\"menu\">\r\nshowMenu(2);\r\n  </script>\r\n", 1,
         true},
        {"unclosed block only", "<script id=\"menu\">\nold\n", 0, false},
        {"blank after the end mark", "<script id=\"menu\">\nold\n</script> \n", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("site/page.html", row.page);
        AgeTree(Path(""));
        // Taken after the page is written and aged, so that the run of Check is all that lies
        // between the two snapshots.
        TreeState before = Snapshot(Path(""));
        CliResult r = Check();
        EXPECT_EQ(row.status, r.status);
        // The expected status also decides the "(changed)" suffix. The row with old text (1, true)
        // gives "page.html (changed)" and then the script's line; the row without a block (0,
        // false) gives the bare name.
        EXPECT_EQ(std::string("site/\n    page.html") + (row.status ? " (changed)" : "") +
                      (row.reported ? "\n        scripts/menu.js\n" : "\n"),
                  r.out);
        EXPECT_EQ(before, Snapshot(Path("")));
    }
}

TEST_F(CheckTest, CheckRightAfterAnUpdateFindsNothingToDo)
{
    Write("site/a.html", "<script id=\"menu\">\nold\n</script>\n");
    // Indented marks count as a change by themselves, so this page shows that one update settles
    // them: the second check must find nothing left to do. It also ends without a line break.
    Write("site/sub/b.htm", "  <script id=\"menu\">\r\n  old\r\n  </script>\r\nrest");
    Write("site/c.html", "nothing\n");
    AgeTree(Path(""));
    TreeState before = Snapshot(Path(""));
    CliResult r = Check();
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/\n    a.html (changed)\n        scripts/menu.js\n    c.html\nsite/sub/\n"
              "    b.htm (changed)\n        scripts/menu.js\n",
              r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(before, Snapshot(Path("")));
    // Nothing of the profile is made either.
    EXPECT_EQ("", ListFolder(ProfileFolder()));

    // An update that changes pages exits with 0, whereas the check that foretold the changes exits
    // with 1.
    ASSERT_EQ(0, Update().status);
    r = Check();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/\n    a.html\n        scripts/menu.js\n    c.html\nsite/sub/\n    b.htm\n        "
              "scripts/menu.js\n",
              r.out);
    EXPECT_EQ("", r.err);
}

TEST_F(CheckTest, DiffShowsEachChangedPageAsDiffDoes)
{
    Write("site/a.html", "<p>1</p>\r\n<script id=\"menu\">\r\nold\r\n</script>\r\n<p>2</p>\r\n");
    Write("site/same.html", "<script id=\"menu\">\r\nshowMenu(2);\r\n</script>\r\n");
    CliResult r = RunSite({"scripts/menu.js"}, {"--diff"});
    EXPECT_EQ(1, r.status);
    // The diff comes before the report. The page has five lines and the third changes, so the
    // usual three lines of context are cut to two on each side and the header reads -1,5 +1,5. The
    // carriage returns of the page stay inside the diff lines, while the header lines end in a
    // bare LF. The page already up to date gets no diff but is still reported.
    EXPECT_EQ(
        "--- site/a.html\n"
        "+++ site/a.html\n"
        "@@ -1,5 +1,5 @@\n"
        " <p>1</p>\r\n"
        " <script id=\"menu\">\r\n"
        "-old\r\n"
        "+showMenu(2);\r\n"
        " </script>\r\n"
        " <p>2</p>\r\n"
        "site/\n    a.html (changed)\n        scripts/menu.js\n    same.html\n        scripts/menu.js\n",
        r.out);
    EXPECT_EQ("", r.err);
}

// A page with two blocks far apart, LF line ends where the update keeps
// lines, and no line break at its end.
std::string LongPage(const std::string& body)
{
    std::string page;
    for (int i = 1; i <= 20; ++i)
        page += "<p>" + std::to_string(i) + "</p>\r\n";
    page += "<script id=\"menu\">\r\n" + body + "</script>\r\n";
    for (int i = 21; i <= 30; ++i)
        page += "<p>" + std::to_string(i) + "</p>\r\n";
    page += "<script id=\"menu\">\r\n</script>\r\n<p>end</p>\n<p>last</p>";
    return page;
}

TEST_F(CheckTest, DiffAppliedWithPatchGivesWhatTheUpdateWrites)
{
    Write("site/long.html", LongPage("old 1\r\nold 2\r\n"));
    Write("site/lf.html", "a\n<script id=\"menu\">\nold\n</script>\nb\n");
    Write("site/sub/same.htm", "<script id=\"menu\">\r\nshowMenu(2);\r\n</script>\r\n");
    Write("site/sub/none.html", "nothing\n");
    Write("site/sub/fresh.html", "<script id=\"menu\">\r\n</script>\r\n");
    // Two copies are needed because the update overwrites the site itself: one is patched, the
    // other keeps the old bytes for diff -u.
    TempDir copy;
    CopyTree(Path("site"), copy / "site");
    TempDir original;
    CopyTree(Path("site"), original / "site");

    CliResult diff = RunSite({"scripts/menu.js"}, {"--diff"});
    EXPECT_EQ(1, diff.status);
    EXPECT_EQ("", diff.err);
    // The whole output goes in, report included; patch skips text after the last hunk that is not
    // part of a diff.
    WriteFileBytes(copy / "site.patch", diff.out);
    int status = -1;
    std::string patchOut = Shell(copy.path(), "patch -p0 < site.patch 2>&1", &status);
    EXPECT_EQ(0, status) << patchOut;
    EXPECT_EQ("patching file site/lf.html\npatching file site/long.html\npatching file site/sub/fresh.html\n",
              patchOut);
    unlink((copy / "site.patch").c_str());

    ASSERT_EQ(0, Update().status);
    EXPECT_EQ(TreeBytes(Path("site/")), TreeBytes(copy / "site/"));

    // Hunk for hunk what diff -u prints between the page and its update.
    std::string ours = diff.out.substr(diff.out.find("--- site/long.html"));
    ours = ours.substr(0, ours.find("--- site/sub/"));
    // tail drops the two header lines of diff, which carry other paths and file times; the
    // expected headers are put back by hand below.
    std::string theirs = Shell(
        original.path(), "diff -u site/long.html '" + Path("site/long.html") + "' | tail -n +3", nullptr);
    EXPECT_EQ("--- site/long.html\n+++ site/long.html\n" + theirs, ours);
    EXPECT_NE(std::string::npos, ours.find("\\ No newline at end of file\n")) << ours;
    // Each hunk header holds four @ signs and the page holds none, so the count divided by four is
    // the number of hunks.
    EXPECT_EQ(2, (int)std::count(ours.begin(), ours.end(), '@') / 4) << ours;
}

// Hunk for hunk what diff -u prints between a page and its update, where
// hunks meet, part and start at the first line.
TEST_F(CheckTest, DiffHunksAreThoseOfDiffU)
{
    Write("scripts/a.js", "<a>\ncode A\n</a>\n");
    Write("scripts/b.js", "<b>\ncode B\n</b>");
    // Between the two changed lines stand an end mark, nBetween paragraphs and a begin mark. With
    // 5 that makes seven unchanged lines, more than two contexts of three, hence two hunks; with 4
    // it makes six, the contexts touch and one hunk covers both.
    auto blocks = [](int nBetween) {
        std::string page = "<script id=\"menu\">\r\nold\r\n</script>\r\n";
        for (int i = 0; i < nBetween; ++i)
            page += "<p>" + std::to_string(i) + "</p>\r\n";
        return page + "<script id=\"menu\">\r\nold\r\n</script>\r\nend\r\n";
    };
    struct Row {
        const char* name;
        std::vector<std::string> scripts;
        std::string page;
        int hunks;
    } rows[] = {
        {"changes seven lines apart", {"scripts/menu.js"}, blocks(5), 2},
        {"changes six lines apart", {"scripts/menu.js"}, blocks(4), 1},
        {"lines removed from a block at the top",
         {"scripts/menu.js"},
         "<script id=\"menu\">\r\n1\r\n2\r\n3\r\n</script>\r\n<p>1</p>\r\n",
         1},
        {"a change at the first line", {"scripts/a.js", "scripts/b.js"}, "<a>\r\nold\r\n</a>\r\nx\r\n", 1},
        {"LF line ends change every line", {"scripts/menu.js"}, "a\n<script id=\"menu\">\n</script>\nb\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("site/p.html", row.page);
        CliResult diff = RunSite(row.scripts, {"--diff", "--quiet"});
        EXPECT_EQ(1, diff.status);
        // Keeps what stands before the report. If no report line is found, the whole output is
        // kept.
        std::string ours = diff.out.substr(0, diff.out.find("site/\n"));
        ASSERT_EQ(0, RunSite(row.scripts).status);
        // The old text goes outside site/, so that the next row's run does not take it for a page.
        Write("old.html", row.page);
        std::string theirs = Shell(Path(""), "diff -u old.html site/p.html | tail -n +3", nullptr);
        EXPECT_EQ("--- site/p.html\n+++ site/p.html\n" + theirs, ours);
        EXPECT_EQ(row.hunks, (int)std::count(ours.begin(), ours.end(), '@') / 4) << ours;
    }
}

TEST_F(CheckTest, ReadOnlyPageWouldFailAndShowsNoDiff)
{
    const std::string page = "<script id=\"menu\">\nold\n</script>\n";
    Write("site/ro.html", page);
    chmod(Path("site/ro.html").c_str(), 0444);
    // Status 1 also stands for a page that would fail. The report then shows the bare name, with
    // neither the suffix nor the script, and the reason goes to standard error.
    CliResult r = RunSite({"scripts/menu.js"}, {"--diff"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/\n    ro.html\n", r.out);
    EXPECT_EQ("site/ro.html: read-only\n", r.err);
    EXPECT_EQ(page, Read("site/ro.html"));
}

// A name with a line break, a tab or another control character in it is
// printed escaped wherever the console prints a path (the report, warnings,
// failures); the diff names it quoted, as patch reads it back, and gives
// the bytes the update writes, under the page's own name.
TEST_F(CheckTest, NamesWithControlCharactersArePrintedEscaped)
{
    const std::string page = "<script id=\"menu\">\nold\n</script>\n<script id=\"menu\">\n";
    Write("site/a\nb.html", page);
    // The folder's name is a t, a tab and then "ab", which is why the expected text below reads
    // t\tab.
    Write("site/t\tab/c\x01.html", page);
    Write("site/ro\n.html", page);
    chmod(Path("site/ro\n.html").c_str(), 0444);
    const std::string report = "site/\n    a\\nb.html (changed)\n        scripts/menu.js\n    ro\\n.html\n"
                               "site/t\\tab/\n    c\\001.html (changed)\n        scripts/menu.js\n";
    const std::string warning =
        ": warning: begin mark of menu.js with no end mark of its own before the next "
        "block; the block is left as it is\n";
    // Warnings come first, in the order of the pages, and the read-only failure follows after all
    // of them.
    const std::string err = "site/a\\nb.html:4" + warning + "site/ro\\n.html:4" + warning +
                            "site/t\\tab/c\\001.html:4" + warning + "site/ro\\n.html: read-only\n";
    CliResult r = Check();
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(report, r.out);
    EXPECT_EQ(err, r.err);

    CliResult diff = RunSite({"scripts/menu.js"}, {"--diff"});
    EXPECT_EQ(err, diff.err);
    EXPECT_NE(std::string::npos, diff.out.find("--- \"site/a\\nb.html\"\n+++ \"site/a\\nb.html\"\n@@"))
        << diff.out;
    EXPECT_NE(std::string::npos, diff.out.find("--- \"site/t\\tab/c\\001.html\"\n")) << diff.out;
    TempDir copy;
    // Copied before the update runs, so the patch meets the old pages.
    CopyTree(Path("site"), copy / "site");
    WriteFileBytes(copy / "site.patch", diff.out.substr(0, diff.out.find("site/\n")));
    int status = -1;
    std::string patchOut = Shell(copy.path(), "patch -p0 < site.patch >/dev/null 2>&1", &status);
    EXPECT_EQ(0, status) << patchOut;

    r = Update();
    EXPECT_EQ(1, r.status);
    // The update repeats the failure but not the warnings that the check gave.
    EXPECT_EQ("site/ro\\n.html: read-only\n", r.err);
    EXPECT_EQ("site/\n    a\\nb.html\n        scripts/menu.js\n    ro\\n.html\n"
              "site/t\\tab/\n    c\\001.html\n        scripts/menu.js\n",
              r.out);
    // The closed block gets the script's text, and the unclosed mark after it stays as it was.
    const std::string updated = "<script id=\"menu\">\nshowMenu(2);\n</script>\n<script id=\"menu\">\n";
    EXPECT_EQ(updated, Read("site/a\nb.html"));
    EXPECT_EQ(updated, Read("site/t\tab/c\x01.html"));
    EXPECT_EQ(updated, ReadFileBytes(copy / "site/a\nb.html"));
    EXPECT_EQ(updated, ReadFileBytes(copy / "site/t\tab/c\x01.html"));
    EXPECT_EQ(page, Read("site/ro\n.html"));
}

} // namespace
