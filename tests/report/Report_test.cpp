// The report model: entries and the metrics the view sizes itself by.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <cstdio>

#include "MosaikerDoc.h"
#include "Printable.h"
#include "ReportStore.h"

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

// A short report, all of it in memory, gives every range of its lines as
// the whole list has them, each entry back as it was added, and the metrics
// of the lines it holds, whatever the mix of plain entries and entries with
// more to say.
TEST(ReportTest, AShortReportGivesEveryRangeOfItsLines)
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

namespace {

// Every field of an entry, each byte shown, so that two entries compare as
// texts and a difference reads at once.
std::string Fields(const CSource& source)
{
    auto text = [](const CString& str) {
        std::string out = "\"";
        for (unsigned char c : str.str()) {
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += (char)c;
            }
        }
        return out + "\"";
    };
    std::string out = "folder " + text(source.m_strFolder) + " file " + text(source.m_strFileName) + "\n";
    for (int j = 0; j < source.m_scriptPaths.GetSize(); ++j)
        out += " script " + text(source.m_scriptPaths.GetAt(j)) + "\n";
    out += " state " + std::to_string(source.m_nState) + " changed " + std::to_string(source.m_bChanged) +
           " failure " + text(source.m_strFailure) + "\n";
    for (int j = 0; j < source.m_warnings.GetSize(); ++j) {
        const CReportWarning& w = source.m_warnings.GetAt(j);
        out += " warning " + std::to_string(w.m_nLine) + " " + text(w.m_strText) + " " +
               std::to_string(w.m_bUnlike) + "\n";
    }
    out += " unlike " + std::to_string(source.m_nUnlike) + "\n";
    for (int j = 0; j < source.m_unlikeBlocks.GetSize(); ++j) {
        const CReportUnlike& u = source.m_unlikeBlocks.GetAt(j);
        out += " unlike block " + std::to_string(u.m_nBeginLine) + "-" + std::to_string(u.m_nEndLine) + " " +
               text(u.m_strLikest) + " " + std::to_string(u.m_nScore) + "\n";
    }
    out += " diff " + text(source.m_strDiff) + "\n";
    for (int j = 0; j < source.m_editedBlocks.GetSize(); ++j) {
        const CReportEdited& e = source.m_editedBlocks.GetAt(j);
        out += " edited " + std::to_string(e.m_nBeginLine) + "-" + std::to_string(e.m_nEndLine) + " " +
               text(e.m_strScript) + " " + text(e.m_strScriptFile) + " " + text(e.m_strSince) + " " +
               text(e.m_strWritten) + " " + std::to_string(e.m_nWrittenLines) + " " + text(e.m_strCurrent) +
               " " + std::to_string(e.m_nCurrentLines) + "\n";
    }
    return out;
}

std::vector<std::string> Texts(const std::vector<CReportLine>& lines)
{
    std::vector<std::string> texts;
    for (const CReportLine& line : lines)
        texts.push_back(std::to_string(line.m_nKind) + " " + line.m_strText.str());
    return texts;
}

// A run's entries of every kind, the same for a seed: plain pages, pages
// left as they were, failed pages with warnings, blocks left unlike, a diff,
// blocks edited by hand, folders that could not be listed (one in the folder
// of the entry before it, without a failure, has no line at all), names
// holding any byte, and folders that change now and then, at a block's
// start too. nLate[i] of entry i's scripts come by AddScriptToLast.
struct CRun {
    std::vector<std::unique_ptr<CSource>> entries;
    std::vector<int> nLate;
};

CRun MakeRun(int nEntries, unsigned nSeed)
{
    CRun run;
    unsigned nRand = nSeed;
    auto next = [&nRand](unsigned n) {
        nRand = nRand * 1103515245u + 12345u;
        return (nRand >> 16) % n;
    };
    const char* scripts[] = {"/x/nav.js", "/x/foot.js", "/x/stats.js", "/y/a\nb.js"};
    int nFolder = 0;
    for (int i = 0; i < nEntries; ++i) {
        if (next(4) == 0)
            nFolder = (int)next(6);
        CString strFolder;
        strFolder.Format("/site/f%d/", nFolder);
        if (nFolder == 5)
            strFolder = CString("/site/\x01odd\n/", 12);
        CString strName;
        strName.Format("page%d.html", i);
        std::unique_ptr<CSource> pSource(new CSource(strFolder, strName));
        CSource& s = *pSource;
        s.m_nState = SOURCE_CHANGED;
        s.m_bChanged = TRUE;
        const unsigned nScripts = next(4);
        for (unsigned j = 0; j < nScripts; ++j)
            s.m_scriptPaths.Add(scripts[next(4)]);
        int nLate = 0;
        switch (next(12)) {
        case 0:
            s.m_nState = SOURCE_UNCHANGED;
            s.m_bChanged = FALSE;
            break;
        case 1:
            s.m_nState = SOURCE_FAILED;
            s.m_strFailure = "read-only";
            s.m_warnings.Add(CReportWarning{3, "begin mark of nav.js inside the block", FALSE});
            s.m_warnings.Add(CReportWarning{0, "leads outside", FALSE});
            break;
        case 2:
            s.m_nUnlike = 2;
            s.m_scriptPaths.Add("unlike: lines 4-9");
            s.m_unlikeBlocks.Add(CReportUnlike{4, 9, "/x/nav.js", 412});
            s.m_unlikeBlocks.Add(CReportUnlike{-1, INT_MAX, "", 0});
            s.m_warnings.Add(CReportWarning{4, "block like none of its scripts", TRUE});
            break;
        case 3:
            s.m_strDiff = CString("--- a\n+++ b\n@@ -1 +1 @@\n-old\0x\n+new\n", 36);
            break;
        case 4:
            s.m_editedBlocks.Add(
                CReportEdited{7, 12, "nav", "/x/nav.js", "2026-12-22",
                              "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 6,
                              "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210", INT_MIN});
            s.m_warnings.Add(CReportWarning{7, "nav edited by hand", FALSE});
            break;
        case 5:
            s.m_strFileName.Empty();
            s.m_nState = next(2) ? SOURCE_FAILED : SOURCE_PENDING;
            s.m_bChanged = FALSE;
            if (s.m_nState == SOURCE_FAILED)
                s.m_strFailure = "cannot be listed: gone";
            break;
        case 6:
            s.m_strFileName = CString("n\0ul\tl\xe6\x97\xa5.htm", 12);
            break;
        default:
            break;
        }
        // The last entry of a block gets its scripts late, as an Undo's
        // report adds them under a page, and so do others now and then.
        if (!s.m_strFileName.IsEmpty() && (i % 64 == 63 || next(8) == 0))
            nLate = 1 + (int)next(3);
        for (int j = 0; j < nLate; ++j)
            s.m_scriptPaths.Add(scripts[(i + j) % 4]);
        run.entries.push_back(std::move(pSource));
        run.nLate.push_back(nLate);
    }
    return run;
}

// The run into report as a run fills it: each entry, then its late scripts.
void Fill(CReportStore& report, const CRun& run)
{
    CSource source;
    for (size_t i = 0; i < run.entries.size(); ++i) {
        const CSource& entry = *run.entries[i];
        const int nEarly = entry.m_scriptPaths.GetSize() - run.nLate[i];
        source.m_strFolder = entry.m_strFolder;
        source.m_strFileName = entry.m_strFileName;
        source.m_scriptPaths.RemoveAll();
        for (int j = 0; j < nEarly; ++j)
            source.m_scriptPaths.Add(entry.m_scriptPaths.GetAt(j));
        source.m_nState = entry.m_nState;
        source.m_bChanged = entry.m_bChanged;
        source.m_strFailure = entry.m_strFailure;
        source.m_warnings.Copy(entry.m_warnings);
        source.m_nUnlike = entry.m_nUnlike;
        source.m_unlikeBlocks.Copy(entry.m_unlikeBlocks);
        source.m_strDiff = entry.m_strDiff;
        source.m_editedBlocks.Copy(entry.m_editedBlocks);
        ASSERT_TRUE(report.Add(source)) << i;
        for (int j = nEarly; j < entry.m_scriptPaths.GetSize(); ++j)
            ASSERT_TRUE(report.AddScriptToLast(entry.m_scriptPaths.GetAt(j))) << i;
    }
}

// The report gives what the entries themselves give: their lines in each
// way (AppendReportLines), its text, every entry, state and path, the
// window's metrics, and each range of lines as the slice of them all.
void ExpectSameAs(const CReportStore& report, const std::vector<std::unique_ptr<CSource>>& entries)
{
    ASSERT_EQ((int)entries.size(), report.GetSize());
    for (ReportStyle style : {REPORT_STYLE_WINDOW, REPORT_STYLE_CONSOLE, REPORT_STYLE_CONSOLE_CHECK}) {
        std::vector<CReportLine> expected;
        CString strPrevFolder;
        for (const std::unique_ptr<CSource>& pEntry : entries)
            AppendReportLines(*pEntry, style, strPrevFolder, expected);
        EXPECT_EQ(Texts(expected), Texts(report.GetAllLines(style))) << "style " << style;
    }
    std::vector<CReportLine> all;
    CString strPrevFolder;
    CReportMetrics metrics;
    for (const std::unique_ptr<CSource>& pEntry : entries)
        AppendReportLines(*pEntry, REPORT_STYLE_WINDOW, strPrevFolder, all);
    std::string strText;
    for (const CReportLine& line : all) {
        strText += std::string(4 * (size_t)line.GetLevel(), ' ') + line.m_strText.str() + "\n";
        int& nMax = line.m_nKind == REPORT_FOLDER ? metrics.m_nMaxFolder
                    : line.m_nKind == REPORT_FILE ? metrics.m_nMaxFileName
                                                  : metrics.m_nMaxScriptPath;
        nMax = std::max(nMax, line.m_strText.GetLength());
    }
    EXPECT_EQ(strText, GetReportText(report).str());
    EXPECT_EQ((int)all.size(), report.GetLineCount());
    EXPECT_EQ(metrics.m_nMaxFolder, report.GetMetrics().m_nMaxFolder);
    EXPECT_EQ(metrics.m_nMaxFileName, report.GetMetrics().m_nMaxFileName);
    EXPECT_EQ(metrics.m_nMaxScriptPath, report.GetMetrics().m_nMaxScriptPath);

    // Read as the failures' list reads them: the state, then the entry.
    for (int i = 0; i < report.GetSize(); ++i) {
        const CSource& entry = *entries[(size_t)i];
        ASSERT_EQ(entry.m_nState, report.GetState(i)) << i;
        CSource source;
        report.GetSource(i, source);
        ASSERT_EQ(Fields(entry), Fields(source)) << i;
        ASSERT_EQ((entry.m_strFolder + entry.m_strFileName).str(), report.GetPath(i).str()) << i;
    }
    // Read backwards too, a block at a time from its end.
    for (int i = report.GetSize() - 1; i >= 0; i -= 37) {
        CSource source;
        report.GetSource(i, source);
        ASSERT_EQ(Fields(*entries[(size_t)i]), Fields(source)) << i;
    }

    const std::vector<std::string> texts = Texts(all);
    const int nLines = (int)texts.size();
    for (int nFirst = -2; nFirst <= nLines + 1; ++nFirst) {
        for (int nCount : {0, 1, 5, 200}) {
            std::vector<CReportLine> lines;
            report.GetLines(nFirst, nCount, lines);
            const int nFrom = std::min(std::max(nFirst, 0), nLines);
            const int nTo = nCount <= 0 ? nFrom : std::min(nLines, nFrom + nCount);
            ASSERT_EQ(std::vector<std::string>(texts.begin() + nFrom, texts.begin() + nTo), Texts(lines))
                << nFirst << " " << nCount;
        }
    }
    std::vector<CReportLine> lines;
    report.GetLines(0, nLines, lines);
    EXPECT_EQ(texts, Texts(lines));
}

// A report of thousands of entries, most of them written out a block at a
// time, gives back what the same entries give kept in memory.
TEST(ReportTest, TheSpilledReportGivesWhatItsEntriesGive)
{
    for (int nEntries : {1, 63, 64, 65, 128, 3001}) {
        SCOPED_TRACE(nEntries);
        CRun run = MakeRun(nEntries, (unsigned)nEntries);
        CReportStore report;
        Fill(report, run);
        ExpectSameAs(report, run.entries);
    }
}

// A block of entries without a line of their own (folders that could not
// be listed, in the folder of the entry before) starts at the line the next
// block starts at: a range from there still starts at the right entry.
TEST(ReportTest, BlocksOfEntriesWithoutLinesKeepTheRangesRight)
{
    CRun run = MakeRun(70, 7);
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<CSource> pSource(new CSource(run.entries.back()->m_strFolder, ""));
        run.entries.push_back(std::move(pSource));
        run.nLate.push_back(0);
    }
    CRun more = MakeRun(90, 8);
    for (size_t i = 0; i < more.entries.size(); ++i) {
        run.entries.push_back(std::move(more.entries[i]));
        run.nLate.push_back(more.nLate[i]);
    }
    CReportStore report;
    Fill(report, run);
    ExpectSameAs(report, run.entries);
}

// Modify changes the one entry, wherever its block is, and the lines after
// it follow: a folder changed on a block's last entry shows, or not, on the
// next block's first.
TEST(ReportTest, ModifyChangesOneEntryOfASpilledReport)
{
    CRun run = MakeRun(1000, 3);
    CReportStore report;
    Fill(report, run);
    const struct {
        int i;
        const char* folder;
    } changes[] = {{200, nullptr}, {383, "/elsewhere/"}, {447, nullptr}, {959, "/end/"}, {999, "/last/"}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.i);
        auto change = [&c](CSource& source) {
            if (c.folder)
                source.m_strFolder = c.folder;
            source.m_strFileName = "renamed.html";
            source.m_scriptPaths.Add("/x/new.js");
            source.m_nState = SOURCE_FAILED;
            source.m_strFailure = "changed";
            source.m_warnings.Add(CReportWarning{9, "a warning more", FALSE});
        };
        change(*run.entries[(size_t)c.i]);
        report.Modify(c.i, change);
        CSource source;
        report.GetSource(c.i, source);
        EXPECT_EQ(Fields(*run.entries[(size_t)c.i]), Fields(source));
        ExpectSameAs(report, run.entries);
    }
    // The folder of the next entry's block given to the entry before it: the
    // folder line between them goes.
    report.Modify(448, [&run](CSource& source) { source.m_strFolder = run.entries[449]->m_strFolder; });
    run.entries[448]->m_strFolder = run.entries[449]->m_strFolder;
    ExpectSameAs(report, run.entries);
}

// A new run starts an empty report, which fills as the first did.
TEST(ReportTest, AClearedReportIsEmptyAndFillsAgain)
{
    CRun first = MakeRun(500, 1);
    CReportStore report;
    Fill(report, first);
    report.Clear();
    EXPECT_EQ(0, report.GetSize());
    EXPECT_EQ(0, report.GetLineCount());
    EXPECT_EQ(0, report.GetMetrics().m_nMaxFolder);
    EXPECT_EQ(0, report.GetMetrics().m_nMaxFileName);
    EXPECT_EQ(0, report.GetMetrics().m_nMaxScriptPath);
    EXPECT_TRUE(report.GetAllLines().empty());
    EXPECT_EQ(std::string(), GetReportText(report).str());
    std::vector<CReportLine> lines{CReportLine{REPORT_FILE, "left over"}};
    report.GetLines(0, 10, lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(report.AddScriptToLast("/x/nav.js"));

    CRun second = MakeRun(300, 2);
    Fill(report, second);
    ExpectSameAs(report, second.entries);
}

// Where the temporary file takes no more (here a limit on the size of any
// file this process writes), the blocks it cannot take stay in memory: no
// entry is lost, whether the file took none or some of them.
TEST(ReportTest, BlocksTheFileCannotTakeStayInMemory)
{
    for (rlim_t nLimit : {(rlim_t)0, (rlim_t)20000}) {
        SCOPED_TRACE(nLimit);
        CRun run = MakeRun(2000, 5);
        CReportStore report;
        rlimit old{};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = nLimit;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
        Fill(report, run);
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &old));
        std::signal(SIGXFSZ, oldHandler);
        ExpectSameAs(report, run.entries);
    }
}

} // namespace
