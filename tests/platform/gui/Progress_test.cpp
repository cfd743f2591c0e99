// The progress control answers PBM_* as the Windows control does and shows
// its position on a real progress bar.
#include <QProgressBar>

#include "ControlTest.h"
#include "Progress.h"

namespace {
// Sends one progress control a table of messages in order and compares each return value, the
// position read back and the value of the QProgressBar behind it. The steps share the control, so
// each row relies on the range, step and position left by the rows before it.
TEST(ProgressTest, MessagesMoveTheBarLikeTheWindowsControl)
{
    CRecordingWnd parent;
    ASSERT_TRUE(parent.Create());
    HWND h = AfxCreateControl(nullptr, PROGRESS_CLASS, "Progress1", WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                              CRect(0, 0, 200, 12), &parent, 1015, nullptr);
    auto* bar = qobject_cast<QProgressBar*>(AfxGetWidget(h));
    ASSERT_NE(bar, nullptr);

    // Most results are the old value: setting the range 0..3 returns the former 0..100, and
    // PBM_SETSTEP the former 10. Setting a position clamps, so -5 gives 0, but stepping by 1 from
    // 3 wraps round to 1.
    struct Step {
        const char* name;
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT result; // what the message returns
        int pos;        // PBM_GETPOS afterwards
    } steps[] = {
        {"defaults: 0..100, step 10", PBM_STEPIT, 0, 0, 0, 10},
        {"range 0..3 clamps the position", PBM_SETRANGE32, 0, 3, MAKELONG(0, 100), 3},
        {"set position", PBM_SETPOS, 1, 0, 3, 1},
        {"set step", PBM_SETSTEP, 1, 0, 10, 1},
        {"step", PBM_STEPIT, 0, 0, 1, 2},
        {"step to the end", PBM_STEPIT, 0, 0, 2, 3},
        {"past the end starts over", PBM_STEPIT, 0, 0, 3, 1},
        {"below the range clamps", PBM_SETPOS, (WPARAM)-5, 0, 1, 0},
        {"16-bit range", PBM_SETRANGE, 0, MAKELPARAM(2, 8), MAKELONG(0, 3), 2},
        {"delta", PBM_DELTAPOS, 3, 0, 2, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(::SendMessage(h, s.msg, s.w, s.l), s.result);
        EXPECT_EQ(::SendMessage(h, PBM_GETPOS), s.pos);
        EXPECT_EQ(bar->value(), s.pos);
    }
    PBRANGE r{-1, -1};
    // TRUE asks for the low limit as the return value; the -1 values show that both fields are
    // filled in.
    EXPECT_EQ(::SendMessage(h, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 2);
    EXPECT_EQ(r.iLow, 2);
    EXPECT_EQ(r.iHigh, 8);
    EXPECT_EQ(bar->minimum(), 2);
    EXPECT_EQ(bar->maximum(), 8);
    EXPECT_TRUE(parent.notes.empty());
    AfxDestroyHandle(h);
    parent.DestroyWindow();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}
} // namespace
