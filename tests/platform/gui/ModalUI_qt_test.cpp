// The Qt backend of the modal UI: message boxes with the system's buttons
// and icons, and the file dialog's filters, named and matched as the
// system's dialog does.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "GuiTest.h"
#include "ModalUI_qt.h"
#include "TestUtil.h"

namespace {

// Drives the Qt message box and file dialog as a user would, and checks the parsing and matching
// of file filters on their own. A dialog call blocks in its own loop, so a test first arms
// WhenModal with a callback, then makes the call. The callback reads the open dialog into the
// test's local variables and closes it, which lets the call return; the expectations on those
// variables come last. The filter tests call their functions directly and open nothing.
class QtModalUITest : public GuiTest {
protected:
    CQtModalUI qtUI;
};

TEST_F(QtModalUITest, MessageBoxShowsTheButtonsOfItsTypeAndReturnsTheOneChosen)
{
    const struct {
        const char* name;
        UINT type;
        QMessageBox::StandardButton click; // NoButton: press Escape
        int result;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        // The first button unless the type says otherwise: Yes for MB_YESNOCANCEL, but No once
        // MB_DEFBUTTON2 is added.
        QMessageBox::StandardButton defaultButton;
    } cases[] = {
        {"ok", MB_OK | MB_ICONHAND, QMessageBox::Ok, IDOK, QMessageBox::Ok, QMessageBox::Critical,
         QMessageBox::Ok},
        {"no", MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question, QMessageBox::Yes},
        {"yes", MB_YESNOCANCEL | MB_ICONEXCLAMATION, QMessageBox::Yes, IDYES,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Yes},
        {"the second button the default", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::No,
         IDNO, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
         QMessageBox::No},
        {"escape is cancel", MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::NoButton, IDCANCEL,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a callback that never ran cannot pass on the values of the case
        // before.
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString text, title;
        // Capturing by reference works because the callback runs inside the MessageBox call below,
        // while these locals are alive.
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A failure here leaves only the callback; WhenUp then closes the window, so the
            // blocked call still returns.
            ASSERT_NE(box, nullptr);
            shown = box->standardButtons();
            icon = box->icon();
            defaultButton = box->standardButton(box->defaultButton());
            text = box->text();
            title = box->windowTitle();
            // reject() is what Escape leads to in a dialog, so this case expects IDCANCEL.
            if (c.click == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.click)->click();
        });
        EXPECT_EQ(qtUI.MessageBox(nullptr, "Text", "Caption:", c.type), c.result);
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(defaultButton, c.defaultButton);
        EXPECT_EQ(text, "Text");
        EXPECT_EQ(title, "Caption:");
    }
}

TEST_F(QtModalUITest, AFilterStringGivesNamesAsTheyStandAndTheirPatterns)
{
    // Names and pattern lists alternate between the bars, a double bar ends the string, and
    // semicolons part the patterns of one filter. The name is kept whole, with the patterns
    // written in it.
    QList<AFX_FILE_FILTER> filters =
        AfxParseFileFilter("Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].strName, "Scripts Files (*.js;*.vbs)");
    EXPECT_EQ(filters[0].patterns, (QStringList{"*.js", "*.vbs"}));
    EXPECT_EQ(filters[1].strName, "All Files (*.*)");
    EXPECT_EQ(filters[1].patterns, QStringList{"*.*"});
    filters = AfxParseFileFilter("Pages|*.htm;*.html||");
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].strName, "Pages");
    EXPECT_TRUE(AfxParseFileFilter("").isEmpty());
}

TEST_F(QtModalUITest, NamesMatchPatternsAsTheSystemsDialogMatchesThem)
{
    // A question mark stands for exactly one character, so page?.htm takes page1.htm but not
    // page.htm. The pattern page.* takes page as well: the dot need not be in the name.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.htm", "index.htm", true},     {"*.htm", "INDEX.HTM", true}, // letters in either case
        {"*.htm", "index.html", false},   {"*.*", "README", true},      // every name, one without a dot too
        {"*.*", "a.tar.gz", true},        {"*.", "README", true},       // names without an extension only
        {"*.", "index.htm", false},       {"page.*", "page", true},     {"page?.htm", "page1.htm", true},
        {"page?.htm", "page.htm", false}, {"*. htm", "a. htm", true}, // a space is part of the pattern
        {"*. htm", "a.htm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(AfxMatchFileFilter(QStringList{c.pattern}, c.name), c.matches);
    }
    // One matching pattern is enough; here only the second one fits.
    EXPECT_TRUE(AfxMatchFileFilter(QStringList{"*.js", "*.vbs"}, "menu.vbs"));
}

// The real dialog: the names in its filter box, and what each filter lists
// of a small folder (folders always; every name listed can be chosen).
TEST_F(QtModalUITest, TheFileDialogShowsTheFilterNamesAndListsWhatEachMatches)
{
    TempDir dir;
    // The upper-case extension and the name without a dot are there for the *.htm and *. filters.
    const char* files[] = {"index.html", "page.HTM",   "default.asp", "menu.js",
                           "old.vbs",    "readme.txt", "README"};
    for (const char* f : files)
        WriteFileBytes(dir / f, "");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir / "sub")));
    // In the byte order of std::sort, which puts the capitals of README before the lower-case
    // names.
    const char* all = "README default.asp index.html menu.js old.vbs page.HTM readme.txt sub";
    const struct {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> shown; // name in the box, files listed
    } cases[] = {
        {"Source Files (*.html;*.htm;*.asp)|*.html;*.htm;*.asp|All Files (*.*)|*.*||",
         {{"Source Files (*.html;*.htm;*.asp)", "default.asp index.html page.HTM sub"},
          {"All Files (*.*)", all}}},
        {"Source Files (*.)|*.|All Files (*.*)|*.*||",
         {{"Source Files (*.)", "README sub"}, {"All Files (*.*)", all}}},
        {"Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||",
         {{"Scripts Files (*.js;*.vbs)", "menu.js old.vbs sub"}, {"All Files (*.*)", all}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<std::pair<std::string, std::string>> shown;
        WhenModal([&](QWidget* w) {
            // These are the object names that Qt's own file dialog gives its child widgets; a
            // native dialog would have none of them.
            auto* combo = w->findChild<QComboBox*>("fileTypeCombo");
            auto* list = w->findChild<QListView*>("listView");
            auto* files = w->findChild<QFileSystemModel*>();
            ASSERT_TRUE(combo && list && files);
            QModelIndex folder = files->index(QString::fromStdString(dir.path()));
            // The model reads the folder in the background, so the rows are waited for: seven
            // files and the folder sub make 8.
            ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(folder) == 8; }));
            for (int i = 0; i < combo->count(); ++i) {
                // The dialog opens on the first filter; each Down moves the box to the next one.
                if (i > 0)
                    QTest::keyClick(combo, Qt::Key_Down);
                std::vector<std::string> names;
                QAbstractItemModel* model = list->model();
                // Rows come from the list's own model under its root index, since that is what the
                // dialog shows after filtering.
                for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                    QModelIndex index = model->index(r, 0, list->rootIndex());
                    names.push_back(index.data().toString().toStdString());
                    EXPECT_TRUE(index.flags() & Qt::ItemIsEnabled) << names.back();
                }
                // Sorted here so that the comparison does not depend on the order the dialog lists
                // them in.
                std::sort(names.begin(), names.end());
                std::string joined;
                for (const std::string& n : names)
                    joined += (joined.empty() ? "" : " ") + n;
                shown.push_back({combo->currentText().toStdString(), joined});
            }
            // Ends the dialog without a choice, hence the IDCANCEL expected below.
            qobject_cast<QDialog*>(w)->reject();
        });
        CString path;
        EXPECT_EQ(qtUI.FileDialog(nullptr, TRUE, c.filter, dir.path().c_str(), nullptr, 0, path), IDCANCEL);
        EXPECT_EQ(shown, c.shown);
    }
}

// A name without a dot, listed under "All Files (*.*)", is chosen like any other.
TEST_F(QtModalUITest, ANameWithoutADotCanBeChosenUnderAllFiles)
{
    TempDir dir;
    WriteFileBytes(dir / "README", "");
    WriteFileBytes(dir / "index.htm", "");
    WhenModal([&](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("fileTypeCombo");
        auto* list = w->findChild<QListView*>("listView");
        ASSERT_TRUE(combo && list);
        // Moves from the Pages filter, which hides README, to All Files.
        QTest::keyClick(combo, Qt::Key_Down);
        QModelIndex readme;
        // The list may fill after the filter changes, so the search is repeated until README has a
        // valid index or the wait times out.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QAbstractItemModel* model = list->model();
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r)
                if (model->index(r, 0, list->rootIndex()).data().toString() == "README")
                    readme = model->index(r, 0, list->rootIndex());
            return readme.isValid();
        }));
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(readme).center());
        // Opens the file just selected, which ends the dialog with IDOK.
        QTest::mouseClick(w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    CString path;
    EXPECT_EQ(qtUI.FileDialog(nullptr, TRUE, "Pages (*.htm)|*.htm|All Files (*.*)|*.*||", dir.path().c_str(),
                              nullptr, 0, path),
              IDOK);
    // The result is the full path, with no extension added from the filter.
    EXPECT_EQ(path.str(), dir / "README");
}

} // namespace
