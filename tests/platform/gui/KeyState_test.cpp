// The toggle keys as the window layer follows them from key events.
#include <QKeyEvent>

#include "GuiTest.h"
#include "KeyState.h"

namespace {
// Sends key events to a plain widget and reads the result through GetKeyState, whose lowest bit is
// the toggle state. AfxTrackKeyState has to run first, since the layer learns of the keys by
// watching events.
class KeyStateTest : public GuiTest {};

void Press(QWidget* w, Qt::Key key, bool autoRepeat = false)
{
    // sendEvent delivers before it returns, so the event can live on the stack and the new state
    // can be read at once.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(KeyStateTest, EachPressOfAToggleKeyFlipsItsStateAndNothingElseDoes)
{
    AfxTrackKeyState();
    QWidget w;
    const struct {
        const char* name;
        Qt::Key key;
        int nVirtKey;
    } cases[] = {
        {"Caps Lock", Qt::Key_CapsLock, VK_CAPITAL},
        {"Num Lock", Qt::Key_NumLock, VK_NUMLOCK},
        {"Scroll Lock", Qt::Key_ScrollLock, VK_SCROLL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken as found, not assumed to be off. The last press in the loop brings the key back to
        // this state.
        short before = GetKeyState(c.nVirtKey) & 1;
        Press(&w, c.key);
        EXPECT_EQ(GetKeyState(c.nVirtKey) & 1, !before);
        Press(&w, c.key, true); // a held key repeats, but toggles once
        Press(&w, Qt::Key_A);
        EXPECT_EQ(GetKeyState(c.nVirtKey) & 1, !before);
        Press(&w, c.key);
        EXPECT_EQ(GetKeyState(c.nVirtKey) & 1, before);
    }
    EXPECT_EQ(GetKeyState(VK_F6), 0) << "only the toggle keys have a state";
}
} // namespace
