// Property sheets: pages made when selected, Apply, OK, Cancel, the
// routing of commands to the active page and the keyboard focus.
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "GuiTest.h"
#include "Progress.h"
#include "PropertySheet.h"

namespace {
// Runs property sheets modally and drives them from a WhenModal callback, which can reach both the
// Qt widgets and the page objects while the sheet is open. The page class counts the calls it
// gets, and because the page objects outlive their windows, the counts can still be read after
// DoModal returns. The tests cover when a page's window is made, which pages are applied or reset,
// where commands go, and the order in which Tab moves the focus.
#define CHILD (WS_CHILD | WS_VISIBLE)
const DLGITEMTEMPLATE_ kPageItems[] = {
    {"Edit", 301, "", CHILD | WS_BORDER | WS_TABSTOP, 0, 4, 4, 100, 12},
};
// A label and a progress bar between the tab stops: Tab passes them by.
const DLGITEMTEMPLATE_ kKeyPageItems[] = {
    {"Static", IDC_STATIC, "&Name:", CHILD, 0, 4, 4, 30, 10},
    {"Edit", 311, "", CHILD | WS_BORDER | WS_TABSTOP, 0, 40, 4, 60, 12},
    {"Button", 312, "...", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 102, 4, 14, 13},
    {PROGRESS_CLASS, 313, "", CHILD, 0, 4, 20, 60, 8},
    {"Button", 314, "Check", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 4, 30, 60, 10},
};
// The last number is the count of items in the array before it. The caption becomes the tab's
// text, as the first test checks for "Second".
const DLGTEMPLATE_ kTemplates[] = {
    {WS_CHILD | WS_CAPTION | DS_SETFONT, 120, 40, "First", 8, "MS Sans Serif", kPageItems, 1},
    {WS_CHILD | WS_CAPTION | DS_SETFONT, 150, 60, "Second", 8, "MS Sans Serif", kPageItems, 1},
    {WS_CHILD | WS_CAPTION | DS_SETFONT, 120, 45, "Keys", 8, "MS Sans Serif", kKeyPageItems, 5},
};
const AFX_RESOURCE kResources[] = {
    {RT_DIALOG, 9102, &kTemplates[0]},
    {RT_DIALOG, 9103, &kTemplates[1]},
    {RT_DIALOG, 9104, &kTemplates[2]},
};

#define ID_TEST_COMMAND 40001

// Counts the sheet's calls. OnOK and OnCancel only count and do not call the base class, whereas
// OnInitDialog must pass the call on so that the page is set up as usual.
class CTestPage : public CPropertyPage {
public:
    explicit CTestPage(UINT id) : CPropertyPage(id) {}
    int m_nInit = 0, m_nApply = 0, m_nReset = 0, m_nCommand = 0;
    BOOL OnInitDialog() override
    {
        ++m_nInit;
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override { ++m_nApply; }
    void OnCancel() override { ++m_nReset; }
    void OnTestCommand() { ++m_nCommand; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
ON_COMMAND(ID_TEST_COMMAND, OnTestCommand)
END_MESSAGE_MAP()

class PropertySheetTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        AfxRegisterResources(kResources, 3);
    }
};

// Gives null when the control's widget is not a QPushButton.
QPushButton* Button(CWnd& wnd, int nID)
{
    return qobject_cast<QPushButton*>(AfxGetWidget(wnd.GetDlgItem(nID)));
}

TEST_F(PropertySheetTest, ASheetMakesPagesWhenSelectedAndAppliesOnlyThose)
{
    // The applies and resets columns are what a visited page must report; for a page never shown
    // the expected count is 0.
    struct Case {
        const char* name;
        bool visitSecond;
        int button;
        int applies;
        int resets;
    } cases[] = {
        {"OK, first page only", false, IDOK, 1, 0},
        {"OK after both pages", true, IDOK, 1, 0},
        {"Cancel after both pages", true, IDCANCEL, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New pages for each case start their counters at zero. They are declared before the
        // sheet, so they are destroyed after it and its page pointers stay valid throughout.
        CTestPage first(9102), second(9103);
        CPropertySheet sheet("Sheet");
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        WhenModal([&](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>();
            ASSERT_EQ(tabs->count(), 2);
            EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second"));
            // Only the first page has a window when the sheet opens; the second gets one when its
            // tab is selected below.
            EXPECT_NE(first.m_hWnd, nullptr);
            EXPECT_EQ(second.m_hWnd, nullptr);
            QPushButton* apply = Button(sheet, ID_APPLY_NOW);
            EXPECT_FALSE(apply->isEnabled());
            // Marking a page as modified is what enables Apply, which starts out disabled.
            first.SetModified(TRUE);
            EXPECT_TRUE(apply->isEnabled());
            if (c.visitSecond) {
                tabs->setCurrentIndex(1);
                EXPECT_NE(second.m_hWnd, nullptr);
                EXPECT_EQ(sheet.GetActivePage(), &second);
                // The page's window lies on the sheet: its parent is the sheet.
                EXPECT_EQ(second.GetParent(), &sheet);
            }
            QTest::mouseClick(Button(sheet, c.button), Qt::LeftButton);
        });
        EXPECT_EQ(sheet.DoModal(), c.button);
        EXPECT_EQ(first.m_nInit, 1);
        EXPECT_EQ(first.m_nApply, c.applies);
        // A page that was never selected has no window and gets no OnOK, even when the sheet is
        // closed with OK.
        EXPECT_EQ(second.m_nApply, c.visitSecond ? c.applies : 0);
        EXPECT_EQ(first.m_nReset, c.resets);
        EXPECT_EQ(second.m_nInit, c.visitSecond ? 1 : 0);
        // The windows are gone once DoModal returns, though the page objects still exist.
        EXPECT_EQ(first.m_hWnd, nullptr);
        EXPECT_EQ(second.m_hWnd, nullptr);
    }
}

TEST_F(PropertySheetTest, ApplyAppliesAndDisablesItselfAndCommandsReachTheActivePage)
{
    CTestPage first(9102), second(9103);
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    WhenModal([&](QWidget* w) {
        // Needed before the click, since a disabled button ignores the mouse.
        first.SetModified(TRUE);
        QTest::mouseClick(Button(sheet, ID_APPLY_NOW), Qt::LeftButton);
        EXPECT_EQ(first.m_nApply, 1);
        EXPECT_FALSE(Button(sheet, ID_APPLY_NOW)->isEnabled());
        // Apply leaves the sheet open, unlike OK.
        EXPECT_TRUE(w->isVisible());
        // The command is sent to the sheet, which has no handler of its own here, and arrives at
        // the active page. It is sent once more after the tab change, so each page must count
        // exactly one; routing fixed to the first page would give 2 and 0.
        sheet.SendMessage(WM_COMMAND, ID_TEST_COMMAND);
        w->findChild<QTabWidget*>()->setCurrentIndex(1);
        sheet.SendMessage(WM_COMMAND, ID_TEST_COMMAND);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(first.m_nCommand, 1);
    EXPECT_EQ(second.m_nCommand, 1);
    // Escape still cancels the pages after an earlier Apply.
    EXPECT_EQ(first.m_nReset, 1);
}

TEST_F(PropertySheetTest, TheFocusStartsOnThePageAndTabGoesPageThenButtonsThenTabs)
{
    CTestPage keys(9104), second(9103);
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&keys);
    sheet.AddPage(&second);
    WhenModal([&](QWidget* w) {
        // Focus checks mean little until the window is active, so this comes before any of them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTabBar* tabs = w->findChild<QTabWidget*>()->tabBar();
        FocusNames names;
        names.Add("edit", AfxGetWidget(keys.GetDlgItem(311)));
        names.Add("...", AfxGetWidget(keys.GetDlgItem(312)));
        names.Add("check", AfxGetWidget(keys.GetDlgItem(314)));
        names.Add("OK", Button(sheet, IDOK));
        names.Add("Cancel", Button(sheet, IDCANCEL));
        names.Add("Apply", Button(sheet, ID_APPLY_NOW));
        names.Add("tabs", tabs);
        EXPECT_EQ(names.Focused(), "edit") << "the first tab stop of the page";
        keys.SetModified(TRUE); // Apply takes the focus only while enabled
        // There are seven stops, so eight tabs from "edit" go once round and one further, which
        // shows that the order wraps. The label and progress bar never appear.
        EXPECT_EQ(names.Tab(8),
                  (std::vector<std::string>{"...", "check", "OK", "Cancel", "Apply", "tabs", "edit", "..."}));
        // Eight steps back from "..." visit the same stops in reverse and end on "edit", where the
        // walk began.
        EXPECT_EQ(names.Tab(8, true), (std::vector<std::string>{"edit", "tabs", "Apply", "Cancel", "OK",
                                                                "check", "...", "edit"}));

        // A new page takes the focus to its first tab stop.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(sheet.GetActiveIndex(), 1);
        names.Add("second page's edit", AfxGetWidget(second.GetDlgItem(301)));
        EXPECT_EQ(names.Focused(), "second page's edit");
        // This page has a single tab stop, so one Tab already leaves it for the buttons.
        EXPECT_EQ(names.Tab(1), std::vector<std::string>{"OK"});
        // On the tabs the arrow keys change pages and the focus stays there.
        tabs->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs, Qt::Key_Left);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(names.Focused(), "tabs");
        // From the tabs, Tab enters the page now on show, so it is the first page's edit that gets
        // the focus again.
        EXPECT_EQ(names.Tab(1), std::vector<std::string>{"edit"});
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

} // namespace
