// The list view in report mode on a real item view, driven by LVM_*.
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include "ControlTest.h"
#include "ListView.h"

namespace {
// Drives a report-mode list through CListCtrl and checks the outcome on both sides, in the
// control's own answers and in the QTableWidget behind it. SetUp makes a recording parent, the
// list and three columns; tests that need rows call Fill. Mouse clicks go to the table's viewport,
// and the notifications they cause end up in m_parent.notes.
class ListViewTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(m_parent.Create());
        // The id 1009 comes back in the notifications, where the right-click test checks it.
        m_h = AfxCreateControl(&m_list, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 0,
                               CRect(0, 0, 500, 300), &m_parent, 1009, nullptr);
        ASSERT_NE(m_h, nullptr);
        m_view = qobject_cast<QTableWidget*>(AfxGetWidget(m_h));
        ASSERT_NE(m_view, nullptr);
        // Shown so that the table is laid out and its cells have real positions to click on.
        AfxGetWidget(&m_parent)->show();
        for (int k = 0; k < 3; ++k)
            m_list.InsertColumn(k, (std::string("col") + char('0' + k)).c_str(), LVCFMT_LEFT, 80, k);
    }
    void TearDown() override
    {
        // The list goes before its parent, and both before GuiTest::TearDown looks for windows
        // left over.
        m_list.DestroyWindow();
        m_parent.DestroyWindow();
        GuiTest::TearDown();
    }
    // Rows "a", "b", "c" top to bottom, each with subitems "<row>1" and "<row>2".
    void Fill()
    {
        // Every row goes in at index 0 and pushes the earlier ones down, so the reversed order
        // here gives a, b, c from the top.
        for (const char* t : {"c", "b", "a"}) {
            int row = m_list.InsertItem(0, t);
            m_list.SetItemText(row, 1, (std::string(t) + "1").c_str());
            m_list.SetItemText(row, 2, (std::string(t) + "2").c_str());
        }
    }
    QPoint CellCentre(int row, int col)
    {
        // visualRect is in viewport coordinates, the same ones mouseClick on the viewport expects.
        return m_view->visualRect(m_view->model()->index(row, col)).center();
    }

    CRecordingWnd m_parent;
    CListCtrl m_list;
    HWND m_h = nullptr;
    QTableWidget* m_view = nullptr;
};

TEST_F(ListViewTest, ColumnsShowTheirHeadingsAndWidths)
{
    EXPECT_TRUE(m_view->horizontalHeader()->isVisible());
    EXPECT_FALSE(m_view->verticalHeader()->isVisible());
    ASSERT_EQ(m_view->columnCount(), 3);
    EXPECT_EQ(m_view->horizontalHeaderItem(1)->text(), QStringLiteral("col1"));
    EXPECT_EQ(m_view->columnWidth(2), 80);
    EXPECT_EQ(m_list.GetColumnWidth(2), 80);
}

TEST_F(ListViewTest, ItemsGoWhereAskedAndKeepTheirTextsBySubitem)
{
    EXPECT_EQ(m_list.InsertItem(0, "x"), 0);
    // With one row present, index 99 is brought down to 1, and that real index is returned.
    EXPECT_EQ(m_list.InsertItem(99, "last"), 1) << "past the end appends";
    // Moves "x" from row 0 to row 1, which the checks below rely on.
    EXPECT_EQ(m_list.InsertItem(0, "first"), 0);
    ASSERT_EQ(m_list.GetItemCount(), 3);
    EXPECT_TRUE(m_list.SetItemText(1, 2, "sub two"));
    // A row that does not exist is refused and not created.
    EXPECT_FALSE(m_list.SetItemText(7, 1, "nowhere"));
    EXPECT_EQ(m_list.GetItemText(0, 0), "first");
    EXPECT_EQ(m_list.GetItemText(1, 0), "x");
    EXPECT_EQ(m_list.GetItemText(1, 2), "sub two");
    EXPECT_EQ(m_list.GetItemText(1, 1), "");
    EXPECT_EQ(m_view->item(1, 2)->text(), QStringLiteral("sub two"));

    // The caller's buffer: cut to cchTextMax with its terminator, nothing after it touched.
    char buf[8];
    std::memset(buf, 0x7F, sizeof(buf));
    // Of the 4 characters allowed one is the terminator, so "sub two" is cut to "sub", and the 3
    // returned does not count the terminator.
    EXPECT_EQ(m_list.GetItemText(1, 2, buf, 4), 3);
    EXPECT_STREQ(buf, "sub");
    EXPECT_EQ(buf[4], 0x7F);

    EXPECT_TRUE(m_list.DeleteItem(0));
    EXPECT_FALSE(m_list.DeleteItem(5));
    EXPECT_EQ(m_list.GetItemCount(), 2);
    // Row 0 is gone, "x" has moved up into its place, and its subitem text came along.
    EXPECT_EQ(m_list.GetItemText(0, 2), "sub two");
    EXPECT_EQ(m_view->rowCount(), 2);
}

TEST_F(ListViewTest, SelectedRowsAreFoundFromTheTop)
{
    Fill();
    EXPECT_EQ(m_list.GetSelectedCount(), 0u);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), -1);
    // Row 2 is selected before row 1 to show that GetNextItem goes by position and not by the
    // order of selecting.
    m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(m_list.GetSelectedCount(), 2u);
    // The search begins after the given index, so -1 includes row 0; passing each result back in
    // walks through the selection.
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(m_list.GetNextItem(1, LVNI_SELECTED), 2);
    EXPECT_EQ(m_list.GetItemState(2, LVIS_SELECTED), (UINT)LVIS_SELECTED);
    EXPECT_EQ(m_list.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_ALL), 0);
    // Index -1 means all rows; state 0 under the mask LVIS_SELECTED clears that bit.
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(m_list.GetSelectedCount(), 0u);
}

TEST_F(ListViewTest, FullRowSelectAndGridLinesChangeTheView)
{
    Fill();
    EXPECT_FALSE(m_view->showGrid());
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    EXPECT_EQ(m_list.GetSelectedCount(), 0u) << "without full-row select only the first column selects";
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);

    DWORD old = m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The call returns the previous style, and none had been set yet.
    EXPECT_EQ(old, 0u);
    EXPECT_EQ(m_list.GetExtendedStyle(), (DWORD)(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_TRUE(m_view->showGrid());
    EXPECT_EQ(m_view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1) << "the selection survives the change";
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2);
    // A plain click replaces the selection, so row 1 is no longer in it.
    EXPECT_EQ(m_list.GetSelectedCount(), 1u);
    // Several rows at once.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(0, 1));
    // Ctrl adds row 0 to row 2, and a click in column 1 is enough now that whole rows select.
    EXPECT_EQ(m_list.GetSelectedCount(), 2u);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 0);

    // A mask keeps the bits outside it.
    ::SendMessage(m_h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0);
    // The message named LVS_EX_GRIDLINES as mask with value 0, so that bit is cleared and full-row
    // select stays.
    EXPECT_EQ(m_list.GetExtendedStyle(), (DWORD)LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(m_view->showGrid());
}

// A right click tells the row under the pointer; the selection it moves is
// told too, with the row now selected.
TEST_F(ListViewTest, ARightClickTellsTheParentWithTheRowUnderThePointer)
{
    Fill();
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, CellCentre(2, 0));
    // Near the lower edge, below the three rows, where no item lies; this click must report -1.
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, QPoint(5, m_view->viewport()->height() - 3));
    // The two kinds are kept apart because one right click can cause both, and their order
    // relative to each other is not tested.
    std::vector<Notification> clicks, changes;
    for (const Notification& n : m_parent.notes)
        (n.code == NM_RCLICK ? clicks : changes).push_back(n);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].message, (UINT)WM_NOTIFY);
    EXPECT_EQ(clicks[0].id, 1009);
    EXPECT_EQ(clicks[0].hWndFrom, m_h);
    EXPECT_EQ(clicks[0].iItem, 2);
    EXPECT_EQ(clicks[1].iItem, -1);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0].code, LVN_ITEMCHANGED);
    // The first right click also selected row 2, and the change already names that row.
    EXPECT_EQ(changes[0].iItem, 2);
}
} // namespace
