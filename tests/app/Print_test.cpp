// Printing the report: File > Print... through the print dialog to a PDF
// file, Print Preview, and the command line's /p and /pt, each read back
// from the PDF's text (pdftotext) as a reader would see the pages.
#include <QDate>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <sys/stat.h>

#include "AppTest.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {
std::string Block(const std::string& body)
{
    return "<script>\n" + body + "</script>\n";
}

// The PDF's text laid out as on the page, one string a line, empty lines out.
std::vector<std::string> PdfLines(const std::string& pdf)
{
    QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils, scripts/install-deps) is needed";
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    std::vector<std::string> lines;
    // A page after the first begins with a form feed.
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!line.remove('\f').trimmed().isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

// The pages of a PDF, counted by its page objects.
int PdfPages(const std::string& pdf)
{
    std::string bytes = ReadFileBytes(pdf);
    int n = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        n += bytes.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
    return n;
}

size_t Indent(const std::string& line)
{
    return line.find_first_not_of(' ');
}

class PrintTest : public AppTest {
protected:
    void UpdateASite(int nPages)
    {
        ASSERT_TRUE(Start());
        Doc()->m_data.m_strFolder = site.path().c_str();
        Doc()->m_data.m_strExtensions = "html";
        AddScript(site / "lib.js", Block("fresh();\n"));
        for (int i = 0; i < nPages; ++i)
            WriteFileBytes(site / ("p" + std::to_string(1000 + i) + ".html"), "<p>\n" + Block("") + "</p>\n");
        WriteFileBytes(site / "ro.html", Block(""));
        chmod((site / "ro.html").c_str(), 0444);
        Command(ID_UPDATE);
        ui.calls.clear();
    }
    // File > Print..., the dialog answered with a PDF file as the printer.
    void PrintToPdf(const std::string& pdf)
    {
        bool shown = false;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            shown = true;
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
            dialog->done(QDialog::Accepted);
        });
        Command(ID_FILE_PRINT);
        EXPECT_TRUE(shown) << "the print dialog came first";
    }
    std::string Today() const { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }
};

TEST_F(PrintTest, PrintWritesTheReportsLinesUnderAHeaderOfTheFolderAndTheDate)
{
    UpdateASite(2);
    std::string pdf = profile / "report.pdf";
    PrintToPdf(pdf);
    EXPECT_TRUE(ui.calls.empty()) << "nothing to say";
    std::vector<std::string> lines = PdfLines(pdf);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("Mosaiker report of " + site.path() + ", printed " + Today(), 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find("Page 1 of 1"), std::string::npos) << lines[0];
    std::vector<std::string> body;
    for (size_t i = 1; i < lines.size(); ++i)
        body.push_back(lines[i].substr(Indent(lines[i])));
    EXPECT_EQ(body, (std::vector<std::string>{site.path(), "p1000.html", site / "lib.js", "p1001.html",
                                              site / "lib.js", "ro.html", "failed: read-only"}));
    // Indented as the view indents them: folder, page, what was done to it.
    EXPECT_LT(Indent(lines[1]), Indent(lines[2]));
    EXPECT_LT(Indent(lines[2]), Indent(lines[3]));
    EXPECT_EQ(Indent(lines[3]), Indent(lines[7]));
    EXPECT_EQ(PdfPages(pdf), 1);
}

// A long report goes on over pages, each with its header, no line lost or
// printed twice.
TEST_F(PrintTest, ALongReportGoesOnOverNumberedPages)
{
    UpdateASite(120);
    std::string pdf = profile / "long.pdf";
    PrintToPdf(pdf);
    int pages = PdfPages(pdf);
    ASSERT_GT(pages, 1);
    std::vector<std::string> lines = PdfLines(pdf);
    int headers = 0, pageLines = 0;
    for (const std::string& line : lines) {
        if (line.rfind("Mosaiker report of ", 0) == 0) {
            ++headers;
            EXPECT_NE(line.find("Page " + std::to_string(headers) + " of " + std::to_string(pages)),
                      std::string::npos)
                << line;
        }
        pageLines += line.find(".html") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(headers, pages);
    EXPECT_EQ(pageLines, 121) << "each page of the site once";
}

TEST_F(PrintTest, PrintPreviewShowsThePages)
{
    UpdateASite(2);
    int pages = -1;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        preview->updatePreview();
        pages = preview->pageCount();
        dialog->reject();
    });
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(pages, 1);
}

// /pt FILE.pdf (or -pt) prints without a window and ends; a file that cannot
// be written is said on stderr and ends with status 1.
TEST_F(PrintTest, TheCommandLinePrintsWithoutAWindow)
{
    TempDir home;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"/pt", {"/pt", home / "slash.pdf"}, 0},
        {"-pt", {"-pt", home / "dash.pdf"}, 0},
        {"a folder that is not there", {"/pt", home / "none/x.pdf"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", QString::fromStdString(home.path()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
        QStringList args;
        for (const std::string& a : c.args)
            args << QString::fromStdString(a);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MOSAIKER_PROGRAM), args);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), c.status);
        std::string err = program.readAllStandardError().toStdString();
        if (c.status == 0) {
            std::vector<std::string> lines = PdfLines(c.args[1]);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[1], "No update has run yet: the report is empty.");
        } else {
            EXPECT_NE(err.find("The printer could not be opened: nothing was printed."), std::string::npos)
                << err;
        }
    }
}
} // namespace
