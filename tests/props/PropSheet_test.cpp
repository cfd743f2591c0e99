// The Properties dialog driven on the real widgets: the Source page, the
// Scripts page and how the two apply to the document.
#include <unistd.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <cerrno>

#include "Dialogs.h"
#include "Fault.h"
#include "FileDialog.h"
#include "Menus.h"
#include "MosaikerDoc.h"
#include "PropSheet.h"
#include "PropsTest.h"
#include "Strings.h"
#include "TestTranslation.h"
#include "TestUtil.h"
#include "platform/gui/GuiTest.h"

namespace {
// Drives a property sheet and its two pages through simulated mouse and keyboard input, then
// compares the widgets with the settings held in m_doc. A test hands Run a lambda that works
// inside the sheet's modal loop and ends it by clicking OK or Cancel; what was stored is checked
// mostly after Run returns. Answers for file dialogs go into m_ui.fileAnswers before the dialog
// opens, and the dialogs and message boxes shown are read back from m_ui.calls. DocScripts reads
// the document rather than the list widget, so it tells applied changes from pending ones. The
// later tests, on a derived fixture, cover the list's buttons, keys and moves, the folder warning
// and resizing.
class PropSheetTest : public DocumentTest {
protected:
    // Runs the sheet; drive acts inside its modal loop and must end it.
    intptr_t Run(CPropSheet& sheet, std::function<void(QWidget*)> drive)
    {
        // The lambda has to be registered first, because DoModal does not return until the sheet
        // is closed. For the same reason the lambdas can capture the caller's locals by reference.
        WhenModal(drive);
        return sheet.DoModal();
    }

    static QWidget* Item(CWnd& wnd, int nID) { return AfxGetWidget(wnd.GetDlgItem(nID)); }
    static void Click(CWnd& wnd, int nID) { QTest::mouseClick(Item(wnd, nID), Qt::LeftButton); }
    // Types text over the box's contents, as a user would.
    static void Type(CWnd& page, int nID, const QString& text)
    {
        // Real key events are sent so that the box filters them as it would a user's typing:
        // characters it refuses simply do not arrive. The separate Delete matters for an empty
        // text, where keyClicks sends nothing and the old contents would otherwise stay.
        auto* edit = qobject_cast<QLineEdit*>(Item(page, nID));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Right-clicks the Scripts list on row (-1: below the rows, which clears
    // the selection); inMenu runs while its context menu is open.
    static void RightClickList(CPropSheet& sheet, int row, std::function<void(QMenu*)> inMenu)
    {
        // The callback has to be in place before the click, since the menu opens and runs while
        // the click is being delivered. Callers rely on this: a flag set in inMenu is checked
        // right after this function returns.
        WhenPopup(inMenu);
        auto* view = qobject_cast<QAbstractItemView*>(AfxGetWidget(sheet.m_page2.m_hWndList));
        // Both points are in viewport coordinates, as visualRect gives them, so the click goes to
        // the viewport and not to the view itself. The point for -1 lies 5 pixels from the left
        // and bottom edges, which is clear of the rows only while they do not fill the list.
        QPoint at = row < 0 ? QPoint(5, view->viewport()->height() - 5)
                            : view->visualRect(view->model()->index(row, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    }
    static QAction* MenuAction(QMenu* menu, UINT nID)
    {
        // An action without data would convert to 0, so isValid is asked first to keep it from
        // matching by accident. The result is null when no action carries the identifier.
        for (QAction* a : menu->actions())
            if (a->data().isValid() && a->data().toUInt() == nID)
                return a;
        return nullptr;
    }

    static QString Text(CWnd& page, int nID) { return qobject_cast<QLineEdit*>(Item(page, nID))->text(); }
    static void SelectTab(QWidget* w, int i) { w->findChild<QTabWidget*>()->setCurrentIndex(i); }

    std::vector<std::string> DocScripts() const
    {
        // Gives the names in stored order, so one comparison checks both which scripts the
        // document holds and how they are sorted.
        std::vector<std::string> out;
        for (int i = 0; i < m_doc.m_data.m_scripts.GetSize(); ++i)
            out.push_back((LPCTSTR)m_doc.m_data.m_scripts[i].m_strName);
        return out;
    }

    const CTestModalUI::Call* LastFileDialog() const
    {
        // Searches from the newest call back, so message boxes recorded after the dialog do not
        // hide it. The pointer leads into m_ui.calls and holds only until that vector is cleared
        // or grows; null means no file dialog was recorded.
        for (auto it = m_ui.calls.rbegin(); it != m_ui.calls.rend(); ++it)
            if (it->kind == "FileDialog")
                return &*it;
        return nullptr;
    }
};

// ---- Source page -------------------------------------------------------------

TEST_F(PropSheetTest, TheSourcePageShowsTheDocumentsSettings)
{
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Mosaiker properties"));
        QTabWidget* tabs = w->findChild<QTabWidget*>();
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Source"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Scripts"));
        EXPECT_EQ(Text(sheet.m_page1, IDC_FOLDER).toStdString(), m_web);
        EXPECT_EQ(Text(sheet.m_page1, IDC_EXTENSIONS), QStringLiteral("html,htm,asp"));
        EXPECT_TRUE(qobject_cast<QCheckBox*>(Item(sheet.m_page1, IDC_SUBFOLDERS))->isChecked());
        // Loading the document's values into the boxes must not count as an edit, or OK would
        // write settings the user never touched.
        EXPECT_FALSE(sheet.m_page1.m_bModified);
        EXPECT_EQ(sheet.m_page2.m_hWnd, nullptr) << "the Scripts page is made when first selected";
        Click(sheet, IDCANCEL);
    });
}

// The text is split at each comma and every piece gets "*." in front, with nothing trimmed or
// dropped: "html, htm" gives "*.html;*. htm" with its space, "html," ends in a bare "*.", and an
// empty box still yields one "*.". The same pattern list appears twice in the filter, once in the
// visible label and once as the pattern.
TEST_F(PropSheetTest, TheBrowseButtonListsTheExtensionsAsPatterns)
{
    struct Case {
        const char* extensions;
        const char* filter;
    } cases[] = {
        {"html,htm,asp", "Source Files (*.html;*.htm;*.asp)|*.html;*.htm;*.asp|All Files (*.*)|*.*||"},
        {"", "Source Files (*.)|*.|All Files (*.*)|*.*||"},
        {"html, htm", "Source Files (*.html;*. htm)|*.html;*. htm|All Files (*.*)|*.*||"},
        {"html,", "Source Files (*.html;*.)|*.html;*.|All Files (*.*)|*.*||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        // Without this, LastFileDialog could return the dialog of the previous case and hide that
        // none opened in this one.
        m_ui.calls.clear();
        CPropSheet sheet;
        Run(sheet, [&](QWidget*) {
            Type(sheet.m_page1, IDC_EXTENSIONS, QString::fromUtf8(c.extensions));
            Click(sheet.m_page1, IDC_BROWSE);
            Click(sheet, IDCANCEL);
        });
        const CTestModalUI::Call* call = LastFileDialog();
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text, c.filter);
        EXPECT_EQ(call->type, (UINT)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    }
}

TEST_F(PropSheetTest, TheBrowseButtonTakesTheChosenFilesFolder)
{
    struct Case {
        const char* name;
        std::string chosen;
        std::string folder;
    } cases[] = {
        {"a subfolder", m_web + "sub/index.htm", m_web + "sub/"},
        {"the root", "/index.htm", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is the chosen path up to and including its last slash, so "/index.htm" leaves
        // "/" and not an empty text.
        m_ui.fileAnswers = {c.chosen};
        CPropSheet sheet;
        Run(sheet, [&](QWidget*) {
            Click(sheet.m_page1, IDC_BROWSE);
            EXPECT_EQ(Text(sheet.m_page1, IDC_FOLDER).toStdString(), c.folder);
            EXPECT_TRUE(sheet.m_page1.m_bModified);
            Click(sheet, IDCANCEL);
        });
        const CTestModalUI::Call* call = LastFileDialog();
        // The recorded start folder has no trailing slash while m_web ends in one, so the slash is
        // added for the comparison.
        ASSERT_NE(call, nullptr);
        // The dialog started in the Folder box's folder.
        EXPECT_EQ(call->folder + "/", m_web);
        EXPECT_EQ(std::string(m_doc.m_data.m_strFolder), m_web) << "Cancel wrote nothing";
    }
}

// The dialog takes its start folder from the part of the box's text before the last separator.
// "Web" has none, so there is nothing to start from and the working directory is what gets
// recorded.
TEST_F(PropSheetTest, AFolderWithoutSeparatorLeavesTheDialogInTheCurrentDirectory)
{
    CPropSheet sheet;
    Run(sheet, [&](QWidget*) {
        Type(sheet.m_page1, IDC_FOLDER, "Web");
        Click(sheet.m_page1, IDC_BROWSE);
        Click(sheet, IDCANCEL);
    });
    ASSERT_NE(LastFileDialog(), nullptr);
    EXPECT_EQ(LastFileDialog()->folder, m_cwd);
}

TEST_F(PropSheetTest, CancelInTheFileDialogChangesNothing)
{
    // An empty answer stands for the user cancelling the file dialog.
    m_ui.fileAnswers = {""};
    CPropSheet sheet;
    Run(sheet, [&](QWidget*) {
        Click(sheet.m_page1, IDC_BROWSE);
        EXPECT_EQ(Text(sheet.m_page1, IDC_FOLDER).toStdString(), m_web);
        EXPECT_FALSE(sheet.m_page1.m_bModified);
        // Ends with OK on purpose: Cancel would discard a stray edit, while OK would write it and
        // set m_bSettingsChanged.
        Click(sheet, IDOK);
    });
    ASSERT_NE(LastFileDialog(), nullptr);
    EXPECT_FALSE(m_doc.m_bSettingsChanged);
}

TEST_F(PropSheetTest, OkWithoutAnEditWritesNothing)
{
    // Writing the Source page retitles the document to its folder. With a folder that differs from
    // the title "before", a needless write shows up in GetTitle; comparing the folder alone would
    // not reveal it, since the same text would be written back.
    m_doc.m_data.m_strFolder = "untouched/";
    CPropSheet sheet;
    intptr_t result = Run(sheet, [&](QWidget*) {
        // Filling the boxes raised their change notifications.
        EXPECT_TRUE(Item(sheet, ID_APPLY_NOW)->isEnabled());
        // The Scripts page is created when it is first selected, so this visit makes OK deal with
        // both pages while neither has an edit.
        SelectTab(sheet.GetSheetWidget(), 1);
        Click(sheet, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(m_doc.m_bSettingsChanged);
    EXPECT_EQ(m_doc.GetTitle(), "before");
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js"}));
}

// The modified flag records that a control was touched, not that its value differs. Two clicks
// bring the box back to checked, yet OK still writes the page and changes the title from "before"
// to the folder.
TEST_F(PropSheetTest, TogglingTheCheckBoxTwiceThenOkWritesAndRetitles)
{
    CPropSheet sheet;
    Run(sheet, [&](QWidget*) {
        QWidget* box = Item(sheet.m_page1, IDC_SUBFOLDERS);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(sheet.m_page1.m_bModified);
        Click(sheet, IDOK);
    });
    EXPECT_TRUE(m_doc.m_bSettingsChanged);
    EXPECT_EQ(std::string(m_doc.GetTitle()), m_web);
    EXPECT_EQ(std::string(m_doc.m_data.m_strFolder), m_web);
    EXPECT_EQ(m_doc.m_data.m_strExtensions, "html,htm,asp");
    EXPECT_EQ(m_doc.m_data.m_bIncludeSubfolders, 1);
}

// The line-ends box stands below the subfolders box, its box in line with
// theirs; it shows the setting, and OK writes it to the profile.
TEST_F(PropSheetTest, TheLineEndsBoxShowsAndWritesItsSetting)
{
    // Both starting values are tried because one click inverts the box: starting from FALSE the
    // test expects TRUE to be stored, and the other way round.
    for (BOOL bStored : {FALSE, TRUE}) {
        SCOPED_TRACE(bStored);
        m_doc.m_data.m_bKeepLineEnds = bStored;
        CPropSheet sheet;
        Run(sheet, [&](QWidget*) {
            auto* box = qobject_cast<QCheckBox*>(Item(sheet.m_page1, IDC_KEEP_LINE_ENDS));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("&Keep each page's line ends"));
            EXPECT_EQ(box->isChecked(), (bool)bStored);
            QWidget* above = Item(sheet.m_page1, IDC_SUBFOLDERS);
            EXPECT_GE(box->geometry().top(), above->geometry().bottom());
            EXPECT_EQ(box->geometry().right(), above->geometry().right());
            QTest::mouseClick(box, Qt::LeftButton);
            EXPECT_TRUE(sheet.m_page1.m_bModified);
            Click(sheet, IDOK);
        });
        EXPECT_EQ(m_doc.m_data.m_bKeepLineEnds, !bStored);
        m_doc.m_data.Save();
        // The default of -1 becomes a large unsigned number, equal to neither 0 nor 1, so a key
        // that was never written fails the check instead of passing as a value.
        EXPECT_EQ(AfxGetApp()->GetProfileInt("Settings", "KeepLineEnds", -1), bStored ? 0u : 1u);
        // The old value is put back in memory first, so the last check can hold only if
        // LoadSettings really reads the new one from the profile.
        m_doc.m_data.m_bKeepLineEnds = bStored;
        m_doc.m_data.LoadSettings();
        EXPECT_EQ(m_doc.m_data.m_bKeepLineEnds, !bStored);
    }
}

TEST_F(PropSheetTest, ApplyThenCancelKeepsTheAppliedValues)
{
    CPropSheet sheet;
    Run(sheet, [&](QWidget*) {
        Type(sheet.m_page1, IDC_FOLDER, "/srv/site/");
        Type(sheet.m_page1, IDC_EXTENSIONS, "php");
        QTest::mouseClick(Item(sheet.m_page1, IDC_SUBFOLDERS), Qt::LeftButton);
        Click(sheet, ID_APPLY_NOW);
        EXPECT_EQ(m_doc.m_data.m_strFolder, "/srv/site/");
        // Apply returns the page to its unedited state: the button is disabled and the flag
        // cleared. The text typed next is therefore a new edit, and Cancel drops that one alone.
        EXPECT_FALSE(Item(sheet, ID_APPLY_NOW)->isEnabled());
        EXPECT_FALSE(sheet.m_page1.m_bModified);
        Type(sheet.m_page1, IDC_FOLDER, "/not/applied/");
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(m_doc.m_data.m_strFolder, "/srv/site/");
    EXPECT_EQ(m_doc.m_data.m_strExtensions, "php");
    EXPECT_EQ(m_doc.m_data.m_bIncludeSubfolders, 0);
    EXPECT_EQ(m_doc.GetTitle(), "/srv/site/");
}

TEST_F(PropSheetTest, TheFocusStartsInTheFolderBoxAndTabRunsThroughThePageButtonsAndTabs)
{
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        // A widget has the keyboard focus only while its window is active, so none of the focus
        // checks below can hold before this wait succeeds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTabBar* tabs = w->findChild<QTabWidget*>()->tabBar();
        FocusNames names;
        names.Add("Folder", Item(sheet.m_page1, IDC_FOLDER));
        names.Add("...", Item(sheet.m_page1, IDC_BROWSE));
        names.Add("Extensions", Item(sheet.m_page1, IDC_EXTENSIONS));
        names.Add("Include subfolders", Item(sheet.m_page1, IDC_SUBFOLDERS));
        names.Add("Keep line ends", Item(sheet.m_page1, IDC_KEEP_LINE_ENDS));
        names.Add("Keep runs", Item(sheet.m_page1, IDC_KEEP_RUNS));
        names.Add("Follow links out", Item(sheet.m_page1, IDC_FOLLOW_LINKS_OUT));
        names.Add("OK", Item(sheet, IDOK));
        names.Add("Cancel", Item(sheet, IDCANCEL));
        names.Add("Apply", Item(sheet, ID_APPLY_NOW));
        names.Add("tabs", tabs);
        EXPECT_EQ(names.Focused(), "Folder");
        // Eleven widgets are named and Tab is pressed eleven times, so ending on "Folder" again
        // shows that the order is a closed ring that misses none of them.
        EXPECT_EQ(names.Tab(11), (std::vector<std::string>{"...", "Extensions", "Include subfolders",
                                                           "Keep line ends", "Keep runs", "Follow links out",
                                                           "OK", "Cancel", "Apply", "tabs", "Folder"}));
        // Backwards from Folder, the ring passes the tab bar first and then Apply.
        EXPECT_EQ(names.Tab(2, true), (std::vector<std::string>{"tabs", "Apply"}));

        // The list and its buttons can be named only from here on, because the page that owns them
        // does not exist until its tab is selected. The tab is clicked with the mouse, and the
        // focus is expected to land in the list rather than stay on the tab bar.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        names.Add("list", AfxGetWidget(sheet.m_page2.m_hWndList));
        names.Add("Add", Item(sheet.m_page2, ID_SCRIPT_ADD));
        names.Add("Update all", Item(sheet.m_page2, ID_SCRIPT_UPDATE_ALL));
        EXPECT_EQ(names.Focused(), "list");
        // Without a selected row only Add and Update all take the focus.
        EXPECT_EQ(names.Tab(4), (std::vector<std::string>{"Add", "Update all", "OK", "Cancel"}));
        Click(sheet, IDCANCEL);
    });
}

// "Keep the last [ ] updates for Undo": digits only, at most three, applied
// with the page's other settings; more than the journal keeps is the most.
TEST_F(PropSheetTest, TheUpdatesKeptForUndoAreTypedAsANumber)
{
    // What is typed, shown and applied can all differ. "x2y" loses its letters at once and shows
    // "2". "2500" stops at three digits and shows "250", which Apply then lowers to 100. Zero is
    // accepted as it is, and an empty box ends up as the 10 the document held before.
    struct Case {
        const char* typed;
        const char* shown; // in the box as typed
        int applied;
    } cases[] = {
        {"3", "3", 3}, {"0", "0", 0}, {"x2y", "2", 2}, {"2500", "250", 100}, {"", "", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case stores its own number, so the starting value has to be set again for the check
        // that the box opens with "10".
        m_doc.m_data.m_nKeepRuns = 10;
        CPropSheet sheet;
        Run(sheet, [&](QWidget*) {
            EXPECT_EQ(Text(sheet.m_page1, IDC_KEEP_RUNS), QStringLiteral("10"));
            EXPECT_FALSE(sheet.m_page1.m_bModified);
            Type(sheet.m_page1, IDC_KEEP_RUNS, QString::fromUtf8(c.typed));
            EXPECT_EQ(Text(sheet.m_page1, IDC_KEEP_RUNS), QString::fromUtf8(c.shown));
            EXPECT_TRUE(sheet.m_page1.m_bModified);
            // Apply is used before OK because it leaves the sheet open, and only then can the
            // corrected text be seen: "250" turns into 100 and an empty box into 10.
            Click(sheet, ID_APPLY_NOW);
            EXPECT_EQ(Text(sheet.m_page1, IDC_KEEP_RUNS).toInt(), c.applied) << "the box shows what applies";
            Click(sheet, IDOK);
        });
        EXPECT_EQ(m_doc.m_data.m_nKeepRuns, c.applied);
        EXPECT_TRUE(m_doc.m_bSettingsChanged);
    }
}

// ---- Scripts page --------------------------------------------------------------

TEST_F(PropSheetTest, TheScriptsPageListsTheScriptsWithFullRowsAndGridLines)
{
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        HWND hList = sheet.m_page2.m_hWndList;
        // The page reaches its list both through m_hWndList and through m_list, and the two have
        // to name the same window.
        ASSERT_EQ(hList, sheet.m_page2.m_list.m_hWnd);
        ASSERT_NE(hList, nullptr);
        // Rows joins a row's columns with "|": name, begin mark, end mark, folder. The marks keep
        // the newline that ends them, and the folder keeps its trailing slash.
        EXPECT_EQ(Rows(hList), (std::vector<std::string>{"a.js|<a>\n|</a>\n|" + m_scripts,
                                                         "b.js|<b>\n|</b>\n|" + m_scripts}));
        // Compares the whole style value, so an additional style fails the test just as a missing
        // one does.
        EXPECT_EQ(::SendMessage(hList, LVM_GETEXTENDEDLISTVIEWSTYLE),
                  LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
        EXPECT_FALSE(sheet.m_page2.m_bModified);
        Click(sheet, IDCANCEL);
    });
}

TEST_F(PropSheetTest, TheContextMenuGraysWhatCannotApply)
{
    // The tests here that open the list's context menu register the menus first.
    ResRegisterMenus();
    struct Case {
        const char* name;
        int scripts;
        bool select;
        bool replaceDelete, updateAll; // enabled
    } cases[] = {
        {"an empty list", 0, false, false, false},
        {"rows without a selection", 2, false, false, true},
        {"a selected row", 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case empties the array, so the later cases grow it to two blank entries
        // instead of getting a.js and b.js back. That is enough here, since the items depend on
        // the number of rows and the selection, not on what the rows contain.
        m_doc.m_data.m_scripts.SetSize(c.scripts);
        CPropSheet sheet;
        Run(sheet, [&](QWidget* w) {
            SelectTab(w, 1);
            if (c.select)
                SelectRow(sheet.m_page2.m_hWndList, 0);
            // The checks on the items run inside the menu's callback. Without this flag, a menu
            // that never opened would skip them all and the test would pass.
            bool shown = false;
            RightClickList(sheet, c.select ? 0 : -1, [&](QMenu* menu) {
                shown = true;
                ASSERT_NE(MenuAction(menu, ID_SCRIPT_ADD), nullptr);
                EXPECT_EQ(MenuAction(menu, ID_SCRIPT_ADD)->text(), QStringLiteral("&Add..."));
                EXPECT_TRUE(MenuAction(menu, ID_SCRIPT_ADD)->isEnabled());
                EXPECT_EQ(MenuAction(menu, ID_SCRIPT_REPLACE)->isEnabled(), c.replaceDelete);
                EXPECT_EQ(MenuAction(menu, ID_SCRIPT_DELETE)->isEnabled(), c.replaceDelete);
                EXPECT_EQ(MenuAction(menu, ID_SCRIPT_UPDATE_ALL)->isEnabled(), c.updateAll);
                menu->close();
            });
            EXPECT_TRUE(shown);
            Click(sheet, IDCANCEL);
        });
    }
    EXPECT_TRUE(m_ui.calls.empty()) << "closing the menu chose nothing";
}

TEST_F(PropSheetTest, AddChosenFromTheContextMenuReachesThePage)
{
    ResRegisterMenus();
    std::string c = WriteScript(Folder(m_dir, "more"), "c.js", "<c>", "</c>");
    m_ui.fileAnswers = {c};
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        RightClickList(sheet, -1, [&](QMenu* menu) {
            QAction* add = MenuAction(menu, ID_SCRIPT_ADD);
            // Clicks the item at its place in the open menu, so the command travels from the menu
            // to the page as it does for a user, where other tests send WM_COMMAND to the sheet
            // directly.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());
        });
        // The new script is appended as the last row, with its marks and the folder it was picked
        // from.
        EXPECT_EQ(Rows(sheet.m_page2.m_hWndList).back(), "c.js|<c>\n|</c>\n|" + Folder(m_dir, "more"));
        Click(sheet, IDOK);
    });
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js", "c.js"}));
}

// A chosen file that gives no entry leaves the list as it was and says why.
TEST_F(PropSheetTest, AddOrReplaceOfAFileThatGivesNoEntrySaysWhy)
{
    const std::string folder = Folder(m_dir, "bad");
    // A directory with a script's extension gets past a check of the name, so only looking at the
    // path itself can tell that it is a folder.
    QDir().mkpath(QString::fromStdString(folder + "dir.js"));
    // The single line that starts with "<" cannot be both the begin and the end mark, so this file
    // is refused just like one without such a line.
    WriteFileBytes(folder + "one.js", "<script>\r\nrun();\r\n");
    WriteFileBytes(folder + "none.js", "run();\r\n");
    std::string good = WriteScript(folder, "good.js", "<g>", "</g>");
    const std::string noMarks =
        " has no begin and end mark: its first and last lines that start with \"<\" delimit the block.";
    struct Case {
        const char* name;
        std::string path;
        // A failing open stands in for file permissions, so the result does not depend on which
        // user runs the test.
        bool bDenied; // every open fails, as for a file the user may not read
        bool bSelect;
        std::string text; // of the box, "" for none
    } cases[] = {
        {"one mark line", folder + "one.js", false, true, folder + "one.js" + noMarks},
        {"no mark line", folder + "none.js", false, true, folder + "none.js" + noMarks},
        {"no mark line, nothing selected", folder + "none.js", false, false, folder + "none.js" + noMarks},
        {"a missing file", folder + "gone.js", false, true,
         folder + "gone.js cannot be read: The system cannot find the file specified."},
        {"a folder", folder + "dir.js", false, true, folder + "dir.js cannot be read: it is a folder."},
        {"a file that may not be read", good, true, true, good + " cannot be read: Access is denied."},
    };
    for (const Case& c : cases) {
        for (UINT nID : {(UINT)ID_SCRIPT_ADD, (UINT)ID_SCRIPT_REPLACE}) {
            // The case without a selection is meant for Replace: a file that cannot be used is
            // reported even when there is no row it could have replaced. Add needs no selection,
            // so running it here would repeat the case before.
            if (nID == ID_SCRIPT_ADD && !c.bSelect)
                continue;
            SCOPED_TRACE(std::string(c.name) + (nID == ID_SCRIPT_ADD ? ", Add" : ", Replace"));
            m_ui.calls.clear();
            m_ui.fileAnswers = {c.path};
            CPropSheet sheet;
            Run(sheet, [&](QWidget* w) {
                SelectTab(w, 1);
                HWND hList = sheet.m_page2.m_hWndList;
                if (c.bSelect)
                    SelectRow(hList, 0);
                std::vector<std::string> rows = Rows(hList);
                // Makes each of the next eight opens fail with EACCES, so the read is refused even
                // if the file is opened several times on the way.
                for (int n = 1; c.bDenied && n <= 8; ++n)
                    AfxInjectFault(AFX_FAULT_OPEN, n, EACCES);
                sheet.SendMessage(WM_COMMAND, nID);
                // The faults that were not used up have to go before anything else opens a file,
                // or they would strike in a later step or case.
                AfxClearFaults();
                EXPECT_EQ(Rows(hList), rows);
                EXPECT_FALSE(sheet.m_page2.m_bModified);
                Click(sheet, IDCANCEL);
            });
            // m_ui.calls holds the file dialog as well, so the message boxes are picked out before
            // counting that exactly one was shown.
            std::vector<CTestModalUI::Call> boxes;
            for (const CTestModalUI::Call& call : m_ui.calls)
                if (call.kind == "MessageBox")
                    boxes.push_back(call);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Mosaiker");
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_EQ(boxes[0].type, (UINT)(MB_OK | MB_ICONEXCLAMATION));
        }
    }
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js"}));

    // A good file with no row to replace changes nothing and needs no word.
    m_ui.calls.clear();
    // The last case above left no selection behind, as each case has its own sheet. Here the file
    // is readable and has both marks, so Replace has nothing to complain of and nothing to do.
    m_ui.fileAnswers = {good};
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        sheet.SendMessage(WM_COMMAND, ID_SCRIPT_REPLACE);
        EXPECT_FALSE(sheet.m_page2.m_bModified);
        Click(sheet, IDCANCEL);
    });
    ASSERT_NE(LastFileDialog(), nullptr);
    for (const CTestModalUI::Call& call : m_ui.calls)
        EXPECT_NE(call.kind, "MessageBox") << call.text;
}

// In another language the pages' file filters, column titles and boxes are
// the translation's, each text in the place the translation gives it.
TEST_F(PropSheetTest, ThePagesSpeakTheInstalledLanguage)
{
    QTemporaryDir qm;
    ASSERT_TRUE(qm.isValid());
    std::string qmPath = qm.path().toStdString() + "/props_de.qm";
    // The German entry for the unreadable file puts %2 before %1. The message comes out right only
    // if the placeholders are filled by number after translation; joining the parts in the English
    // order would give another text. The Source filter uses %1 twice, and both places have to be
    // filled.
    ASSERT_TRUE(MakeTranslationFile(
        qmPath, {
                    {"Strings", "Source Files (%1)|%1|All Files (*.*)|*.*||",
                     "Quelldateien (%1)|%1|Alle Dateien|*.*||"},
                    {"Strings", "Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||",
                     "Skripte (*.js;*.vbs)|*.js;*.vbs|Alle Dateien|*.*||"},
                    {"Strings", "File", "Datei"},
                    {"Strings", "%1 cannot be read: %2", "%2 (%1 kann nicht gelesen werden)"},
                    {"Strings", "it is a folder.", "es ist ein Ordner."},
                    {"Strings", "Mosaiker", "Mosaiker auf Deutsch"},
                    {"Platform", "The system cannot find the file specified.", "Die Datei fehlt."},
                }));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromStdString(qmPath)));
    // Installed before the sheet is constructed, so that titles and filters are looked up in the
    // translation. Destroying the translator removes it from the application, so the tests that
    // follow see the English texts again.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    const std::string folder = Folder(m_dir, "bad");
    QDir().mkpath(QString::fromStdString(folder + "dir.js"));
    std::string title;
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        Click(sheet.m_page1, IDC_BROWSE);
        SelectTab(w, 1);
        char szTitle[32] = "";
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = szTitle;
        col.cchTextMax = sizeof(szTitle);
        ::SendMessage(sheet.m_page2.m_hWndList, LVM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
        // Copied out while the sheet is still open: the list goes away with it, and szTitle is
        // local to the lambda.
        title = szTitle;
        // The first path exists but is a folder and the second does not exist, so the two Adds
        // give the two different reasons that are to appear in German.
        for (const std::string& path : {folder + "dir.js", folder + "gone.js"}) {
            m_ui.fileAnswers = {path};
            sheet.SendMessage(WM_COMMAND, ID_SCRIPT_ADD);
        }
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(title, "Datei");
    // Flattens the calls into one sequence, which checks their order too: the filter from Browse,
    // then a filter and a message box for each of the two Adds.
    std::vector<std::string> shown;
    for (const CTestModalUI::Call& call : m_ui.calls)
        if (call.kind == "FileDialog")
            shown.push_back("filter " + call.text);
        else if (call.kind == "MessageBox")
            shown.push_back(call.caption + ": " + call.text);
    EXPECT_EQ(shown,
              (std::vector<std::string>{
                  "filter Quelldateien (*.html;*.htm;*.asp)|*.html;*.htm;*.asp|Alle Dateien|*.*||",
                  "filter Skripte (*.js;*.vbs)|*.js;*.vbs|Alle Dateien|*.*||",
                  "Mosaiker auf Deutsch: es ist ein Ordner. (" + folder + "dir.js kann nicht gelesen werden)",
                  "filter Skripte (*.js;*.vbs)|*.js;*.vbs|Alle Dateien|*.*||",
                  "Mosaiker auf Deutsch: Die Datei fehlt. (" + folder + "gone.js kann nicht gelesen werden)",
              }));
}

TEST_F(PropSheetTest, AddThenCancelLeavesTheDocumentUnchanged)
{
    std::string c = WriteScript(Folder(m_dir, "more"), "c.js", "<c>", "</c>");
    m_ui.fileAnswers = {c};
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        // A command the sheet does not handle goes to the active page.
        sheet.SendMessage(WM_COMMAND, ID_SCRIPT_ADD);
        // The list already has three rows while the document still has two: the page works on its
        // own contents, and those reach m_doc through Apply or OK.
        EXPECT_EQ(Rows(sheet.m_page2.m_hWndList).size(), 3u);
        EXPECT_TRUE(sheet.m_page2.m_bModified);
        EXPECT_TRUE(Item(sheet, ID_APPLY_NOW)->isEnabled());
        Click(sheet, IDCANCEL);
    });
    ASSERT_NE(LastFileDialog(), nullptr);
    EXPECT_EQ(LastFileDialog()->text, "Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||");
    // No row selected: the dialog started in the top row's folder.
    EXPECT_EQ(LastFileDialog()->folder + "/", m_scripts);
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js"}));
    EXPECT_FALSE(m_doc.m_bSettingsChanged);
}

TEST_F(PropSheetTest, AddApplyDeleteOkKeepsBothChanges)
{
    std::string c = WriteScript(Folder(m_dir, "more"), "c.js", "<c>", "</c>");
    m_ui.fileAnswers = {c};
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        HWND hList = sheet.m_page2.m_hWndList;
        sheet.SendMessage(WM_COMMAND, ID_SCRIPT_ADD);
        Click(sheet, ID_APPLY_NOW);
        EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js", "c.js"}));
        // m_nCount is held beside the array, so it has to follow each applied change: 3 after the
        // Add, 2 after the Delete.
        EXPECT_EQ(m_doc.m_data.m_nCount, 3);
        // Row -1 stands for all rows. Clearing whatever selection Add left makes sure that Delete
        // takes a.js alone.
        SelectRow(hList, -1, false);
        SelectRow(hList, 0); // a.js
        sheet.SendMessage(WM_COMMAND, ID_SCRIPT_DELETE);
        Click(sheet, IDOK);
    });
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"b.js", "c.js"}));
    EXPECT_EQ(m_doc.m_data.m_nCount, 2);
    EXPECT_TRUE(m_doc.m_bSettingsChanged);
    EXPECT_EQ(m_doc.GetTitle(), "before") << "the Scripts page does not retitle";
}

TEST_F(PropSheetTest, TheFileDialogStartsInTheSelectedRowsFolder)
{
    std::string other = Folder(m_dir, "other");
    WriteScript(other, "z.js", "<z>", "</z>");
    // z.js lies in a folder of its own, so a dialog that started in the last row's folder instead
    // of the selected row's would be noticed.
    m_doc.m_data.m_scripts.Add(CSctipt("z.js", "<z>\n", "</z>\n", other.c_str()));
    m_doc.m_data.m_nCount = 3;
    m_ui.fileAnswers = {""};
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        SelectRow(sheet.m_page2.m_hWndList, 1); // b.js in js/
        SelectRow(sheet.m_page2.m_hWndList, 0, false);
        sheet.SendMessage(WM_COMMAND, ID_SCRIPT_REPLACE);
        EXPECT_FALSE(sheet.m_page2.m_bModified);
        Click(sheet, IDCANCEL);
    });
    ASSERT_NE(LastFileDialog(), nullptr);
    EXPECT_EQ(LastFileDialog()->folder + "/", m_scripts);
}

TEST_F(PropSheetTest, SourceAndScriptsChangesApplyTogetherInEitherOrder)
{
    struct Case {
        const char* name;
        bool scriptsFirst;
        bool applyBetween;
    } cases[] = {
        {"source first", false, false},
        {"scripts first", true, false},
        {"source, Apply, scripts", false, true},
        {"scripts, Apply, source", true, true},
    };
    // The file is written once, and each of the four cases picks it again.
    std::string c = WriteScript(Folder(m_dir, "more"), "c.js", "<c>", "</c>");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Undoes what the previous case stored. Cutting the array to two drops the added c.js and
        // leaves a.js and b.js, and the title has to be "before" again for the retitling to show.
        m_doc.m_data.m_strFolder = m_web.c_str();
        m_doc.m_data.m_scripts.SetSize(2);
        m_doc.m_data.m_nCount = 2;
        m_doc.SetTitle("before");
        m_ui.fileAnswers = {c};
        CPropSheet sheet;
        Run(sheet, [&](QWidget* w) {
            auto source = [&] {
                // The tab is selected first because the edit needs its page: the sheet passes a
                // command it does not handle to the active page, and typing belongs to the page
                // that is showing.
                SelectTab(w, 0);
                Type(sheet.m_page1, IDC_FOLDER, "/new/site/");
            };
            auto scripts = [&] {
                SelectTab(w, 1);
                sheet.SendMessage(WM_COMMAND, ID_SCRIPT_ADD);
            };
            k.scriptsFirst ? scripts() : source();
            // With Apply in between, the first page's change is stored on its own, and the final
            // OK must add the second page's change without undoing it.
            if (k.applyBetween)
                Click(sheet, ID_APPLY_NOW);
            k.scriptsFirst ? source() : scripts();
            Click(sheet, IDOK);
        });
        EXPECT_EQ(m_doc.m_data.m_strFolder, "/new/site/");
        EXPECT_EQ(m_doc.GetTitle(), "/new/site/");
        EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js", "c.js"}));
        // The extensions were not edited, but they are written along with the folder and must come
        // through unchanged.
        EXPECT_EQ(m_doc.m_data.m_strExtensions, "html,htm,asp");
    }
}
} // namespace

namespace {
// ---- The Scripts page by keyboard and buttons ----------------------------------

class ScriptsPageTest : public PropSheetTest {
protected:
    // Which of the page's buttons are enabled, as "ARDUNT" letters for Add,
    // Replace, Delete, Up, Down and Update all (a dot for a disabled one).
    static std::string Enabled(CPropSheet& sheet)
    {
        // Every button keeps its place in the string, so "ARD.NT" reads as all but Move Up, which
        // is what the first row allows.
        std::string out;
        const struct {
            int nID;
            char c;
        } buttons[] = {{ID_SCRIPT_ADD, 'A'},     {ID_SCRIPT_REPLACE, 'R'},   {ID_SCRIPT_DELETE, 'D'},
                       {ID_SCRIPT_MOVE_UP, 'U'}, {ID_SCRIPT_MOVE_DOWN, 'N'}, {ID_SCRIPT_UPDATE_ALL, 'T'}};
        for (const auto& b : buttons)
            out += Item(sheet.m_page2, b.nID)->isEnabled() ? b.c : '.';
        return out;
    }
    static QWidget* List(CPropSheet& sheet) { return AfxGetWidget(sheet.m_page2.m_hWndList); }
};

// The buttons apply only where they can: Replace and Delete need a selected
// row, the moves a row to move past, Update all some row.
TEST_F(ScriptsPageTest, TheButtonsAreEnabledAsTheSelectionAllows)
{
    // Three rows are the fewest that give a first, a middle and a last one. Row 0 cannot move up,
    // row 2 cannot move down, and row 1 can do both.
    m_doc.m_data.m_scripts.Add(CSctipt("c.js", "<c>\n", "</c>\n", m_scripts.c_str()));
    m_doc.m_data.m_nCount = 3;
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        HWND hList = sheet.m_page2.m_hWndList;
        EXPECT_EQ(Enabled(sheet), "A....T") << "no selection";
        const struct {
            int row;
            const char* enabled;
        } cases[] = {{0, "ARD.NT"}, {1, "ARDUNT"}, {2, "ARDU.T"}};
        for (const auto& c : cases) {
            // Clears the selection of the case before, so that exactly one row is selected when
            // the buttons are read.
            SelectRow(hList, -1, false);
            SelectRow(hList, c.row);
            EXPECT_EQ(Enabled(sheet), c.enabled) << "row " << c.row;
        }
        // Deleting every row leaves only Add.
        for (int i = 0; i < 3; ++i)
            Click(sheet.m_page2, ID_SCRIPT_DELETE);
        // No row was selected by hand between the three clicks. Since Delete is disabled without a
        // selection, the list gets empty only if each deletion leaves a remaining row selected.
        EXPECT_TRUE(Rows(hList).empty());
        EXPECT_EQ(Enabled(sheet), "A.....");
        Click(sheet, IDCANCEL);
    });
}

// Move Down and Move Up by their buttons change the order that OK stores,
// and the moved row stays selected for the next press.
TEST_F(ScriptsPageTest, MovesByTheButtonsAreStored)
{
    m_doc.m_data.m_scripts.Add(CSctipt("c.js", "<c>\n", "</c>\n", m_scripts.c_str()));
    m_doc.m_data.m_nCount = 3;
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        SelectRow(sheet.m_page2.m_hWndList, 0); // a.js
        // The order goes from a, b, c to b, a, c and then b, c, a. The second press finds a.js
        // without a new selection only because the selection moves with the row.
        Click(sheet.m_page2, ID_SCRIPT_MOVE_DOWN);
        Click(sheet.m_page2, ID_SCRIPT_MOVE_DOWN);
        EXPECT_EQ(Enabled(sheet), "ARDU.T") << "a.js is last now";
        // a.js is still selected from the moves, so it is cleared first and Move Up acts on c.js
        // alone, turning b, c, a into c, b, a.
        SelectRow(sheet.m_page2.m_hWndList, -1, false);
        SelectRow(sheet.m_page2.m_hWndList, 1); // c.js
        Click(sheet.m_page2, ID_SCRIPT_MOVE_UP);
        EXPECT_TRUE(Item(sheet, ID_APPLY_NOW)->isEnabled());
        Click(sheet, IDOK);
    });
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"c.js", "b.js", "a.js"}));
    EXPECT_TRUE(m_doc.m_bSettingsChanged);
}

// One Add takes several files, in the order they were picked, and says why
// of one that gives no entry while the others are added.
TEST_F(ScriptsPageTest, AddTakesSeveralFilesInTheOrderPicked)
{
    std::string more = Folder(m_dir, "more");
    // The files are picked as d.js, bad.js, c.js, which is not alphabetical, so a list that sorted
    // them would not match the expected order.
    WriteScript(more, "d.js", "<d>", "</d>");
    WriteScript(more, "c.js", "<c>", "</c>");
    QFile bad(QString::fromStdString(more + "bad.js"));
    bad.open(QIODevice::WriteOnly);
    bad.write("no marks\n");
    bad.close();
    // As the dialog fills its buffer: the folder, then each name and a NUL.
    const char picked[] = "d.js\0bad.js\0c.js\0";
    // Puts the folder without its trailing slash, a NUL and then the names into one string. The
    // length is given because the names contain NULs: the array has 18 bytes, and leaving out the
    // literal's own terminator keeps 17, the three names with a NUL after each.
    m_ui.fileAnswers = {more.substr(0, more.size() - 1) + '\0' + std::string(picked, sizeof(picked) - 1)};
    CPropSheet sheet;
    Run(sheet, [&](QWidget* w) {
        SelectTab(w, 1);
        Click(sheet.m_page2, ID_SCRIPT_ADD);
        Click(sheet, IDOK);
    });
    ASSERT_NE(LastFileDialog(), nullptr);
    EXPECT_TRUE(LastFileDialog()->type & OFN_ALLOWMULTISELECT);
    EXPECT_EQ(DocScripts(), (std::vector<std::string>{"a.js", "b.js", "d.js", "c.js"}));
    // One file dialog and one message box: the two usable files are added without a word.
    ASSERT_EQ(m_ui.calls.size(), 2u);
    EXPECT_EQ(m_ui.calls[1].kind, "MessageBox");
    EXPECT_NE(m_ui.calls[1].text.find(more + "bad.js has no begin and end mark"), std::string::npos)
        << m_ui.calls[1].text;
}

// The Menu key and Shift+F10 open the list's context menu below its focused
// row, with the items enabled as the buttons are; a key there runs its command.
TEST_F(ScriptsPageTest, TheMenuKeyAndShiftF10OpenTheContextMenu)
{
    ResRegisterMenus();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPropSheet sheet;
        Run(sheet, [&](QWidget* w) {
            SelectTab(w, 1);
            QWidget* list = List(sheet);
            // The context menu belongs to the focused row, so the list needs the focus and a
            // current row before the key is sent.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down); // the first row, focused and selected
            ASSERT_EQ(::SendMessage(sheet.m_page2.m_hWndList, LVM_GETSELECTEDCOUNT), 1);
            bool shown = false;
            // Registered before the key press, as the menu runs while that key is being handled.
            WhenPopup([&](QMenu* menu) {
                shown = true;
                EXPECT_TRUE(MenuAction(menu, ID_SCRIPT_DELETE)->isEnabled());
                EXPECT_FALSE(MenuAction(menu, ID_SCRIPT_MOVE_UP)->isEnabled()) << "the first row";
                EXPECT_TRUE(MenuAction(menu, ID_SCRIPT_MOVE_DOWN)->isEnabled());
                // Below the row, inside the list.
                QPoint top = list->mapFromGlobal(menu->pos());
                EXPECT_TRUE(list->rect().contains(top)) << top.x() << "," << top.y();
                QTest::keyClick(menu, Qt::Key_N); // Move Dow&n
            });
            QTest::keyClick(list, c.key, c.modifiers);
            EXPECT_TRUE(shown);
            // a.js has moved from row 0 to row 1, which shows that the letter typed in the menu
            // ran Move Down. Cancel then discards the move, so the second case starts from the
            // same order.
            EXPECT_EQ(Rows(sheet.m_page2.m_hWndList)[1].substr(0, 4), "a.js");
            Click(sheet, IDCANCEL);
        });
    }
}

// The Folder box says, below the boxes, when it names a file or nothing.
TEST_F(ScriptsPageTest, TheFolderBoxWarnsOfAFileOrNothing)
{
    // Gives the first case a path that exists but is a file, which has to be told apart from one
    // that does not exist at all.
    std::string file = WriteScript(m_web, "page.js", "<p>", "</p>");
    struct Case {
        std::string text;
        const char* warning;
    } cases[] = {
        {file, "This is a file, not a folder: the update looks for pages in a folder."},
        {m_web + "nowhere/", "There is no folder of this name."},
        {m_web + "sub/", ""},
        {"", ""},
    };
    // One sheet serves all the cases, so the later ones also show that a warning disappears once
    // the text names a folder or is empty. An empty box is not reported as a missing folder.
    CPropSheet sheet;
    Run(sheet, [&](QWidget*) {
        CString shown;
        sheet.m_page1.GetDlgItemText(IDC_FOLDER_WARNING, shown);
        EXPECT_EQ(shown.str(), "") << "the stored folder is one";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            Type(sheet.m_page1, IDC_FOLDER, QString::fromStdString(c.text));
            sheet.m_page1.GetDlgItemText(IDC_FOLDER_WARNING, shown);
            EXPECT_EQ(shown.str(), c.warning);
            EXPECT_EQ(Text(sheet.m_page1, IDC_FOLDER).toStdString(), c.text)
                << "the box keeps what was typed";
        }
        Click(sheet, IDCANCEL);
    });
}

// The sheet grows and its pages with it; it opens again at that size.
TEST_F(ScriptsPageTest, ThePropertiesDialogResizesAndKeepsItsSize)
{
    QSize least, resized;
    QRect listBefore, listAfter, addAfter;
    {
        // The first sheet is destroyed before the second is made, so the size has to be kept
        // somewhere outside the sheet object.
        CPropSheet sheet;
        Run(sheet, [&](QWidget* w) {
            SelectTab(w, 1);
            least = w->size();
            listBefore = List(sheet)->geometry();
            w->resize(least.width() + 150, least.height() + 80);
            resized = w->size();
            // Read directly after the resize, so the page and its list have to be laid out by the
            // time resize returns.
            listAfter = List(sheet)->geometry();
            addAfter = Item(sheet.m_page2, ID_SCRIPT_ADD)->geometry();
            w->resize(10, 10);
            EXPECT_EQ(w->size(), least) << "the least size is the pages' templates'";
            // Goes back to the enlarged size after the attempt to shrink, because the size at
            // closing is what the next sheet is expected to open with. Cancel discards edits but
            // still keeps the size.
            w->resize(resized);
            Click(sheet, IDCANCEL);
        });
    }
    // The list takes up the whole growth, 150 across and 80 down, so the buttons move along with
    // its right edge instead of getting wider.
    EXPECT_EQ(listAfter.width(), listBefore.width() + 150);
    EXPECT_EQ(listAfter.height(), listBefore.height() + 80);
    EXPECT_GT(addAfter.left(), listAfter.right()) << "the buttons stay beside the list";
    QSize reopened;
    CPropSheet again;
    Run(again, [&](QWidget* w) {
        reopened = w->size();
        Click(again, IDCANCEL);
    });
    EXPECT_EQ(reopened, resized);
}
} // namespace
