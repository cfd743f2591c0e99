// The report model: entries and the metrics the view sizes itself by.
#include <gtest/gtest.h>

#include "MosaikerDoc.h"
#include "Printable.h"
#include "ReportStore.h"

namespace {

struct Entry {
    const char* folder;
    const char* file;
    std::vector<const char*> scripts;
};

CReportMetrics Metrics(const std::vector<Entry>& entries)
{
    CMosaikerDoc doc;
    for (const Entry& e : entries) {
        EXPECT_TRUE(doc.AddSource(e.folder, e.file));
        for (const char* s : e.scripts)
            EXPECT_TRUE(doc.AddScriptToLastSource(s));
    }
    return doc.GetReportMetrics();
}

TEST(ReportTest, MetricsCountLinesAsTheViewDrawsThem)
{
    struct Row {
        const char* name;
        std::vector<Entry> entries;
        int lines, folder, file, script;
    } rows[] = {
        {"empty", {}, 0, 0, 0, 0},
        {"one entry", {{"/a/b/c/", "index.html", {}}}, 2, 7, 10, 0},
        {"one folder shared",
         {{"/f/", "a.htm", {"/s/x.js", "/s/yy.js"}}, {"/f/", "b.htm", {"/s/x.js"}}},
         6,
         3,
         5,
         8},
        {"folders A, B, A", {{"/aa/", "1", {}}, {"/bbbb/", "2", {}}, {"/aa/", "3", {}}}, 6, 6, 1, 0},
        {"empty first folder", {{"", "x.html", {}}, {"/f/", "y.html", {}}}, 3, 3, 6, 0},
        {"one script twice", {{"/f/", "a", {"/s.js", "/s.js"}}}, 4, 3, 1, 5},
        {"double-byte name", {{"/f/", "\xe6\x97\xa5\xe6\x9c\xac.html", {}}}, 2, 3, 11, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CReportMetrics m = Metrics(row.entries);
        EXPECT_EQ(row.lines, m.m_nLines);
        EXPECT_EQ(row.folder, m.m_nMaxFolder);
        EXPECT_EQ(row.file, m.m_nMaxFileName);
        EXPECT_EQ(row.script, m.m_nMaxScriptPath);
    }
}

TEST(ReportTest, ClearAndScriptsWithoutEntry)
{
    CMosaikerDoc doc;
    doc.ClearReport();
    EXPECT_EQ(0, doc.m_report.GetSize());
    EXPECT_FALSE(doc.AddScriptToLastSource("/s.js"));
    doc.AddSource("/f/", "a.html");
    EXPECT_TRUE(doc.AddScriptToLastSource("/s.js"));
    doc.ClearReport();
    EXPECT_EQ(0, doc.m_report.GetSize());
    EXPECT_FALSE(doc.AddScriptToLastSource("/s.js"));
}

// Control characters are escaped as C writes them and a backslash doubled,
// so that a printed name is one line and reads back to its bytes alone.
TEST(ReportTest, NamesArePrintedWithTheirControlCharactersEscaped)
{
    struct Row {
        std::string name, printed, diff;
    } rows[] = {
        {"site/a.html", "site/a.html", "site/a.html"},
        {"site/a\nb.html", "site/a\\nb.html", "\"site/a\\nb.html\""},
        {"a\tb", "a\\tb", "\"a\\tb\""},
        {"\r\x01\x1f\x7f.", "\\015\\001\\037\\177.", "\"\\015\\001\\037\\177.\""},
        {"back\\slash", "back\\\\slash", "\"back\\\\slash\""},
        {"say \"hi\"", "say \"hi\"", "say \"hi\""},
        {"\"quoted\"", "\"quoted\"", "\"\\\"quoted\\\"\""},
        {"\xe6\x97\xa5 \x80\xff", "\xe6\x97\xa5 \x80\xff", "\xe6\x97\xa5 \x80\xff"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.printed);
        EXPECT_EQ(row.printed, PrintableText(row.name));
        EXPECT_EQ(row.printed, std::string(PrintableText(CString(row.name.c_str()))));
        EXPECT_EQ(row.diff, DiffHeaderName(row.name));
    }
}

// Every line of the report that shows a name shows it escaped, in the
// window's lines and the console's.
TEST(ReportTest, TheReportsLinesShowNamesEscaped)
{
    CMosaikerDoc doc;
    ASSERT_TRUE(doc.AddSource("/f\n/", "a\tb.html"));
    doc.m_report.Modify(0, [](CSource& source) {
        source.m_scriptPaths.Add("/s\n.js");
        source.m_nState = SOURCE_FAILED;
        source.m_strFailure = "script missing /s\n.js";
        source.m_warnings.Add(CReportWarning{3, "begin mark of s\n.js inside the block", FALSE});
    });
    ASSERT_TRUE(doc.AddSource("/g\001/", ""));
    doc.m_report.Modify(1, [](CSource& source) {
        source.m_warnings.Add(CReportWarning{0, "leads outside", FALSE});
    });
    std::vector<std::string> window, console;
    for (const CReportLine& line : GetReportLines(doc.m_report))
        window.push_back(std::string(line.m_strText));
    for (const CReportLine& line : GetReportLines(doc.m_report, REPORT_STYLE_CONSOLE))
        console.push_back(std::string(line.m_strText));
    EXPECT_EQ((std::vector<std::string>{"/f\\n/", "a\\tb.html", "/s\\n.js", "failed: script missing /s\\n.js",
                                        "warning: line 3: begin mark of s\\n.js inside the block", "/g\\001/",
                                        "warning: leads outside"}),
              window);
    EXPECT_EQ((std::vector<std::string>{"/f\\n/", "a\\tb.html", "/s\\n.js"}), console);
}

} // namespace

namespace {

// The report kept compactly gives every range of its lines as the whole
// list has them, each entry back as it was added, and the metrics of the
// lines it holds, whatever the mix of plain entries and entries with more
// to say.
TEST(ReportTest, TheCompactReportGivesEveryRangeOfItsLines)
{
    CReportStore report;
    auto add = [&](const char* folder, const char* file, std::vector<const char*> scripts,
                   int nState = SOURCE_CHANGED, const char* failure = "", const char* warning = nullptr) {
        CSource source(folder, file);
        for (const char* s : scripts)
            source.m_scriptPaths.Add(s);
        source.m_nState = nState;
        source.m_bChanged = nState == SOURCE_CHANGED;
        source.m_strFailure = failure;
        if (warning)
            source.m_warnings.Add(CReportWarning{2, warning, FALSE});
        ASSERT_TRUE(report.Add(source));
    };
    add("/s/", "a.html", {"/x/nav.js", "/x/foot.js"});
    add("/s/", "b.html", {}, SOURCE_UNCHANGED);
    add("/s/sub/", "c.html", {"/x/nav.js"}, SOURCE_FAILED, "read-only");
    add("/s/sub/", "d.html", {"/x/foot.js"}, SOURCE_CHANGED, "", "begin mark of nav.js inside the block");
    add("/s/gone/", "", {}, SOURCE_FAILED, "cannot be listed: gone");
    add("/s/", "e.html", {"/x/nav.js"});
    ASSERT_TRUE(report.AddScriptToLast("/x/stats.js"));

    const std::vector<std::string> expected = {"/s/",
                                               "a.html",
                                               "/x/nav.js",
                                               "/x/foot.js",
                                               "b.html (unchanged)",
                                               "/s/sub/",
                                               "c.html",
                                               "/x/nav.js",
                                               "failed: read-only",
                                               "d.html",
                                               "/x/foot.js",
                                               "warning: line 2: begin mark of nav.js inside the block",
                                               "/s/gone/",
                                               "failed: cannot be listed: gone",
                                               "/s/",
                                               "e.html",
                                               "/x/nav.js",
                                               "/x/stats.js"};
    std::vector<std::string> all;
    for (const CReportLine& line : report.GetAllLines())
        all.push_back(line.m_strText.str());
    EXPECT_EQ(expected, all);
    ASSERT_EQ((int)expected.size(), report.GetLineCount());
    for (int nFirst = 0; nFirst <= (int)expected.size(); ++nFirst) {
        for (int nCount : {1, 3, 100}) {
            std::vector<CReportLine> lines;
            report.GetLines(nFirst, nCount, lines);
            std::vector<std::string> got;
            for (const CReportLine& line : lines)
                got.push_back(line.m_strText.str());
            const size_t nEnd = std::min(expected.size(), (size_t)(nFirst + nCount));
            EXPECT_EQ(std::vector<std::string>(expected.begin() + nFirst, expected.begin() + (long)nEnd), got)
                << nFirst << " " << nCount;
        }
    }
    CReportMetrics metrics = report.GetMetrics();
    EXPECT_EQ(8, metrics.m_nMaxFolder);      // "/s/gone/"
    EXPECT_EQ(18, metrics.m_nMaxFileName);   // "b.html (unchanged)"
    EXPECT_EQ(54, metrics.m_nMaxScriptPath); // the warning line
    CSource first;
    report.GetSource(0, first);
    EXPECT_EQ(CString("/s/a.html"), first.m_strFolder + first.m_strFileName);
    ASSERT_EQ(2, first.m_scriptPaths.GetSize());
    EXPECT_EQ(CString("/x/foot.js"), first.m_scriptPaths.GetAt(1));
    EXPECT_EQ(CString("/s/sub/c.html"), report.GetPath(2));
    EXPECT_EQ(SOURCE_FAILED, report.GetState(2));
}

} // namespace
