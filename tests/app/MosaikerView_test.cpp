// The report view on its own: where each line is drawn, the scroll sizes
// from the report metrics and the font, and when scroll bars show.
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "AppTest.h"

namespace {

// A report is a list of these, in report order: Fill hands each one to the document, and the view
// turns it into rows. The pointers are borrowed, so the strings behind them must outlive the Fill
// call.
struct Entry {
    const char* folder;
    const char* file;
    std::vector<const char*> scripts;
};
struct Line {
    int x;
    int row; // y in line heights
    const char* text;
};
struct DrawCase {
    const char* name;
    std::vector<Entry> report;
    std::vector<Line> lines;
};

// A folder row appears only where the folder differs from the one before it, with nothing sorted
// or merged. The comparison starts from an empty folder, which is why a first entry with an empty
// one begins at row 0 with its file.
const DrawCase kDrawCases[] = {
    {"one entry with two scripts",
     {{"/site/", "index.html", {"/js/a.js", "/js/b.js"}}},
     {{0, 0, "/site/"}, {20, 1, "index.html"}, {40, 2, "/js/a.js"}, {40, 3, "/js/b.js"}}},
    {"one folder line for consecutive entries of a folder",
     {{"/site/", "a.html", {}}, {"/site/", "b.html", {"/js/a.js"}}},
     {{0, 0, "/site/"}, {20, 1, "a.html"}, {20, 2, "b.html"}, {40, 3, "/js/a.js"}}},
    {"a folder that comes back is shown again",
     {{"/A/", "a1.html", {}}, {"/B/", "b1.html", {}}, {"/A/", "a2.html", {}}},
     {{0, 0, "/A/"},
      {20, 1, "a1.html"},
      {0, 2, "/B/"},
      {20, 3, "b1.html"},
      {0, 4, "/A/"},
      {20, 5, "a2.html"}}},
    {"a first entry with an empty folder has no folder line",
     {{"", "loose.html", {"/js/a.js"}}},
     {{20, 0, "loose.html"}, {40, 1, "/js/a.js"}}},
    {"an empty report draws nothing", {}, {}},
};

class ReportViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // Replaces the whole report. Scripts attach to the source added last, so each entry's scripts
    // must go in before the next AddSource.
    void Fill(const std::vector<Entry>& report)
    {
        Doc()->ClearReport();
        for (const Entry& e : report) {
            Doc()->AddSource(e.folder, e.file);
            for (const char* s : e.scripts)
                Doc()->AddScriptToLastSource(s);
        }
    }
    QAbstractScrollArea* Area() const { return qobject_cast<QAbstractScrollArea*>(AfxGetWidget(View())); }
    // Paints until the scroll bars stop changing, as the window would.
    void Repaint()
    {
        // Showing a scroll bar changes the client area, which can change the sizes again. Three
        // passes are a fixed bound; nothing here checks that the bars have settled.
        for (int i = 0; i < 3; ++i) {
            View()->UpdateWindow();
            Pump();
        }
    }
};

TEST_F(ReportViewTest, DrawsEachLineAtItsIndentAndRow)
{
    int h = View()->m_nLineHeight;
    // With a height of 0 every expected y would be 0, and the row checks would prove nothing.
    ASSERT_GT(h, 0);
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.name);
        Fill(c.report);
        // Made after Fill, so the records hold only what the UpdateWindow below draws.
        TextOutRecorder recorder;
        View()->UpdateWindow();
        // The loop indexes both lists by the same i, so a difference in length must end the test
        // here.
        ASSERT_EQ(recorder.records.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(recorder.records[i].x, c.lines[i].x) << i;
            EXPECT_EQ(recorder.records[i].y, c.lines[i].row * h) << i;
            EXPECT_EQ(recorder.records[i].text, c.lines[i].text) << i;
        }
        // The total height covers the lines exactly.
        EXPECT_EQ(View()->GetTotalSize().cy, (int)c.lines.size() * h);
    }
}

TEST_F(ReportViewTest, WidthIsTheWidestIndentedLine)
{
    Fill({});
    View()->UpdateScrollSizes();
    // Without text only the indents count: max(0, 20, 40) = 40.
    EXPECT_EQ(View()->GetTotalSize(), CSize(40, 0));

    std::string folder(30, 'f'), file(12, 'n'), script(50, 's');
    Fill({{folder.c_str(), file.c_str(), {script.c_str()}}});
    // Set after Fill and before UpdateScrollSizes, so the sizes come from these numbers and not
    // from the font: 30 * 7 = 210, 20 + 12 * 7 = 104, 40 + 50 * 7 = 390, and three rows of 10 make
    // 30.
    View()->m_nCharWidth = 7;
    View()->m_nLineHeight = 10;
    View()->UpdateScrollSizes();
    EXPECT_EQ(View()->GetTotalSize(), CSize(390, 30)); // max(210, 104, 390)

    // The line step across is the whole width.
    int mode;
    SIZE total, page, line;
    View()->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(mode, MM_TEXT);
    EXPECT_EQ(line.cx, 390);
    EXPECT_EQ(line.cy, 10);
}

TEST_F(ReportViewTest, ShortReportShowsNoScrollBars)
{
    Fill({{"/site/", "index.html", {"/js/a.js"}}});
    Repaint();
    EXPECT_FALSE(Area()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(Area()->verticalScrollBar()->isVisible());
}

TEST_F(ReportViewTest, TallReportPagesByTheClientHeight)
{
    // Filled completely before the report takes any c_str(): a later push_back could move the
    // strings and leave those pointers dangling.
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("page" + std::to_string(i) + ".html");
    std::vector<Entry> report;
    for (const std::string& n : names)
        report.push_back({"/site/", n.c_str(), {}});
    Fill(report);
    Repaint();
    QScrollBar* vbar = Area()->verticalScrollBar();
    CRect client;
    View()->GetClientRect(&client);
    EXPECT_TRUE(vbar->isVisible());
    EXPECT_FALSE(Area()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(vbar->pageStep(), client.Height());
    EXPECT_EQ(vbar->singleStep(), View()->m_nLineHeight);
    // 200 files and their one folder row make 201 rows.
    EXPECT_EQ(vbar->maximum(), 201 * View()->m_nLineHeight - client.Height());

    // Scrolled, the lines move up by the scroll position; only those in the
    // window are drawn.
    int h = View()->m_nLineHeight;
    vbar->setValue(h * 10);
    TextOutRecorder recorder;
    View()->Invalidate();
    View()->UpdateWindow();
    EXPECT_EQ(View()->GetScrollPosition(), CPoint(0, h * 10));
    ASSERT_FALSE(recorder.records.empty());
    EXPECT_EQ(recorder.records.front().y, h * 10);
    // Row 0 is the folder, so page n is on row n + 1 and row 10 holds page9.
    EXPECT_EQ(recorder.records.front().text, "page9.html");
    // Rounded up, as a row cut off at the bottom is drawn too: a height of 105 with rows of 10
    // gives 11.
    EXPECT_EQ(recorder.records.size(), (size_t)((client.Height() + h - 1) / h));
}

} // namespace
