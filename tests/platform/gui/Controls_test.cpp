// The standard controls: what they tell their parent, and what they show.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ControlTest.h"
#include "DialogTemplate.h"

namespace {
// Drives edit, button and static controls by messages and simulated input, then compares what the
// parent recorded with what the Qt widgets show. Make creates a control as a child of m_parent and
// keeps its handle in m_controls, and the tests read the answers from m_parent.notes. TearDown
// destroys the controls first, then the parent, and runs the base fixture's clean-up last.
class ControlsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use m_parent
        // without checking it again.
        ASSERT_TRUE(m_parent.Create());
    }
    void TearDown() override
    {
        // The children go while their parent still lives: a QWidget deletes its child widgets with
        // itself, so the other order would leave these handles without widgets.
        for (HWND h : m_controls)
            AfxDestroyHandle(h);
        m_parent.DestroyWindow();
        GuiTest::TearDown();
    }
    HWND Make(LPCTSTR cls, LPCTSTR text, DWORD style, int id)
    {
        // Callers pass just the styles that matter to them, as the child and visible bits are
        // added here. The rectangle gives edges, not sizes: 10 to 210 is 200 wide, 10 to 40 is 30
        // high.
        HWND h = AfxCreateControl(nullptr, cls, text, WS_CHILD | WS_VISIBLE | style, 0,
                                  CRect(10, 10, 210, 40), &m_parent, id, nullptr);
        // From here on TearDown destroys the control; a test merely borrows the handle.
        m_controls.push_back(h);
        return h;
    }

    CRecordingWnd m_parent;
    std::vector<HWND> m_controls;
};

TEST_F(ControlsTest, AnEditBoxTellsEveryChangeOfItsText)
{
    HWND h = Make("Edit", "first", WS_BORDER | ES_AUTOHSCROLL, 1001);
    EXPECT_TRUE(m_parent.notes.empty()) << "the text it is made with is no change";
    ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("same"));
    ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("same"));
    // QLineEdit does not signal textChanged when the new text equals the old one, so the second
    // "same" needs a notification of its own.
    EXPECT_EQ(m_parent.Count(EN_CHANGE), 2) << "a program's text counts, even an equal one";
    QTest::keyClicks(AfxGetWidget(h), "ab");
    // The two typed characters add one notification apiece: 2 + 2 = 4.
    EXPECT_EQ(m_parent.Count(EN_CHANGE), 4);
    ASSERT_FALSE(m_parent.notes.empty());
    EXPECT_EQ(m_parent.notes.back().id, 1001);
    EXPECT_EQ(m_parent.notes.back().hWndFrom, h);
    char buf[5];
    // The buffer is one byte longer than the size passed below, and the filler makes a write past
    // that size visible in buf[4].
    std::memset(buf, 0x7F, sizeof(buf));
    // The size of 4 includes the terminating null, so three characters fit and the null lands in
    // buf[3].
    EXPECT_EQ(::SendMessage(h, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buf)), 3);
    EXPECT_STREQ(buf, "sam");
    EXPECT_EQ(buf[4], 0x7F);
    // The length is that of the whole text, "same" plus the typed "ab", whatever the cut copy
    // above received.
    EXPECT_EQ(::SendMessage(h, WM_GETTEXTLENGTH), 6);
}

TEST_F(ControlsTest, AnAutomaticCheckBoxReportsClicksButNotItsProgramsChecks)
{
    HWND h = Make("Button", "Include &subfolders:", BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP, 1008);
    auto* box = qobject_cast<QCheckBox*>(AfxGetWidget(h));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft) << "the text stands left of the box";
    ::SendMessage(h, BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(::SendMessage(h, BM_GETCHECK), BST_CHECKED);
    EXPECT_TRUE(m_parent.notes.empty());
    // The box is checked at this point, so the click has to toggle it to unchecked without help
    // from the parent, and to notify once.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(::SendMessage(h, BM_GETCHECK), BST_UNCHECKED);
    // Asserted, not just expected, because indexing an empty vector below would be undefined.
    ASSERT_EQ(m_parent.notes.size(), 1u);
    EXPECT_EQ(m_parent.notes[0].code, (UINT)BN_CLICKED);
    EXPECT_EQ(m_parent.notes[0].id, 1008);
}

TEST_F(ControlsTest, PushButtonsReportClicksAndOneIsTheDefault)
{
    HWND ok = Make("Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK);
    HWND other = Make("Button", "...", BS_PUSHBUTTON, 1003);
    EXPECT_TRUE(qobject_cast<QPushButton*>(AfxGetWidget(ok))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(AfxGetWidget(other))->isDefault());
    // WS_TABSTOP lets the button take the focus by Tab as well as by click, which is what
    // StrongFocus means.
    EXPECT_EQ(AfxGetWidget(ok)->focusPolicy(), Qt::StrongFocus);
    QTest::mouseClick(AfxGetWidget(other), Qt::LeftButton);
    ASSERT_EQ(m_parent.notes.size(), 1u);
    EXPECT_EQ(m_parent.notes[0].id, 1003);
    EXPECT_EQ(m_parent.notes[0].code, (UINT)BN_CLICKED);
}

TEST_F(ControlsTest, AStaticReportsClicksOnlyWithSsNotify)
{
    HWND link = Make("Static", "mailto:x@example.org", SS_NOTIFY, 1012);
    HWND plain = Make("Static", "Author:", SS_RIGHT, IDC_STATIC);
    // The label without SS_NOTIFY is clicked first, so the empty record belongs to it alone and
    // the single note later must come from the link.
    QTest::mouseClick(AfxGetWidget(plain), Qt::LeftButton);
    EXPECT_TRUE(m_parent.notes.empty());
    QTest::mouseClick(AfxGetWidget(link), Qt::LeftButton);
    ASSERT_EQ(m_parent.notes.size(), 1u);
    EXPECT_EQ(m_parent.notes[0].code, (UINT)STN_CLICKED);
    EXPECT_EQ(m_parent.notes[0].id, 1012);
    EXPECT_TRUE(qobject_cast<QLabel*>(AfxGetWidget(plain))->alignment() & Qt::AlignRight);
    // The link names no alignment; SS_LEFT is zero, so left is what remains when no alignment bit
    // is set.
    EXPECT_TRUE(qobject_cast<QLabel*>(AfxGetWidget(link))->alignment() & Qt::AlignLeft);
}

TEST_F(ControlsTest, WmSetFontChangesWhatTheControlDrawsWith)
{
    HWND h = Make("Static", "text", SS_LEFT, IDC_STATIC);
    // Until a font is set, WM_GETFONT answers 0, which stands for the system font.
    EXPECT_EQ(::SendMessage(h, WM_GETFONT), 0);
    LOGFONT lf = AfxMakeLogFont(12, "MS Sans Serif");
    lf.lfUnderline = TRUE;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>((HFONT)font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT)), (HFONT)font);
    EXPECT_TRUE(AfxGetWidget(h)->font().underline());
    // A negative lfHeight is the character height in pixels, so -16 would mean a pixel size of 16.
    EXPECT_EQ(AfxGetWidget(h)->font().pixelSize(), -lf.lfHeight);
}

TEST_F(ControlsTest, TheParentsColourAnswerPaintsAStatic)
{
    HWND h = Make("Static", "WWWWWWWW", SS_LEFT, IDC_STATIC);
    // Paints the control anew at each call, so a changed answer of the parent shows up. The match
    // is exact: blended pixels at the edges of letters do not count, and one pure pixel is enough.
    auto hasColour = [&](QColor want) {
        QImage img = AfxGetWidget(h)->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == want)
                    return true;
        return false;
    };
    // Without this check, red found later would not prove that the parent's answer brought it.
    EXPECT_FALSE(hasColour(QColor(255, 0, 0)));
    CBrush brush(RGB(0, 255, 0));
    // The parent borrows the handle; brush owns it and has to live as long as the control may
    // paint with it.
    m_parent.m_hCtlBrush = brush;
    m_parent.m_crCtlText = RGB(255, 0, 0);
    EXPECT_TRUE(hasColour(QColor(255, 0, 0))) << "the text colour the parent set";
    EXPECT_EQ(AfxGetWidget(h)->grab().toImage().pixelColor(0, 0), QColor(0, 255, 0)) << "the brush fills it";
    m_parent.m_hCtlBrush = nullptr;
    EXPECT_FALSE(hasColour(QColor(255, 0, 0))) << "a null answer brings the default colours back";
}

TEST_F(ControlsTest, AnUnknownClassMakesNoControl)
{
    // Calls AfxCreateControl directly, as Make would put the null result into m_controls.
    EXPECT_EQ(
        AfxCreateControl(nullptr, "ComboBox", "", WS_CHILD, 0, CRect(0, 0, 1, 1), &m_parent, 5, nullptr),
        nullptr);
}
} // namespace
