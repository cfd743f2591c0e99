// CScrollView: a scroll bar shows only while the total size exceeds the
// client area, taking room from the other direction as it does on Windows;
// ranges, page and line steps follow SetScrollSizes.
#include <QAbstractScrollArea>
#include <QScrollBar>

#include "ControlTest.h"
#include "View.h"

namespace {

class CPlainScrollView : public CScrollView {
public:
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {} // a member of the test, not on the heap
};

class ScrollViewTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(parent.Create());
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 1));
        AfxGetWidget(&parent)->show();
    }
    void TearDown() override
    {
        view.DestroyWindow();
        parent.DestroyWindow();
        GuiTest::TearDown();
    }
    QAbstractScrollArea* Area() { return qobject_cast<QAbstractScrollArea*>(AfxGetWidget(&view)); }

    CRecordingWnd parent;
    CPlainScrollView view;
};

TEST_F(ScrollViewTest, BarsShowOnlyWhenTheTotalExceedsTheClientArea)
{
    QSize full = Area()->maximumViewportSize();
    int cxBar = Area()->verticalScrollBar()->sizeHint().width();
    int cyBar = Area()->horizontalScrollBar()->sizeHint().height();
    const struct {
        const char* name;
        CSize total;
        bool h, v;
    } cases[] = {
        {"fits exactly", CSize(full.width(), full.height()), false, false},
        {"taller, narrow enough for the vertical bar", CSize(full.width() - cxBar, full.height() + 1), false,
         true},
        {"taller, too wide once the vertical bar shows", CSize(full.width() - cxBar + 1, full.height() + 1),
         true, true},
        {"wider only", CSize(full.width() + 1, full.height() - cyBar), true, false},
        {"empty", CSize(0, 0), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetScrollSizes(MM_TEXT, c.total, CSize(50, 40), CSize(5, 4));
        EXPECT_EQ(Area()->horizontalScrollBar()->isVisibleTo(Area()), c.h);
        EXPECT_EQ(Area()->verticalScrollBar()->isVisibleTo(Area()), c.v);
        CRect client;
        view.GetClientRect(&client);
        EXPECT_EQ(client.Width(), full.width() - (c.v ? cxBar : 0));
        EXPECT_EQ(client.Height(), full.height() - (c.h ? cyBar : 0));
        EXPECT_EQ(Area()->verticalScrollBar()->maximum(), c.v ? c.total.cy - client.Height() : 0);
        EXPECT_EQ(Area()->horizontalScrollBar()->maximum(), c.h ? c.total.cx - client.Width() : 0);
    }
}

TEST_F(ScrollViewTest, StepsAndScrollPositionFollowTheSizesGiven)
{
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(90, 80), CSize(9, 8));
    QScrollBar* v = Area()->verticalScrollBar();
    EXPECT_EQ(v->pageStep(), 80);
    EXPECT_EQ(v->singleStep(), 8);
    EXPECT_EQ(Area()->horizontalScrollBar()->pageStep(), 90);
    view.ScrollToPosition(CPoint(15, 25));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(15, 25));

    // Defaults: a page is a tenth of the total, a line a tenth of a page.
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    int mode;
    SIZE total, page, line;
    view.GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(CSize(page.cx, page.cy), CSize(100, 200));
    EXPECT_EQ(CSize(line.cx, line.cy), CSize(10, 20));

    // Drawing is moved up and left by the scroll position.
    CDC dc;
    view.OnPrepareDC(&dc);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-15, -25));
}

} // namespace
