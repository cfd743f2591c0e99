// Structure warnings: marks that do not pair up as the user meant, each on a
// small fixture with the line it is found in; and the reasons of failures.
#include <cerrno>

#include <unistd.h>

#include "Check.h"
#include "Cli_helpers.h"
#include "Fault.h"
#include "RewriteOne.h"

namespace {

class WarningsTest : public CliTest {
protected:
    WarningsTest()
    {
        Write("scripts/a.js", "<a>\ncode A\n</a>\n");
        Write("scripts/b.js", "<b>\ncode B\n</b>\n");
    }
};

TEST_F(WarningsTest, EachWarningNamesItsLine)
{
    struct Row {
        const char* name;
        std::vector<std::string> scripts;
        std::string page;
        std::string err;
    } rows[] = {
        {"begin mark with no end mark after it",
         {"a.js"},
         "x\n<a>\n1\n</a>\ny\n<a>\nrest\n",
         "site/p.html:6: warning: begin mark of a.js with no end mark of its own before "
         "the next block; the block is left as it is\n"},
        {"lines are counted as the file has them, not in pieces",
         {"a.js"},
         std::string(600, 'x') + "\r\n<a>\r\nrest\r\n",
         "site/p.html:2: warning: begin mark of a.js with no end mark of its own before "
         "the next block; the block is left as it is\n"},
        {"a block may not take a line with a begin mark: both are left",
         {"a.js", "b.js"},
         "<a>\n1\n<b>\n2\n</a>\n",
         "site/p.html:1: warning: begin mark of a.js with no end mark of its own before the next block; the "
         "block is left as it is\n"
         "site/p.html:3: warning: begin mark of b.js with no end mark of its own before the next block; the "
         "block is left as it is\n"},
        {"another script's end mark closes no block",
         {"a.js", "b.js"},
         "x\n<a>\n1\n</b>\n",
         "site/p.html:2: warning: begin mark of a.js with no end mark of its own before "
         "the next block; the block is left as it is\n"},
        {"well-formed blocks warn of nothing", {"a.js", "b.js"}, "<a>\n1\n</a>\n<b>\n2\n</b>\n", ""},
        // A block now goes to the script it is like, and only its own end
        // mark, counted as its text holds it, closes it.
        {"shared begin marks and end marks between a script's marks are no fault",
         {"a.js", "a2.js", "xa.js", "c.js", "d.js"},
         "",
         ""},
    };
    Write("scripts/a2.js", "// the same block again\n<a>\ncode A2\n</a>\n");
    Write("scripts/xa.js", "<x><a>\ncode\n</x>\n");
    Write("scripts/c.js", "<c>\none\n</a>\ntwo\n</c>\n");
    Write("scripts/d.js", "<d>\n</d>\nmore\n</d>\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("site/p.html", row.page);
        std::vector<std::string> scripts;
        for (const std::string& s : row.scripts)
            scripts.push_back("scripts/" + s);
        CliResult r = RunSite(scripts, {"--check"});
        EXPECT_EQ(row.err, r.err);
        // --diff warns the same way; an update only when asked to.
        r = RunSite(scripts, {"--diff"});
        EXPECT_EQ(row.err, r.err);
        Write("site/p.html", row.page);
        r = RunSite(scripts);
        EXPECT_EQ("", r.err);
        Write("site/p.html", row.page);
        r = RunSite(scripts, {"--warn"});
        EXPECT_EQ(row.err, r.err);
        EXPECT_EQ(0, r.status);
    }
}

// Links between sibling folders: each folder is walked once, its pages
// reported under the path first walked, and --warn names the others.
TEST_F(WarningsTest, AFolderReachedAgainIsWalkedOnceAndNamedWithWarn)
{
    Write("site/a/p.html", "<a>\nold\n</a>\n");
    Write("site/b/q.html", "<a>\nold\n</a>\n");
    ASSERT_EQ(0, symlink("../b", Path("site/a/x").c_str()));
    ASSERT_EQ(0, symlink("../a", Path("site/b/y").c_str()));
    const std::string report = "site/a/\n    p.html\n        scripts/a.js\n"
                               "site/a/x/\n    q.html\n        scripts/a.js\n";
    const std::string warnings = "site/a/x/y/: warning: the same folder as site/a/, walked already; skipped\n"
                                 "site/b/: warning: the same folder as site/a/x/, walked already; skipped\n";
    CliResult r = RunSite({"scripts/a.js"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(report, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("<a>\ncode A\n</a>\n", Read("site/b/q.html"));
    for (const char* option : {"--warn", "--check"}) {
        SCOPED_TRACE(option);
        r = RunSite({"scripts/a.js"}, {option});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(report, r.out);
        EXPECT_EQ(warnings, r.err);
    }
}

// A script at the margin and the indented blocks of a page: each block goes
// to the script it is like and keeps the indentation before its begin mark;
// another script in the same tags is left and named.
TEST_F(WarningsTest, IndentedBlocksGoOnlyToTheScriptTheyAreLike)
{
    m_bReplaceUnlike = false;
    Write("scripts/slides.js", "<script>\nnext();\n</script>\n");
    Write("scripts/plot.js", "<script id=\"plot\">\nplot();\n</script>\n");
    const std::string page = "\t<script>\n\tnext();\n\t</script>\n"
                             "\t<script>\n\tquiz();\n\t</script>\n"
                             "<script id=\"plot\">\nplot(1);\n</script>\n";
    Write("site/p.html", page);
    CliResult r = RunSite({"scripts/slides.js", "scripts/plot.js"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/\n    p.html\n        scripts/slides.js\n        line 4: block unlike slides.js left "
              "unchanged\n"
              "        scripts/plot.js\n",
              r.out);
    EXPECT_EQ("site/p.html:4: warning: block unlike slides.js left unchanged\n", r.err);
    EXPECT_EQ("\t<script>\nnext();\n</script>\n"
              "\t<script>\n\tquiz();\n\t</script>\n"
              "<script id=\"plot\">\nplot();\n</script>\n",
              Read("site/p.html"));
}

// A block that looks like none of its scripts is left, named on stderr with
// or without --warn, and the run ends with status 1; --check shows what the
// update would really write, and --replace-unlike gives the block to the
// first script that closes it. Only an update records the texts written.
TEST_F(WarningsTest, UnlikeBlocksAreLeftNamedAndFailTheRun)
{
    m_bReplaceUnlike = false;
    Write("scripts/menu.js", "<script>\nmenu();\n</script>\n");
    const std::string page = "<script>\n</script>\n<p>\n<script>\ntrack();\n</script>\n";
    const std::string filled = "<script>\nmenu();\n</script>\n";
    const std::string warning = "site/p.html:4: warning: block unlike menu.js left unchanged\n";
    const std::string digests =
        DataHome() + "/Local AppWizard-Generated Applications/Mosaiker/script-digests.txt";
    Write("site/p.html", page);
    for (const char* option : {"--check", "--diff"}) {
        SCOPED_TRACE(option);
        CliResult r = RunSite({"scripts/menu.js"}, {option});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(warning, r.err);
        EXPECT_NE(std::string::npos, r.out.find("    p.html (changed)\n        scripts/menu.js\n"
                                                "        line 4: block unlike menu.js left unchanged\n"))
            << r.out;
        EXPECT_EQ(page, Read("site/p.html"));
    }
    EXPECT_EQ("", ListFolder(DataHome()));

    CliResult r = RunSite({"scripts/menu.js"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(warning, r.err);
    const std::string once = filled + "<p>\n<script>\ntrack();\n</script>\n";
    EXPECT_EQ(once, Read("site/p.html"));
    EXPECT_NE(std::string::npos, ReadFileBytes(digests).find(Path("scripts/menu.js")));

    // What is left now: the unlike block alone, so --check changes nothing
    // but still fails, and the update writes nothing more.
    r = RunSite({"scripts/menu.js"}, {"--check"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string::npos, r.out.find("(changed)")) << r.out;
    r = RunSite({"scripts/menu.js"}, {"--warn"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/p.html:5: warning: block unlike menu.js left unchanged\n", r.err);
    EXPECT_EQ(once, Read("site/p.html"));

    r = RunSite({"scripts/menu.js"}, {"--replace-unlike"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(filled + "<p>\n" + filled, Read("site/p.html"));
}

// The reason of each way a rewrite fails, as the console lists it.
class FailureTextTest : public ::testing::Test {
protected:
    void TearDown() override { AfxClearFaults(); }

    // Updates a page with one block; its reason, as pass 1 opened the page or not.
    std::string Fail(AfxFaultOp op, int nth, int err)
    {
        WriteFileBytes(dir / "a.js", "<a>\nnew\n</a>\n");
        WriteFileBytes(dir / "p.html", "<a>\nold\n</a>\n");
        char begin[256], end[256];
        updater.ReadMarks((dir / "a.js").c_str(), begin, 256, end, 256);
        CRunScripts scripts = {CRunScript{dir.path().c_str(), "a.js", begin, end}};
        CRewriteOptions options;
        options.bReplaceUnlike = TRUE; // "old" looks like no script
        AfxInjectFault(op, nth, err);
        CPageResult result = RewriteOne(updater, dir.path(), "p.html", scripts, options);
        AfxClearFaults();
        EXPECT_NE(UPDATE_OK, result.m_outcome.m_failure);
        EXPECT_EQ("<a>\nold\n</a>\n", ReadFileBytes(dir / "p.html"));
        return (LPCTSTR)UpdateFailureText(result.m_outcome.m_failure, result.m_outcome.m_dwError,
                                          result.m_bOpened);
    }

    TempDir dir;
    CFileUpdater updater;
};

TEST_F(FailureTextTest, EachFailureHasItsReason)
{
    struct Row {
        AfxFaultOp op;
        int nth;
        int err;
        const char* text;
    } rows[] = {
        {AFX_FAULT_OPEN, 1, EACCES, "cannot be read: Access is denied."},
        {AFX_FAULT_OPEN, 1, ENAMETOOLONG, "path too long"},
        {AFX_FAULT_WRITE, 1, ENOSPC, "no room to write"},
        {AFX_FAULT_FLUSH, 1, EDQUOT, "no room to write"},
        {AFX_FAULT_OPEN, 3, EACCES, "cannot be written: Access is denied."},
        {AFX_FAULT_RENAME, 1, EXDEV,
         "cannot be written: The system cannot move the file to a different disk drive."},
        {AFX_FAULT_SYNC, 1, EIO,
         "cannot be written: The request could not be performed because of an I/O device error."},
        {AFX_FAULT_READ, 3, EIO, // after the script's two
         "cannot be read: The request could not be performed because of an I/O device error."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.text, Fail(row.op, row.nth, row.err));
    }
    EXPECT_EQ("read-only", std::string(UpdateFailureText(UPDATE_FAIL_READ_ONLY, ERROR_ACCESS_DENIED, TRUE)));
    EXPECT_EQ("script missing", std::string(UpdateFailureText(UPDATE_FAIL_SCRIPT_MISSING, 0, TRUE)));
    EXPECT_EQ("replaced, but its folder could not be synced: The request could not be performed because of "
              "an I/O device error.",
              std::string(UpdateFailureText(UPDATE_FAIL_NOT_DURABLE, ERROR_IO_DEVICE, TRUE)));
    EXPECT_EQ("not replaced, as its old text cannot be kept for Undo: There is not enough space on the disk.",
              std::string(UpdateFailureText(UPDATE_FAIL_NOT_KEPT, ERROR_DISK_FULL, TRUE)));
}

} // namespace

namespace {

// A link out of the source folder is named, with or without --warn, and
// neither read nor written; --follow-links-out follows it.
TEST_F(WarningsTest, ALinkOutOfTheSourceFolderIsNamedAndLeftOut)
{
    Write("outside/o.html", "<a>\nold\n</a>\n");
    Write("site/p.html", "<a>\nold\n</a>\n");
    ASSERT_EQ(0, symlink("../outside", Path("site/out").c_str()));
    CliResult r = RunSite({"scripts/a.js"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/\n    p.html\n        scripts/a.js\n", r.out);
    EXPECT_EQ("site/out/: warning: leads outside the source folder: skipped\n", r.err);
    EXPECT_EQ("<a>\nold\n</a>\n", Read("outside/o.html"));
    r = RunSite({"scripts/a.js"}, {"--follow-links-out"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("<a>\ncode A\n</a>\n", Read("outside/o.html"));
}

} // namespace

namespace {

// A page whose lines end in CR alone holds no block the rules can find: it
// is named wherever warnings are shown and left byte for byte as it was;
// a lone CR among LF lines is text and warns of nothing.
TEST_F(WarningsTest, APageOfCrOnlyLinesIsNamedAndLeftAsItIs)
{
    const std::string mac = "x\r<a>\rold\r</a>\ry\r";
    const std::string warning = "site/mac.html: warning: its lines end in CR only: left as it is\n";
    struct Row {
        std::vector<std::string> options;
        int status;
        std::string err;
    } rows[] = {
        {{"--check"}, 1, warning},
        {{"--diff"}, 1, warning},
        {{"--warn"}, 0, warning},
        {{}, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.empty() ? "an update" : row.options[0]);
        Write("site/mac.html", mac);
        Write("site/p.html", "<a>\nold\n</a>\nlone \r CR\n");
        CliResult r = RunSite({"scripts/a.js"}, row.options);
        EXPECT_EQ(row.status, r.status);
        EXPECT_EQ(row.err, r.err);
        EXPECT_NE(std::string::npos, r.out.find("    mac.html\n")) << r.out;
        EXPECT_EQ(mac, Read("site/mac.html"));
    }
}

} // namespace

namespace {

// Every warning a run can give, each printed once whatever the options: a
// block left unlike and a link out always, the others with --check, --diff
// or --warn; --quiet changes nothing of it.
TEST_F(WarningsTest, EachWarningIsPrintedOnceInEveryMode)
{
    m_bReplaceUnlike = false;
    const std::string page = "<a>\nother();\n</a>\n<a>\n";
    Write("outside/o.html", page);
    ASSERT_EQ(0, symlink("../outside", Path("site/out").c_str()));
    ASSERT_EQ(0, symlink("p.html", Path("site/q.html").c_str()));
    Write("site/sub/r.html", "no block\n");
    ASSERT_EQ(0, symlink("..", Path("site/sub/up").c_str()));
    const std::string always = "site/p.html:1: warning: block unlike a.js left unchanged\n";
    const std::string marks = "site/p.html:4: warning: begin mark of a.js with no end mark of its own before "
                              "the next block; the block is left as it is\n";
    const std::string rest = "site/q.html: warning: the same page as site/p.html, updated already\n"
                             "site/out/: warning: leads outside the source folder: skipped\n"
                             "site/sub/up/: warning: the same folder as site/, walked already; skipped\n";
    const std::string quiet = always + "site/out/: warning: leads outside the source folder: skipped\n";
    const std::string all = always + marks + rest;
    struct Row {
        std::vector<std::string> options;
        std::string err;
    } rows[] = {
        {{"--check"}, all},
        {{"--diff"}, all},
        {{"--warn"}, all},
        {{}, quiet},
        {{"--quiet"}, quiet},
        {{"--check", "--warn"}, all},
        {{"--diff", "--warn", "--quiet"}, all},
        {{"--check", "--quiet"}, all},
    };
    for (const Row& row : rows) {
        std::string name;
        for (const std::string& option : row.options)
            name += option + " ";
        SCOPED_TRACE(name);
        Write("site/p.html", page);
        CliResult r = RunSite({"scripts/a.js"}, row.options);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(row.err, r.err);
    }
}

} // namespace
