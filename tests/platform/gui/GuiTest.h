// Shared by the GUI tests: a main that runs the real widgets offscreen, a
// fixture with its own profile folder and modal-UI recorder that checks no
// top-level window outlived the test, helpers that act on a modal dialog or
// a popup menu once it is up, and one that follows the keyboard focus.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Afx.h"
#include "Profile.h"
#include "TestModalUI.h"

inline int AfxGuiTestMain(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace guitest {
inline const char* kWaiterName = "guitest-waiter";

// Runs f(widget) once found() gives a widget that is not `before`.
inline void WhenUp(std::function<QWidget*()> found, std::function<void(QWidget*)> f)
{
    QWidget* before = found();
    auto* timer = new QTimer(qApp);
    timer->setObjectName(kWaiterName);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, before, found, f]() {
        QWidget* w = found();
        if (!w || w == before || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        f(w);
        // A failed assertion left the window open: end it, so the test ends.
        if (::testing::Test::HasFatalFailure() && w->isVisible()) {
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->reject();
            else
                w->close();
        }
    });
    timer->start();
}
} // namespace guitest

// f runs inside the next modal dialog's own loop.
inline void WhenModal(std::function<void(QWidget*)> f)
{
    guitest::WhenUp([] { return QApplication::activeModalWidget(); }, f);
}

// f runs while the next popup menu is open; it must close the menu.
inline void WhenPopup(std::function<void(QMenu*)> f)
{
    guitest::WhenUp([] { return QApplication::activePopupWidget(); },
                    [f](QWidget* w) { f(qobject_cast<QMenu*>(w)); });
}

// Names the widgets that may take the focus, so a failure reads as words.
class FocusNames {
public:
    void Add(const char* name, QWidget* w) { m_names[w] = name; }
    std::string Focused() const
    {
        auto it = m_names.find(QApplication::focusWidget());
        return it == m_names.end() ? "(other)" : it->second;
    }
    // Tab from the focused control count times (back with Shift+Tab): where
    // the focus went after each key.
    std::vector<std::string> Tab(int count, bool back = false) const
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            seen.push_back(Focused());
        }
        return seen;
    }

private:
    std::map<QWidget*, std::string> m_names;
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_profile.isValid());
        AfxSetProfileFolder(m_profile.path().toUtf8().constData());
        m_pPrevUI = AfxSetModalUI(&m_ui);
    }

    void TearDown() override
    {
        for (QTimer* t : qApp->findChildren<QTimer*>(guitest::kWaiterName, Qt::FindDirectChildrenOnly))
            delete t;
        AfxSetModalUI(m_pPrevUI);
        AfxSetProfileFolder(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList leaked;
        for (QWidget* w : QApplication::topLevelWidgets())
            leaked << QString::fromLatin1(w->metaObject()->className()) + " '" + w->windowTitle() + "'";
        EXPECT_TRUE(leaked.isEmpty()) << "top-level windows left: " << leaked.join(", ").toStdString();
        qDeleteAll(QApplication::topLevelWidgets());
    }

    CTestModalUI m_ui;
    QTemporaryDir m_profile;
    CModalUI* m_pPrevUI = nullptr;
};
