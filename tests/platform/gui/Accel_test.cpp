// Accelerator tables: their keys as Qt key sequences, and the shortcuts that
// send their commands to a window as accelerators do.
#include <QAction>
#include <QTest>

#include "Accel.h"
#include "ControlTest.h"

namespace {

// Checks how ACCEL entries become Qt key sequences, and how a loaded table attached to a widget
// sends its commands. The first test converts single entries; the second registers a table as a
// resource, loads it by id, attaches it to a recording window and presses its keys. The notes of
// that window then show which command arrived and in which form.
enum { IDR_KEYS = 500, ID_ONE = 3001, ID_PANE };

const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, '1', ID_ONE},
    {FCONTROL, 'N', ID_ONE}, // a character accelerator: no shortcut
    {FVIRTKEY | FSHIFT, VK_F6, ID_PANE},
};
const AFX_ACCEL_RESOURCE kKeysResource = {kKeys, 3};
const AFX_RESOURCE kResources[] = {{RT_ACCELERATOR, IDR_KEYS, &kKeysResource}};

class AccelTest : public GuiTest {};

TEST_F(AccelTest, AcceleratorKeysBecomeQtKeySequences)
{
    const struct {
        ACCEL accel;
        const char* keys;
    } cases[] = {
        {{FVIRTKEY | FCONTROL, 'N', 1}, "Ctrl+N"},
        {{FVIRTKEY | FALT, VK_BACK, 1}, "Alt+Backspace"},
        {{FVIRTKEY | FSHIFT, VK_DELETE, 1}, "Shift+Del"},
        {{FVIRTKEY | FCONTROL, VK_INSERT, 1}, "Ctrl+Ins"},
        {{FVIRTKEY | FSHIFT, VK_F6, 1}, "Shift+F6"},
        {{FVIRTKEY, VK_F6, 1}, "F6"},
        {{FCONTROL, 'N', 1}, ""}, // character accelerators are not used
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfxAccelKeySequence(c.accel).toString().toStdString(), c.keys) << c.keys;
}

TEST_F(AccelTest, AKeyOfTheTableSendsItsCommandWithTheAcceleratorCode)
{
    AfxRegisterResources(kResources, 1);
    CRecordingWnd wnd;
    ASSERT_TRUE(wnd.Create());
    QWidget* w = AfxGetWidget(&wnd);
    HACCEL hAccel = LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_KEYS));
    ASSERT_NE(hAccel, nullptr);
    // The result counts the shortcuts made, not the entries of the table: kKeys has three, the one
    // without FVIRTKEY is passed over, and 2 remain.
    EXPECT_EQ(AfxAttachAccelerators(w, hAccel, wnd.m_hWnd), 2);
    QStringList keys;
    for (QAction* a : w->actions())
        keys << a->shortcut().toString();
    EXPECT_EQ(keys, (QStringList{"Ctrl+1", "Shift+F6"}));

    w->show();
    w->activateWindow();
    // Qt matches a window's shortcuts while that window is active, so keys clicked before
    // activation could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(wnd.notes.size(), 2u);
    EXPECT_EQ(wnd.notes[0].id, ID_ONE);
    // In WM_COMMAND a code of 1 with a null control handle marks an accelerator; a menu sends 0.
    EXPECT_EQ(wnd.notes[0].code, 1u);
    EXPECT_EQ(wnd.notes[0].hWndFrom, nullptr);
    EXPECT_EQ(wnd.notes[1].id, ID_PANE);
    wnd.DestroyWindow();
    AfxUnregisterResources(kResources);
}

} // namespace
