// Pictures of the main window after an update over a few pages of a real
// site (with and without a page that failed), of the preview of that update
// and of the about box, written only when MOSAIKER_SCREENSHOT_DIR names a folder (for the
// documentation: `make screenshot`).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QPrintPreviewWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <sys/stat.h>

#include "AboutDlg.h"
#include "AppTest.h"
#include "MenuSite.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {

// The shared corpus sits beside the project.
const char* const kCorpus = MOSAIKER_SOURCE_DIR "/tests/data/corpus/wordsandbuttons";

// Copies the bytes only: the corpus may be read-only, the copy must not be.
bool CopyFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(to).path());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(in.readAll());
    out.close();
    return chmod(QFile::encodeName(to).constData(), 0644) == 0;
}

class ScreenshotTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_out = qEnvironmentVariable("MOSAIKER_SCREENSHOT_DIR");
        if (m_out.isEmpty())
            GTEST_SKIP() << "MOSAIKER_SCREENSHOT_DIR is not set";
    }
    void StartOnCorpusPages();
    CString Neutral(const CString& path) const;
    void GrabFrameAfterTheUpdate(const QString& name);
    QString m_out;
};

// A few pages of the corpus under www/ and one of its scripts registered.
void ScreenshotTest::StartOnCorpusPages()
{
    QString root = QString::fromStdString(site.path());
    const char* pages[] = {
        "exp/mesh_generation/distance_to_cells.html",
        "exp/mesh_generation/distance_to_mesh.html",
        "exp/mesh_generation/metapoles.html",
        "exp/splixels/distance_function_to_splixels.html",
        "talks/2018_KAC_3/index.html",
        "talks/2019_KAC/p2_2.html", // blocks of a script that is not registered
        "talks/2019_KAC/p2_3.html",
    };
    for (const char* page : pages)
        ASSERT_TRUE(CopyFile(QString(kCorpus) + "/site/" + page, root + "www/" + page)) << page;
    std::string script = site.path() + "js/mesh-distance-fn.js";
    ASSERT_TRUE(CopyFile(QString(kCorpus) + "/scripts/mesh-distance-fn.js", QString::fromStdString(script)));
    // The script edited since it was pasted, so the update has work to do.
    std::string text = ReadFileBytes(script);
    text.replace(text.find("// distance function"), 20, "// distance to the nearest line");
    WriteFileBytes(script, text);

    StoreString("Folders", "Source", (site.path() + "www/").c_str());
    ASSERT_TRUE(Start());
    AddScript(script, ReadFileBytes(script));
    FrameWidget()->resize(760, 420);
    Pump();
}

// Paths as a user's would read, rather than the test's temporary folder.
CString ScreenshotTest::Neutral(const CString& path) const
{
    std::string p = path.str();
    return CString(p.find(site.path()) == 0 ? "/srv/" + p.substr(site.path().size()) : p);
}

void ScreenshotTest::GrabFrameAfterTheUpdate(const QString& name)
{
    Command(ID_UPDATE);
    Pump();
    theApp.OnIdle(0);
    Pump();
    ASSERT_EQ(Doc()->m_report.GetSize(), 7);
    for (int i = 0; i < Doc()->m_report.GetSize(); ++i) {
        Doc()->m_report.Modify(i, [this](CSource& source) {
            source.m_strFolder = Neutral(source.m_strFolder);
            for (int j = 0; j < source.m_scriptPaths.GetSize(); ++j)
                source.m_scriptPaths.SetAt(j, Neutral(source.m_scriptPaths.GetAt(j)));
        });
    }
    View()->Invalidate();
    Pump();
    EXPECT_TRUE(FrameWidget()->grab().save(m_out + "/" + name));
}

TEST_F(ScreenshotTest, MainWindowAfterAnUpdate)
{
    StartOnCorpusPages();
    if (IsSkipped() || HasFatalFailure())
        return;
    GrabFrameAfterTheUpdate("main-window.png");
}

// A page that could not be written: its reason in red under it, the summary below.
TEST_F(ScreenshotTest, ReportWithAFailure)
{
    StartOnCorpusPages();
    if (IsSkipped() || HasFatalFailure())
        return;
    chmod((site.path() + "www/exp/mesh_generation/distance_to_mesh.html").c_str(), 0444);
    GrabFrameAfterTheUpdate("report-failure.png");
    ASSERT_EQ(ui.calls.size(), 1u) << "the box that names the page";
}

TEST_F(ScreenshotTest, PreviewDialog)
{
    StartOnCorpusPages();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The pages as an earlier update left them (CR LF), one block since
    // edited by hand, one holding another script under the same marks, one
    // page with a begin mark that no end mark closes.
    for (const char* rel :
         {"exp/mesh_generation/distance_to_cells.html", "exp/mesh_generation/distance_to_mesh.html",
          "exp/mesh_generation/metapoles.html", "exp/splixels/distance_function_to_splixels.html",
          "talks/2018_KAC_3/index.html"}) {
        std::string path = site.path() + "www/" + rel, crlf;
        for (char c : ReadFileBytes(path))
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteFileBytes(path, crlf);
    }
    std::string edited = site.path() + "www/exp/mesh_generation/distance_to_cells.html";
    std::string bytes = ReadFileBytes(edited);
    size_t at = bytes.find("// distance function");
    ASSERT_NE(at, std::string::npos);
    WriteFileBytes(edited, bytes.insert(at + 20, ", tuned by hand"));
    std::string other = site.path() + "www/exp/mesh_generation/metapoles.html";
    WriteFileBytes(other, ReadFileBytes(other) +
                              "<script language=\"JavaScript\" id=\"d_f_function\">\r\nalert(\"Hello\");\r\n"
                              "</script>\r\n");
    std::string unclosed = site.path() + "www/talks/2018_KAC_3/index.html";
    WriteFileBytes(unclosed,
                   ReadFileBytes(unclosed) + "<script language=\"JavaScript\" id=\"d_f_function\">\r\n");
    QString from = QString::fromStdString(site.path());
    WhenModal([&](QWidget* w) {
        // Larger than it opens: the list and the diff both grow.
        w->resize(1000, 700);
        // The page with a block left unlike: its diff, and the block below.
        for (QTableWidget* table : w->findChildren<QTableWidget*>())
            table->selectRow(2);
        for (QTableWidget* table : w->findChildren<QTableWidget*>())
            for (int r = 0; r < table->rowCount(); ++r)
                if (QTableWidgetItem* item = table->item(r, 0))
                    item->setText(item->text().replace(from, "/srv/"));
        // The diff's paths, each kept in its format.
        for (QTextEdit* edit : w->findChildren<QTextEdit*>()) {
            for (QTextCursor c = edit->document()->find(from); !c.isNull();
                 c = edit->document()->find(from, c))
                c.insertText("/srv/", c.charFormat());
            edit->moveCursor(QTextCursor::Start);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(m_out + "/preview.png"));
        ::SendMessage(AfxGetWidgetHandle(w), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Command(ID_PREVIEW);
}

// The same report under a dark theme: the lines on the view's own dark
// background, the failure in a red that reads there.
TEST_F(ScreenshotTest, ReportUnderADarkPalette)
{
    QPalette saved = QApplication::palette();
    QPalette dark = saved;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(g, QPalette::Window, window);
        dark.setColor(g, QPalette::WindowText, text);
        dark.setColor(g, QPalette::Base, base);
        dark.setColor(g, QPalette::Text, text);
        dark.setColor(g, QPalette::Button, window);
        dark.setColor(g, QPalette::ButtonText, text);
    }
    QApplication::setPalette(dark);
    StartOnCorpusPages();
    if (!IsSkipped() && !HasFatalFailure()) {
        chmod((site.path() + "www/exp/mesh_generation/distance_to_mesh.html").c_str(), 0444);
        GrabFrameAfterTheUpdate("report-dark.png");
    }
    Close();
    QApplication::setPalette(saved);
}

// File > Print Preview of that report: its pages as they will print.
TEST_F(ScreenshotTest, PrintPreview)
{
    StartOnCorpusPages();
    if (IsSkipped() || HasFatalFailure())
        return;
    Command(ID_UPDATE);
    for (int i = 0; i < Doc()->m_report.GetSize(); ++i) {
        Doc()->m_report.Modify(i, [this](CSource& source) {
            source.m_strFolder = Neutral(source.m_strFolder);
            for (int j = 0; j < source.m_scriptPaths.GetSize(); ++j)
                source.m_scriptPaths.SetAt(j, Neutral(source.m_scriptPaths.GetAt(j)));
        });
    }
    Doc()->m_data.m_strFolder = Neutral(Doc()->m_data.m_strFolder);
    WhenModal([&](QWidget* w) {
        w->resize(820, 640);
        if (auto* preview = w->findChild<QPrintPreviewWidget*>()) {
            preview->updatePreview();
            preview->fitToWidth();
        }
        QTest::qWait(100);
        EXPECT_TRUE(w->grab().save(m_out + "/print-preview.png"));
        qobject_cast<QDialog*>(w)->reject();
    });
    Command(ID_FILE_PRINT_PREVIEW);
}

// Tools > Find Shared Blocks... over a site whose menu was pasted at every
// folder depth: the groups, the text with {{root}} proposed, and where the
// versions differ from it.
TEST_F(ScreenshotTest, FindSharedBlocks)
{
    ASSERT_TRUE(Start());
    menusite::Write(site.path());
    Doc()->m_data.m_strFolder = (site / "site").c_str();
    Doc()->m_data.m_strExtensions = "html";
    WhenModal([&](QWidget* w) {
        w->resize(1000, 700);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(m_out + "/find-blocks.png"));
        ::SendMessage(AfxGetWidgetHandle(w), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Command(ID_FIND_BLOCKS);
}

TEST_F(ScreenshotTest, AboutBox)
{
    ASSERT_TRUE(Start());
    CAboutDlg about;
    WhenModal([&](QWidget* w) {
        EXPECT_TRUE(w->grab().save(m_out + "/about.png"));
        about.EndDialog(IDOK);
    });
    about.DoModal();
}

} // namespace
