/*
 * Formats numbers and colours for the dialogs, and appends to a rich edit by way of its selection.
 */
#include "DialogText.h"

#include "Gdi.h"
#include "RichEdit.h"

CString Number(int n)
{
    CString str;
    str.Format("%d", n);
    return str;
}

COLORREF Shown(COLORREF cr)
{
    return AfxReadableColor(cr, GetSysColor(COLOR_WINDOW));
}

void AppendRichText(HWND hEdit, const CString& strText, COLORREF color, BOOL bBold)
{
    CHARFORMAT2 cf;
    // Bold is in the mask even when bBold is FALSE, so that it is switched off and not carried
    // over.
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.crTextColor = color;
    cf.dwEffects = bBold ? CFE_BOLD : 0;
    ::SendMessage(hEdit, EM_SETSEL, (WPARAM)-1, -1);
    ::SendMessage(hEdit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    ::SendMessage(hEdit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>((LPCTSTR)strText));
}
