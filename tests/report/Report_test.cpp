// The report model: entries and the metrics the view sizes itself by.
#include <gtest/gtest.h>

#include "MosaikerDoc.h"
#include "Printable.h"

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
    EXPECT_EQ(0, doc.m_sources.GetSize());
    EXPECT_FALSE(doc.AddScriptToLastSource("/s.js"));
    doc.AddSource("/f/", "a.html");
    EXPECT_TRUE(doc.AddScriptToLastSource("/s.js"));
    doc.ClearReport();
    EXPECT_EQ(0, doc.m_sources.GetSize());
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
    CSource* pSource = static_cast<CSource*>(doc.m_sources.GetAt(0));
    pSource->m_scriptPaths.Add("/s\n.js");
    pSource->m_nState = SOURCE_FAILED;
    pSource->m_strFailure = "script missing /s\n.js";
    pSource->m_warnings.Add(CReportWarning{3, "begin mark of s\n.js inside the block", FALSE});
    ASSERT_TRUE(doc.AddSource("/g\001/", ""));
    pSource = static_cast<CSource*>(doc.m_sources.GetAt(1));
    pSource->m_warnings.Add(CReportWarning{0, "leads outside", FALSE});
    std::vector<std::string> window, console;
    for (const CReportLine& line : GetReportLines(doc.m_sources))
        window.push_back(std::string(line.m_strText));
    for (const CReportLine& line : GetReportLines(doc.m_sources, REPORT_STYLE_CONSOLE))
        console.push_back(std::string(line.m_strText));
    EXPECT_EQ((std::vector<std::string>{"/f\\n/", "a\\tb.html", "/s\\n.js", "failed: script missing /s\\n.js",
                                        "warning: line 3: begin mark of s\\n.js inside the block", "/g\\001/",
                                        "warning: leads outside"}),
              window);
    EXPECT_EQ((std::vector<std::string>{"/f\\n/", "a\\tb.html", "/s\\n.js"}), console);
}

} // namespace
