// Accelerator tables: resources of virtual keys with modifiers, each giving
// a command id, and their keys as window-wide shortcuts that send the
// command as TranslateAccelerator does.
#pragma once

#include <QKeySequence>

#include "KeyState.h"

class QWidget;

#define FVIRTKEY 0x01
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
// An accelerator resource (RT_ACCELERATOR).
struct AFX_ACCEL_RESOURCE {
    const ACCEL* pEntries;
    int nEntries;
};

struct HACCEL__;
typedef HACCEL__* HACCEL;

// Like LoadAccelerators: the table of the resource, or null with
// ERROR_RESOURCE_NAME_NOT_FOUND. A table loaded from a resource is never
// destroyed, as on Windows.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);
// The Qt key of an accelerator entry; empty for a key Qt cannot name.
QKeySequence AfxAccelKeySequence(const ACCEL& accel);
// Gives pWindow a shortcut for each key of hAccel that Qt can name, live
// while the window is active; each sends WM_COMMAND with MAKEWPARAM(command,
// 1) to hWnd, the code by which a window tells an accelerator's command from
// a menu's. Returns the number of shortcuts made.
int AfxAttachAccelerators(QWidget* pWindow, HACCEL hAccel, HWND hWnd);
