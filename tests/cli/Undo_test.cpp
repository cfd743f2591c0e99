// Undo from the console as a user runs it: update a site, then undo; a page
// edited since; a run killed in the middle; a journal that cannot be
// written; retention and the history.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "Cli_helpers.h"
#include "Profile.h"

namespace {

const char* const kCorpus = MOSAIKER_SOURCE_DIR "/tests/data/corpus/wordsandbuttons";
const char* kScript = "<s>\nnew\n</s>\n";
// The pages an update commits at a time: their lines go into the journal
// together, before any of them is renamed.
const int kPagesPerBatch = 256;

// Each page's bytes and mode, by path relative to the folder; temporary
// files (".tmp" in their names) are left out.
std::map<std::string, std::pair<std::string, unsigned>> Pages(const std::string& folder)
{
    std::map<std::string, std::pair<std::string, unsigned>> pages;
    for (auto& kv : Snapshot(folder))
        if (kv.first.find(".tmp") == std::string::npos)
            pages[kv.first] = {kv.second.bytes, kv.second.mode};
    return pages;
}

int CountTemporaryFiles(const std::string& folder)
{
    int n = 0;
    for (auto& kv : Snapshot(folder))
        n += kv.first.find(".tmp") != std::string::npos ? 1 : 0;
    return n;
}

class UndoTest : public CliTest {
protected:
    UndoTest() { Write("scripts/s.js", kScript); }
    CliResult Update(const std::vector<std::string>& more = {}) { return RunSite({"scripts/s.js"}, more); }
    // The lines of --history, each without its date and time.
    std::vector<std::string> History()
    {
        CliResult r = Run({"--history"});
        EXPECT_EQ(0, r.status);
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < r.out.size()) {
            size_t lf = r.out.find('\n', at);
            std::string line = r.out.substr(at, lf - at);
            // "  12  2026-12-22 09:03:37      1 page   /.../site/"
            if (line.size() > 27)
                line = line.substr(0, 6) + line.substr(27);
            lines.push_back(line);
            at = lf == std::string::npos ? r.out.size() : lf + 1;
        }
        return lines;
    }
    std::string Site() const { return Path("site/"); }
};

TEST_F(UndoTest, UndoGivesEveryPageOfARealSiteItsBytesAndModeBack)
{
    CopyTree(std::string(kCorpus) + "/site", Path("site"));
    CopyTree(std::string(kCorpus) + "/scripts", Path("corpus-scripts"));
    auto before = Pages(Site());
    ASSERT_GT(before.size(), 100u);
    // A few pages with modes of their own.
    int n = 0;
    for (auto& kv : before) {
        unsigned mode = n % 3 == 0 ? 0600 : n % 3 == 1 ? 0640 : 0755;
        ASSERT_EQ(0, chmod((Site() + kv.first).c_str(), mode));
        kv.second.second = mode;
        ++n;
    }
    // One of the corpus scripts, edited.
    std::string script = Read("corpus-scripts/mesh-distance-fn.js");
    script.replace(script.find("// distance function"), 20, "// the distance function");
    Write("corpus-scripts/mesh-distance-fn.js", script);
    CliResult r = Run({"--folder", "site/", "--extensions", "html", "--subfolders", "--quiet", "--script",
                       "corpus-scripts/mesh-distance-fn.js"});
    EXPECT_EQ(0, r.status) << r.err;
    auto after = Pages(Site());
    int nChanged = 0;
    for (auto& kv : after)
        nChanged += kv.second != before[kv.first] ? 1 : 0;
    ASSERT_GE(nChanged, 5);
    std::vector<std::string> history = History();
    ASSERT_EQ(1u, history.size());
    char szPages[16];
    std::snprintf(szPages, sizeof szPages, "%6d", nChanged);
    EXPECT_EQ("   1  " + std::string(szPages) + " pages  " + Site(), history[0]);

    r = Run({"--undo"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ((size_t)nChanged, (size_t)std::count(r.out.begin(), r.out.end(), '\n'));
    EXPECT_TRUE(before == Pages(Site())) << "every page byte for byte, with its mode";
    EXPECT_EQ(0, CountTemporaryFiles(Site()));
    EXPECT_EQ("", ListFolder(JournalFolder()));
    r = Run({"--undo"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("mosaiker-update: no update is kept for undo\n", r.err);
}

TEST_F(UndoTest, APageEditedSinceIsLeftAndNamedTheOthersRestored)
{
    Write("site/a.html", "<s>\nold a\n</s>\n");
    Write("site/b.html", "<s>\nold b\n</s>\n");
    Write("site/c.html", "<s>\nold c\n</s>\n");
    // A look first writes no journal.
    EXPECT_EQ(1, Update({"--diff"}).status);
    EXPECT_TRUE(History().empty());
    // One job: the journal lists the pages in walk order, and so does the undo.
    EXPECT_EQ(0, Update({"--jobs", "1"}).status);
    Write("site/b.html", "edited\n");

    CliResult r = Run({"--undo", "1"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(Site() + "a.html\n" + Site() + "c.html\n", r.out);
    EXPECT_EQ(Site() + "b.html: changed since the update: left as it is\n", r.err);
    EXPECT_EQ("<s>\nold a\n</s>\n", Read("site/a.html"));
    EXPECT_EQ("edited\n", Read("site/b.html"));
    EXPECT_EQ("<s>\nold c\n</s>\n", Read("site/c.html"));
    EXPECT_TRUE(History().empty());
}

// kill -9 of the console front end while it updates a few thousand pages
// with several workers, at several points: each page is whole, old or new;
// the next update removes what the killed one left under temporary names and
// updates the rest; Undo of both runs gives every page its bytes and mode.
TEST_F(UndoTest, UndoAfterARunKilledInTheMiddleRestoresEveryPage)
{
    const int nPages = 2000;
    for (int i = 0; i < nPages; ++i) {
        const std::string page = "site/f" + std::to_string(i / 100) + "/p" + std::to_string(i) + ".html";
        Write(page, "<html>\n<s>\nold " + std::to_string(i) + "\n</s>\n</html>\n");
        chmod(Path(page).c_str(), i % 2 ? 0640 : 0604);
    }
    auto original = Pages(Site());
    std::map<std::string, std::string> updated;
    for (auto& kv : original)
        updated[kv.first] = "<html>\n" + std::string(kScript) + "</html>\n";
    const std::string manifest = JournalFolder() + "1/manifest";
    // The journal's lines of a batch appear together; a kill at once lands
    // while they are synced, later ones while the batch is renamed or the
    // next one written.
    struct Point {
        int nKept;
        int nAfterUs;
    } points[] = {{0, 0}, {nPages / 4, 0}, {nPages / 2, 2000}, {3 * nPages / 4, 6000}, {nPages / 3, 15000}};
    for (const Point& point : points) {
        const int nKillAt = point.nKept;
        SCOPED_TRACE("killed " + std::to_string(point.nAfterUs) + " us after " + std::to_string(nKillAt) +
                     " pages were kept");
        pid_t pid =
            Spawn({"--folder", "site/", "--extensions", "html", "--script", "scripts/s.js", "--quiet"});
        ASSERT_GT(pid, 0);
        // Wait until the journal lists nKillAt pages (or the run ended).
        int status = 0;
        bool bExited = false;
        for (;;) {
            std::string text = ReadFileBytes(manifest);
            size_t nKept = 0;
            for (size_t at = text.find("\npage "); at != std::string::npos; at = text.find("\npage ", at + 1))
                ++nKept;
            if (text.find("\nfolder ") != std::string::npos && (int)nKept >= nKillAt)
                break;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                bExited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(bExited) << "the run ended before it was killed";
        std::this_thread::sleep_for(std::chrono::microseconds(point.nAfterUs));
        kill(pid, SIGKILL);
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));

        // Each page is whole: as it was, or as the run writes it; none was
        // replaced before its line was in the journal, and the batches
        // before the last one listed are all in place.
        auto killed = Pages(Site());
        ASSERT_EQ(original.size(), killed.size());
        int nChanged = 0;
        for (auto& kv : killed)
            nChanged += kv.second != original[kv.first] ? 1 : 0;
        std::string text = ReadFileBytes(manifest);
        int nListed = 0;
        for (size_t at = text.find("\npage "); at != std::string::npos; at = text.find("\npage ", at + 1))
            ++nListed;
        EXPECT_LE(nChanged, nListed);
        EXPECT_GE(nChanged, nKillAt - kPagesPerBatch);
        EXPECT_LT(nChanged, nPages);
        for (auto& kv : killed)
            EXPECT_TRUE(kv.second == original[kv.first] || kv.second.first == updated[kv.first]) << kv.first;
        std::vector<std::string> history = History();
        ASSERT_EQ(1u, history.size());
        EXPECT_NE(std::string::npos, history[0].find("(stopped in the middle)")) << history[0];

        // New texts have no name until they replace their pages, but for
        // those being renamed at the kill, one a worker: the next update
        // removes them, and names each.
        const int nLeft = CountTemporaryFiles(Site());
        CliResult r = Update({"--quiet"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(0, CountTemporaryFiles(Site())) << "no temporary file is left beside any page";
        size_t nNamed = 0;
        for (size_t at = r.out.find("a new text left by a stopped update was removed: ");
             at != std::string::npos;
             at = r.out.find("a new text left by a stopped update was removed: ", at + 1))
            ++nNamed;
        EXPECT_EQ((size_t)nLeft, nNamed) << r.out;
        for (auto& kv : Pages(Site()))
            EXPECT_EQ(updated[kv.first], kv.second.first) << kv.first;

        // The second run, then the killed one.
        for (int nRun = 0; nRun < 2; ++nRun) {
            r = Run({"--undo"});
            EXPECT_EQ(0, r.status) << r.err;
        }
        EXPECT_TRUE(original == Pages(Site())) << "every page's bytes and mode";
        EXPECT_EQ(0, CountTemporaryFiles(Site()));
        EXPECT_TRUE(History().empty());
    }
}

// A run stopped just before a page's rename leaves its new text beside it;
// the next update removes it and the console names it under the page.
TEST_F(UndoTest, TheNextUpdateNamesWhatAStoppedUpdateLeft)
{
    Write("site/a.html", "<s>\nold\n</s>\n");
    Write("site/b.html", "<s>\nold\n</s>\n");
    ASSERT_EQ(0, Update({"--jobs", "1"}).status);
    // As a run killed there leaves it: no "closed" line, a's new text named.
    const std::string manifest = JournalFolder() + "1/manifest";
    std::string text = ReadFileBytes(manifest);
    WriteFileBytes(manifest, text.substr(0, text.find("closed ")));
    Write("site/a.tmp1", kScript);

    CliResult r = Update();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(
        "site/\n    a.html\n        scripts/s.js\n        a new text left by a stopped update was removed: "
        "a.tmp1\n    b.html\n        scripts/s.js\n",
        r.out);
    EXPECT_EQ("a.html b.html", ListFolder(Site()));
}

// A page whose path the path rule accepts, but whose absolute path is longer
// than MAX_PATH, is journaled like any other, and undone.
TEST_F(UndoTest, APageOfALongAbsolutePathIsKeptAndUndone)
{
    const std::string folder = "site/" + std::string(MAX_PATH - 20, 'd') + "/";
    ASSERT_LT((folder + "p.html").size(), (size_t)MAX_PATH);
    ASSERT_GE(Path(folder + "p.html").size(), (size_t)MAX_PATH);
    Write(folder + "p.html", "<s>\nold\n</s>\n");
    Write("site/q.html", "<s>\nold\n</s>\n");
    TreeState before = Snapshot(Site());

    CliResult r = Update({"--subfolders", "--quiet"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(kScript, Read(folder + "p.html"));
    EXPECT_EQ(kScript, Read("site/q.html"));
    r = Run({"--undo"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(Path(folder + "p.html") + "\n" + Path("site/q.html") + "\n", r.out);
    EXPECT_EQ(before, Snapshot(Site()));
    EXPECT_TRUE(History().empty());
}

// A journal whose manifest is not as its update wrote it is undone as far
// as it can be, and kept; the console says which update and why.
TEST_F(UndoTest, ADamagedJournalIsKeptAndNamed)
{
    Write("site/a.html", "<s>\nold a\n</s>\n");
    Write("site/b.html", "<s>\nold b\n</s>\n");
    ASSERT_EQ(0, Update({"--jobs", "1"}).status);
    const std::string manifest = JournalFolder() + "1/manifest";
    std::string text = ReadFileBytes(manifest);
    const size_t at = text.find(" 0644 ", text.find("\npage 2 "));
    ASSERT_NE(std::string::npos, at);
    WriteFileBytes(manifest, text.replace(at, 6, " 4755 "));

    CliResult r = Run({"--undo"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(Site() + "a.html\n" + Site() + "b.html\n", r.out);
    EXPECT_EQ("mosaiker-update: update 1 is kept in the journal: the lines of its manifest before line 8 are "
              "not as they were written\n",
              r.err);
    EXPECT_EQ("<s>\nold a\n</s>\n", Read("site/a.html"));
    struct stat st {};
    ASSERT_EQ(0, stat(Path("site/b.html").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 07777) << "permission bits only";
    EXPECT_EQ(1u, History().size());
}

// A journal that cannot be written makes the update refuse before any page
// changes; --no-journal then updates without one.
TEST_F(UndoTest, AJournalThatCannotBeWrittenRefusesTheUpdate)
{
    Write("site/a.html", "<s>\nold\n</s>\n");
    Write("site/b.html", "<s>\nold\n</s>\n");
    AgeTree(Site());
    TreeState before = Snapshot(Site());
    struct Row {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        bool bNeedsUser; // a read-only folder stops no one running as root
    } rows[] = {
        {"data folder read-only", [&] { chmod(DataHome().c_str(), 0555); },
         [&] { chmod(DataHome().c_str(), 0700); }, true},
        {"journal folder read-only",
         [&] {
             EXPECT_EQ(0, system(("mkdir -p '" + JournalFolder() + "'").c_str()));
             chmod(JournalFolder().c_str(), 0555);
         },
         [&] { chmod(JournalFolder().c_str(), 0700); }, true},
        {"journal folder is a file",
         [&] {
             EXPECT_EQ(
                 0,
                 system(("mkdir -p '" + JournalFolder() + "' && rmdir '" + JournalFolder() + "'").c_str()));
             WriteFileBytes(JournalFolder().substr(0, JournalFolder().size() - 1), "");
         },
         [&] { unlink(JournalFolder().substr(0, JournalFolder().size() - 1).c_str()); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.bNeedsUser && geteuid() == 0)
            continue;
        row.spoil();
        CliResult r = Update();
        row.mend();
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(0u, r.err.find(
                          "mosaiker-update: No page was changed: the update keeps a journal for Undo, and it "
                          "cannot be written.\n\n"))
            << r.err;
        EXPECT_EQ(before, Snapshot(Site()));
    }

    CliResult r = Update({"--no-journal"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("<s>\nnew\n</s>\n", Read("site/a.html"));
    EXPECT_TRUE(History().empty());
}

TEST_F(UndoTest, TheLastTenRunsAreKeptAndListedNewestFirst)
{
    Write("site/a.html", "<s>\nold\n</s>\n");
    Write("site/sub/b.html", "<s>\nold\n</s>\n");
    for (int i = 1; i <= 12; ++i) {
        Write("scripts/s.js", "<s>\nrun " + std::to_string(i) + "\n</s>\n");
        // Every third run reaches the subfolder too.
        EXPECT_EQ(0, Update({i % 3 == 0 ? "--subfolders" : "--no-subfolders"}).status);
    }
    std::vector<std::string> expected;
    for (int i = 12; i >= 3; --i) {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%4d", i);
        expected.push_back(std::string(sz) + "  " + (i % 3 == 0 ? "     2 pages  " : "     1 page   ") +
                           Site());
    }
    EXPECT_EQ(expected, History());

    // The setting: the next run keeps three.
    AfxSetProfileFolder(ProfileFolder().c_str());
    {
        CWinApp app("Mosaiker");
        app.SetRegistryKey("Local AppWizard-Generated Applications");
        ASSERT_TRUE(app.WriteProfileInt("Settings", "KeepRuns", 3));
    }
    AfxSetProfileFolder(nullptr);
    Write("scripts/s.js", kScript);
    EXPECT_EQ(0, Update().status);
    std::vector<std::string> history = History();
    ASSERT_EQ(3u, history.size());
    EXPECT_EQ("  13", history[0].substr(0, 4));
    EXPECT_EQ("  11", history[2].substr(0, 4));
}

TEST_F(UndoTest, AnEarlierRunWaitsForTheLaterOnesOnItsPages)
{
    Write("site/a.html", "<s>\nold a\n</s>\n");
    Write("site/sub/b.html", "<s>\nold b\n</s>\n");
    EXPECT_EQ(0, Update({"--no-subfolders"}).status); // 1: a
    EXPECT_EQ(0, Update({"--subfolders"}).status);    // 2: b, a being as it was
    Write("scripts/s.js", "<s>\nnewer\n</s>\n");
    EXPECT_EQ(0, Update({"--no-subfolders"}).status); // 3: a again
    TreeState before = Snapshot(Site());

    CliResult r = Run({"--undo", "1"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(
        "mosaiker-update: update 1 changed pages that later updates changed again; undo those first: 3\n",
        r.err);
    EXPECT_EQ(before, Snapshot(Site()));
    EXPECT_EQ(0, Run({"--undo=2"}).status);
    EXPECT_EQ("<s>\nold b\n</s>\n", Read("site/sub/b.html"));
    EXPECT_EQ(0, Run({"--undo"}).status); // 3
    EXPECT_EQ(0, Run({"--undo", "1"}).status);
    EXPECT_EQ("<s>\nold a\n</s>\n", Read("site/a.html"));
}

// While another process holds a folder's lock, neither an update nor an
// Undo of it starts: each names the holder, exits 1 and writes nothing.
TEST_F(UndoTest, OneUpdateOrUndoOfAFolderAtATime)
{
    Write("site/a.html", "<s>\nold\n</s>\n");
    ASSERT_EQ(0, Update().status);
    Write("scripts/s.js", "<s>\nnewer\n</s>\n");
    struct stat st {};
    ASSERT_EQ(0, stat(Site().c_str(), &st));
    const std::string locks = JournalFolder() + "../locks/";
    ASSERT_TRUE(mkdir(locks.c_str(), 0755) == 0 || errno == EEXIST);
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%llx", (unsigned long long)st.st_dev,
                  (unsigned long long)st.st_ino);
    int fd = open((locks + name).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    ASSERT_EQ(5, write(fd, "4242\n", 5));
    TreeState before = Snapshot(Site());
    // The update names the folder as it was given, Undo as its journal has it.
    const std::pair<CliResult, std::string> runs[] = {{Update(), "site/"}, {Run({"--undo"}), Site()}};
    for (const auto& run : runs) {
        EXPECT_EQ(1, run.first.status);
        EXPECT_EQ("mosaiker-update: Another update or Undo of " + run.second +
                      " is going on (process 4242); try again when it is done.\n",
                  run.first.err);
    }
    EXPECT_EQ(before, Snapshot(Site()));
    close(fd);
    EXPECT_EQ(0, Update().status);
    EXPECT_EQ("<s>\nnewer\n</s>\n", Read("site/a.html"));
}

TEST_F(UndoTest, UsageErrorsAndRunsThatAreNotThere)
{
    Write("site/a.html", "<s>\nold\n</s>\n");
    EXPECT_EQ(0, Update().status);
    TreeState before = Snapshot(Site());
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"--undo", "0"},
         "--undo takes the number of an update, as --history lists it, not 0 (see "
         "mosaiker-update --help)"},
        {{"--undo=x"},
         "--undo takes the number of an update, as --history lists it, not x (see "
         "mosaiker-update --help)"},
        {{"--undo", "x"}, "unexpected argument x (see mosaiker-update --help)"},
        {{"--undo", "--folder", "site/"},
         "--undo takes none of the options of an update (see mosaiker-update "
         "--help)"},
        {{"--history", "--check"},
         "--history takes none of the options of an update (see mosaiker-update --help)"},
        {{"--history", "--undo"}, "--history and --undo exclude each other (see mosaiker-update --help)"},
        {{"--undo", "7"}, "no update 7 is kept for undo (see --history)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        CliResult r = Run(row.args);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ("mosaiker-update: " + row.err + "\n", r.err);
    }
    EXPECT_EQ(before, Snapshot(Site()));
    EXPECT_EQ(1u, History().size());
}

} // namespace
