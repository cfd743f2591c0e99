// mosaiker-update run as a user runs it: an update of a small site, the
// profile it reads and never writes, usage errors, refused runs, failures.
#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BuildInfo.h"
#include "Cli_helpers.h"
#include "Profile.h"

namespace {

// Runs the command-line updater on small sites and compares its exit status, both output streams
// and the bytes left on disk with exact expected values. A test lays out its files first, with
// WriteSite or single writes, and fills the profile with StoreProfile where stored settings
// matter. It then starts the program through Run or RunSite and reads the tree back. Snapshots
// that prove nothing was written must be taken after the last change to the fixture and before the
// run. Status 0 means done, 1 a refused or failed run or a check that found changes, and 2 a usage
// error.
const char* kMenu = "<script id=\"menu\">\nshowMenu(2);\n</script>\n";
const char* kStats = "<script id=\"stats\">\ncount(2);\n</script>\n";

class UpdateTest : public CliTest {
protected:
    // A site with an LF page whose block is indented, a CR LF page with two
    // blocks in a subfolder, pages without blocks and a page of another kind.
    void WriteSite()
    {
        Write("scripts/menu.js", kMenu);
        Write("scripts/stats.js", kStats);
        // The tags stand two spaces in, and the updated page has them flush left: the block's
        // lines, tags included, give way to the script's own lines.
        Write("site/index.html", "<html>\n<body>\n  <script id=\"menu\">\n  showMenu(1);\n  "
                                 "</script>\n<p>text</p>\n</body>\n</html>\n");
        Write("site/about.htm", "<p>about</p>\n");
        // Holds a block that menu.js would match, so only its extension keeps it from being
        // changed.
        Write("site/notes.txt", "<script id=\"menu\">\nold\n</script>\n");
        Write("site/plain.html", "no block\n");
        // The blocks stand in the order stats, menu, the reverse of the order in which Update
        // names the scripts. The report must follow the page.
        Write("site/sub/deep.html", "<script id=\"stats\">\r\nold\r\n</script>\r\nmid\r\n<script "
                                    "id=\"menu\">\r\nold\r\n</script>\r\n");
    }
    CliResult Update(const std::vector<std::string>& more = {})
    {
        return RunSite({"scripts/menu.js", "scripts/stats.js"}, more);
    }
};

// Folders stand at the margin, pages four spaces in, and under each page one line per block
// filled, in page order. Pages without blocks are listed too, notes.txt is not, and a subfolder
// follows the pages of its parent.
const char* kReport = "site/\n"
                      "    about.htm\n"
                      "    index.html\n"
                      "        scripts/menu.js\n"
                      "    plain.html\n"
                      "site/sub/\n"
                      "    deep.html\n"
                      "        scripts/stats.js\n"
                      "        scripts/menu.js\n";

const std::map<std::string, std::string> kUpdatedSite = {
    {"about.htm", "<p>about</p>\n"},
    // The indentation before the begin mark is page text; each page keeps
    // its line ends.
    {"index.html",
     "<html>\n<body>\n  <script id=\"menu\">\nshowMenu(2);\n</script>\n<p>text</p>\n</body>\n</html>\n"},
    {"notes.txt", "<script id=\"menu\">\nold\n</script>\n"},
    {"plain.html", "no block\n"},
    {"sub/deep.html", "<script id=\"stats\">\r\ncount(2);\r\n</script>\r\nmid\r\n<script "
                      "id=\"menu\">\r\nshowMenu(2);\r\n</script>\r\n"},
};

TEST_F(UpdateTest, UpdatesTheSiteReportsAndASecondRunChangesNothing)
{
    WriteSite();
    CliResult r = Update();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kReport, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(kUpdatedSite, TreeBytes(Path("site/")));
    // The script is the source of the copy and must keep its own LF line ends.
    EXPECT_EQ(kMenu, Read("scripts/menu.js"));

    // Pages with blocks are written again, with the same bytes.
    r = Update();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kReport, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(kUpdatedSite, TreeBytes(Path("site/")));
}

TEST_F(UpdateTest, RunsTheStoredSettingsAndNeverWritesThem)
{
    WriteSite();
    // The 0 turns subfolders off; tests that need the stored setting on pass 1.
    StoreProfile("site/", "html,htm", 0, {"scripts/menu.js", "scripts/stats.js"});
    TreeState profile = Snapshot(ProfileFolder() + "/");
    // An empty snapshot would equal another empty one, and the comparison at the end would then
    // prove nothing.
    ASSERT_FALSE(profile.empty());

    // Stored: subfolders off, scripts by their full paths.
    CliResult r = Run({});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/\n    about.htm\n    index.html\n        " + Path("scripts/menu.js") +
                  "\n    plain.html\n",
              r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(kUpdatedSite.at("index.html"), Read("site/index.html"));
    // With subfolders off this page must still hold its old blocks, so it has to differ from the
    // updated text.
    EXPECT_NE(kUpdatedSite.at("sub/deep.html"), Read("site/sub/deep.html"));

    // Options replace stored values for one run only.
    r = Run({"--subfolders", "--extensions", "html", "--script", "scripts/stats.js"});
    // The one --script replaces the whole stored list, so index.html, which has only a menu block,
    // is listed with no script under it. about.htm stays in the report although the list is now
    // html alone.
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/\n    about.htm\n    index.html\n    plain.html\nsite/sub/\n    deep.html\n"
              "        scripts/stats.js\n",
              r.out);
    EXPECT_EQ(profile, Snapshot(ProfileFolder() + "/"));
}

// A count far above the stored sections, as a damaged profile holds it: the
// run takes the sections there are, and with --script reads no list at all.
TEST_F(UpdateTest, ADamagedCountRunsTheStoredSectionsAndIsNotWritten)
{
    WriteSite();
    StoreProfile("site/", "html,htm", 0, {"scripts/menu.js"});
    // The override makes this test process write into the same profile folder that the program
    // will read. It is put back to null below, before the program is started.
    AfxSetProfileFolder(ProfileFolder().c_str());
    {
        // The inner scope ends the application object before the folder is reset and the snapshot
        // is taken.
        CWinApp app("Mosaiker");
        app.SetRegistryKey("Local AppWizard-Generated Applications");
        // This is the largest 32-bit signed int, set against a single stored script.
        ASSERT_TRUE(app.WriteProfileInt("Folders", "Count", 2147483647));
    }
    AfxSetProfileFolder(nullptr);
    TreeState profile = Snapshot(ProfileFolder() + "/");

    CliResult r = Run({"--check"});
    // The check finds one page that an update would change, index.html, and that alone makes the
    // status 1.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/\n    about.htm\n    index.html (changed)\n        " + Path("scripts/menu.js") +
                  "\n    plain.html\n",
              r.out);
    EXPECT_EQ("", r.err);

    r = Run({"--script", "scripts/stats.js", "--subfolders"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/\n    about.htm\n    index.html\n    plain.html\nsite/sub/\n    deep.html\n"
              "        scripts/stats.js\n",
              r.out);
    EXPECT_EQ(profile, Snapshot(ProfileFolder() + "/"));
}

TEST_F(UpdateTest, FolderTypedWithoutSeparatorIsWalkedWithIt)
{
    WriteSite();
    // The folder is typed as site, yet the report must head it site/ and still find the pages in
    // it.
    CliResult r = RunSite({"scripts/menu.js", "scripts/stats.js"}, {"--folder", "site", "--no-subfolders"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/\n    about.htm\n    index.html\n        scripts/menu.js\n    plain.html\n", r.out);
}

TEST_F(UpdateTest, UsageErrorsTouchNothing)
{
    WriteSite();
    Write("scripts/nomarks.js", "// no tag at all\nscript();\n");
    AgeTree(Path(""));
    TreeState before = Snapshot(Path(""));
    struct Row {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--folder"}, "option --folder needs a value"},
        {{"site/"}, "unexpected argument site/"},
        {{"--subfolders", "--no-subfolders"}, "--subfolders and --no-subfolders exclude each other"},
        {{"--crlf", "--keep-line-ends"}, "--keep-line-ends and --crlf exclude each other"},
        {{"--script", "scripts/none.js"}, "script scripts/none.js does not exist"},
        {{"--script", "scripts"}, "script scripts is a folder"},
        {{"--script", "scripts/nomarks.js"},
         "script scripts/nomarks.js has no begin and end mark (two lines that start with \"<\")"},
        {{"--check", "--script", "scripts/menu.js", "--script", "scripts/none.js"},
         "script scripts/none.js does not exist"},
        {{"--jobs", "0"}, "--jobs needs a whole number from 1 to 256, not \"0\""},
        {{"--jobs", "-1"}, "--jobs needs a whole number from 1 to 256, not \"-1\""},
        {{"--jobs=x"}, "--jobs needs a whole number from 1 to 256, not \"x\""},
        {{"--jobs", "257"}, "--jobs needs a whole number from 1 to 256, not \"257\""},
        {{"--jobs", ""}, "--jobs needs a whole number from 1 to 256, not \"\""},
        {{"--jobs"}, "option --jobs needs a value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        std::vector<std::string> args = {"--folder", "site/"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        CliResult r = Run(args);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("mosaiker-update: " + row.message + " (see mosaiker-update --help)\n", r.err);
    }
    EXPECT_EQ(before, Snapshot(Path("")));

    CliResult help = Run({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.out.find("Usage: mosaiker-update [--folder DIR]"));
    for (const char* option : {"\n  --keep-line-ends ", "\n  --crlf ", "\n  --replace-unlike "})
        EXPECT_NE(std::string::npos, help.out.find(option)) << option;
    EXPECT_EQ("", help.err);

    // The version ends the program before anything is read or written.
    CliResult version = RunSite({"scripts/menu.js"}, {"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("mosaiker-update " MOSAIKER_VERSION "\n", version.out);
    EXPECT_EQ("", version.err);
    EXPECT_EQ(before, Snapshot(Path("")));
}

TEST_F(UpdateTest, RefusedRunNamesWhatIsMissing)
{
    WriteSite();
    AgeTree(Path(""));
    TreeState before = Snapshot(Path(""));
    // Each step supplies what the one before lacked, which fixes the order of the complaints:
    // scripts first, then the folder, then the extension list.
    struct Row {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        // A first run on an empty profile.
        {{}, "no script to insert: give one with --script FILE, or register scripts in Mosaiker"},
        {{"--check"}, "no script to insert: give one with --script FILE, or register scripts in Mosaiker"},
        {{"--script", "scripts/menu.js"}, "no source folder: give one with --folder DIR"},
        {{"--script", "scripts/menu.js", "--folder", "site/", "--extensions", ""},
         "no extension list: give one with --extensions LIST"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        CliResult r = Run(row.args);
        // A refused run ends with 1 and has no pointer to --help, unlike the usage errors with
        // their 2.
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("mosaiker-update: " + row.message + "\n", r.err);
    }
    EXPECT_EQ(before, Snapshot(Path("")));
    // Reading an empty profile creates nothing in it.
    EXPECT_EQ("", ListFolder(ProfileFolder()));
}

// A folder that cannot be listed is named, with the system's reason, among
// the pages that failed; the rest of the tree is updated, and the run fails.
TEST_F(UpdateTest, AFolderThatCannotBeListedIsNamedAndSkipped)
{
    Write("scripts/menu.js", kMenu);
    for (const char* mode : {"", "--check"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args = {"--folder", Path("nowhere/"), "--script", "scripts/menu.js"};
        if (*mode)
            args.push_back(mode);
        CliResult r = Run(args);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(Path("nowhere/") + ": cannot be listed: The system cannot find the path specified.\n",
                  r.err);
    }
    // A folder whose pattern would not fit in MAX_PATH, beside a page.
    Write("site/index.html", "<script id=\"menu\">\nshowMenu(1);\n</script>\n");
    const std::string deep = "site/" + std::string(200, 'd') + "/" + std::string(60, 'e') + "/";
    ASSERT_EQ(0, mkdir(Path("site/" + std::string(200, 'd')).c_str(), 0755));
    ASSERT_EQ(0, mkdir(Path(deep).c_str(), 0755));
    CliResult r = RunSite({"scripts/menu.js"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/\n    index.html\n        scripts/menu.js\n", r.out);
    EXPECT_EQ(deep + ": cannot be listed: The filename or extension is too long.\n", r.err);
    EXPECT_EQ(kMenu, Read("site/index.html"));
}

// Every page that fails is named with its reason after the run; the others
// are still updated.
TEST_F(UpdateTest, FailedPagesAreListedWithTheirReasons)
{
    WriteSite();
    StoreProfile("site/", "html,htm", 1, {"scripts/menu.js", "scripts/stats.js"});
    // Removed only after the profile is stored, so the profile still lists a script whose file is
    // gone. Named with --script, a missing file is a usage error; a stored one fails only the
    // pages that need it.
    unlink(Path("scripts/stats.js").c_str());
    const std::string readOnly = "<script id=\"menu\">\nold\n</script>\n";
    Write("site/ro.html", readOnly);
    chmod(Path("site/ro.html").c_str(), 0444);
    // Its path fits in MAX_PATH, its temporary path does not.
    const std::string longName = "site/" + std::string(200, 'd') + "/" + std::string(50, 'f') + ".h";
    // 5 for "site/", 200, 1 for the slash, 50 and 2 for ".h" make 258. With its terminating null
    // the path takes 259 of the 260 characters of MAX_PATH, which leaves no room for a longer
    // temporary name.
    ASSERT_EQ(258u, longName.size());
    Write(longName, readOnly);

    // The reasons come in walk order: the pages of site/ first, then its subfolders by name.
    const std::string failures = "site/ro.html: read-only\n"
                                 "site/" +
                                 std::string(200, 'd') + "/" + std::string(50, 'f') +
                                 ".h: path too long\n"
                                 "site/sub/deep.html: script missing " +
                                 Path("scripts/stats.js") + "\n";
    // --check names the same pages, and writes nothing.
    TreeState before = Snapshot(Path(""));
    CliResult check = Run({"--check", "--extensions", "html,htm,h"});
    EXPECT_EQ(1, check.status);
    EXPECT_EQ(failures, check.err);
    EXPECT_EQ(before, Snapshot(Path("")));

    // Builds the report for both runs, which differ only in the mark after the two pages that
    // change. The read-only page and the long one appear without a script line, and deep.html
    // lists only the script that was found.
    auto report = [&](const char* changed) {
        return "site/\n    about.htm\n    index.html" + std::string(changed) + "\n        " +
               Path("scripts/menu.js") + "\n    plain.html\n    ro.html\nsite/" + std::string(200, 'd') +
               "/\n    " + std::string(50, 'f') + ".h\nsite/sub/\n    deep.html" + changed + "\n        " +
               Path("scripts/menu.js") + "\n";
    };
    EXPECT_EQ(report(" (changed)"), check.out);

    CliResult r = Run({"--extensions", "html,htm,h"});
    // One failed page is enough for status 1, although other pages were updated.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(failures, r.err);
    EXPECT_EQ(report(""), r.out);
    EXPECT_EQ(readOnly, Read("site/ro.html"));
    EXPECT_EQ(readOnly, Read(longName));
    // The missing script's block keeps its lines; the other block is replaced.
    EXPECT_EQ("<script id=\"stats\">\r\nold\r\n</script>\r\nmid\r\n<script "
              "id=\"menu\">\r\nshowMenu(2);\r\n</script>\r\n",
              Read("site/sub/deep.html"));
    EXPECT_EQ(kUpdatedSite.at("index.html"), Read("site/index.html"));
}

// Pages are committed to disk several at a time; the report and the reasons
// still name each page in walk order with what happened to it.
TEST_F(UpdateTest, ReasonsStayWithTheirPagesAcrossCommits)
{
    Write("scripts/menu.js", kMenu);
    Write("scripts/stats.js", kStats);
    StoreProfile("site/", "html", 0, {"scripts/menu.js", "scripts/stats.js"});
    unlink(Path("scripts/stats.js").c_str());
    const std::string menu = "<script id=\"menu\">\nold\n</script>\n";
    const std::string stats = "<script id=\"stats\">\nold\n</script>\n";
    std::string report = "site/\n";
    // More than one commit's worth, with a failure in the first and in the second.
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.html", i);
        Write(std::string("site/") + name, i == 290 ? stats + menu : menu);
        report +=
            std::string("    ") + name + "\n" + (i == 3 ? "" : "        " + Path("scripts/menu.js") + "\n");
    }
    chmod(Path("site/f003.html").c_str(), 0444);
    CliResult r = Run({});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/f003.html: read-only\nsite/f290.html: script missing " + Path("scripts/stats.js") + "\n",
              r.err);
    EXPECT_EQ(report, r.out);
    EXPECT_EQ(menu, Read("site/f003.html"));
    EXPECT_EQ("<script id=\"stats\">\nold\n</script>\n<script id=\"menu\">\nshowMenu(2);\n</script>\n",
              Read("site/f290.html"));
}

TEST_F(UpdateTest, ProgressBarOnlyOnATerminal)
{
    // Opened only to learn whether the system has pseudo-terminals; O_NOCTTY keeps it from
    // becoming the controlling terminal of the test process.
    int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0)
        GTEST_SKIP() << "no pseudo-terminals here";
    close(probe);
    WriteSite();
    CliResult r = Run({"--folder", "site/", "--script", "scripts/menu.js"}, true);
    EXPECT_EQ(0, r.status);
    // Four pages are counted: about.htm, index.html, plain.html and sub/deep.html. notes.txt is
    // not one of them.
    EXPECT_NE(std::string::npos, r.err.find("] 4/4")) << r.err;
    // A carriage return before the bar draws it over the previous one on the same line. The four
    // characters expected last are a return and the terminal sequence that erases to the end of
    // the line.
    EXPECT_NE(std::string::npos, r.err.find("\r[")) << r.err;
    // The bar is taken off the line at the end.
    EXPECT_EQ("\r\033[K", r.err.substr(r.err.size() - 4));
    EXPECT_EQ("site/\n    about.htm\n    index.html\n        scripts/menu.js\n    plain.html\nsite/sub/\n"
              "    deep.html\n        scripts/menu.js\n",
              r.out);

    r = Run({"--folder", "site/", "--script", "scripts/menu.js", "--quiet"}, true);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // Not a terminal: no bar either.
    r = Run({"--folder", "site/", "--script", "scripts/menu.js"});
    EXPECT_EQ("", r.err);
}

// Line ends: CR LF by default, the stored setting, and the two options
// for one run, which the profile never learns.
TEST_F(UpdateTest, LineEndsAsStoredOrAsTheRunSays)
{
    const std::string lf = "x\n<script id=\"menu\">\n</script>\n";
    const std::string keptLf = "x\n" + std::string(kMenu),
                      crlf = "x\r\n<script id=\"menu\">\r\nshowMenu(2);\r\n</script>\r\n";
    struct Row {
        const char* name;
        BOOL bStored;
        std::vector<std::string> args;
        std::string expected;
    } rows[] = {
        {"CR LF stored", FALSE, {}, crlf},
        {"the stored setting", TRUE, {}, keptLf},
        {"--crlf over the setting", TRUE, {"--crlf"}, crlf},
        {"--keep-line-ends over the setting", FALSE, {"--keep-line-ends"}, keptLf},
    };
    Write("scripts/menu.js", kMenu);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoreProfile("site/", "html", 1, {}, row.bStored);
        Write("site/p.html", lf);
        TreeState profile = Snapshot(ProfileFolder());
        std::vector<std::string> args = {"--script", "scripts/menu.js"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        CliResult r = Run(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(row.expected, Read("site/p.html"));
        EXPECT_EQ(profile, Snapshot(ProfileFolder()));
    }
}

} // namespace

namespace {

// A digest store that cannot be read as one is kept beside under a name of
// its own, named on stderr, and the run goes on with the digests it could
// read: a block holding a text written before is still its script's.
TEST_F(UpdateTest, ADamagedDigestStoreIsKeptBesideAndTheRunUsesWhatCouldBeRead)
{
    m_bReplaceUnlike = false;
    const std::string store =
        DataHome() + "/Local AppWizard-Generated Applications/Mosaiker/script-digests.txt";
    Write("scripts/menu.js", kMenu);
    Write("site/p.html", "<script id=\"menu\">\n</script>\n");
    ASSERT_EQ(0, RunSite({"scripts/menu.js"}).status);
    // The script changes past likeness; then the store is damaged below
    // the line of the text written.
    const char* kOther = "<script id=\"menu\">\nzq(7, 'xv');\n</script>\n";
    Write("scripts/menu.js", kOther);
    const std::string damaged = ReadFileBytes(store) + "not a digest line\n";
    WriteFileBytes(store, damaged);
    WriteFileBytes(store + ".damaged", "kept by an earlier run");
    const std::string data = Path("data/Local AppWizard-Generated Applications/Mosaiker");
    const std::string before = ListFolder(data);

    CliResult r = RunSite({"scripts/menu.js"}, {"--check"});
    EXPECT_EQ(
        "mosaiker-update: warning: " + store +
            ": damaged at line 3: the digests that could be read are used; an update keeps it beside and "
            "writes it anew\n",
        r.err);
    EXPECT_EQ(damaged, ReadFileBytes(store));
    EXPECT_EQ(before, ListFolder(data));

    r = RunSite({"scripts/menu.js"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(
        "mosaiker-update: warning: " + store +
            ": damaged at line 3: kept as script-digests.txt.damaged1; the digests that could be read are "
            "used\n",
        r.err);
    EXPECT_EQ(kOther, Read("site/p.html"));
    EXPECT_EQ(damaged, ReadFileBytes(store + ".damaged1"));
    EXPECT_EQ("kept by an earlier run", ReadFileBytes(store + ".damaged"));
    // Both texts are known now, and the store warns no more.
    const std::string now = ReadFileBytes(store);
    EXPECT_EQ(std::string::npos, now.find("not a digest line"));
    EXPECT_EQ(3, (int)std::count(now.begin(), now.end(), '\n')) << now;
    r = RunSite({"scripts/menu.js"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
}

} // namespace

namespace {

// Output that cannot be written is an error: a report or a diff cut short by
// a full disk ends with a message on stderr and status 1, whatever the run
// would have ended with; a warning that cannot reach stderr fails the run
// too. What the run itself does is unchanged.
TEST_F(UpdateTest, OutputThatCannotBeWrittenFailsTheRun)
{
    const std::string full = "mosaiker-update: cannot write to standard output: There is not enough space on "
                             "the disk.\n";
    const std::string page = "<script id=\"menu\">\nold\n</script>\n";
    const std::string updated = "<script id=\"menu\">\nshowMenu(2);\n</script>\n";
    // Left as it is, with a warning: a check of it alone would succeed.
    const std::string open = "<script id=\"menu\">\nshowMenu(2);\n</script>\n<script id=\"menu\">\n";
    Write("scripts/menu.js", kMenu);
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool bStdout;      // stdout to /dev/full, else stderr
        std::string page;  // before the run
        std::string after; // the page after it
        std::string err;   // stderr, when it is not /dev/full
    } rows[] = {
        {"a diff", {"--diff"}, true, page, page, full},
        {"a check that finds nothing to change", {"--check"}, true, updated, updated, full},
        {"an update's report", {}, true, page, updated, full},
        {"the help", {"--help"}, true, page, page, full},
        {"the version", {"--version"}, true, page, page, full},
        {"a warning of a check that finds nothing to change", {"--check"}, false, open, open, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("site/p.html", row.page);
        m_strStdoutTo = row.bStdout ? "/dev/full" : "";
        m_strStderrTo = row.bStdout ? "" : "/dev/full";
        std::vector<std::string> args = {"--folder", "site/",    "--extensions",
                                         "html",     "--script", "scripts/menu.js"};
        if (row.args == std::vector<std::string>{"--help"} ||
            row.args == std::vector<std::string>{"--version"})
            args.clear();
        args.insert(args.end(), row.args.begin(), row.args.end());
        CliResult r = Run(args);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ(row.err, r.err);
        EXPECT_EQ(row.after, Read("site/p.html"));
    }
    m_strStdoutTo = m_strStderrTo = "";
    // Without the full disk, the same runs succeed.
    Write("site/p.html", open);
    EXPECT_EQ(0, RunSite({"scripts/menu.js"}, {"--check"}).status);
    EXPECT_EQ(0, Run({"--version"}).status);

    // The history and what an undo restored go to stdout too.
    Write("site/p.html", page);
    ASSERT_EQ(0, RunSite({"scripts/menu.js"}).status);
    m_strStdoutTo = "/dev/full";
    CliResult r = Run({"--history"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(full, r.err);
    r = Run({"--undo"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(full, r.err);
    EXPECT_EQ(page, Read("site/p.html"));
    m_strStdoutTo = "";
}

} // namespace
