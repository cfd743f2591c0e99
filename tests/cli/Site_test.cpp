// A site with its own settings (mosaiker.ini) and memory (.mosaiker/), as
// mosaiker-update runs it: --init, the look-up from below, --site, a damaged
// site file or memory, two checkouts of one site, blocks edited by hand.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "Cli_helpers.h"

namespace {

const char* kMenu = "<script id=\"menu\">\nshowMenu('home', 'news');\n</script>\n";
const char* kBlank = "<p>top</p>\n<script id=\"menu\">\n</script>\n<p>end</p>\n";
const char* kSiteFile = "; Mosaiker's settings of this site: its pages are those of this folder.\n"
                        "[Folders]\n"
                        "Data=html\n"
                        "IncludeSubfolders=1\n"
                        "Count=1\n"
                        "\n"
                        "[Settings]\n"
                        "KeepLineEnds=1\n"
                        "KeepRuns=10\n"
                        "FollowLinksOut=0\n"
                        "\n"
                        "[0]\n"
                        "Name=menu.js\n"
                        "Path=shared/\n"
                        "BeginMark=<script id=\"menu\">\\n\n"
                        "EndMark=</script>\\n\n";

std::string Page(const std::string& inner)
{
    return "<p>top</p>\n<script id=\"menu\">\n" + inner + "</script>\n<p>end</p>\n";
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Today()
{
    char sz[16];
    time_t t = time(nullptr);
    struct tm tmUtc;
    gmtime_r(&t, &tmUtc);
    strftime(sz, sizeof sz, "%Y-%m-%d", &tmUtc);
    return sz;
}

class SiteTest : public CliTest {
protected:
    SiteTest() { m_bReplaceUnlike = false; }

    // A site in folder with the menu script and two pages with blank blocks,
    // its site file written by --init.
    void MakeSite(const std::string& folder = "site")
    {
        Write(folder + "/shared/menu.js", kMenu);
        Write(folder + "/index.html", kBlank);
        Write(folder + "/news/today.html", kBlank);
        CliResult r = Run(
            {"--init", "--folder", folder, "--extensions", "html", "--script", folder + "/shared/menu.js"});
        ASSERT_EQ(0, r.status) << r.err;
    }
};

TEST_F(SiteTest, InitWritesTheSiteFileOnceAndRunsFindItFromBelow)
{
    MakeSite();
    EXPECT_EQ(kSiteFile, Read("site/mosaiker.ini"));

    // Never written over.
    Write("site/mosaiker.ini", std::string(kSiteFile) + "; mine\n");
    CliResult again = Run({"--init", "--folder", "site"});
    EXPECT_EQ(1, again.status);
    EXPECT_EQ("mosaiker-update: site/mosaiker.ini: there is a site file already: it is not written over\n",
              again.err);
    EXPECT_EQ(std::string(kSiteFile) + "; mine\n", Read("site/mosaiker.ini"));

    // Started below the site, it runs the site's settings: its folder, its scripts.
    m_strCwd = "site/news";
    CliResult r = Run({});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("../\n    index.html\n        ../shared/menu.js\n../news/\n    today.html\n        "
              "../shared/menu.js\n",
              r.out);
    EXPECT_EQ(Page("showMenu('home', 'news');\n"), Read("site/index.html"));
    EXPECT_EQ(Page("showMenu('home', 'news');\n"), Read("site/news/today.html"));
    // The texts written are the site's: none in the user's data folder.
    EXPECT_FALSE(Exists(DataHome() + "/Local AppWizard-Generated Applications/Mosaiker/script-digests.txt"));
    EXPECT_TRUE(Exists(Path("site/.mosaiker/pages.txt")));
    EXPECT_TRUE(Exists(Path("site/.mosaiker/README")));

    // --no-site takes the profile, which holds nothing here.
    CliResult profile = Run({"--no-site"});
    EXPECT_EQ(1, profile.status);
    EXPECT_NE(std::string::npos, profile.err.find("no script to insert"));

    // --site from anywhere, and a folder that holds the file.
    m_strCwd.clear();
    Write("site/index.html", kBlank);
    CliResult named = Run({"--site", "site", "--check"});
    EXPECT_EQ(1, named.status);
    EXPECT_EQ("site/\n    index.html (changed)\n        site/shared/menu.js\nsite/news/\n    today.html\n"
              "        site/shared/menu.js\n",
              named.out);
}

// Whatever is wrong with a site file, the run names the file and line and
// writes nothing: no page, no memory.
TEST_F(SiteTest, DamagedSiteFileIsNamedByItsLineAndNothingIsWritten)
{
    const std::string kHead = "[Folders]\nData=html\n";
    const std::string kEntry = "[0]\nName=menu.js\nPath=shared/\n";
    std::string many;
    for (int i = 0; i <= 10000; ++i)
        many += "[" + std::to_string(i) + "]\nName=menu.js\n";
    struct Case {
        std::string text;
        std::string err; // after "mosaiker-update: site/mosaiker.ini"
    } cases[] = {
        {kHead + "junk\n", ":3: not a setting (key=value), a section ([name]) or a comment"},
        {kHead + "[Scripts]\n",
         ":3: unknown section [Scripts]: a site file has [Folders], [Settings] and one "
         "[0], [1], ... per script"},
        {kHead + "Colour=red\n", ":3: unknown key \"Colour\" in [Folders]"},
        {kHead + "Data=htm\n", ":3: Data is given twice in [Folders]"},
        {kHead + "[Settings]\nKeepRuns=101\n",
         ":4: KeepRuns must be a whole number from 0 to 100, not \"101\""},
        {kHead + "IncludeSubfolders=yes\n",
         ":3: IncludeSubfolders must be a whole number from 0 to 1, not \"yes\""},
        {kHead + "Count=2\n" + kEntry, ":3: Count says 2 scripts, the file holds 1"},
        {kHead + "Source=/elsewhere\n",
         ":3: Source is not a site's setting: its source folder is the folder of "
         "its site file"},
        {kHead + "[0]\nName=menu.js\nBeginMark=<script>\\q\n",
         ":5: BeginMark holds a backslash that begins no "
         "escape of a site file (a backslash itself is "
         "written as two)"},
        {kHead + "[0]\nName=../menu.js\n", ":4: a script's Name must be a file name (Path holds its folder)"},
        {kHead + std::string("Data=a\0b\n", 9), ":3: holds a NUL byte: this is no site file"},
        {kHead + "Data=" + std::string(70000, 'x') + "\n", ":3: line too long to be a setting"},
        {kHead + "[0]\nName=gone.js\n", ":3: script site/gone.js gives no begin and end mark (two lines that "
                                        "start with \"<\"), and the site file names none"},
        {kHead + many, ":20003: more than 10000 scripts"},
    };
    Write("site/shared/menu.js", kMenu);
    Write("site/index.html", kBlank);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        Write("site/mosaiker.ini", c.text);
        CliResult r = Run({"--site", "site/mosaiker.ini"});
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("mosaiker-update: site/mosaiker.ini" + c.err + "\n", r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(kBlank, Read("site/index.html"));
        EXPECT_FALSE(Exists(Path("site/.mosaiker")));
    }

    // A script whose path stays in the site but whose link leads out.
    Write("elsewhere/menu.js", kMenu);
    ASSERT_EQ(0, symlink(Path("elsewhere/menu.js").c_str(), Path("site/shared/link.js").c_str()));
    Write("site/mosaiker.ini", kHead + "[0]\nName=link.js\nPath=shared/\n");
    CliResult link = Run({"--site", "site/mosaiker.ini"});
    EXPECT_EQ(1, link.status);
    EXPECT_EQ("mosaiker-update: site/mosaiker.ini:4: script link.js leads outside the site through a link "
              "(FollowLinksOut=1 allows it)\n",
              link.err);
    // One that says plainly it is outside is read (and only read).
    Write("site/mosaiker.ini", kHead + "[0]\nName=menu.js\nPath=../elsewhere/\n");
    CliResult plain = Run({"--site", "site/mosaiker.ini"});
    EXPECT_EQ(0, plain.status) << plain.err;
    EXPECT_EQ(Page("showMenu('home', 'news');\n"), Read("site/index.html"));
    EXPECT_EQ(kMenu, Read("elsewhere/menu.js"));
}

// A text of the memory's texts/ that is not its text (a merge gone wrong) is
// kept beside and named by the update that writes it again.
TEST_F(SiteTest, ADamagedTextIsKeptBesideNamedAndWrittenAnew)
{
    MakeSite();
    ASSERT_EQ(0, Run({"--site", "site"}).status);
    const std::string name = ListFolder(Path("site/.mosaiker/texts/"));
    ASSERT_EQ(69u, name.size()) << name;
    const std::string kept = Read("site/.mosaiker/texts/" + name);
    EXPECT_EQ("showMenu('home', 'news');\n", kept);
    Write("site/.mosaiker/texts/" + name, "<<<<<<< HEAD\n");
    CliResult r = Run({"--site", "site"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("mosaiker-update: warning: site/.mosaiker/texts: texts found damaged were kept as " + name +
                  ".damaged, and written anew where a record names them\n",
              r.err);
    EXPECT_EQ("<<<<<<< HEAD\n", Read("site/.mosaiker/texts/" + name + ".damaged"));
    EXPECT_EQ(kept, Read("site/.mosaiker/texts/" + name));
}

// Each row: what a block holds when the script changes, and what the next
// update does with it.
TEST_F(SiteTest, BlocksEditedByHandAreLeftNamedAndReplacedOnlyWhenAsked)
{
    MakeSite();
    ASSERT_EQ(0, Run({"--site", "site"}).status);
    const std::string kWritten = Page("showMenu('home', 'news');\n");
    // As written: index.html. Edited by hand: news/today.html. No record:
    // new.html, a copy made by hand after the run, holding the old text.
    Write("site/news/today.html", Page("showMenu('home', 'news', 'mine');\n"));
    Write("site/new.html", kWritten);
    Write("site/shared/menu.js", "<script id=\"menu\">\nshowMenu('home', 'news', 'shop');\n</script>\n");
    const std::string kNew = Page("showMenu('home', 'news', 'shop');\n");

    CliResult r = Run({"--site", "site"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/news/today.html:2: warning: block of menu.js edited by hand since " + Today() +
                  ": left unchanged\n",
              r.err);
    EXPECT_EQ(
        "site/\n    index.html\n        site/shared/menu.js\n    new.html\n        site/shared/menu.js\n"
        "site/news/\n    today.html\n        line 2: block of menu.js edited by hand since " +
            Today() + " left unchanged\n",
        r.out);
    EXPECT_EQ(kNew, Read("site/index.html"));
    EXPECT_EQ(kNew, Read("site/new.html"));
    EXPECT_EQ(Page("showMenu('home', 'news', 'mine');\n"), Read("site/news/today.html"));

    // Left again by the next run, as long as it is not asked otherwise.
    EXPECT_EQ(1, Run({"--site", "site"}).status);
    CliResult replaced = Run({"--site", "site", "--replace-edited"});
    EXPECT_EQ(0, replaced.status) << replaced.err;
    EXPECT_EQ(kNew, Read("site/news/today.html"));
    EXPECT_EQ(0, Run({"--site", "site"}).status);
}

// Two checkouts of one site, each with its own data folder; "pull" copies
// the files the other side changed.
TEST_F(SiteTest, TwoCheckoutsShareWhatWasWrittenAndGuardEachOthersEdits)
{
    MakeSite("a");
    m_strData = "data-a";
    ASSERT_EQ(0, Run({"--site", "a"}).status);
    // The second checkout: a clone of the first.
    CopyTree(Path("a"), Path("b"));
    // There, a new page is made by copying a block as the first wrote it.
    Write("b/extra.html", Read("b/index.html"));

    // The first rewrites the script, far from its old text, and pushes it
    // with its pages and memory.
    const char* kRewritten = "<script id=\"menu\">\nvar items = ['start', 'latest', 'shop', 'contact'];\n"
                             "items.forEach(function (i) { drawItem(i); });\n</script>\n";
    Write("a/shared/menu.js", kRewritten);
    ASSERT_EQ(0, Run({"--site", "a"}).status);
    for (const char* f :
         {"shared/menu.js", "index.html", "news/today.html", ".mosaiker/scripts.txt", ".mosaiker/pages.txt"})
        Write(std::string("b/") + f, Read(std::string("a/") + f));

    // The second knows the old text as the script's from the memory alone:
    // its own data folder never saw it.
    m_strData = "data-b";
    CliResult second = Run({"--site", "b"});
    EXPECT_EQ(0, second.status) << second.err;
    EXPECT_EQ("", second.err);
    const std::string kNow = Page("var items = ['start', 'latest', 'shop', 'contact'];\n"
                                  "items.forEach(function (i) { drawItem(i); });\n");
    EXPECT_EQ(kNow, Read("b/extra.html"));

    // An edit by hand in the second, pulled by the first, is left there.
    const std::string kEdited = Page("var items = ['start', 'latest'];\n"
                                     "items.forEach(function (i) { drawItem(i); });\n");
    Write("b/news/today.html", kEdited);
    for (const char* f : {"extra.html", "news/today.html", ".mosaiker/scripts.txt", ".mosaiker/pages.txt"})
        Write(std::string("a/") + f, Read(std::string("b/") + f));
    m_strData = "data-a";
    Write("a/shared/menu.js", "<script id=\"menu\">\nvar items = ['start', 'latest', 'shop', 'contact'];\n"
                              "items.forEach(function (i) { drawItem(i, true); });\n</script>\n");
    CliResult first = Run({"--site", "a"});
    EXPECT_EQ(1, first.status);
    EXPECT_EQ("a/news/today.html:2: warning: block of menu.js edited by hand since " + Today() +
                  ": left unchanged\n",
              first.err);
    EXPECT_EQ(kEdited, Read("a/news/today.html"));
    EXPECT_NE(std::string::npos, Read("a/extra.html").find("drawItem(i, true)"));
}

TEST_F(SiteTest, DamagedMemoryIsNamedKeptAsideAndNothingIsWritten)
{
    MakeSite();
    ASSERT_EQ(0, Run({"--site", "site"}).status);
    Write("site/index.html", kBlank);
    const std::string strPages = Read("site/.mosaiker/pages.txt");
    const std::string strDamaged = strPages + "<<<<<<< HEAD\n";
    Write("site/.mosaiker/pages.txt", strDamaged);

    // A look names it and keeps nothing.
    CliResult look = Run({"--site", "site", "--check"});
    EXPECT_EQ(1, look.status);
    EXPECT_EQ("mosaiker-update: warning: site/.mosaiker/pages.txt:4: damaged record\n", look.err);
    EXPECT_FALSE(Exists(Path("site/.mosaiker/pages.txt.damaged")));

    CliResult r = Run({"--site", "site"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(
        "mosaiker-update: warning: site/.mosaiker/pages.txt:4: damaged record\n"
        "mosaiker-update: The site's memory holds 1 damaged record (kept as pages.txt.damaged; the records "
        "that could be read are written anew). No page was written: look at them, then run again.\n",
        r.err);
    EXPECT_EQ(kBlank, Read("site/index.html"));
    EXPECT_EQ(strDamaged, Read("site/.mosaiker/pages.txt.damaged"));
    EXPECT_EQ(strPages, Read("site/.mosaiker/pages.txt"));
    // The next run goes on with what could be read.
    EXPECT_EQ(0, Run({"--site", "site"}).status);
    EXPECT_EQ(Page("showMenu('home', 'news');\n"), Read("site/index.html"));

    // A memory reached through a link is neither read nor written.
    ASSERT_EQ(0, rename(Path("site/.mosaiker").c_str(), Path("memory").c_str()));
    ASSERT_EQ(0, symlink(Path("memory").c_str(), Path("site/.mosaiker").c_str()));
    Write("site/index.html", kBlank);
    CliResult link = Run({"--site", "site"});
    EXPECT_EQ(1, link.status);
    EXPECT_NE(std::string::npos, link.err.find("site/.mosaiker: is a link"));
    EXPECT_EQ(kBlank, Read("site/index.html"));
}

// A pre-commit hook checks the pages it is given: the others, and names
// that are no page of the site, are passed over.
TEST_F(SiteTest, FilesRestrictTheRunToThePagesNamed)
{
    MakeSite();
    Write("README.md", "not a page\n");
    CliResult r = Run({"--site", "site", "--check", "--files", "site/news/today.html", "README.md",
                       "site/../site/gone.html"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("site/news/\n    today.html (changed)\n        site/shared/menu.js\n", r.out);

    // Names on stdin, as git gives them, from inside the site.
    Write("staged", "index.html\nshared/menu.js\n");
    m_strStdinFrom = Path("staged");
    m_strCwd = "site";
    CliResult hook = Run({"--files", "-"});
    EXPECT_EQ(0, hook.status) << hook.err;
    EXPECT_EQ("./\n    index.html\n        ./shared/menu.js\n", hook.out);
    EXPECT_EQ(Page("showMenu('home', 'news');\n"), Read("site/index.html"));
    EXPECT_EQ(kBlank, Read("site/news/today.html"));
}

} // namespace

namespace {

// The JSON report of each kind of run is valid against the README's schema
// and says what the text report says.
TEST_F(SiteTest, JsonReportsFollowTheReadmesSchema)
{
    MakeSite();
    ASSERT_EQ(0, Run({"--site", "site"}).status);
    // An edited block, an unlike one, a read-only page, a link out, and a
    // page whose name and text are no UTF-8.
    Write("site/news/today.html", Page("showMenu('mine');\n"));
    Write("site/unlike.html", Page("completely different text here, nothing alike at all;\n"));
    Write("site/locked.html", kBlank);
    chmod(Path("site/locked.html").c_str(), 0444);
    Write("outside.html", kBlank);
    ASSERT_EQ(0, symlink(Path("outside.html").c_str(), Path("site/out.html").c_str()));
    Write("site/caf\xe9\n.html", "<p>caf\xe9</p>\n" + std::string(kBlank));
    Write("site/shared/menu.js", "<script id=\"menu\">\nshowMenu('home', 'news', 'shop');\n</script>\n");

    std::vector<std::string> files;
    auto keep = [&](const std::string& name, const CliResult& r) {
        Write(name, r.out);
        files.push_back(Path(name));
    };
    CliResult check = Run({"--site", "site", "--check", "--format", "json"});
    EXPECT_EQ(1, check.status);
    EXPECT_EQ("", check.err);
    keep("check.json", check);
    EXPECT_NE(std::string::npos, check.out.find("\"mode\": \"check\""));
    EXPECT_NE(std::string::npos,
              check.out.find("\"left\": [{\"line\": 2, \"end_line\": 4, \"script\": \"menu.js\", \"reason\": "
                             "\"edited\", \"since\": \"" +
                             Today() + "\"}]"))
        << check.out;
    EXPECT_NE(std::string::npos, check.out.find("\"reason\": \"unlike\""));
    EXPECT_NE(std::string::npos, check.out.find("\"path\": \"site/out.html\", \"name\": \"out.html\", "
                                                "\"outcome\": \"skipped\""));
    EXPECT_NE(std::string::npos, check.out.find("\"name\": \"caf\xef\xbf\xbd\\\\n.html\""));

    CliResult diff = Run({"--site", "site", "--diff", "--format", "json"});
    keep("diff.json", diff);
    EXPECT_NE(std::string::npos, diff.out.find("\"diff\": \"--- site/index.html"));

    CliResult update = Run({"--site", "site", "--format", "json"});
    EXPECT_EQ(1, update.status);
    keep("update.json", update);
    EXPECT_NE(std::string::npos, update.out.find("\"outcome\": \"failed\", \"failure\": \"read-only\""));
    EXPECT_NE(std::string::npos, update.out.find("\"status\": 1\n}\n"));

    CliResult undo = Run({"--undo", "--format", "json"});
    EXPECT_EQ(0, undo.status) << undo.err;
    keep("undo.json", undo);
    EXPECT_NE(std::string::npos, undo.out.find("\"outcome\": \"restored\""));

    // A run refused, and one of the profile.
    keep("refused.json", Run({"--undo", "7", "--format", "json"}));
    keep("profile.json", Run({"--no-site", "--folder", "site", "--script", "site/shared/menu.js", "--check",
                              "--format", "json"}));

    std::string command =
        "python3 " MOSAIKER_SOURCE_DIR "/tests/cli/check_json.py " MOSAIKER_SOURCE_DIR "/README.md";
    for (const std::string& f : files)
        command += " '" + f + "'";
    EXPECT_EQ(0, std::system(command.c_str()));
}

} // namespace
