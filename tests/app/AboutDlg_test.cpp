// The about box on the real widgets: link labels, cursor, clicks, fonts and
// the ways it ends.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AboutDlg.h"
#include "BuildInfo.h"
#include "Dialogs.h"
#include "Strings.h"
#include "platform/gui/GuiTest.h"

namespace {
// The exact texts the two link labels must show and must pass to OpenLink when clicked.
const char* const kHomePage = "https://www.example.org/mosaiker";
const char* const kMail = "mailto:mosaiker@example.org";

// Registers the string and dialog resources before a test creates its box. The tests then act on
// the open box from inside its modal loop, through Run, and check the result after it has ended.
class AboutDlgTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ResRegisterStrings();
        ResRegisterDialogs();
    }

    // Runs the box; drive acts inside its modal loop and must end it.
    intptr_t Run(CAboutDlg& dlg, std::function<void(QWidget*)> drive)
    {
        // The callback has to be set before DoModal, which does not return until the box has
        // ended.
        WhenModal(drive);
        return dlg.DoModal();
    }

    // Gives null when the control is not a QLabel. The lookup goes through the live dialog, so it
    // belongs inside the drive callback.
    static QLabel* Label(CAboutDlg& dlg, int nID)
    {
        return qobject_cast<QLabel*>(AfxGetWidget(dlg.GetDlgItem(nID)));
    }
    static QPushButton* OkButton(CAboutDlg& dlg)
    {
        return qobject_cast<QPushButton*>(AfxGetWidget(dlg.GetDlgItem(IDOK)));
    }
    // The labels that show a text (not the icon).
    static QList<QLabel*> TextLabels(QWidget* w)
    {
        QList<QLabel*> labels;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                labels << l;
        return labels;
    }
    // Draws the widget into an image and looks for one clearly blue pixel. Pure blue (0, 0, 255)
    // passes and so does a blended (100, 100, 255), while white fails on its red and black on its
    // blue.
    static bool HasBluePixels(QWidget* w)
    {
        QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                QColor c = img.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 110 && c.green() < 110)
                    return true;
            }
        return false;
    }
};

TEST_F(AboutDlgTest, TheLinkLabelsAloneAreBlueAndUnderlined)
{
    CAboutDlg dlg;
    Run(dlg, [&](QWidget* w) {
        QList<QLabel*> labels = TextLabels(w);
        ASSERT_EQ(labels.size(), 8);
        // Plain labels must use this very font handle; the link labels have underlined fonts of
        // their own.
        HFONT hDialogFont = AfxGetDialogFont(&dlg);
        for (QLabel* label : labels) {
            std::string text = label->text().toStdString();
            SCOPED_TRACE(text);
            bool link = text == kHomePage || text == kMail;
            // The underline is checked at both levels: in the LOGFONT behind the window handle and
            // in the QFont the widget draws with.
            HWND h = AfxGetWidgetHandle(label);
            LOGFONT lf{};
            ASSERT_TRUE(::GetObject(reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT)), sizeof(lf), &lf));
            EXPECT_EQ(lf.lfUnderline != 0, link);
            EXPECT_EQ(label->font().underline(), link);
            EXPECT_EQ(HasBluePixels(label), link);
            if (!link) {
                EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT)), hDialogFont);
            }
            // The dialog's own background behind every text.
            EXPECT_EQ(label->grab().toImage().pixelColor(0, 0), AfxToQColor(GetSysColor(COLOR_BTNFACE)));
        }
        EXPECT_EQ(dlg.m_crLinkText, RGB(0, 0, 255));
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    });
}

// The version line names the program's version down to its minor number, so
// a new version in CMakeLists.txt cannot leave the box behind.
TEST_F(AboutDlgTest, TheVersionLineIsTheProgramsVersion)
{
    CAboutDlg dlg;
    Run(dlg, [&](QWidget* w) {
        QStringList texts;
        for (QLabel* label : TextLabels(w))
            texts << label->text();
        // Major 1 and minor 2 would give "Mosaiker Version 1.2"; patch and tweak are left out of
        // the line.
        QString line =
            QStringLiteral("Mosaiker Version %1.%2").arg(MOSAIKER_VERSION_MAJOR).arg(MOSAIKER_VERSION_MINOR);
        EXPECT_TRUE(texts.contains(line)) << texts.join(" | ").toStdString();
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    });
}

TEST_F(AboutDlgTest, TheHandCursorShowsOverTheLinkLabelsOnly)
{
    CAboutDlg dlg;
    Run(dlg, [&](QWidget* w) {
        for (QWidget* child : w->findChildren<QWidget*>()) {
            // Widgets without a window handle have no control id to judge them by, so they are
            // skipped.
            HWND h = AfxGetWidgetHandle(child);
            if (!h)
                continue;
            int id = AfxGetHandleID(h);
            SCOPED_TRACE(id);
            if (id == IDC_HOME_PAGE || id == IDC_MAIL) {
                // A bitmap shape means the cursor is a loaded picture, not one of Qt's predefined
                // shapes; the hot spot and size pin down which picture.
                ASSERT_EQ(child->cursor().shape(), Qt::BitmapCursor);
                EXPECT_EQ(child->cursor().hotSpot(), QPoint(12, 1));
                EXPECT_EQ(child->cursor().pixmap().size(), QSize(32, 32));
            } else {
                // A widget can inherit its parent's cursor, so the attribute is checked too: it
                // tells whether the widget set one itself.
                EXPECT_FALSE(child->testAttribute(Qt::WA_SetCursor));
                EXPECT_EQ(child->cursor().shape(), Qt::ArrowCursor);
            }
        }
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    });
}

TEST_F(AboutDlgTest, AClickOnALinkOpensExactlyItsTextAndTheBoxStaysOpen)
{
    CAboutDlg dlg;
    intptr_t result = Run(dlg, [&](QWidget* w) {
        QTest::mouseClick(Label(dlg, IDC_HOME_PAGE), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(Label(dlg, IDC_MAIL), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        // Being visible is not enough: the box must also still be the active modal window after
        // both clicks.
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDOK);
    // Exactly two records also rule out a doubled opening, a beep or a message box.
    ASSERT_EQ(m_ui.calls.size(), 2u);
    EXPECT_EQ(m_ui.calls[0].kind, "OpenLink");
    EXPECT_EQ(m_ui.calls[0].text, kHomePage);
    EXPECT_EQ(m_ui.calls[1].kind, "OpenLink");
    EXPECT_EQ(m_ui.calls[1].text, kMail);
}

TEST_F(AboutDlgTest, AFailingLinkShowsNothing)
{
    m_ui.openLinkResult = FALSE;
    CAboutDlg dlg;
    Run(dlg, [&](QWidget* w) {
        QTest::mouseClick(Label(dlg, IDC_MAIL), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    });
    // The one record is the attempt itself, so no message box or beep followed the failure.
    ASSERT_EQ(m_ui.calls.size(), 1u);
    EXPECT_EQ(m_ui.calls[0].kind, "OpenLink");
}

TEST_F(AboutDlgTest, OpeningAndClosingManyTimesLeavesNoFontOrCursorBehind)
{
    // Other objects may already exist, so the counts are compared with these starting values and
    // not with zero.
    int fonts = AfxGetFontObjectCount();
    int cursors = AfxGetCursorObjectCount();
    for (int i = 0; i < 12; ++i) {
        CAboutDlg dlg;
        Run(dlg, [&](QWidget*) {
            // The dialog's font and the two underlined copies.
            EXPECT_EQ(AfxGetFontObjectCount(), fonts + 3);
            // One cursor serves both link labels.
            EXPECT_EQ(AfxGetCursorObjectCount(), cursors + 1);
            QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
        });
        // dlg is still alive here, so the font and cursor must be released when the box ends and
        // not only by its destructor.
        EXPECT_EQ(dlg.m_fontHomePage.GetSafeHandle(), nullptr);
        EXPECT_EQ(dlg.m_hHandCursor, nullptr);
    }
    // A single object left behind per round would add up to 12 here.
    EXPECT_EQ(AfxGetFontObjectCount(), fonts);
    EXPECT_EQ(AfxGetCursorObjectCount(), cursors);
}

TEST_F(AboutDlgTest, OkEscapeAndTheCloseBoxEndIt)
{
    // Pairs each way of ending the box with the value DoModal must return. The key presses go to
    // the box itself and not to a button, so they also test its default handling of Enter and
    // Escape.
    struct Case {
        const char* name;
        std::function<void(CAboutDlg&, QWidget*)> end;
        intptr_t result;
    } cases[] = {
        {"OK", [](CAboutDlg& d, QWidget*) { QTest::mouseClick(OkButton(d), Qt::LeftButton); }, IDOK},
        {"Enter", [](CAboutDlg&, QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, IDOK},
        {"Escape", [](CAboutDlg&, QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CAboutDlg&, QWidget* w) { w->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAboutDlg dlg;
        QString title;
        intptr_t result = Run(dlg, [&](QWidget* w) {
            // Read inside the loop, because the window no longer exists once DoModal has returned.
            title = w->windowTitle();
            c.end(dlg, w);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(title, QStringLiteral("About Mosaiker"));
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}
} // namespace
