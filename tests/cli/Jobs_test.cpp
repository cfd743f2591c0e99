// mosaiker-update with several workers gives what one gives: the same pages,
// the same report and messages, the same exit status, failures and all.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Cli_helpers.h"

namespace {

const std::string kCorpus = MOSAIKER_SOURCE_DIR "/tests/data/corpus/wordsandbuttons/";

// Every file's bytes and permission bits, by path relative to the folder.
std::map<std::string, std::string> TreeWithModes(const std::string& folder)
{
    std::map<std::string, std::string> out = TreeBytes(folder);
    for (auto& entry : out) {
        struct stat st;
        if (stat((folder + entry.first).c_str(), &st) == 0)
            entry.second += "\nmode " + std::to_string(st.st_mode & 07777);
    }
    return out;
}

class JobsTest : public CliTest {
protected:
    struct Outcome {
        CliResult result;
        std::map<std::string, std::string> site;
    };

    // Makes site/ afresh with make, runs the arguments with --jobs given,
    // and takes what the run left.
    template <class Make> Outcome RunOnFresh(Make make, std::vector<std::string> args, const char* jobs)
    {
        std::filesystem::remove_all(Path("site"));
        make();
        if (jobs) {
            args.push_back("--jobs");
            args.push_back(jobs);
        }
        Outcome o;
        o.result = Run(args);
        o.site = TreeWithModes(Path("site/"));
        std::filesystem::remove_all(Path("site"));
        return o;
    }

    template <class Make> void ExpectAsOneJob(Make make, const std::vector<std::string>& args)
    {
        Outcome one = RunOnFresh(make, args, "1");
        for (const char* jobs : {"3", "16", (const char*)nullptr}) {
            SCOPED_TRACE(jobs ? jobs : "the default");
            Outcome many = RunOnFresh(make, args, jobs);
            EXPECT_EQ(one.result.status, many.result.status);
            EXPECT_EQ(one.result.out, many.result.out);
            EXPECT_EQ(one.result.err, many.result.err);
            EXPECT_TRUE(one.site == many.site);
        }
    }

    // 700 pages in nested folders, with read-only and unreadable pages,
    // pages whose script is gone, pages without a block, blocks without an
    // end, and a link to a folder walked already.
    void MakeMixedSite()
    {
        for (int i = 0; i < 700; ++i) {
            char rel[64];
            std::snprintf(rel, sizeof rel, "site/%s/%s/p%03d.html", i % 3 == 0 ? "a" : "b", i % 5 ? "x" : "y",
                          i);
            std::string text = "<html>\n";
            if (i % 4 != 3)
                text += "<script id=\"menu\">\nold(" + std::to_string(i) + ");\n</script>\n";
            if (i % 9 == 0)
                text += "<script id=\"gone\">\nold\n</script>\n";
            if (i % 17 == 0)
                text += "<script id=\"stats\">\nnever closed\n";
            text += "<p>" + std::to_string(i) + "</p>\r\n</html>\n";
            std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
            Write(rel, text);
            if (i % 23 == 0)
                chmod(Path(rel).c_str(), 0444);
            if (i % 29 == 0)
                chmod(Path(rel).c_str(), 0);
        }
        symlink("../a/x", Path("site/b/again").c_str());
    }
};

TEST_F(JobsTest, AMixedSiteComesOutAsWithOneJob)
{
    Write("scripts/menu.js", "<script id=\"menu\">\nshowMenu(3);\n</script>\n");
    Write("scripts/stats.js", "<script id=\"stats\">\ncount(3);\n</script>\n");
    Write("scripts/gone.js", "<script id=\"gone\">\nback();\n</script>\n");
    StoreProfile("site/", "html,htm", 1, {"scripts/menu.js", "scripts/gone.js", "scripts/stats.js"});
    std::remove(Path("scripts/gone.js").c_str());

    ExpectAsOneJob([this] { MakeMixedSite(); }, {});
    ExpectAsOneJob([this] { MakeMixedSite(); }, {"--warn"});

    // The run did fail pages and change others.
    Outcome one = RunOnFresh([this] { MakeMixedSite(); }, {}, "1");
    EXPECT_EQ(1, one.result.status);
    EXPECT_NE(std::string::npos, one.result.err.find("site/a/x/p069.html: read-only\n"));
    EXPECT_NE(std::string::npos,
              one.result.err.find("site/a/x/p009.html: script missing " + Path("scripts/gone.js")));
    EXPECT_NE(std::string::npos, one.site["a/y/p030.html"].find("showMenu(3);\n"));
    Outcome warned = RunOnFresh([this] { MakeMixedSite(); }, {"--warn"}, "1");
    EXPECT_NE(std::string::npos,
              warned.result.err.find("site/b/again/: warning: the same folder as site/a/x/, walked already"));
    EXPECT_NE(std::string::npos, warned.result.err.find("site/a/y/p255.html:"));
}

TEST_F(JobsTest, TheCorpusComesOutAsWithOneJob)
{
    std::vector<std::string> args = {"--folder", "site/", "--extensions", "html,htm", "--subfolders"};
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus + "scripts")) {
        args.push_back("--script");
        args.push_back(entry.path().string());
    }
    ExpectAsOneJob([this] { CopyTree(kCorpus + "site", Path("site")); }, args);
}

} // namespace
