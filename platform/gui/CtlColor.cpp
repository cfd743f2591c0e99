/*
 * Lets a parent pick its control's colours: the caller's colours go into a device context that
 * draws nowhere, the parent may change them while it handles the message, and they are read back
 * if it returns a brush.
 */
#include "CtlColor.h"

#include "Controls.h"
#include "DC.h"
#include "QtWnd.h"

BOOL AfxQueryCtlColors(HWND hCtl, UINT nCtlType, QColor* pText, QColor* pBack)
{
    HWND hParent = AfxGetHandleParent(hCtl);
    QWidget* w = AfxGetWidget(hCtl);
    // The bound keeps the message in the WM_CTLCOLOR range: 0x0132 plus CTLCOLOR_STATIC (6) is
    // WM_CTLCOLORSTATIC, 0x0138.
    if (!hParent || !w || nCtlType > CTLCOLOR_STATIC)
        return FALSE;
    CDC dc(nullptr, w->font());
    dc.SetTextColor(AfxFromQColor(*pText));
    dc.SetBkColor(AfxFromQColor(*pBack));
    HBRUSH hbr = reinterpret_cast<HBRUSH>(::SendMessage(hParent, WM_CTLCOLORMSGBOX + nCtlType,
                                                        reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                        reinterpret_cast<LPARAM>(hCtl)));
    if (!hbr)
        return FALSE;
    *pText = AfxToQColor(dc.GetTextColor());
    COLORREF back = dc.GetBkColor();
    AfxGetBrushColor(hbr, &back);
    *pBack = AfxToQColor(back);
    return TRUE;
}

HBRUSH AfxDefCtlColor(CDC* pDC)
{
    if (pDC) {
        pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        pDC->SetBkColor(GetSysColor(COLOR_BTNFACE));
    }
    return GetSysColorBrush(COLOR_BTNFACE);
}
