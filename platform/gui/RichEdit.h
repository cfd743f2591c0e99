// The rich edit control ("RichEdit20A") on a QTextEdit: text put in at the
// selection in the character format set for it, as a program fills a
// coloured log. Multi-line always; ES_READONLY keeps the user from typing,
// and without ES_AUTOHSCROLL long lines wrap.
#pragma once

#include "Controls.h"

#define RICHEDIT_CLASS "RichEdit20A"

#define ES_MULTILINE 0x0004L

#define EM_SETSEL 0x00B1 // wParam start, lParam end; -1 is the end of the text
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2            // lParam the text, put in the selection's format
#define EM_SETBKGNDCOLOR (WM_USER + 67) // lParam the colour
#define EM_SETCHARFORMAT (WM_USER + 68) // wParam SCF_SELECTION, lParam CHARFORMAT2*

#define SCF_SELECTION 0x0001
#define CFM_BOLD 0x00000001
#define CFM_BACKCOLOR 0x04000000
#define CFM_COLOR 0x40000000
#define CFE_BOLD 0x0001

// The parts of a character format the layer knows; dwMask says which count.
struct CHARFORMAT2 {
    UINT cbSize = sizeof(CHARFORMAT2);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    COLORREF crTextColor = 0;
    COLORREF crBackColor = 0;
};

// The control's impl, for AfxCreateControl.
CQtControlImpl* AfxNewRichEditImpl(QWidget* pParent, DWORD dwStyle);
