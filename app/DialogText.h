// Text put at the end of a read-only rich edit in a colour, as the window's
// dialogs fill their diffs, warnings and side-by-side texts.
#pragma once

#include "Controls.h"

void AppendRichText(HWND hEdit, const CString& strText, COLORREF color, BOOL bBold = FALSE);
