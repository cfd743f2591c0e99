// Every command without a mouse: F10 and the arrows walk the menu bar, each
// menu and item has an access key of its own, the window's keys (Ctrl+Q)
// reach their commands, and the Properties dialog is driven by keys alone.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <set>

#include "AppTest.h"
#include "PropSheet.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {
// The access key of a menu text ("E&xit\tCtrl+Q" gives 'x'), or 0.
QChar AccessKey(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&')
                return text[i + 1].toLower();
            ++i;
        }
    return QChar();
}

class KeyboardTest : public AppTest {
protected:
    QMenu* Popup() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // The access keys of the buttons and labels w shows now, each with the
    // texts that use it: two texts of one key in one window make the key
    // only move between them.
    static std::map<QChar, std::vector<std::string>> AccessKeys(QWidget* w)
    {
        std::map<QChar, std::vector<std::string>> keys;
        auto Add = [&](QWidget* widget, const QString& text) {
            QChar key = AccessKey(text);
            if (!key.isNull() && widget->isVisible())
                keys[key].push_back(text.toStdString());
        };
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            Add(b, b->text());
        for (QLabel* l : w->findChildren<QLabel*>())
            Add(l, l->text());
        return keys;
    }
    static std::string Clashes(QWidget* w)
    {
        std::string out;
        for (const auto& [key, texts] : AccessKeys(w))
            if (texts.size() > 1)
                for (const std::string& t : texts)
                    out += " \"" + t + "\"";
        return out;
    }
};

TEST_F(KeyboardTest, F10AndTheArrowsWalkEveryMenuEachWithItsOwnAccessKeys)
{
    ASSERT_TRUE(Start());
    QWidget* frame = FrameWidget();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_F10);
    std::vector<std::string> titles;
    std::set<QChar> titleKeys;
    for (int i = 0; i < 7 && Popup(); ++i) {
        QMenu* menu = Popup();
        std::string title = menu->title().toStdString();
        if (!titles.empty() && title == titles.front())
            break; // round again
        titles.push_back(title);
        SCOPED_TRACE(title);
        QChar key = AccessKey(menu->title());
        EXPECT_FALSE(key.isNull()) << "the menu has an access key";
        EXPECT_TRUE(titleKeys.insert(key).second) << "its access key is its own";
        std::set<QChar> itemKeys;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            QChar itemKey = AccessKey(a->text());
            EXPECT_FALSE(itemKey.isNull()) << a->text().toStdString();
            EXPECT_TRUE(itemKeys.insert(itemKey).second) << a->text().toStdString();
        }
        QTest::keyClick(menu, Qt::Key_Right);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Options", "&Tools", "&Help"}));
    if (QMenu* menu = Popup())
        QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(Popup(), nullptr);

    // Exit shows its key, and File's items are those of sites and of the report.
    QMenu* file = frame->findChild<QMenuBar*>()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    std::vector<std::string> items;
    for (QAction* a : file->actions())
        items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(items,
              (std::vector<std::string>{"&Open Site...\tCtrl+O", "&Close Site", "-", "&Print...\tCtrl+P",
                                        "Print Pre&view", "-", "Recent &Site", "-", "E&xit\tCtrl+Q"}));
}

// Alt+O opens Options, P its Properties...; in the dialog Ctrl+Tab reaches
// the Scripts page, Alt+D adds a script, the arrows and Alt+W move it and
// Enter is OK: the document holds the new order.
TEST_F(KeyboardTest, PropertiesAreReachedAndDrivenByKeysAlone)
{
    ASSERT_TRUE(Start());
    QWidget* frame = FrameWidget();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    AddScript(site / "a.js", "<a>\nx\n</a>\n");
    AddScript(site / "b.js", "<b>\nx\n</b>\n");
    WriteFileBytes(site / "c.js", "<c>\nx\n</c>\n");
    ui.fileAnswers = {site / "c.js"};
    bool sheetShown = false;
    WhenModal([&](QWidget* w) {
        sheetShown = true;
        // The desktop gives a new dialog the focus; the offscreen platform
        // is told so.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // A button's access key clicks it as a mouse would, after a moment.
        auto Key = [w](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key, mods);
            QTest::qWait(mods & Qt::AltModifier ? 200 : 20);
        };
        EXPECT_EQ(Clashes(w), "") << "the Source page";
        Key(Qt::Key_Tab, Qt::ControlModifier); // the Scripts page
        EXPECT_EQ(w->findChild<QTabWidget*>()->currentIndex(), 1);
        EXPECT_EQ(Clashes(w), "") << "the Scripts page";
        Key(Qt::Key_D, Qt::AltModifier); // A&dd...: c.js goes last, selected
        Key(Qt::Key_U, Qt::AltModifier); // Move &Up
        Key(Qt::Key_U, Qt::AltModifier);
        Key(Qt::Key_W, Qt::AltModifier); // Move Do&wn
        Key(Qt::Key_Return);             // OK, the default button
        if (w->isVisible()) {
            ADD_FAILURE() << "Enter did not end the dialog";
            qobject_cast<QDialog*>(w)->reject();
        }
    });
    QTest::keyClick(frame, Qt::Key_O, Qt::AltModifier);
    ASSERT_NE(Popup(), nullptr) << "Alt+O opens Options";
    EXPECT_EQ(Popup()->title().toStdString(), "&Options");
    QTest::keyClick(Popup(), Qt::Key_P);
    EXPECT_TRUE(sheetShown);
    std::vector<std::string> names;
    for (int i = 0; i < Doc()->m_data.m_scripts.GetSize(); ++i)
        names.push_back(Doc()->m_data.m_scripts[i].m_strName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"a.js", "c.js", "b.js"}));
}

// Shift+F5 opens the Preview, whose controls have access keys of their own
// and whose Esc closes it; Help > About opens by keys and Enter ends it.
TEST_F(KeyboardTest, PreviewAndAboutAreReachedAndEndedByKeys)
{
    ASSERT_TRUE(Start());
    QWidget* frame = FrameWidget();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    Doc()->m_data.m_strFolder = site.path().c_str();
    Doc()->m_data.m_strExtensions = "html";
    AddScript(site / "lib.js", "<script>\nfresh();\n</script>\n");
    WriteFileBytes(site / "a.html", "<script>\nfresh(1);\n</script>\n");
    std::vector<std::string> titles;
    auto EndByKey = [&](Qt::Key key) {
        WhenModal([&, key](QWidget* w) {
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            titles.push_back(w->windowTitle().toStdString());
            EXPECT_EQ(Clashes(w), "") << titles.back();
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key);
            if (w->isVisible()) {
                ADD_FAILURE() << titles.back() << " did not end by its key";
                qobject_cast<QDialog*>(w)->reject();
            }
        });
    };
    EndByKey(Qt::Key_Escape);
    QTest::keyClick(frame, Qt::Key_F5, Qt::ShiftModifier);
    EndByKey(Qt::Key_Return);
    frame->activateWindow(); // as the desktop gives the window back its focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_H, Qt::AltModifier);
    ASSERT_NE(Popup(), nullptr);
    QTest::keyClick(Popup(), Qt::Key_A);
    EXPECT_EQ(titles, (std::vector<std::string>{"Preview Update", "About Mosaiker"}));
    EXPECT_EQ(ReadFileBytes(site / "a.html"), "<script>\nfresh(1);\n</script>\n") << "Esc wrote nothing";
}

// The window's own keys: Ctrl+Q ends the program as File > Exit does.
TEST_F(KeyboardTest, CtrlQExits)
{
    ASSERT_TRUE(Start());
    QWidget* frame = FrameWidget();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_Q, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(theApp.m_pMainWnd, nullptr) << "the main window is gone";
}
} // namespace

namespace {
// The report's context menu opens from the keyboard too, at the view's
// corner, and its items are the frame's commands.
TEST_F(KeyboardTest, TheMenuKeyAndShiftF10OpenTheReportsMenu)
{
    ASSERT_TRUE(Start());
    QWidget* view = AfxGetWidget(View());
    for (auto [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                             std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        bool shown = false;
        WhenPopup([&](QMenu* menu) {
            shown = true;
            std::vector<std::string> items;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items.push_back(a->text().toStdString());
            EXPECT_EQ(items, (std::vector<std::string>{"&Properties...", "Pre&view...\tShift+F5",
                                                       "&Update\tF5", "&Exit\tCtrl+Q"}));
            EXPECT_EQ(menu->pos(), AfxGetPaintWidget(View())->mapToGlobal(QPoint(0, 0)));
            menu->close();
        });
        QTest::keyClick(view, key, mods);
        EXPECT_TRUE(shown) << QKeySequence(key | mods).toString().toStdString();
    }
}
} // namespace
