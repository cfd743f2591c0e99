// Text outside blocks is the page's: each way the block rules once lost
// page text or gave a block to the wrong script, on a small site of its own,
// through mosaiker-update as a user runs it.
#include <unistd.h>

#include "Cli_helpers.h"

namespace {

// The line break belongs to the constant, so a body starts on a line of its own.
const char* kBegin = "<script type=\"text/javascript\">\n";

// A script between the marks most pages use.
std::string Js(const std::string& body, const char* end = "</script>\n")
{
    // Js("showMenu();\n") gives three lines: the begin mark, the call and the end mark. Another
    // end changes the last line only, to add text after the mark or to leave out the line break at
    // a page's end.
    return kBegin + body + end;
}

// Unlike blocks must stay as they are unless a row says otherwise, so the option is off here and
// the rows that want it carry --replace-unlike in their args.
class PageTextTest : public CliTest {
protected:
    PageTextTest() { m_bReplaceUnlike = false; }
};

// Each row is a case of its own: its scripts and page are written, the program is run, and page,
// status and messages are compared with the row. One more run then has to leave the page and the
// status the same.
TEST_F(PageTextTest, EachLossOnceSeenKeepsThePageText)
{
    // Both menus have the same marks and differ only by "../" in their paths, so each resembles
    // the other. Only an exact match tells whose block it is, which is why the first two rows list
    // them in both orders.
    const std::string menuTop = Js("menu(\"Projects/a.html\");\nmenu(\"Projects/b.html\");\n");
    const std::string menuSub = Js("menu(\"../Projects/a.html\");\nmenu(\"../Projects/b.html\");\n");
    // Its begin mark is that of the menu, and its end mark starts with the menu's end mark, so the
    // marks alone do not keep the two scripts' blocks apart.
    const std::string stats = Js("stats(\"site-4711\");\n", "</script><!-- stats -->\n");
    const std::string menu = Js("showMenu(\"chromemenu\");\n");
    // The blocks of the two rows numbered 3 share the first line with this script except for the
    // number in it, and have other calls after it. That is near enough to name this script and not
    // menu.js, but not to be replaced without --replace-unlike.
    const std::string tracker = Js("var pageTracker = _gat._getTracker(\"UA-1234567-1\");\n"
                                   "pageTracker._trackPageview();\n");
    // The rows are filled by position, so the order of these fields is part of the table. The last
    // two have defaults and can be left out; a row that sets runs has to give bLink too.
    struct Row {
        const char* name;
        // The order matters, as the scripts are passed to the program in it.
        std::vector<std::pair<std::string, std::string>> scripts; // in list order
        std::string page;
        std::vector<std::string> args;
        std::string after; // the page after the run
        int status;
        // An empty text means that nothing at all may be written to stderr.
        std::string err; // "site/" stands for the row's site
        // Adds q.html as a link to p.html, so that one page is met under two names.
        bool bLink = false;
        // The last row needs later runs: its page has <a> without an end, and the first run can
        // bring in "</a>" as part of the text of e.js. The runs after it meet that line and must
        // not take it as the end of a block for a.js.
        int runs = 1;
    } rows[] = {
        {"1. an exact copy of a later script keeps it, not the first similar one",
         {{"menu-top.js", menuTop}, {"menu-sub.js", menuSub}},
         "<p>sub</p>\n" + menuSub,
         {},
         "<p>sub</p>\n" + menuSub,
         0,
         ""},
        {"1. and the other way round",
         {{"menu-sub.js", menuSub}, {"menu-top.js", menuTop}},
         "<p>top</p>\n" + menuTop,
         {},
         "<p>top</p>\n" + menuTop,
         0,
         ""},
        {"2. a block does not swallow page text and the block after it",
         {{"menu.js", menu}, {"stats.js", stats}},
         stats + "<p>keep me</p>\n" + Js("showMenu(\"chromemenu1\");\n"),
         {},
         stats + "<p>keep me</p>\n" + menu,
         0,
         ""},
        {"2. nor when unlike blocks are replaced",
         {{"menu.js", menu}, {"stats.js", stats}},
         Js("counter();\nhits++;\n", "</script><!-- stats -->\n") + "<p>keep me</p>\n" + menu,
         {"--replace-unlike"},
         stats + "<p>keep me</p>\n" + menu,
         0,
         ""},
        {"3. an unlike block is named after the script it resembles",
         {{"menu.js", menu}, {"tracker.js", tracker}},
         Js("var pageTracker = _gat._getTracker(\"UA-7654321-9\");\npageTracker._initData();\n"
            "pageTracker._trackEvent(\"start\");\n"),
         {},
         Js("var pageTracker = _gat._getTracker(\"UA-7654321-9\");\npageTracker._initData();\n"
            "pageTracker._trackEvent(\"start\");\n"),
         1,
         "site/p.html:1: warning: block unlike tracker.js left unchanged\n"},
        {"3. and given to it when unlike blocks are replaced",
         {{"menu.js", menu}, {"tracker.js", tracker}},
         Js("var pageTracker = _gat._getTracker(\"UA-7654321-9\");\npageTracker._initData();\n"
            "pageTracker._trackEvent(\"start\");\n"),
         {"--replace-unlike"},
         tracker,
         0,
         ""},
        {"4. text before a begin mark on its line stays",
         {{"menu.js", menu}},
         "<td>keep this</td> " + Js("showMenu(\"chromemenu1\");\n"),
         {},
         "<td>keep this</td> " + menu,
         0,
         ""},
        {"4. a byte-order mark before a mark on line 1 stays",
         {{"menu.js", menu}},
         "\xEF\xBB\xBF" + Js("showMenu(\"chromemenu1\");\n"),
         {},
         "\xEF\xBB\xBF" + menu,
         0,
         ""},
        {"4. text after an end mark on its line stays",
         {{"menu.js", Js("showMenu(\"chromemenu\");\n", "</script>")}},
         Js("showMenu(\"chromemenu1\");\n", "</script> more text\n"),
         {},
         Js("showMenu(\"chromemenu\");\n", "</script> more text\n"),
         0,
         ""},
        {"5. an end mark as the page's last bytes",
         {{"menu.js", menu}},
         Js("showMenu(\"chromemenu1\");\n", "</script>"),
         {},
         Js("showMenu(\"chromemenu\");\n", "</script>"),
         0,
         ""},
        {"5. an end mark with blanks after it at the page's end",
         {{"menu.js", menu}},
         Js("showMenu(\"chromemenu1\");\n", "</script> \t"),
         {},
         Js("showMenu(\"chromemenu\");\n", "</script> \t"),
         0,
         ""},
        {"6. an edited one-line script reaches its copies on the first run",
         {{"chrome.js", Js("cssdropdown.startchrome(\"chromemenu2\")\n")}},
         Js("cssdropdown.startchrome(\"chromemenu\")\n") + "<p>text</p>\n",
         {},
         Js("cssdropdown.startchrome(\"chromemenu2\")\n") + "<p>text</p>\n",
         0,
         ""},
        {"7. a script whose marks are indented is taken",
         {{"indented.js", "\t<script type=\"text/javascript\">\n\tshowMenu();\n\t</script>\n"}},
         "<body>\n\t<script type=\"text/javascript\">\n\tshowMenu(1);\n\t</script>\n</body>\n",
         {},
         "<body>\n\t<script type=\"text/javascript\">\n\tshowMenu();\n\t</script>\n</body>\n",
         0,
         ""},
        {"8. a page reached twice is updated once",
         {{"menu.js", menu}},
         Js("showMenu(\"chromemenu1\");\n"),
         {"--warn"},
         menu,
         0,
         "site/q.html: warning: the same page as site/p.html, updated already\n",
         true},
        {"9. an unclosed begin mark does not take text written later for another script",
         {{"a.js", "<a>\nx\ny\n</a>\n"}, {"e.js", "<e>\nx\ny\n</a>\n</e>\n"}},
         "<a>\n<e>\n</e>\n",
         {},
         "<a>\n<e>\nx\ny\n</a>\n</e>\n",
         0,
         "",
         false,
         3},
    };
    int nRow = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has a site and scripts of its own, and so digests of its own.
        const std::string at = "r" + std::to_string(++nRow) + "/";
        // The paths are relative to root, where Run starts the program, so messages name pages as
        // r1/site/p.html.
        std::vector<std::string> args = {"--folder", at + "site/", "--extensions", "html"};
        for (const auto& script : row.scripts) {
            // Write makes the row's folders on the way, so nothing has to be set up before it.
            Write(at + "scripts/" + script.first, script.second);
            args.push_back("--script");
            args.push_back(at + "scripts/" + script.first);
        }
        // The row's own options come after the scripts.
        args.insert(args.end(), row.args.begin(), row.args.end());
        Write(at + "site/p.html", row.page);
        if (row.bLink) {
            // The target is read from the link's own folder, so it is plain "p.html" without the
            // row's prefix. If the link cannot be made, the whole test ends here.
            ASSERT_EQ(0, symlink("p.html", Path(at + "site/q.html").c_str()));
        }
        // Only the result of the last run is kept and compared.
        CliResult r;
        for (int run = 0; run < row.runs; ++run)
            r = Run(args);
        EXPECT_EQ(row.after, Read(at + "site/p.html"));
        EXPECT_EQ(row.status, r.status);
        std::string err = row.err;
        // Each "site/" gets the row's folder in front. In row 14 "site/q.html" becomes
        // "r14/site/q.html", and the search goes on 4 + 5 characters after the place of the
        // insert, just past "r14/site/". Starting any earlier could find the same "site/" again
        // and never end.
        for (size_t i = err.find("site/"); i != std::string::npos; i = err.find("site/", i + at.size() + 5))
            err.insert(i, at);
        EXPECT_EQ(err, r.err);
        // A second run changes nothing.
        CliResult again = Run(args);
        EXPECT_EQ(row.after, Read(at + "site/p.html"));
        // The status has to repeat as well: a block left unchanged as unlike is still there and
        // gives 1 again.
        EXPECT_EQ(row.status, again.status);
    }
}

} // namespace
