// The main frame: Update with its progress bar in the status bar's place,
// the bars and their commands, the Edit commands nobody handles, Undo of an
// update, and the view's context menu.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <map>
#include <sys/stat.h>

#include "AppTest.h"
#include "KeyState.h"
#include "Progress.h"
#include "resource.h"

namespace {

// What the progress bar showed each time it was painted.
class ProgressPaints : public QObject {
public:
    // The filter sits on the application object, so it sees the events of every widget, including
    // a progress bar that is created only while a command runs.
    ProgressPaints() { qApp->installEventFilter(this); }
    ~ProgressPaints() override { qApp->removeEventFilter(this); }
    struct State {
        int max, value;
        bool operator==(const State& o) const { return max == o.max && value == o.value; }
        // The test framework finds this by argument lookup, so a failed comparison of two state
        // lists prints pairs such as (10, 0) instead of raw bytes.
        friend void PrintTo(const State& s, std::ostream* os)
        {
            *os << "(" << s.max << ", " << s.value << ")";
        }
    };
    std::vector<State> states; // consecutive repeats folded
    int viewPaints = 0;
    // Paints are counted for this widget alone. A test sets it before the command it watches;
    // while it is null, viewPaints stays 0.
    QWidget* view = nullptr;

protected:
    // Runs before the widget handles the event, so the values recorded are those about to be
    // drawn. Returning false passes the event on; true would swallow it and nothing would be
    // painted.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            if (auto* bar = qobject_cast<QProgressBar*>(o)) {
                State s{bar->maximum(), bar->value()};
                // Both numbers count as the state: two paints at (3, 1) give one entry, while (10,
                // 0) followed by (3, 0) gives two, so a change of range shows up even when the
                // value stays at 0.
                if (states.empty() || !(states.back() == s))
                    states.push_back(s);
            }
            if (view && o == view)
                ++viewPaints;
        }
        return false;
    }
};

std::string Block(const std::string& body)
{
    return "<script>\n" + body + "</script>\n";
}

class MainFrameTest : public AppTest {
protected:
    // Puts the settings straight into the document's data after the start, so tests built on this
    // don't depend on what the profile holds. "html" is the only extension, which decides which
    // files a run counts.
    void StartWithSite()
    {
        ASSERT_TRUE(Start());
        Doc()->m_data.m_strFolder = site.path().c_str();
        Doc()->m_data.m_strExtensions = "html";
    }
    // n pages, each holding a block of the script; one page of another kind.
    void MakePages(int n)
    {
        for (int i = 0; i < n; ++i)
            WriteFileBytes(site / ("p" + std::to_string(i) + ".html"),
                           "<p>\n" + Block("") + "</p>\n"); // a block waiting to be filled
        // This file holds the same block but has the wrong extension. If a run took it in, the
        // progress range would be n + 1 and the report would have a further page.
        WriteFileBytes(site / "notes.txt", Block(""));
    }
    QList<QProgressBar*> ProgressBars() const { return FrameWidget()->findChildren<QProgressBar*>(); }
    // The menu bar's popups, left to right.
    QList<QMenu*> MenuBarMenus() const
    {
        // Entries without a popup are skipped, so the index counts menus only: the tests below use
        // 1 for Edit, 2 for View and 3 for the options menu.
        QList<QMenu*> menus;
        for (QAction* a : FrameWidget()->findChild<QMenuBar*>()->actions())
            if (a->menu())
                menus << a->menu();
        return menus;
    }
};

TEST_F(MainFrameTest, UpdateWithoutScriptsShowsRangeTenAndPutsTheStatusBarBack)
{
    // No script is added, so there is nothing to insert. The bar still appears, but it keeps its
    // first range and is not stepped, which leaves (10, 0) as the only state.
    StartWithSite();
    MakePages(2);
    Doc()->AddSource("/earlier/", "earlier.html"); // the previous report
    ProgressPaints paints;
    paints.view = AfxGetPaintWidget(View());
    Command(ID_UPDATE);
    EXPECT_EQ(paints.states, (std::vector<ProgressPaints::State>{{10, 0}}));
    EXPECT_TRUE(ui.calls.empty()) << "the frame reports nothing";
    // The frame's window handle is gone as soon as the command returns, whereas the search for Qt
    // progress bars is made only after Pump has let pending events run.
    EXPECT_FALSE(Frame()->m_wndProgressBar.GetSafeHwnd());
    EXPECT_TRUE(Frame()->m_wndStatusBar.IsVisible());
    Pump();
    EXPECT_TRUE(ProgressBars().isEmpty());
    EXPECT_GT(paints.viewPaints, 0);

    // The view repaints with the report as it was.
    TextOutRecorder recorder;
    // Paints at once, while the recorder is alive to collect the text. Two records are due, the
    // folder and then the page below it, and both come from the row added before the update.
    View()->UpdateWindow();
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(recorder.records[1].text, "earlier.html");
    EXPECT_EQ(ReadFileBytes(site / "p0.html"), "<p>\n" + Block("") + "</p>\n");
}

TEST_F(MainFrameTest, UpdateOverMatchingFilesStepsOncePerFile)
{
    const int n = 3;
    StartWithSite();
    MakePages(n);
    std::string script = site / "lib.js";
    AddScript(script, Block("fresh();\n"));
    ProgressPaints paints;
    Command(ID_UPDATE);

    // The bar goes over the pages twice: the walk that looks for blocks
    // unlike their scripts, then the one that writes.
    std::vector<ProgressPaints::State> expected{{10, 0}};
    for (int walk = 0; walk < 2; ++walk)
        for (int i = 0; i <= n; ++i)
            expected.push_back({n, i});
    EXPECT_EQ(paints.states, expected);
    EXPECT_FALSE(Frame()->m_wndProgressBar.GetSafeHwnd());
    EXPECT_TRUE(Frame()->m_wndStatusBar.IsVisible());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(ReadFileBytes(site / "p1.html"), "<p>\n" + Block("fresh();\n") + "</p>\n");

    Pump();
    EXPECT_TRUE(ProgressBars().isEmpty());
    TextOutRecorder recorder;
    View()->UpdateWindow();
    // The folder, then each page with the script inserted into it.
    ASSERT_EQ(recorder.records.size(), 1u + 2u * n);
    EXPECT_EQ(recorder.records[0].text, site.path());
    EXPECT_EQ(recorder.records[1].text, "p0.html");
    EXPECT_EQ(recorder.records[2].text, script);
}

TEST_F(MainFrameTest, ProgressMessagesWithoutABarChangeNothing)
{
    ASSERT_TRUE(Start());
    for (UINT message : {(UINT)WM_PROGRESS_STEP, (UINT)WM_PROGRESS_END})
        EXPECT_EQ(Frame()->SendMessage(message, 0, 0), 0);
    EXPECT_FALSE(Frame()->m_wndProgressBar.GetSafeHwnd());
    EXPECT_TRUE(Frame()->m_wndStatusBar.IsVisible());

    // A new start while the bar is shown resets it to the new range.
    Frame()->ShowProgress(10, 1);
    // Moves the bar off its starting position first, so that the position of 0 read further down
    // can only come from the new start.
    Frame()->StepProgress();
    Frame()->SendMessage(WM_PROGRESS_START, 4, 0);
    HWND hProgress = ::GetDlgItem(Frame()->m_wndProgressBar.m_hWnd, IDC_PROGRESS);
    // Filled with values no real range has here, so a message that leaves the structure untouched
    // fails the checks below instead of passing by chance.
    PBRANGE range{-1, -1};
    ::SendMessage(hProgress, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 4);
    EXPECT_EQ(::SendMessage(hProgress, PBM_GETPOS), 0);
    EXPECT_FALSE(Frame()->m_wndStatusBar.IsVisible());
    Frame()->SendMessage(WM_PROGRESS_END, 0, 0);
    EXPECT_TRUE(Frame()->m_wndStatusBar.IsVisible());
}

TEST_F(MainFrameTest, ProgressBarTakesTheStatusBarsPlaceAcrossTheFrame)
{
    ASSERT_TRUE(Start());
    QWidget* status = AfxGetWidget(&Frame()->m_wndStatusBar);
    // Taken before the progress bar appears, because it is the yardstick twice: for the place the
    // bar must fill, and for where the status bar must be once the bar has gone.
    QRect statusRect = status->geometry();
    Frame()->ShowProgress(10, 1);
    QWidget* bar = AfxGetWidget(&Frame()->m_wndProgressBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(status->isHidden());
    // QRect's bottom is the last row inside the rectangle: a bar 20 high with its top at 100 has
    // its bottom at 119. Two bottoms compare directly, but a neighbour's top is one more, hence
    // the + 1 further down.
    EXPECT_EQ(bar->geometry().bottom(), statusRect.bottom());
    EXPECT_EQ(bar->geometry().width(), statusRect.width());
    EXPECT_EQ(bar->height(), Frame()->m_wndProgressBar.m_sizeDefault.cy);
    // The view ends where the bar starts.
    EXPECT_EQ(AfxGetWidget(View())->geometry().bottom() + 1, bar->geometry().top());
    Frame()->HideProgress();
    EXPECT_EQ(status->geometry(), statusRect);
}

TEST_F(MainFrameTest, StatusBarHiddenBeforeUpdateIsVisibleAfter)
{
    StartWithSite();
    // Toggles the bar off, as a user would. The end of an update shows the status bar again
    // without bringing back this hidden state.
    Command(ID_VIEW_STATUS_BAR);
    ASSERT_FALSE(Frame()->m_wndStatusBar.IsVisible());
    Command(ID_UPDATE);
    EXPECT_TRUE(Frame()->m_wndStatusBar.IsVisible());
}

// The View menu shows and hides the bar of its id and checks the item.
TEST_F(MainFrameTest, ViewMenuTogglesTheBarsAndChecksTheItems)
{
    ASSERT_TRUE(Start());
    QMenu* viewMenu = MenuBarMenus().at(2);
    ASSERT_EQ(viewMenu->title(), "&View");
    struct {
        UINT nID;
        CControlBar* pBar;
    } bars[] = {{ID_VIEW_TOOLBAR, &Frame()->m_wndToolBar}, {ID_VIEW_STATUS_BAR, &Frame()->m_wndStatusBar}};
    for (auto& b : bars) {
        SCOPED_TRACE(b.nID);
        QAction* item = viewMenu->actions().at(b.nID == ID_VIEW_TOOLBAR ? 0 : 1);
        // Opening the menu is what refreshes its check marks, so it is opened again after each
        // change before the mark is read. popup returns at once, unlike exec, which would wait for
        // a choice.
        viewMenu->popup(QPoint(0, 0));
        EXPECT_TRUE(item->isChecked());
        item->trigger();
        EXPECT_FALSE(b.pBar->IsVisible());
        viewMenu->popup(QPoint(0, 0));
        EXPECT_FALSE(item->isChecked());
        viewMenu->hide();
        // The second toggle goes by the command id instead of the menu item, which shows that both
        // routes reach the same bar and leaves it visible for the next round.
        Command(b.nID);
        EXPECT_TRUE(b.pBar->IsVisible());
    }
}

TEST_F(MainFrameTest, EditCommandsAreDisabledWhileTheReportIsEmpty)
{
    ASSERT_TRUE(Start());
    QList<QMenu*> menus = MenuBarMenus();
    QMenu* editMenu = menus.at(1);
    ASSERT_EQ(editMenu->title(), "&Edit");
    editMenu->popup(QPoint(0, 0));
    for (QAction* a : editMenu->actions()) {
        if (a->isSeparator())
            continue;
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    editMenu->hide();
    QMenu* optionsMenu = menus.at(3);
    optionsMenu->popup(QPoint(0, 0));
    for (QAction* a : optionsMenu->actions()) {
        if (a->isSeparator())
            continue;
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    optionsMenu->hide();

    theApp.OnIdle(0);
    struct {
        UINT nID;
        bool enabled;
        const char* tip;
        const char* prompt;
    } buttons[] = {
        {ID_EDIT_CUT, false, "Cut", "Cut the selection and put it on the Clipboard"},
        {ID_EDIT_COPY, false, "Copy", "Copy the selection and put it on the Clipboard"},
        {ID_EDIT_PASTE, false, "Paste", "Insert Clipboard contents"},
        {ID_PROPERTIES, true, "Properties", "Edit properties"},
        {ID_UPDATE, true, "Update", "Update all files"},
        {ID_PREVIEW, true, "Preview", "Show what an update would change"},
        {ID_APP_ABOUT, true, "About", "Display program information, version number and copyright"},
    };
    CToolBar& toolbar = Frame()->m_wndToolBar;
    EXPECT_EQ(toolbar.GetCount(), 9);
    for (auto& b : buttons) {
        SCOPED_TRACE(b.tip);
        QAction* a = toolbar.GetButtonAction(toolbar.CommandToIndex(b.nID));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isEnabled(), b.enabled);
        EXPECT_EQ(a->toolTip().toStdString(), b.tip);
        EXPECT_EQ(a->statusTip().toStdString(), b.prompt);
    }

    // Their keys do nothing: Cut sends no command that anyone sees.
    Doc()->AddSource("/f/", "a.html");
    for (UINT nID : {(UINT)ID_EDIT_CUT, (UINT)ID_EDIT_COPY, (UINT)ID_EDIT_PASTE, (UINT)ID_EDIT_UNDO})
        Frame()->OnAccelerator(nID);
    EXPECT_EQ(Doc()->m_report.GetSize(), 1);
}

// As for an enabled item, the pointer over a grayed one shows its prompt.
TEST_F(MainFrameTest, TheGrayedEditItemsShowTheirPromptsUnderThePointer)
{
    ASSERT_TRUE(Start());
    QMenu* editMenu = MenuBarMenus().at(1);
    editMenu->popup(QPoint(0, 0));
    const struct {
        const char* item;
        const char* prompt;
    } cases[] = {
        {"&Undo\tCtrl+Z", "Undo the last action"},
        {"Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard"},
        {"&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard"},
        {"&Paste\tCtrl+V", "Insert Clipboard contents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = nullptr;
        for (QAction* a : editMenu->actions())
            if (a->text() == c.item)
                item = a;
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isEnabled());
        // The item's rectangle is known only while the menu is laid out, so the menu stays open
        // through the whole loop. Moving to the centre keeps the pointer clear of the neighbouring
        // items.
        QTest::mouseMove(editMenu, editMenu->actionGeometry(item).center());
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), c.prompt);
    }
    editMenu->hide();
    // Closing the menu brings the idle text back, so the last prompt doesn't stay in the pane.
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Ready");
}

TEST_F(MainFrameTest, StatusBarHasTheMessagePaneAndThreeIndicators)
{
    ASSERT_TRUE(Start());
    CStatusBar& bar = Frame()->m_wndStatusBar;
    // Has to hold before the loop, which reads panes 0 to 3 by index.
    ASSERT_EQ(bar.GetCount(), 4);
    const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    const char* texts[] = {"Ready", "CAP", "NUM", "SCRL"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.GetItemID(i), ids[i]);
        EXPECT_EQ(bar.GetPaneText(i), texts[i]);
    }
    // A prompt in the message pane while the pointer is over a button.
    Frame()->SetMessageText(ID_UPDATE);
    EXPECT_EQ(bar.GetPaneText(0), "Update all files");
    // A high word of 0xFFFF with no menu handle is how Windows announces that a menu has closed.
    // The frame answers it by putting the idle text back.
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
}

TEST_F(MainFrameTest, ContextMenuUpdateRunsTheSameUpdate)
{
    StartWithSite();
    MakePages(2);
    AddScript(site / "lib.js", Block("fresh();\n"));
    std::vector<std::string> items;
    QTimer::singleShot(0, [&items]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        for (QAction* a : menu->actions())
            if (a->text() == "&Update\tF5")
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget* viewport = AfxGetPaintWidget(View());
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(items, (std::vector<std::string>{"&Properties...", "Pre&view...\tShift+F5", "&Update\tF5", "-",
                                               "&Exit\tCtrl+Q"}));
    EXPECT_EQ(Doc()->m_report.GetSize(), 2);
    EXPECT_EQ(ReadFileBytes(site / "p0.html"), "<p>\n" + Block("fresh();\n") + "</p>\n");
    EXPECT_TRUE(Frame()->m_wndStatusBar.IsVisible());
}

// After an update each page tells what became of it: a failure in red and
// each warning in dark yellow under its line, a page left as it was marked;
// the status bar sums it up, a box names the pages that failed, and Copy
// puts the report on the clipboard as the console prints it.
TEST_F(MainFrameTest, UpdateTellsWhatBecameOfEachPage)
{
    StartWithSite();
    std::string script = site / "lib.js";
    AddScript(script, Block("fresh();\n"));
    WriteFileBytes(site / "a.html", "<p>\n" + Block("") + "</p>\n");
    WriteFileBytes(site / "plain.html", "<p>no block</p>\n");
    WriteFileBytes(site / "ro.html", Block(""));
    chmod((site / "ro.html").c_str(), 0444);
    WriteFileBytes(site / "warn.html", "<p>\n<script>\nopen();\n");
    Command(ID_UPDATE);

    const std::string unclosed =
        "begin mark of lib.js with no end mark of its own before the next block; the block is left as it is";
    // The view's text colour and the report's hues as they read on its background.
    const COLORREF back = AfxFromQColor(AfxGetPaintWidget(View())->palette().color(QPalette::Base));
    const COLORREF black = AfxFromQColor(AfxGetPaintWidget(View())->palette().color(QPalette::Text)),
                   red = AfxReadableColor(RGB(192, 0, 0), back),
                   yellow = AfxReadableColor(RGB(128, 128, 0), back);
    const struct {
        int x;
        std::string text;
        COLORREF color;
    } lines[] = {
        {0, site.path(), black},
        {20, "a.html", black},
        {40, script, black},
        {20, "plain.html (unchanged)", black},
        {20, "ro.html", black},
        {40, "failed: read-only", red},
        {20, "warn.html (unchanged)", black},
        {40, "warning: line 2: " + unclosed, yellow},
    };
    TextOutRecorder recorder;
    View()->UpdateWindow();
    ASSERT_EQ(recorder.records.size(), std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i].text);
        EXPECT_EQ(recorder.records[i].x, lines[i].x);
        EXPECT_EQ(recorder.records[i].y, (int)i * View()->m_nLineHeight);
        EXPECT_EQ(recorder.records[i].text, lines[i].text);
        EXPECT_EQ(recorder.records[i].crText, lines[i].color);
    }
    EXPECT_EQ(View()->GetTotalSize().cy, (int)std::size(lines) * View()->m_nLineHeight);

    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].caption, "Mosaiker");
    EXPECT_EQ(ui.calls[0].text, "These pages could not be updated:\n\n" + site / "ro.html" + ": read-only");
    EXPECT_EQ(ui.calls[0].type, (UINT)(MB_OK | MB_ICONWARNING));

    // The summary stays the idle text until the next command.
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "1 page updated, 1 failed, 1 warning");
    Frame()->SetMessageText(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "1 page updated, 1 failed, 1 warning");

    QGuiApplication::clipboard()->clear();
    Frame()->OnAccelerator(ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              site.path() + "\n    a.html\n        " + script +
                  "\n    plain.html (unchanged)\n    ro.html\n        failed: read-only\n"
                  "    warn.html (unchanged)\n        warning: line 2: " +
                  unclosed + "\n");

    // The next run's outcome replaces it (a page already current is not
    // written again); Cut and Paste stay disabled.
    Command(ID_UPDATE);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "0 pages updated, 1 failed, 1 warning");
    QMenu* editMenu = MenuBarMenus().at(1);
    editMenu->popup(QPoint(0, 0));
    for (QAction* a : editMenu->actions()) {
        if (a->isSeparator() || a->text().startsWith("&Undo"))
            continue;
        EXPECT_EQ(a->isEnabled(), a->text().startsWith("&Copy")) << a->text().toStdString();
    }
    editMenu->hide();

    // Blocks left unlike, No answered to the question, are counted too.
    WriteFileBytes(site / "u.html", Block("other();\n"));
    ui.calls.clear();
    ui.answers = {IDNO};
    Command(ID_UPDATE);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0),
              "0 pages updated, 1 failed, 1 warning, 1 block left unlike");
}

TEST_F(MainFrameTest, TheFailureBoxNamesTwentyPagesAndCountsTheRest)
{
    StartWithSite();
    AddScript(site / "lib.js", Block("fresh();\n"));
    for (int i = 0; i < 23; ++i) {
        // Starting at 100 gives every number three digits, so the names sort in numeric order,
        // p100 to p122. Counting from 0 would put p10 before p2, and the expected text, built by
        // counting up, would not match.
        std::string page = site / ("p" + std::to_string(100 + i) + ".html");
        WriteFileBytes(page, Block(""));
        chmod(page.c_str(), 0444);
    }
    Command(ID_UPDATE);
    std::string expected = "These pages could not be updated:\n";
    for (int i = 0; i < 20; ++i)
        expected += "\n" + site / ("p" + std::to_string(100 + i) + ".html") + ": read-only";
    // The box stops after 20 of the 23 names, and the remainder is 23 - 20 = 3. The status bar
    // still counts all 23.
    expected += "\nand 3 more";
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, expected);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "0 pages updated, 23 failed, 0 warnings");
}

// Esc and the progress bar's Cancel button stop an update after the page
// being written: every page is old or new, the report holds the pages done.
TEST_F(MainFrameTest, EscOrCancelStopsTheUpdateBetweenPages)
{
    const int n = 1500;
    const struct {
        const char* name;
        std::function<void(QWidget*)> stop;
    } ways[] = {
        {"Esc", [](QWidget* frame) { QTest::keyClick(frame, Qt::Key_Escape); }},
        {"the Cancel button",
         [](QWidget* frame) {
             for (QPushButton* b : frame->findChildren<QPushButton*>())
                 if (b->text() == "Cancel")
                     b->click();
         }},
    };
    StartWithSite();
    AddScript(site / "lib.js", Block("fresh();\n"));
    // One page after another: the report grows a commit at a time, so the
    // run is still going when it holds 300 pages.
    Doc()->m_data.m_nWorkers = 1;
    const std::string oldPage = "<p>\n" + Block("") + "</p>\n";
    const std::string newPage = "<p>\n" + Block("fresh();\n") + "</p>\n";
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (int i = 0; i < n; ++i)
            WriteFileBytes(site / ("p" + std::to_string(i) + ".html"), oldPage);
        FrameWidget()->activateWindow();
        // Once some pages are written (after the checking walk), while the
        // run handles events between pages.
        std::function<void()> poll = [&]() {
            if (Frame()->m_bRunning && Doc()->m_report.GetSize() >= 300)
                way.stop(FrameWidget());
            else if (Frame()->m_bRunning || Doc()->m_report.GetSize() == 0)
                QTimer::singleShot(1, poll);
        };
        QTimer::singleShot(0, poll);
        Command(ID_UPDATE);

        int nNew = 0;
        for (int i = 0; i < n; ++i) {
            std::string bytes = ReadFileBytes(site / ("p" + std::to_string(i) + ".html"));
            ASSERT_TRUE(bytes == oldPage || bytes == newPage) << i;
            nNew += bytes == newPage;
        }
        EXPECT_GE(nNew, 300);
        EXPECT_LT(nNew, n);
        EXPECT_EQ(Doc()->m_report.GetSize(), nNew) << "the report holds the pages done";
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0),
                  "Update cancelled after " + std::to_string(nNew) + " of " + std::to_string(n) + " pages");
        EXPECT_EQ(ListFolder(site.path()).find("tmp"), std::string::npos);
        EXPECT_FALSE(Frame()->m_bRunning);
    }
}

// Stopped while it looks for blocks unlike their script, an update asks
// nothing and writes nothing.
TEST_F(MainFrameTest, CancelWhileLookingAsksNothing)
{
    StartWithSite();
    // The window looks at waiting input every 30 ms: one worker and enough
    // pages keep the look going well past that on any machine.
    MakePages(5000);
    Doc()->m_data.m_nWorkers = 1;
    AddScript(site / "lib.js", Block("fresh();\n"));
    WriteFileBytes(site / "a.html", Block("something else();\n")); // unlike, walked first
    TreeState before = Snapshot(site.path());
    std::function<void()> poll = [&]() {
        if (Frame()->m_bRunning && Doc()->m_data.m_nFileCount >= 100)
            Frame()->OnAccelerator(ID_CANCEL_UPDATE);
        else
            QTimer::singleShot(1, poll);
    };
    QTimer::singleShot(0, poll);
    Command(ID_UPDATE);
    EXPECT_TRUE(ui.calls.empty()) << "no question";
    EXPECT_EQ(Snapshot(site.path()), before);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Update cancelled after 0 of 5001 pages");
}

// While a run goes, only Cancel is taken: another Update, Preview or
// Properties would change what the run reads.
TEST_F(MainFrameTest, CommandsWaitWhileARunGoes)
{
    StartWithSite();
    MakePages(400);
    AddScript(site / "lib.js", Block("fresh();\n"));
    // One page after another, so that the run still goes when it is looked at.
    Doc()->m_data.m_nWorkers = 1;
    std::map<UINT, bool> enabled;
    int nDoneBefore = -1, nDoneAfter = -1;
    std::function<void()> poll = [&]() {
        if (!Frame()->m_bRunning) {
            QTimer::singleShot(1, poll);
            return;
        }
        theApp.OnIdle(0);
        CToolBar& toolbar = Frame()->m_wndToolBar;
        for (UINT nID : {(UINT)ID_UPDATE, (UINT)ID_PREVIEW, (UINT)ID_PROPERTIES})
            enabled[nID] = toolbar.GetButtonAction(toolbar.CommandToIndex(nID))->isEnabled();
        // A nested run or a modal sheet would start here if the keys were taken.
        nDoneBefore = Doc()->m_data.m_nFileCount;
        Frame()->OnAccelerator(ID_UPDATE);
        Frame()->OnAccelerator(ID_PREVIEW);
        Frame()->OnAccelerator(ID_PROPERTIES);
        nDoneAfter = Doc()->m_data.m_nFileCount;
    };
    QTimer::singleShot(0, poll);
    Command(ID_UPDATE);
    EXPECT_EQ(enabled,
              (std::map<UINT, bool>{{ID_UPDATE, false}, {ID_PREVIEW, false}, {ID_PROPERTIES, false}}));
    EXPECT_EQ(nDoneBefore, nDoneAfter);
    EXPECT_GE(nDoneBefore, 0);
    EXPECT_EQ(Doc()->m_report.GetSize(), 400);
    EXPECT_FALSE(Frame()->m_bRunning);
    theApp.OnIdle(0);
    EXPECT_TRUE(
        Frame()->m_wndToolBar.GetButtonAction(Frame()->m_wndToolBar.CommandToIndex(ID_UPDATE))->isEnabled());
}

// ---- Edit > Undo ----------------------------------------------------------------

class UndoCommandTest : public MainFrameTest {
protected:
    // Whether the Edit menu shows Undo enabled, as it does when it opens.
    bool UndoEnabled()
    {
        QMenu* editMenu = MenuBarMenus().at(1);
        // Opening the menu makes it work out the state of Undo afresh, so the answer reflects the
        // journal and the folder setting at this moment. The menu is hidden again before
        // returning, so that no popup stays open for the steps that follow.
        editMenu->popup(QPoint(0, 0));
        QAction* undo = editMenu->actions().at(0);
        EXPECT_EQ(undo->text().toStdString(), "&Undo\tCtrl+Z");
        bool enabled = undo->isEnabled();
        editMenu->hide();
        return enabled;
    }
    std::vector<CJournalRunInfo> Runs() const
    {
        // Reads the journal folder through an object of its own, so the result is what is stored
        // there and not what the application remembers. The latest run comes first: the test below
        // expects Runs()[0] in the question after two updates.
        return CJournal((dataFolder.path() + "journal/").c_str()).ListRuns();
    }
    // Takes the time and the page count from the journal entry, so the expected text doesn't
    // depend on the clock or on how the time is formatted.
    std::string Question(const CJournalRunInfo& run) const
    {
        return "Undo the update of " + CJournal::FormatTime(run.m_tStarted).str() + "? " +
               std::to_string(run.m_nPages) + " pages will get back the text they had before it.";
    }
    std::vector<std::string> ReportTexts()
    {
        TextOutRecorder recorder;
        View()->UpdateWindow();
        std::vector<std::string> texts;
        for (const AFX_TEXTOUT_RECORD& r : recorder.records)
            texts.push_back(r.text);
        return texts;
    }
    std::string Page(int i) const { return ReadFileBytes(site / ("p" + std::to_string(i) + ".html")); }
};

TEST_F(UndoCommandTest, CtrlZAsksAndYesRestoresThenStepsBackToTheUpdateBefore)
{
    StartWithSite();
    MakePages(2);
    // One page after another: the journal, and so the undo's report, lists
    // them in walk order.
    Doc()->m_data.m_nWorkers = 1;
    const std::string original = Page(0);
    EXPECT_FALSE(UndoEnabled()) << "no update kept";
    Frame()->OnAccelerator(ID_EDIT_UNDO);
    EXPECT_TRUE(ui.calls.empty()) << "Ctrl+Z does nothing then";

    std::string script = site / "lib.js";
    AddScript(script, Block("first();\n"));
    Command(ID_UPDATE);
    const std::string first = Page(0);
    WriteFileBytes(script, Block("second();\n"));
    Command(ID_UPDATE);
    const std::string second = Page(0);
    ASSERT_NE(first, second);
    ASSERT_EQ(2u, Runs().size());
    EXPECT_TRUE(UndoEnabled());

    // No changes nothing.
    ui.answers = {IDNO};
    Frame()->OnAccelerator(ID_EDIT_UNDO);
    ASSERT_EQ(1u, ui.calls.size());
    EXPECT_EQ(ui.calls[0].caption, "Mosaiker");
    EXPECT_EQ(ui.calls[0].text, Question(Runs()[0]));
    EXPECT_EQ(ui.calls[0].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(second, Page(0));
    EXPECT_EQ(2u, Runs().size());

    // Yes restores, with the progress bar, and the report names the pages.
    ui.calls.clear();
    ProgressPaints paints;
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(1u, ui.calls.size()) << "the question only";
    EXPECT_EQ(first, Page(0));
    EXPECT_EQ(first, Page(1));
    EXPECT_EQ(paints.states, (std::vector<ProgressPaints::State>{{10, 0}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_FALSE(Frame()->m_wndProgressBar.GetSafeHwnd());
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{site.path(), "p0.html", "p1.html"}));
    // The status bar says what Undo did until the next command.
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Undo: 2 pages restored, 0 left as they were");
    Frame()->SetMessageText(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Undo: 2 pages restored, 0 left as they were");
    ASSERT_EQ(1u, Runs().size());
    EXPECT_TRUE(UndoEnabled()) << "steps back to the update before";

    ui.calls.clear();
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(1u, ui.calls.size());
    EXPECT_EQ(original, Page(0));
    EXPECT_EQ(original, Page(1));
    EXPECT_TRUE(Runs().empty());
    EXPECT_FALSE(UndoEnabled());
}

TEST_F(UndoCommandTest, APageEditedSinceIsLeftAndTheReportSaysWhy)
{
    StartWithSite();
    MakePages(2);
    const std::string original = Page(0);
    AddScript(site / "lib.js", Block("fresh();\n"));
    Command(ID_UPDATE);
    WriteFileBytes(site / "p1.html", "edited\n");

    Command(ID_EDIT_UNDO);
    ASSERT_EQ(2u, ui.calls.size());
    EXPECT_EQ(ui.calls[1].caption, "Mosaiker");
    EXPECT_EQ(ui.calls[1].text, "1 of the 2 pages were not restored; the report says why.");
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Undo: 1 page restored, 1 left as it was");
    EXPECT_EQ(original, Page(0));
    EXPECT_EQ("edited\n", Page(1));
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{site.path(), "p0.html", "p1.html",
                                                       "changed since the update: left as it is"}));
    EXPECT_FALSE(UndoEnabled());
}

// A journal whose manifest is not as its update wrote it: the pages it can
// still restore are, the journal stays, and a box says which and why.
TEST_F(UndoCommandTest, ADamagedJournalIsUndoneAsFarAsItCanBeAndKept)
{
    StartWithSite();
    MakePages(2);
    Doc()->m_data.m_nWorkers = 1; // one batch: its lines, their sum, the last line
    const std::string original = Page(0);
    AddScript(site / "lib.js", Block("fresh();\n"));
    Command(ID_UPDATE);
    const CJournalRunInfo run = Runs().at(0);
    const std::string manifest = dataFolder.path() + "journal/" + std::to_string(run.m_nNumber) + "/manifest";
    WriteFileBytes(manifest, ReadFileBytes(manifest) + "page of another program\n");

    Command(ID_EDIT_UNDO);
    ASSERT_EQ(2u, ui.calls.size());
    EXPECT_EQ(ui.calls[1].caption, "Mosaiker");
    EXPECT_EQ(ui.calls[1].text, "The update of " + CJournal::FormatTime(run.m_tStarted).str() +
                                    " is kept in the journal: line 10 of its manifest comes after its end.");
    EXPECT_EQ(ui.calls[1].type, (UINT)(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(original, Page(0));
    EXPECT_EQ(original, Page(1));
    EXPECT_EQ(ReportTexts(), (std::vector<std::string>{site.path(), "p0.html", "p1.html"}));
    EXPECT_EQ(1u, Runs().size());
}

// Undo belongs to the source folder: another folder's updates are not offered.
TEST_F(UndoCommandTest, UndoIsOfferedForTheCurrentSourceFolderOnly)
{
    StartWithSite();
    MakePages(1);
    AddScript(site / "lib.js", Block("fresh();\n"));
    Command(ID_UPDATE);
    EXPECT_TRUE(UndoEnabled());
    TempDir other;
    Doc()->m_data.m_strFolder = other.path().c_str();
    EXPECT_FALSE(UndoEnabled());
    // The key takes the same condition as the menu item: with no update kept for this folder it
    // doesn't even ask.
    Frame()->OnAccelerator(ID_EDIT_UNDO);
    EXPECT_TRUE(ui.calls.empty());
    // The folder typed without its separator is the same folder.
    Doc()->m_data.m_strFolder = site.path().substr(0, site.path().size() - 1).c_str();
    EXPECT_TRUE(UndoEnabled());
}

} // namespace

namespace {
// Each toolbar button holds its image at 1x and at 2x, and the screen's
// device pixel ratio chooses: at 2 the buttons draw the strip drawn at twice
// the size, pixel for pixel, not the small one blown up.
TEST_F(MainFrameTest, TheToolbarIsDrawnAtOneAndTwiceTheScale)
{
    ASSERT_TRUE(Start());
    QImage strip(":/mosaiker/toolbar128.png"), strip2x(":/mosaiker/toolbar128@2x.png");
    ASSERT_EQ(strip2x.size(), strip.size() * 2);
    QToolBar* toolbar = FrameWidget()->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    int n = 0;
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator())
            continue;
        SCOPED_TRACE(a->text().toStdString());
        QImage small = a->icon().pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage large = a->icon().pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(small, strip.copy(16 * n, 0, 16, 16).convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(large.size(), QSize(32, 32));
        EXPECT_EQ(large, strip2x.copy(32 * n, 0, 32, 32).convertToFormat(QImage::Format_ARGB32));
        ++n;
    }
    EXPECT_EQ(n, 7);
}
} // namespace
