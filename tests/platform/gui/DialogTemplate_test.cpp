// Controls made from a dialog template: kinds, layout in dialog units,
// reachability by id, hand-over to the system's objects and clean-up.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "ControlTest.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "ListView.h"
#include "Progress.h"

namespace {
// Makes controls from dialog templates and checks their widget kinds, geometry, font and lifetime.
// Both templates share kItems and differ in title and point size, so a difference in scale comes
// from the font. The fixture registers the templates and makes the parent; a test then calls
// AfxCreateDialogControls and reaches the controls by id or in template order.
#define CHILD (WS_CHILD | WS_VISIBLE)
// A row gives class, id, text, styles and, at its end, position and size in dialog units. The
// order matters: the label must stand before the edit box it leads to, and the tests index the
// handles by row.
const DLGITEMTEMPLATE_ kItems[] = {
    {"Static", IDC_STATIC, "&Name:", CHILD | SS_RIGHT, 0, 4, 6, 30, 10},
    {"Edit", 101, "", CHILD | WS_BORDER | WS_TABSTOP, 0, 40, 4, 100, 12},
    {"Button", 102, "Go", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 144, 4, 40, 14},
    {"Button", 103, "Check", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 40, 20, 60, 10},
    {PROGRESS_CLASS, 104, "", CHILD | WS_BORDER, 0, 4, 34, 180, 8},
    {WC_LISTVIEW, 105, "", CHILD | LVS_REPORT | WS_TABSTOP, 0, 4, 46, 180, 40},
    {"Static", IDC_STATIC, "", CHILD | SS_BLACKRECT, 0, 4, 90, 180, 1},
    {"Static", 106, "A & B", CHILD | SS_NOPREFIX, 0, 4, 94, 60, 8},
};
// The last number is the count of rows in kItems and has to change with that table.
const DLGTEMPLATE_ kTemplates[] = {
    {WS_POPUP | DS_SETFONT, 190, 104, "Test", 8, "MS Sans Serif", kItems, 8},
    {WS_POPUP | DS_SETFONT, 190, 104, "Big", 16, "MS Sans Serif", kItems, 8},
};
const AFX_RESOURCE kResources[] = {
    {RT_DIALOG, 9001, &kTemplates[0]},
    {RT_DIALOG, 9002, &kTemplates[1]},
};

class DialogTemplateTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        AfxRegisterResources(kResources, 2);
        ASSERT_TRUE(m_parent.Create());
    }
    void TearDown() override
    {
        // Also runs after tests that made no controls or have destroyed them already, so the call
        // must accept a parent that has none left.
        AfxDestroyDialogControls(&m_parent);
        m_parent.DestroyWindow();
        GuiTest::TearDown();
    }
    CRecordingWnd m_parent;
};

TEST_F(DialogTemplateTest, TemplatesAreFoundById)
{
    // Compares addresses: the lookup returns the registered template itself, not a copy.
    EXPECT_EQ(AfxFindDialogTemplate(9001), &kTemplates[0]);
    EXPECT_EQ(AfxFindDialogTemplate(4711), nullptr);
}

TEST_F(DialogTemplateTest, EveryControlIsMadeAndReachableById)
{
    int fonts = AfxGetFontObjectCount();
    CSize size = AfxCreateDialogControls(&m_parent, AfxFindDialogTemplate(9001));
    HFONT hFont = AfxGetDialogFont(&m_parent);
    ASSERT_NE(hFont, nullptr);
    // One font object serves the whole dialog, however many controls it has.
    EXPECT_EQ(AfxGetFontObjectCount(), fonts + 1);
    CSize base = AfxGetDialogBaseUnits(hFont);
    // Four horizontal units make one base width and eight vertical units one base height. With
    // base units of 6 by 13, the 190 by 104 dialog is 285 by 169 pixels.
    EXPECT_EQ(size, CSize(MulDiv(190, base.cx, 4), MulDiv(104, base.cy, 8)));

    struct Case {
        int id;
        const char* kind;
    } cases[] = {{101, "QLineEdit"},    {102, "QPushButton"},  {103, "QCheckBox"},
                 {104, "QProgressBar"}, {105, "QTableWidget"}, {106, "QLabel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CWnd* pCtrl = m_parent.GetDlgItem(c.id);
        ASSERT_NE(pCtrl, nullptr);
        EXPECT_EQ(pCtrl->GetDlgCtrlID(), c.id);
        QWidget* w = AfxGetWidget(pCtrl);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(c.kind));
        EXPECT_EQ(w->parentWidget(), AfxGetWidget(&m_parent));
        EXPECT_EQ(reinterpret_cast<HFONT>(pCtrl->SendMessage(WM_GETFONT)), hFont);
    }
    // Dialog units through the font's base units.
    QWidget* edit = AfxGetWidget(m_parent.GetDlgItem(101));
    // The edges are scaled and then subtracted, which can differ from scaling the size. With a
    // base height of 13, top 4 becomes 7 and bottom 16 becomes 26, a height of 19, while scaling
    // 12 directly would round to 20.
    EXPECT_EQ(edit->geometry(), QRect(MulDiv(40, base.cx, 4), MulDiv(4, base.cy, 8),
                                      MulDiv(140, base.cx, 4) - MulDiv(40, base.cx, 4),
                                      MulDiv(16, base.cy, 8) - MulDiv(4, base.cy, 8)));
    // With no buffer the call just counts, and the count includes the statics that share
    // IDC_STATIC and cannot be told apart by id.
    EXPECT_EQ(AfxGetDialogControls(&m_parent, nullptr, 0), 8);
    // A label's access key leads to the next control that takes the focus.
    HWND handles[8];
    AfxGetDialogControls(&m_parent, handles, 8);
    EXPECT_EQ(qobject_cast<QLabel*>(AfxGetWidget(handles[0]))->buddy(), edit);
    // SS_NOPREFIX makes the ampersand plain text instead of the mark of an access key.
    EXPECT_EQ(qobject_cast<QLabel*>(AfxGetWidget(handles[7]))->text(), QStringLiteral("A & B"));
}

TEST_F(DialogTemplateTest, TheFontSetsTheScale)
{
    CSize small = AfxCreateDialogControls(&m_parent, AfxFindDialogTemplate(9001));
    CRecordingWnd other;
    ASSERT_TRUE(other.Create());
    CSize big = AfxCreateDialogControls(&other, AfxFindDialogTemplate(9002));
    // Base units are whole pixels, so twice the point size need not give exactly twice the size;
    // more than one and a half times is asked for.
    EXPECT_GT(big.cx, small.cx * 3 / 2);
    EXPECT_GT(big.cy, small.cy * 3 / 2);
    EXPECT_GT(small.cx, 190) << "a dialog unit is more than a pixel wide at 8 points";
    // TearDown knows just m_parent, so this second window has to be cleaned up here, controls
    // first.
    AfxDestroyDialogControls(&other);
    other.DestroyWindow();
}

TEST_F(DialogTemplateTest, DdxControlHandsTheControlOverAndDestroyingLetsGo)
{
    int fonts = AfxGetFontObjectCount();
    AfxCreateDialogControls(&m_parent, AfxFindDialogTemplate(9001));
    HWND h = ::GetDlgItem(m_parent.m_hWnd, 105);
    CListCtrl list;
    CDataExchange dx(&m_parent, FALSE);
    DDX_Control(&dx, 105, list);
    EXPECT_FALSE(dx.m_bFailed);
    EXPECT_EQ(list.m_hWnd, h);
    // The lookup now returns the caller's own object, so calls through either reach the same
    // control.
    EXPECT_EQ(m_parent.GetDlgItem(105), &list);
    EXPECT_EQ(list.InsertColumn(0, "File"), 0);
    CListCtrl missing;
    DDX_Control(&dx, 999, missing);
    // The flag was still clear after id 105, so the missing id 999 is what set it.
    EXPECT_TRUE(dx.m_bFailed);

    AfxDestroyDialogControls(&m_parent);
    // The list object outlives its control, so its handle must be cleared or it would name a
    // window that is gone.
    EXPECT_EQ(list.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(m_parent.GetDlgItem(101), nullptr);
    // The dialog's font goes with its controls, which brings the count back to where it began.
    EXPECT_EQ(AfxGetFontObjectCount(), fonts);
}
} // namespace
