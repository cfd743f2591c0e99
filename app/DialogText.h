// What the window's dialogs share to show their texts: a number, a hue made
// readable on a box's background, and text put at the end of a read-only
// rich edit in a colour (the diffs, warnings and side-by-side texts).
#pragma once

#include "Controls.h"

CString Number(int n);
// The hue as it reads on a box's background (COLOR_WINDOW), light or dark.
COLORREF Shown(COLORREF cr);
void AppendRichText(HWND hEdit, const CString& strText, COLORREF color, BOOL bBold = FALSE);
