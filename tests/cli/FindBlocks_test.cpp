// mosaiker-update --find-blocks: the shared corpus's blocks with their
// counts, the menu site's groups with the script for every depth, the JSON
// form against its schema in README.md, and its usage errors. Nothing is
// written.
#include <cstdlib>
#include <map>

#include "Cli_helpers.h"
#include "MenuSite.h"

namespace {

const std::string kCorpus = std::string(MOSAIKER_SOURCE_DIR) + "/tests/data/corpus/wordsandbuttons/";

// The base class would add --replace-unlike to each run, and together with --find-blocks that is a
// usage error, as UsageErrors checks.
class FindBlocksCliTest : public CliTest {
protected:
    FindBlocksCliTest() { m_bReplaceUnlike = false; }
};

// Each extracted block's most common text is as many pages as its notes
// count, first found where they name it.
TEST_F(FindBlocksCliTest, TheCorpusBlocks)
{
    // The copy lets the run name its pages as site/..., and keeps the source tree out of its
    // reach.
    CopyTree(kCorpus + "site", Path("site"));
    std::map<std::string, int> pages;
    // A count starts at 0 when a script is first met, so each entry ends as the number of copies
    // listed for that script.
    for (const CorpusCopy& copy : CorpusCopies(kCorpus))
        ++pages[copy.script];
    // Each value is the page and line where the most common text should first be found, relative
    // to site/.
    const std::map<std::string, std::string> first = {
        {"slides-next.js", "talks/2019_KAC/p2_10.html:88"},
        {"quest-engine.js", "talks/2018_KAC_2/p2_1.html:149"},
        {"cuda-sliders.js", "pages/check_if_your_performance_intuition_still_works_with_cuda.html:110"},
        {"colorize-code1.js", "pages/check_if_your_performance_intuition_still_works_with_cuda.html:1190"},
        {"atan-plot.js", "talks/2021_Feb_Meetup/atan21.html:113"},
        {"mesh-distance-fn.js", "exp/mesh_generation/distance_to_cells.html:151"},
    };
    // Taken before the run and compared at the end, to show that the search left the pages as they
    // were.
    const TreeState before = Snapshot(Path("site"));
    CliResult r = Run({"--find-blocks", "--folder", "site", "--extensions", "html"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // A find that gives 0 means the output starts with this text. The folder was given as "site"
    // and is reported with a separator.
    EXPECT_EQ(0u, r.out.find("site/: ")) << r.out.substr(0, 200);
    EXPECT_NE(std::string::npos, r.out.find(" in 246 pages read\n"));
    for (const auto& f : first) {
        // The count comes from the corpus notes and the place from the table above, so a wrong
        // number and a wrong first page both fail here.
        const std::string expected = "    the most common, in " + std::to_string(pages[f.first]) +
                                     " pages, as site/" + f.second + " has it:\n";
        EXPECT_NE(std::string::npos, r.out.find(expected)) << expected;
    }
    EXPECT_EQ(Snapshot(Path("site")), before);
}

// The menu pasted at each depth: one group of 11 pages in 5 versions, the
// script for every depth with {{root}}; the tracker and the footer.
TEST_F(FindBlocksCliTest, AMenuForEveryDepth)
{
    menusite::Write(Path(""));
    CliResult r = Run({"--find-blocks", "--folder", "site", "--extensions", "html"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // 5 versions share 11 pages: the most common has 3 of them, which leaves 8 pages for the other
    // four.
    const std::string menu = "<script type=\"text/javascript\" id=\"menu\"> ... </script>\n"
                             "    11 pages, 11 blocks, 5 versions, 6 lines\n"
                             "    the most common, in 3 pages, as site/about.html:10 has it:\n";
    // Matching the heading and the menu in one piece at position 0 also pins the menu as the first
    // group listed.
    EXPECT_EQ(0u, r.out.find("site/: 3 shared blocks in 11 pages read\n\n" + menu)) << r.out;
    // Listed lines are indented by eight spaces. Only the first two of the script's lines are
    // compared, enough to see {{root}} in place of a path.
    std::string script;
    for (const char* l : {"<script type=\"text/javascript\" id=\"menu\">",
                          "document.write('<a href=\"{{root}}index.html\">Home</a>');"})
        script += std::string("        ") + l + "\n";
    // The 3 versions here belong to the script with {{root}}, apart from the 5 of the whole group;
    // the JSON form has them as template_versions and versions_found.
    EXPECT_NE(std::string::npos,
              r.out.find("    one script for every folder depth, with {{root}} (3 versions):\n" + script))
        << r.out;
    // The leading line break makes the title start a line, and the counts must follow on the very
    // next one.
    EXPECT_NE(std::string::npos, r.out.find("\n<script type=\"text/javascript\"> ... </script>\n"
                                            "    11 pages, 11 blocks, 1 version, 4 lines\n"));
    EXPECT_NE(std::string::npos, r.out.find("\n<!-- footer --> ... <!-- /footer -->\n"
                                            "    11 pages, 11 blocks, 1 version, 4 lines\n"));
    EXPECT_NE(std::string::npos,
              r.out.find("    version 4, in 1 page, 98% like, as site/contact.html:10 has it:\n"
                         "        @@ -4,3 +4,3 @@\n"));

    // A registered script marks its group; --min-pages 12 leaves none.
    Write("shared/menu.js", menusite::Menu("{{root}}"));
    // The script lies outside site/, so registering it leaves the count at 11 pages.
    r = Run({"--find-blocks", "--folder", "site", "--extensions", "html", "--script", "shared/menu.js"});
    EXPECT_NE(std::string::npos,
              r.out.find("    11 pages, 11 blocks, 5 versions, 6 lines; registered as shared/menu.js\n"));
    // 12 is one more than the 11 pages of the site, so no group can reach it. Finding nothing is
    // still a success with status 0.
    r = Run({"--find-blocks", "--min-pages", "12", "--folder", "site", "--extensions", "html"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("site/: 0 shared blocks in 11 pages read\n", r.out);
}

TEST_F(FindBlocksCliTest, JsonFollowsItsSchema)
{
    menusite::Write(Path(""));
    Write("shared/menu.js", menusite::Menu("{{root}}"));
    CliResult r = Run({"--find-blocks", "--folder", "site", "--extensions", "html", "--script",
                       "shared/menu.js", "--format", "json"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // The checker reads a file, so the output is stored in root, beside site/ and not in it.
    Write("out.json", r.out);
    // The document's path has to stay the last argument, because the second check below cuts it
    // off and puts another in its place.
    const std::string check = "python3 " MOSAIKER_SOURCE_DIR
                              "/tests/cli/check_json.py --find-blocks " MOSAIKER_SOURCE_DIR "/README.md " +
                              Path("out.json");
    // system gives 0 only when the shell ran and the checker itself ended with 0.
    EXPECT_EQ(0, std::system(check.c_str())) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("\"mode\": \"find-blocks\""));
    // Compared as raw text, which pins the order of the fields and the escaped quotes as well as
    // the values; the schema check covers the form.
    EXPECT_NE(
        std::string::npos,
        r.out.find("{\"begin\": \"<script type=\\\"text/javascript\\\" id=\\\"menu\\\">\", \"end\": "
                   "\"</script>\", \"pages\": 11, \"blocks\": 11, \"lines\": 6, \"versions_found\": 5,\n"
                   "     \"registered\": \"shared/menu.js\", \"template\": \"<script"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("\"template_versions\": 3"));
    EXPECT_NE(std::string::npos, r.out.find("\"totals\": {\"pages\": 11, \"blocks\": 3"));

    // A folder that cannot be read is named, in the document too.
    r = Run({"--find-blocks", "--folder", "gone", "--extensions", "html", "--format", "json"});
    // The failure shows in the exit status, yet stdout must still hold a whole document that
    // passes the same check.
    EXPECT_EQ(1, r.status);
    Write("gone.json", r.out);
    // Everything after the last space is the old path, so this relies on root's path having no
    // space in it.
    EXPECT_EQ(0, std::system((check.substr(0, check.rfind(' ')) + " " + Path("gone.json")).c_str())) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("\"errors\": [\"gone/: cannot be listed: "));
    // Without --format json the same message goes to stderr instead.
    r = Run({"--find-blocks", "--folder", "gone", "--extensions", "html"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(0u, r.err.find("gone/: cannot be listed: ")) << r.err;
}

// A block's lines are listed as the pages have them, backslashes too, but a
// control character never reaches the terminal.
TEST_F(FindBlocksCliTest, ControlCharactersAreEscaped)
{
    // The block is the same in all three pages, while the paragraph holds the page's name and so
    // differs. In the page, \\n is a backslash and an n, but \x1b is one real escape byte.
    for (const char* name : {"site/a.html", "site/b.html", "site/c.html"})
        Write(name, "<script>\nalert('a\\n\x1b[2J');\n</script>\n<p>" + std::string(name) + "</p>\n");
    CliResult r = Run({"--find-blocks", "--folder", "site", "--extensions", "html"});
    EXPECT_EQ(0, r.status);
    // The page's own backslash stays single, and the escape byte comes out as the four characters
    // \033.
    EXPECT_NE(std::string::npos, r.out.find("        alert('a\\n\\033[2J');\n")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find('\x1b'));
}

TEST_F(FindBlocksCliTest, UsageErrors)
{
    // The first row lacks --find-blocks, the next two give a --min-pages value that is refused,
    // and the rest join --find-blocks with an option it does not go with.
    const std::vector<std::vector<std::string>> rows = {
        {"--min-pages", "3"},
        {"--find-blocks", "--min-pages", "1"},
        {"--find-blocks", "--min-pages", "x"},
        {"--find-blocks", "--check"},
        {"--find-blocks", "--undo"},
        {"--find-blocks", "--replace-unlike"},
        {"--find-blocks", "--files", "a.html"},
    };
    for (const std::vector<std::string>& args : rows) {
        CliResult r = Run(args);
        // Status 2 sets a wrong command line apart from the 1 of a folder that cannot be read. The
        // message uses args[1], so a row needs at least two entries.
        EXPECT_EQ(2, r.status) << args[0] << " " << args[1];
        EXPECT_EQ(0u, r.err.find("mosaiker-update: ")) << r.err;
    }
}

} // namespace
