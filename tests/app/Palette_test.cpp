// The window under a dark theme: everything it draws takes its colours from
// the palette, so no line sits on a white box, failures and warnings and the
// diff's colours read on the dark background, and the about box's links are
// light. Checked on the pixels the widgets draw.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTextBlock>
#include <QTextEdit>
#include <sys/stat.h>

#include "AboutDlg.h"
#include "AppTest.h"
#include "PreviewDlg.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {
std::string Block(const std::string& body)
{
    return "<script>\n" + body + "</script>\n";
}

// A dark theme as a desktop sets it, whose link colour stayed Qt's blue.
QPalette DarkPalette()
{
    QPalette p = QApplication::palette();
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Link, QColor(0, 0, 255));
    }
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return p;
}

double Contrast(const QColor& a, const QColor& b)
{
    return AfxContrastRatio(AfxFromQColor(a), AfxFromQColor(b));
}

class PaletteTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_saved = QApplication::palette();
        QApplication::setPalette(DarkPalette());
    }
    void TearDown() override
    {
        AppTest::TearDown();
        QApplication::setPalette(m_saved);
    }
    // A report with a page done, one failed and one with a warning.
    void UpdateASite()
    {
        ASSERT_TRUE(Start());
        Doc()->m_data.m_strFolder = site.path().c_str();
        Doc()->m_data.m_strExtensions = "html";
        AddScript(site / "lib.js", Block("fresh();\n"));
        WriteFileBytes(site / "a.html", "<p>\n" + Block("") + "</p>\n");
        WriteFileBytes(site / "ro.html", Block(""));
        chmod((site / "ro.html").c_str(), 0444);
        WriteFileBytes(site / "warn.html", "<p>\n<script>\nopen();\n");
        FrameWidget()->resize(700, 400);
        Command(ID_UPDATE);
        Pump();
    }
    QPalette m_saved;
};

TEST_F(PaletteTest, TheReportDrawsOnTheDarkViewInColoursThatRead)
{
    UpdateASite();
    TextOutRecorder recorder;
    QImage image = AfxGetPaintWidget(View())->grab().toImage();
    const QColor base = DarkPalette().color(QPalette::Base);
    ASSERT_FALSE(recorder.records.empty());
    // Every line's colour reads on the dark background.
    bool failure = false, warning = false;
    for (const AFX_TEXTOUT_RECORD& r : recorder.records) {
        SCOPED_TRACE(r.text);
        EXPECT_GE(Contrast(AfxToQColor(r.crText), base), 4.5);
        failure = failure || r.text.rfind("failed:", 0) == 0;
        warning = warning || r.text.rfind("warning:", 0) == 0;
    }
    EXPECT_TRUE(failure && warning) << "the report has a failure and a warning line";
    // No light box behind the text, and the failure's red is there, light.
    int white = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            white += c == QColor(255, 255, 255) ? 1 : 0;
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60 && Contrast(c, base) >= 3)
                ++red;
        }
    EXPECT_EQ(white, 0) << "white pixels: a line drawn on an opaque white box";
    EXPECT_GT(red, 20) << "the failure line in a red that shows on the dark view";
    EXPECT_LT(Contrast(image.pixelColor(image.width() - 2, image.height() - 2), base), 1.1)
        << "the view's own background is the palette's";
}

TEST_F(PaletteTest, TheAboutBoxLinksAreLightOnADarkBox)
{
    CAboutDlg dlg;
    QImage link;
    QColor back;
    WhenModal([&](QWidget* w) {
        link = AfxGetWidget(dlg.GetDlgItem(IDC_HOME_PAGE))->grab().toImage();
        back = w->palette().color(QPalette::Window);
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_GE(Contrast(AfxToQColor(dlg.m_crLinkText), back), 4.5);
    EXPECT_NE(dlg.m_crLinkText, RGB(0, 0, 255));
    // The drawn text: its strongest pixel reads, and it is bluish still.
    QColor strongest = back;
    for (int y = 0; y < link.height(); ++y)
        for (int x = 0; x < link.width(); ++x)
            if (Contrast(link.pixelColor(x, y), back) > Contrast(strongest, back))
                strongest = link.pixelColor(x, y);
    EXPECT_GE(Contrast(strongest, back), 4.5);
    EXPECT_GT(strongest.blue(), strongest.red());
}

TEST_F(PaletteTest, ThePreviewsDiffReadsOnTheDarkBox)
{
    ASSERT_TRUE(Start());
    Doc()->m_data.m_strFolder = site.path().c_str();
    Doc()->m_data.m_strExtensions = "html";
    AddScript(site / "lib.js", Block("fresh();\n"));
    WriteFileBytes(site / "a.html", "<p>\n" + Block("fresh(1);\n") + "</p>\n");
    std::vector<std::pair<char, QColor>> colours;
    QColor base;
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<CPreviewDlg*>(CWnd::FromHandle(AfxGetWidgetHandle(w)));
        ASSERT_NE(dlg, nullptr);
        auto* diff = qobject_cast<QTextEdit*>(AfxGetWidget(::GetDlgItem(dlg->m_hWnd, IDC_PREVIEW_DIFF)));
        base = diff->palette().color(QPalette::Base);
        for (QTextBlock b = diff->document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                colours.emplace_back(b.text()[0].toLatin1(),
                                     b.begin().fragment().charFormat().foreground().color());
        dlg->EndDialog(IDCANCEL);
    });
    Command(ID_PREVIEW);
    ASSERT_GE(colours.size(), 4u);
    for (const auto& [first, colour] : colours) {
        SCOPED_TRACE(std::string(1, first));
        EXPECT_GE(Contrast(colour, base), 4.5);
    }
}
} // namespace
