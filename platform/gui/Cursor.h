// Cursors: HCURSOR names a cursor made from an image resource with its hot
// spot. The resource layer registers its cursor images at start-up.
#pragma once

#include "Afx.h"

struct HCURSOR__;
typedef HCURSOR__* HCURSOR;

// An image in XPM form (the array an .xpm file holds) with its hot spot.
void AfxRegisterCursorImage(UINT nID, const char* const* xpm, int xHotSpot, int yHotSpot);
// Like CWinApp::LoadCursor: a new cursor from resource nID, or null.
HCURSOR AfxLoadCursor(UINT nID);
BOOL DestroyCursor(HCURSOR hCursor);
// Live cursors made by AfxLoadCursor.
int AfxGetCursorObjectCount();

// The pointer shows hCursor while it is over hWnd alone (null: the arrow
// again), as a window class's cursor would for a window of its own class.
// The window keeps the picture even after the cursor is destroyed.
BOOL AfxSetWindowCursor(HWND hWnd, HCURSOR hCursor);
