// WM_CTLCOLOR*: a control asks its parent for its colours before it paints.
#pragma once

#include <QColor>

#include "Afx.h"
#include "Gdi.h"

class CDC;

// Sends the WM_CTLCOLOR message of nCtlType (CTLCOLOR_STATIC ...) for hCtl
// to its parent with a device context holding *pText and *pBack. TRUE when
// the parent returned a brush: *pText and *pBack are then the colours it set
// and the brush's colour fills the background.
BOOL AfxQueryCtlColors(HWND hCtl, UINT nCtlType, QColor* pText, QColor* pBack);

// What a dialog answers when its handler leaves the query to it: the
// system's text and background colours in pDC, and the background brush.
HBRUSH AfxDefCtlColor(CDC* pDC);
