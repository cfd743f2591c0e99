// The clipboard, for text.
#pragma once

#include "Afx.h"

// Like OpenClipboard, EmptyClipboard, SetClipboardData with CF_TEXT and
// CloseClipboard in one call: the clipboard holds lpszText alone. FALSE when
// there is no clipboard (no application object).
BOOL AfxSetClipboardText(LPCTSTR lpszText);
