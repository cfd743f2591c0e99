// Modal dialogs made from a template.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Dialog.h"
#include "GuiTest.h"

namespace {
// Runs a template-built dialog through DoModal and checks the result, the calls it made on the way
// and its teardown. DoModal blocks until the dialog ends, so each case first queues a callback
// with WhenModal, which then acts on the live widget from inside the dialog's own loop.
// CTestDialog counts the calls it receives, and the test reads those counts after DoModal has
// returned.
#define CHILD (WS_CHILD | WS_VISIBLE)
const DLGITEMTEMPLATE_ kDlgItems[] = {
    {"Edit", 201, "", CHILD | WS_BORDER | WS_TABSTOP, 0, 4, 4, 100, 12},
    {"Button", IDOK, "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 110, 4, 50, 14},
};
const DLGTEMPLATE_ kTemplates[] = {
    {WS_POPUP | WS_CAPTION | DS_SETFONT, 170, 30, "Plain", 8, "MS Sans Serif", kDlgItems, 2},
};
// The number must match the one CTestDialog passes to its base class, because DoModal finds the
// template by it.
const AFX_RESOURCE kResources[] = {
    {RT_DIALOG, 9101, &kTemplates[0]},
};

class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(9101) {}
    int m_nInit = 0, m_nExchangeSave = 0, m_nDestroy = 0;
    bool m_bEndInInit = false;
    CString m_strAtOk;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ++m_nInit;
        EXPECT_NE(GetDlgItem(201), nullptr);
        SetDlgItemText(201, "start");
        if (m_bEndInInit)
            EndDialog(77);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Passes in the loading direction are not counted, so OK and Enter expect 1 while Escape
        // and the close box expect 0.
        if (pDX->m_bSaveAndValidate) {
            ++m_nExchangeSave;
            // The text is copied here because the edit control no longer exists when the test
            // looks at it after DoModal.
            GetDlgItemText(201, m_strAtOk);
        }
    }
    void OnDestroy()
    {
        ++m_nDestroy;
        CDialog::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class DialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        AfxRegisterResources(kResources, 1);
    }
};

TEST_F(DialogTest, ADialogRunsItsTemplateUntilOkOrCancel)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*)> end;
        intptr_t result;
        int exchanges;
    } cases[] = {
        {"OK button", [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton); },
         IDOK, 1},
        {"Enter", [](QWidget* w) { QTest::keyClick(w->findChild<QLineEdit*>(), Qt::Key_Return); }, IDOK, 1},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL, 0},
        {"close box", [](QWidget* w) { w->close(); }, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDialog dlg;
        WhenModal([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Plain"));
            EXPECT_EQ(dlg.GetDialogWidget(), w);
            // OnInitDialog has set "start", so the "start!" found later shows that both the
            // initial text and the typed key reached the control.
            QTest::keyClicks(w->findChild<QLineEdit*>(), "!");
            c.end(w);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_nInit, 1);
        EXPECT_EQ(dlg.m_nExchangeSave, c.exchanges);
        if (c.exchanges) {
            EXPECT_EQ(dlg.m_strAtOk, "start!");
        }
        EXPECT_EQ(dlg.m_nDestroy, 1);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST_F(DialogTest, EndDialogDuringInitReturnsWithoutALoopAndAMissingTemplateFails)
{
    CTestDialog dlg;
    // No WhenModal is needed: OnInitDialog itself ends the dialog, and its 77 becomes the result.
    dlg.m_bEndInInit = true;
    EXPECT_EQ(dlg.DoModal(), 77);
    CDialog none(4711);
    EXPECT_EQ(none.DoModal(), -1);
}

} // namespace
