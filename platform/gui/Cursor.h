// Cursors and icons from image resources. HCURSOR names a cursor made from
// a cursor resource with its hot spot; an icon resource gives a QIcon with
// both of its sizes.
#pragma once

#include <QIcon>

#include "Afx.h"

struct HCURSOR__;
typedef HCURSOR__* HCURSOR;

// A cursor resource (RT_GROUP_CURSOR): an image in XPM form (the array an
// .xpm file holds) with its hot spot.
struct AFX_CURSOR_RESOURCE {
    const char* const* xpm;
    int xHotSpot;
    int yHotSpot;
};
// Like CWinApp::LoadCursor: a new cursor from resource nID, or null (with
// ERROR_RESOURCE_NAME_NOT_FOUND when there is no such resource).
HCURSOR AfxLoadCursor(UINT nID);
BOOL DestroyCursor(HCURSOR hCursor);
// Live cursors made by AfxLoadCursor.
int AfxGetCursorObjectCount();

// The pointer shows hCursor while it is over hWnd alone (null: the arrow
// again), as a window class's cursor would for a window of its own class.
// The window keeps the picture even after the cursor is destroyed.
BOOL AfxSetWindowCursor(HWND hWnd, HCURSOR hCursor);

// An icon resource (RT_GROUP_ICON): its image files, 32 and 16 pixels.
struct AFX_ICON_RESOURCE {
    LPCTSTR lpszLarge;
    LPCTSTR lpszSmall;
};
// Like LoadIcon: the icon with both sizes, or a null icon with
// ERROR_RESOURCE_NAME_NOT_FOUND.
QIcon AfxLoadIcon(UINT nID);
