// The report model: entries and the metrics the view sizes itself by.
#include <gtest/gtest.h>

#include "MosaikerDoc.h"

namespace {

// Checks the report document's metrics and its handling of scripts without an entry. Metrics()
// feeds a table row's entries into a fresh CMosaikerDoc and returns its line count and longest
// folder, file and script lengths. Scripts attach to the most recently added source, so a source
// has to come before its scripts.
struct Entry {
    const char* folder;
    const char* file;
    std::vector<const char*> scripts;
};

CReportMetrics Metrics(const std::vector<Entry>& entries)
{
    CMosaikerDoc doc;
    for (const Entry& e : entries) {
        // EXPECT is used because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(doc.AddSource(e.folder, e.file));
        for (const char* s : e.scripts)
            EXPECT_TRUE(doc.AddScriptToLastSource(s));
    }
    return doc.GetReportMetrics();
}

// A folder line is counted when the folder differs from the previous entry's, so A, B, A gives 3 +
// 3 = 6 lines, while an empty first folder adds none. Lengths are in bytes: the two characters
// take 6, plus 5 for ".html", making 11.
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
    // Clearing also drops the last source, so a script is refused again.
    EXPECT_FALSE(doc.AddScriptToLastSource("/s.js"));
}

} // namespace
