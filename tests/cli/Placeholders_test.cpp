// Placeholders as the console shows them: the diff of a look holds each
// page's expansion, and a placeholder that is not closed is written as it
// stands and named with --warn and by a look, at its line of the script file.
#include "Cli_helpers.h"

namespace {

class PlaceholdersCliTest : public CliTest {
protected:
    PlaceholdersCliTest()
    {
        m_bReplaceUnlike = false;
        Write("scripts/m.js", "// the menu, for every folder\n"
                              "<script id=\"m\">\n"
                              "a = '{{root';\n"
                              "b = '{{root}}{{path}}';\n"
                              "</script>\n");
        Write("site/x y/p.html", "<script id=\"m\">\n</script>\n");
    }
};

TEST_F(PlaceholdersCliTest, ALookShowsTheExpansionAndNamesWhatIsNotClosed)
{
    const std::string warning =
        "scripts/m.js:3: warning: \"{{root';\" is not closed on its line: written as it stands\n";
    CliResult r = RunSite({"scripts/m.js"}, {"--diff"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(warning, r.err);
    EXPECT_NE(std::string::npos, r.out.find("+a = '{{root';\n+b = '../x%20y/p.html';\n")) << r.out;

    r = RunSite({"scripts/m.js"}, {"--check", "--format", "json"});
    EXPECT_NE(
        std::string::npos,
        r.out.find("{\"path\": \"scripts/m.js:3\", \"text\": \"\\\"{{root';\\\" is not closed on its line: "
                   "written as it stands\"}"))
        << r.out;

    r = RunSite({"scripts/m.js"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("<script id=\"m\">\na = '{{root';\nb = '../x%20y/p.html';\n</script>\n",
              Read("site/x y/p.html"));
    r = RunSite({"scripts/m.js"}, {"--warn"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(warning, r.err);
    r = RunSite({"scripts/m.js"}, {"--check"});
    EXPECT_EQ(0, r.status) << r.out;
}

} // namespace
