// Property sheets: pages made when selected, Apply, OK, Cancel and the
// routing of commands to the active page.
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "GuiTest.h"
#include "PropertySheet.h"

namespace {
#define CHILD (WS_CHILD | WS_VISIBLE)
const DLGITEMTEMPLATE_ kPageItems[] = {
    {"Edit", 301, "", CHILD | WS_BORDER | WS_TABSTOP, 0, 4, 4, 100, 12},
};
const DLGTEMPLATE_ kTemplates[] = {
    {WS_CHILD | WS_CAPTION | DS_SETFONT, 120, 40, "First", 8, "MS Sans Serif", kPageItems, 1},
    {WS_CHILD | WS_CAPTION | DS_SETFONT, 150, 60, "Second", 8, "MS Sans Serif", kPageItems, 1},
};
const AFX_RESOURCE kResources[] = {
    {RT_DIALOG, 9102, &kTemplates[0]},
    {RT_DIALOG, 9103, &kTemplates[1]},
};

#define ID_TEST_COMMAND 40001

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
        AfxRegisterResources(kResources, 2);
    }
};

QPushButton* Button(CWnd& wnd, int nID)
{
    return qobject_cast<QPushButton*>(AfxGetWidget(wnd.GetDlgItem(nID)));
}

TEST_F(PropertySheetTest, ASheetMakesPagesWhenSelectedAndAppliesOnlyThose)
{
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
        CTestPage first(9102), second(9103);
        CPropertySheet sheet("Sheet");
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        WhenModal([&](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>();
            ASSERT_EQ(tabs->count(), 2);
            EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second"));
            EXPECT_NE(first.m_hWnd, nullptr);
            EXPECT_EQ(second.m_hWnd, nullptr);
            QPushButton* apply = Button(sheet, ID_APPLY_NOW);
            EXPECT_FALSE(apply->isEnabled());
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
        EXPECT_EQ(second.m_nApply, c.visitSecond ? c.applies : 0);
        EXPECT_EQ(first.m_nReset, c.resets);
        EXPECT_EQ(second.m_nInit, c.visitSecond ? 1 : 0);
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
        first.SetModified(TRUE);
        QTest::mouseClick(Button(sheet, ID_APPLY_NOW), Qt::LeftButton);
        EXPECT_EQ(first.m_nApply, 1);
        EXPECT_FALSE(Button(sheet, ID_APPLY_NOW)->isEnabled());
        EXPECT_TRUE(w->isVisible());
        sheet.SendMessage(WM_COMMAND, ID_TEST_COMMAND);
        w->findChild<QTabWidget*>()->setCurrentIndex(1);
        sheet.SendMessage(WM_COMMAND, ID_TEST_COMMAND);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(first.m_nCommand, 1);
    EXPECT_EQ(second.m_nCommand, 1);
    EXPECT_EQ(first.m_nReset, 1);
}

} // namespace
