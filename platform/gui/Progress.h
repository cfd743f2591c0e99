// The progress control ("msctls_progress32") on a QProgressBar, driven by
// the PBM_* messages. Like the Windows control: range 0 to 100 and step 10
// at creation, positions clamped to the range, and PBM_STEPIT starting over
// from the low limit once it passes the high one.
#pragma once

#include "Controls.h"

#define PROGRESS_CLASS "msctls_progress32"

#define PBM_SETRANGE (WM_USER + 1)   // lParam MAKELPARAM(low, high); the old range as MAKELONG
#define PBM_SETPOS (WM_USER + 2)     // wParam position; the old position
#define PBM_DELTAPOS (WM_USER + 3)   // wParam increment; the old position
#define PBM_SETSTEP (WM_USER + 4)    // wParam step; the old step
#define PBM_STEPIT (WM_USER + 5)     // the old position
#define PBM_SETRANGE32 (WM_USER + 6) // wParam low, lParam high; the old range as MAKELONG
#define PBM_GETRANGE (WM_USER + 7)   // wParam TRUE for the low limit; lParam PBRANGE* (may be null)
#define PBM_GETPOS (WM_USER + 8)

struct PBRANGE {
    int iLow;
    int iHigh;
};

// The control's impl, for AfxCreateControl.
CQtControlImpl* AfxNewProgressImpl(QWidget* pParent, DWORD dwStyle);
