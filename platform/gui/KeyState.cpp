/*
 * Follows Caps Lock, Num Lock and Scroll Lock by filtering the application's key presses, and
 * answers GetKeyState from the flags so kept. Both public functions go through KeyTracker, which
 * makes the single filter on first use, so presses before that call are not seen.
 */
#include "KeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {
// Toggle keys as the key events last showed them.
class CKeyStateTracker : public QObject {
public:
    bool caps = false, num = false, scroll = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // A held key repeats its press event; counting the repeats would flip the flag back
            // and forth.
            if (!k->isAutoRepeat()) {
                if (k->key() == Qt::Key_CapsLock)
                    caps = !caps;
                else if (k->key() == Qt::Key_NumLock)
                    num = !num;
                else if (k->key() == Qt::Key_ScrollLock)
                    scroll = !scroll;
                else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                    // X11 key events carry the lock modifiers: Lock and Mod2.
                    caps = (k->nativeModifiers() & 0x02) != 0;
                    // Scroll is not resynchronised here, so it changes only with its own key.
                    num = (k->nativeModifiers() & 0x10) != 0;
                }
            }
        }
        return QObject::eventFilter(o, e);
    }
};

CKeyStateTracker* KeyTracker()
{
    // The application object owns the tracker, and QPointer turns null when it is destroyed with
    // it.
    static QPointer<CKeyStateTracker> tracker;
    if (!tracker && QCoreApplication::instance()) {
        tracker = new CKeyStateTracker;
        tracker->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(tracker);
    }
    return tracker.data();
}
} // namespace

short GetKeyState(int nVirtKey)
{
    CKeyStateTracker* t = KeyTracker();
    if (!t)
        return 0;
    switch (nVirtKey) {
    case VK_CAPITAL:
        return t->caps ? 1 : 0;
    case VK_NUMLOCK:
        return t->num ? 1 : 0;
    case VK_SCROLL:
        return t->scroll ? 1 : 0;
    default:
        return 0;
    }
}

void AfxTrackKeyState()
{
    KeyTracker();
}
