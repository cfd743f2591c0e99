/*
 * Turns an accelerator table into Qt shortcuts on a window. The handle is the resource data
 * pointer itself, so loading just looks the table up and allocates nothing. Attaching walks the
 * entries, translates each into a key sequence and adds one action for each that translates; a
 * triggered action sends its command to the target handle at once.
 */
#include "Accel.h"

#include <QAction>
#include <QWidget>

namespace {
const AFX_ACCEL_RESOURCE* Table(HACCEL hAccel)
{
    return reinterpret_cast<const AFX_ACCEL_RESOURCE*>(hAccel);
}
} // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR lpTableName)
{
    const void* res = AfxFindResourceData(lpTableName, RT_ACCELERATOR);
    return reinterpret_cast<HACCEL>(const_cast<void*>(res));
}

QKeySequence AfxAccelKeySequence(const ACCEL& accel)
{
    int key = 0;
    WORD k = accel.key;
    if (!(accel.fVirt & FVIRTKEY))
        return QKeySequence(); // character accelerators are not used
    // Function keys map by offset: VK_F1 + 4 becomes Qt::Key_F1 + 4, which is F5. The range ends
    // with F24.
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'))
        key = k; // Qt::Key_A.. and Qt::Key_0.. have the ASCII values
    else if (k >= VK_F1 && k < VK_F1 + 24)
        key = Qt::Key_F1 + (k - VK_F1);
    else
        switch (k) {
        case VK_BACK:
            key = Qt::Key_Backspace;
            break;
        case VK_TAB:
            key = Qt::Key_Tab;
            break;
        case VK_RETURN:
            key = Qt::Key_Return;
            break;
        case VK_ESCAPE:
            key = Qt::Key_Escape;
            break;
        case VK_INSERT:
            key = Qt::Key_Insert;
            break;
        case VK_DELETE:
            key = Qt::Key_Delete;
            break;
        default:
            return QKeySequence();
        }
    Qt::KeyboardModifiers mods;
    if (accel.fVirt & FCONTROL)
        mods |= Qt::ControlModifier;
    if (accel.fVirt & FSHIFT)
        mods |= Qt::ShiftModifier;
    if (accel.fVirt & FALT)
        mods |= Qt::AltModifier;
    // An entry with FVIRTKEY | FCONTROL (0x09) and key 'S' ends here as Ctrl+S.
    return QKeySequence(QKeyCombination(mods, (Qt::Key)key));
}

int AfxAttachAccelerators(QWidget* pWindow, HACCEL hAccel, HWND hWnd)
{
    const AFX_ACCEL_RESOURCE* table = Table(hAccel);
    if (!pWindow || !table)
        return 0;
    int n = 0;
    for (int i = 0; i < table->nEntries; ++i) {
        QKeySequence seq = AfxAccelKeySequence(table->pEntries[i]);
        if (seq.isEmpty())
            continue;
        UINT cmd = table->pEntries[i].cmd;
        // The window is the action's parent, so Qt deletes the action and its connection along
        // with the window.
        auto* a = new QAction(pWindow);
        a->setShortcut(seq);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setData(QVariant(cmd));
        a->setObjectName(QStringLiteral("accel_%1").arg(seq.toString()));
        pWindow->addAction(a);
        // Handle and command are captured by value because the lambda outlives this call.
        QObject::connect(a, &QAction::triggered, a,
                         [hWnd, cmd]() { ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0); });
        ++n;
    }
    return n;
}
