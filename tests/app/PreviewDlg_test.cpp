// Preview: the checking walk opens "Preview Update" with the pages an update
// would change, fail or warn of, the diff and warnings of the selected one;
// it writes nothing, and its Update writes what the diff showed.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <sys/stat.h>

#include "AppTest.h"
#include "PreviewDlg.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {

std::string Block(const std::string& body)
{
    return "<script>\r\n" + body + "</script>\r\n";
}

// Runs fn on the "Preview Update" dialog once it is up, then closes it with
// the button of nID.
void OnPreviewDialog(std::function<void(CPreviewDlg&, QWidget*)> fn, int nID)
{
    WhenModal([fn, nID](QWidget* w) {
        auto* dlg = dynamic_cast<CPreviewDlg*>(CWnd::FromHandle(AfxGetWidgetHandle(w)));
        ASSERT_NE(dlg, nullptr) << w->windowTitle().toStdString();
        EXPECT_EQ(w->windowTitle(), "Preview Update");
        fn(*dlg, w);
        ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0);
    });
}

class PreviewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        Doc()->m_data.m_strFolder = site.path().c_str();
        Doc()->m_data.m_strExtensions = "html";
        AddScript(site / "lib.js", "<script>\nfresh();\nkeep();\n</script>\n");
        // One page of each kind, in walk order; the page without a block
        // follows one that would change.
        Write("change.html", "<p>\r\n" + Block("fresh(1);\r\nkeep();\r\n") + "</p>\r\n");
        Write("plain.html", "<p>no block</p>\n");
        Write("ro.html", Block(""));
        chmod((site / "ro.html").c_str(), 0444);
        Write("same.html", "<p>\r\n" + Block("fresh();\r\nkeep();\r\n") + "</p>\r\n");
        Write("unlike.html", "<p>\r\n" + Block("other();\r\n") + "</p>\r\n");
        Write("warn.html", "<p>\n<script>\nopen();\n");
    }
    void Write(const std::string& name, const std::string& bytes) { WriteFileBytes(site / name, bytes); }
    static QTableWidget* Pages(CPreviewDlg& dlg)
    {
        return qobject_cast<QTableWidget*>(AfxGetWidget(::GetDlgItem(dlg.m_hWnd, IDC_PREVIEW_PAGES)));
    }
    static QTextEdit* Pane(CPreviewDlg& dlg, int nID)
    {
        return qobject_cast<QTextEdit*>(AfxGetWidget(::GetDlgItem(dlg.m_hWnd, nID)));
    }
    static std::string Text(CPreviewDlg& dlg, int nID)
    {
        CString str;
        dlg.GetDlgItemText(nID, str);
        return str.str();
    }
};

TEST_F(PreviewTest, ListsThePagesShowsTheDiffAndWritesNothing)
{
    TreeState before = Snapshot(site.path());
    std::vector<std::vector<std::string>> rows;
    std::string summary, diff, warnings, unlikeShown;
    std::vector<std::pair<std::string, QColor>> coloured;
    bool unlikeEnabled = true;
    QSize grabbed;
    OnPreviewDialog(
        [&](CPreviewDlg& dlg, QWidget* w) {
            QTableWidget* pages = Pages(dlg);
            for (int r = 0; r < pages->rowCount(); ++r) {
                rows.emplace_back();
                for (int c = 0; c < pages->columnCount(); ++c) {
                    QTableWidgetItem* item = pages->item(r, c);
                    rows.back().push_back(item ? item->text().toStdString() : "");
                    // Each column shows its texts whole, and each cell's tooltip is its text.
                    if (item) {
                        EXPECT_GT(pages->columnWidth(c), pages->fontMetrics().horizontalAdvance(item->text()))
                            << item->text().toStdString();
                        EXPECT_EQ(item->toolTip(), item->text());
                    }
                }
            }
            summary = Text(dlg, IDC_PREVIEW_SUMMARY);
            diff = Text(dlg, IDC_PREVIEW_DIFF);
            for (QTextBlock b = Pane(dlg, IDC_PREVIEW_DIFF)->document()->begin(); b.isValid(); b = b.next())
                if (b.text().startsWith('-') || b.text().startsWith('+'))
                    coloured.emplace_back(b.text().toStdString(),
                                          b.begin().fragment().charFormat().foreground().color());
            unlikeEnabled = dlg.GetDlgItem(IDC_REPLACE_UNLIKE)->IsWindowEnabled();
            // The dialog as the user sees it, grabbed to a picture.
            QImage image = w->grab().toImage();
            grabbed = image.size();
            image.save(QString::fromStdString(profile / "preview.png"));
            // The last row: its warning, in dark yellow made dark enough to read.
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                              pages->visualItemRect(pages->item(3, 0)).center());
            warnings = Text(dlg, IDC_PREVIEW_WARNINGS);
            QTextBlock b = Pane(dlg, IDC_PREVIEW_WARNINGS)->document()->begin();
            EXPECT_EQ(b.begin().fragment().charFormat().foreground().color(),
                      AfxToQColor(AfxReadableColor(RGB(128, 128, 0), GetSysColor(COLOR_WINDOW))));
            // The unlike block: the script it is most like, and its lines.
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                              pages->visualItemRect(pages->item(2, 0)).center());
            unlikeShown = Text(dlg, IDC_PREVIEW_WARNINGS);
        },
        IDCANCEL);
    Command(ID_PREVIEW);

    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"change.html", "1", "0", "0", "would change"},
                        {"ro.html", "0", "0", "0", "would fail: read-only"},
                        {"unlike.html", "0", "1", "0", "unchanged"},
                        {"warn.html", "0", "0", "1", "unchanged"},
                    }));
    EXPECT_EQ(summary, "1 page would change, 1 block unlike its script, 1 warning, 1 page would fail");
    const std::string cr = "\\r";
    EXPECT_EQ(diff, "--- " + site / "change.html" + "\n+++ " + site / "change.html" +
                        "\n@@ -1,6 +1,6 @@\n <p>" + cr + "\n <script>" + cr + "\n-fresh(1);" + cr +
                        "\n+fresh();" + cr + "\n keep();" + cr + "\n </script>" + cr + "\n </p>" + cr);
    ASSERT_EQ(coloured.size(), 4u);
    EXPECT_EQ(coloured[2].first, "-fresh(1);" + cr);
    EXPECT_EQ(coloured[2].second, QColor(176, 0, 0));
    EXPECT_EQ(coloured[3].first, "+fresh();" + cr);
    EXPECT_EQ(coloured[3].second, QColor(0, 120, 0));
    EXPECT_EQ(warnings,
              site / "warn.html" +
                  ":2: warning: begin mark of lib.js with no end mark of its own before the next block; the "
                  "block is left as it is");
    EXPECT_TRUE(unlikeEnabled) << "a block is unlike its script";
    EXPECT_EQ(unlikeShown.substr(0, unlikeShown.find('(')),
              site / "unlike.html" + ":2: block unlike lib.js left unchanged ");
    EXPECT_NE(unlikeShown.find("% alike):\n    <script>\n    other();\n    </script>"), std::string::npos)
        << unlikeShown;
    EXPECT_GE(grabbed.width(), 400);
    EXPECT_TRUE(QImage(QString::fromStdString(profile / "preview.png")).size() == grabbed);

    // Nothing written, not even a modification time; the window's report is the last update's.
    EXPECT_EQ(Snapshot(site.path()), before);
    EXPECT_EQ(Doc()->m_report.GetSize(), 0);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(PreviewTest, UpdateFromThePreviewWritesWhatTheDiffShowed)
{
    std::string shown;
    // With the unlike block replaced too, as the box says.
    OnPreviewDialog(
        [&](CPreviewDlg& dlg, QWidget*) {
            shown = Text(dlg, IDC_PREVIEW_DIFF);
            dlg.CheckDlgButton(IDC_REPLACE_UNLIKE, BST_CHECKED);
        },
        IDOK);
    Command(ID_PREVIEW);
    EXPECT_EQ(ReadFileBytes(site / "unlike.html"), "<p>\r\n" + Block("fresh();\r\nkeep();\r\n") + "</p>\r\n");

    // The update wrote what the diff showed.
    EXPECT_EQ(ReadFileBytes(site / "change.html"), "<p>\r\n" + Block("fresh();\r\nkeep();\r\n") + "</p>\r\n");
    EXPECT_EQ(shown,
              "--- " + site / "change.html" + "\n+++ " + site / "change.html" +
                  "\n@@ -1,6 +1,6 @@\n <p>\\r\n <script>\\r\n-fresh(1);\\r\n+fresh();\\r\n keep();\\r\n"
                  " </script>\\r\n </p>\\r");
    // The update's own outcome: the read-only page failed, and was named.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "These pages could not be updated:\n\n" + site / "ro.html" + ": read-only");
    EXPECT_EQ(Doc()->m_report.GetSize(), 6);
}

// The dialog's controls follow its size, the list growing with the diff;
// it cannot shrink below its template, and opens at the size it last had.
TEST_F(PreviewTest, TheDialogResizesAndKeepsItsSize)
{
    QRect diffBefore, diffAfter, listBefore, listAfter, closeAfter;
    QSize minimum, resized;
    auto Geometry = [](QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
    OnPreviewDialog(
        [&](CPreviewDlg& dlg, QWidget* w) {
            QWidget* diff = Pane(dlg, IDC_PREVIEW_DIFF);
            QWidget* list = Pages(dlg);
            diffBefore = Geometry(diff);
            listBefore = Geometry(list);
            minimum = w->minimumSize();
            w->resize(w->width() + 200, w->height() + 100);
            resized = w->size();
            diffAfter = Geometry(diff);
            listAfter = Geometry(list);
            closeAfter = AfxGetWidget(::GetDlgItem(dlg.m_hWnd, IDCANCEL))->geometry();
            EXPECT_EQ(closeAfter.right() + 1 + (diffAfter.left()), w->width());
        },
        IDCANCEL);
    Command(ID_PREVIEW);
    EXPECT_EQ(diffAfter.width(), diffBefore.width() + 200);
    EXPECT_EQ(listAfter.width(), listBefore.width() + 200);
    EXPECT_GT(listAfter.height(), listBefore.height() + 30) << "the list grows too";
    EXPECT_GT(diffAfter.height(), diffBefore.height() + 30);
    EXPECT_EQ(listAfter.height() + diffAfter.height(), listBefore.height() + diffBefore.height() + 100);
    EXPECT_GT(minimum.width(), 0);
    EXPECT_EQ(StoredInt("Settings", "PreviewWidth"), resized.width());
    EXPECT_EQ(StoredInt("Settings", "PreviewHeight"), resized.height());

    QSize reopened;
    OnPreviewDialog([&](CPreviewDlg&, QWidget* w) { reopened = w->size(); }, IDCANCEL);
    Command(ID_PREVIEW);
    EXPECT_EQ(reopened, resized);
}

} // namespace
