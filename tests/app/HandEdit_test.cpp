// A block edited by hand in the window: Preview's Hand Edits... shows it
// three ways (the text written there, the page's, the script's, lined up),
// says so when the text written is not known, and Take into the Script,
// once answered Yes, writes the script file and runs the preview again,
// whose Update puts the text into the other pages.
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "AppTest.h"
#include "PreviewDlg.h"
#include "ThreeWayDlg.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {

struct CShown {
    std::string title, captions, written, page, script, note;
    bool takeEnabled = false;
    // The colour of each line of the page's and the script's box.
    std::vector<QColor> pageColours, scriptColours;
};

class HandEditWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        root = site / "www/";
        mkdir(root.c_str(), 0755);
        WriteFileBytes(root + "s.js", "// the menu\r\n<s>\r\nnav();\r\nmenu('home');\r\n</s>\r\n");
        for (const char* name : {"a.html", "b.html", "c.html"})
            WriteFileBytes(root + name, "<p>\n<s>\n</s>\n</p>\n");
        WriteFileBytes(root + "mosaiker.ini",
                       "[Folders]\nData=html\nIncludeSubfolders=0\n\n[0]\nName=s.js\nPath=\n");
        ui.fileAnswers = {root + "mosaiker.ini"};
        Command(ID_FILE_OPEN);
        ASSERT_EQ(Doc()->m_data.m_strSite, root + "mosaiker.ini");
        Command(ID_UPDATE);
        ASSERT_EQ(ReadFileBytes(root + "b.html"), kWritten);
        // a.html edited by hand since, and the script changed since.
        WriteFileBytes(root + "a.html", kEdited);
        WriteFileBytes(root + "s.js", kScript);
        ui.calls.clear();
    }
    static QTableWidget* Pages(CDialog& dlg)
    {
        return qobject_cast<QTableWidget*>(AfxGetWidget(::GetDlgItem(dlg.m_hWnd, IDC_PREVIEW_PAGES)));
    }
    static std::string Text(CDialog& dlg, int nID)
    {
        CString str;
        dlg.GetDlgItemText(nID, str);
        return str.str();
    }
    static std::vector<QColor> Colours(CDialog& dlg, int nID)
    {
        std::vector<QColor> colours;
        auto* edit = qobject_cast<QTextEdit*>(AfxGetWidget(::GetDlgItem(dlg.m_hWnd, nID)));
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
            colours.push_back(b.begin().atEnd() ? QColor()
                                                : b.begin().fragment().charFormat().foreground().color());
        return colours;
    }
    static CShown Shown(CThreeWayDlg& dlg)
    {
        CShown shown;
        shown.title = Text(dlg, IDC_THREE_WAY_TITLE);
        shown.captions = Text(dlg, IDC_THREE_WAY_WRITTEN_CAPTION) + " | " +
                         Text(dlg, IDC_THREE_WAY_PAGE_CAPTION) + " | " +
                         Text(dlg, IDC_THREE_WAY_SCRIPT_CAPTION);
        shown.written = Text(dlg, IDC_THREE_WAY_WRITTEN);
        shown.page = Text(dlg, IDC_THREE_WAY_PAGE);
        shown.script = Text(dlg, IDC_THREE_WAY_SCRIPT);
        shown.note = Text(dlg, IDC_THREE_WAY_NOTE);
        shown.takeEnabled = dlg.GetDlgItem(IDC_TAKE_INTO_SCRIPT)->IsWindowEnabled();
        shown.pageColours = Colours(dlg, IDC_THREE_WAY_PAGE);
        shown.scriptColours = Colours(dlg, IDC_THREE_WAY_SCRIPT);
        return shown;
    }
    // Opens the Preview and, on the row of a.html, Hand Edits...; fn runs on
    // the three-way view, then its button nID is pressed. The rows of the
    // Preview are kept in rows.
    void OnThreeWay(std::function<void(CThreeWayDlg&, QWidget*)> fn, int nID)
    {
        WhenModal([this, fn, nID](QWidget* w) {
            auto* dlg = dynamic_cast<CPreviewDlg*>(CWnd::FromHandle(AfxGetWidgetHandle(w)));
            ASSERT_NE(dlg, nullptr);
            first = w;
            QTableWidget* pages = Pages(*dlg);
            for (int r = 0; r < pages->rowCount(); ++r)
                rows.push_back(pages->item(r, 0)->text().toStdString());
            ASSERT_FALSE(rows.empty());
            ASSERT_EQ(rows[0], "a.html");
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                              pages->visualItemRect(pages->item(0, 0)).center());
            handEditsEnabled = dlg->GetDlgItem(IDC_PREVIEW_THREE_WAY)->IsWindowEnabled();
            WhenModal([fn, nID](QWidget* w3) {
                auto* three = dynamic_cast<CThreeWayDlg*>(CWnd::FromHandle(AfxGetWidgetHandle(w3)));
                ASSERT_NE(three, nullptr) << w3->windowTitle().toStdString();
                EXPECT_EQ(w3->windowTitle(), "Edited by Hand");
                fn(*three, w3);
                ::SendMessage(three->m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0);
            });
            ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW_THREE_WAY, BN_CLICKED), 0);
            // Once a block was taken the Preview has ended; else it is closed.
            if (w->isVisible())
                ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    }

    static constexpr const char* kWritten = "<p>\n<s>\nnav();\nmenu('home');\n</s>\n</p>\n";
    static constexpr const char* kEdited = "<p>\n<s>\nnav();\nmenu('home', 'news');\n</s>\n</p>\n";
    static constexpr const char* kScript =
        "// the menu\r\n<s>\r\nnav();\r\nmenu('home');\r\nfooter('\\t');\r\n</s>\r\n";
    std::string root;
    std::vector<std::string> rows;
    bool handEditsEnabled = false;
    QPointer<QWidget> first;
};

TEST_F(HandEditWindowTest, TheThreeTextsAreShownLinedUpAndTakeIntoTheScriptSpreadsThePagesText)
{
    CShown shown;
    std::vector<std::string> secondRows;
    std::string secondDiff;
    const QColor plain = AfxToQColor(GetSysColor(COLOR_WINDOWTEXT));
    const QColor pageHue = AfxToQColor(AfxReadableColor(RGB(0, 120, 0), GetSysColor(COLOR_WINDOW)));
    const QColor scriptHue = AfxToQColor(AfxReadableColor(RGB(0, 0, 160), GetSysColor(COLOR_WINDOW)));
    OnThreeWay(
        [&](CThreeWayDlg& dlg, QWidget* w) {
            shown = Shown(dlg);
            const QString dir = qEnvironmentVariable("MOSAIKER_SCREENSHOT_DIR");
            w->grab().toImage().save(dir.isEmpty() ? QString::fromStdString(profile / "three-way.png")
                                                   : dir + "/three-way.png");
            // Take into the script: asked, then told; the Preview after it
            // is looked at once it is up, and updates.
            ui.answers = {IDYES, IDOK};
            guitest::WhenUp(
                [this]() -> QWidget* {
                    QWidget* w2 = QApplication::activeModalWidget();
                    return w2 && w2 != first.data() && w2->windowTitle() == "Preview Update" ? w2 : nullptr;
                },
                [&](QWidget* w2) {
                    auto* dlg2 = dynamic_cast<CPreviewDlg*>(CWnd::FromHandle(AfxGetWidgetHandle(w2)));
                    ASSERT_NE(dlg2, nullptr);
                    QTableWidget* pages = Pages(*dlg2);
                    for (int r = 0; r < pages->rowCount(); ++r)
                        secondRows.push_back(pages->item(r, 0)->text().toStdString() + " " +
                                             pages->item(r, 4)->text().toStdString());
                    secondDiff = Text(*dlg2, IDC_PREVIEW_DIFF);
                    ::SendMessage(dlg2->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                });
        },
        IDC_TAKE_INTO_SCRIPT);
    Command(ID_PREVIEW);

    EXPECT_TRUE(handEditsEnabled);
    EXPECT_EQ(rows, (std::vector<std::string>{"a.html", "b.html", "c.html"}));
    EXPECT_EQ(shown.title.substr(0, shown.title.find(" on ")),
              "s.js in a.html, lines 2-5: edited by hand since its text was written");
    EXPECT_EQ(shown.captions.substr(0, 10), "Written on");
    EXPECT_EQ(shown.captions.substr(shown.captions.find(" | ")),
              " | In the page now | In the script now (s.js)");
    EXPECT_EQ(shown.written, "nav();\nmenu('home');\n");
    EXPECT_EQ(shown.page, "nav();\nmenu('home', 'news');\n");
    EXPECT_EQ(shown.script, "nav();\nmenu('home');\nfooter('\\t');");
    EXPECT_EQ(shown.note, "");
    EXPECT_TRUE(shown.takeEnabled);
    // The page's changed line in its hue, the script's added one in its own.
    ASSERT_EQ(shown.pageColours.size(), 3u);
    EXPECT_EQ(shown.pageColours[0], plain);
    EXPECT_EQ(shown.pageColours[1], pageHue);
    ASSERT_EQ(shown.scriptColours.size(), 3u);
    EXPECT_EQ(shown.scriptColours[1], plain);
    EXPECT_EQ(shown.scriptColours[2], scriptHue);

    // Asked (No the default), then told; the script keeps its line ends and
    // its line before the marks.
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].text.substr(0, ui.calls[0].text.find('\n')),
              "Make this block's text the new text of " + root + "s.js?");
    EXPECT_EQ(ui.calls[0].type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
    EXPECT_NE(ui.calls[1].text.find("now holds the block's text"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(root + "s.js"),
              "// the menu\r\n<s>\r\nnav();\r\nmenu('home', 'news');\r\n</s>\r\n");
    // The preview looked again: the other pages take the text; the update did.
    EXPECT_EQ(secondRows, (std::vector<std::string>{"b.html would change", "c.html would change"}));
    EXPECT_NE(secondDiff.find("+menu('home', 'news');"), std::string::npos) << secondDiff;
    EXPECT_EQ(ReadFileBytes(root + "a.html"), kEdited);
    EXPECT_EQ(ReadFileBytes(root + "b.html"), kEdited);
    EXPECT_EQ(ReadFileBytes(root + "c.html"), kEdited);
}

TEST_F(HandEditWindowTest, ATextWrittenThatIsNotKnownIsSaidAndNoLeavesTheScript)
{
    // A memory from before it kept texts: only the digests.
    std::istringstream names(ListFolder(root + ".mosaiker/texts/"));
    for (std::string name; names >> name;)
        ASSERT_EQ(0, unlink((root + ".mosaiker/texts/" + name).c_str()));
    // The script's text is then lined up against the page's.
    WriteFileBytes(root + "a.html", "<p>\n<s>\nextra();\nnav();\nmenu('home');\n</s>\n</p>\n");
    CShown shown;
    OnThreeWay(
        [&](CThreeWayDlg& dlg, QWidget*) {
            shown = Shown(dlg);
            ui.answers = {IDNO};
            ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TAKE_INTO_SCRIPT, BN_CLICKED), 0);
        },
        IDCANCEL);
    Command(ID_PREVIEW);
    EXPECT_EQ(shown.written, "(not known)\n\n\n\n");
    EXPECT_EQ(shown.page, "extra();\nnav();\nmenu('home');\n");
    EXPECT_EQ(shown.script, "\nnav();\nmenu('home');\nfooter('\\t');");
    ASSERT_EQ(shown.scriptColours.size(), 4u);
    EXPECT_EQ(shown.scriptColours[1], AfxToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    EXPECT_EQ(shown.scriptColours[3],
              AfxToQColor(AfxReadableColor(RGB(0, 0, 160), GetSysColor(COLOR_WINDOW))));
    EXPECT_NE(shown.note.find("The text written then is not known"), std::string::npos) << shown.note;
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ReadFileBytes(root + "s.js"), kScript);
    EXPECT_EQ(ReadFileBytes(root + "a.html"), "<p>\n<s>\nextra();\nnav();\nmenu('home');\n</s>\n</p>\n");
}

} // namespace
