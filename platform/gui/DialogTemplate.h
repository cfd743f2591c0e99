// Dialog templates as data, and the controls made from them. A template
// gives positions and sizes in dialog units; they are turned into pixels with
// the base units of the template's font, as Windows does (horizontal: a
// quarter of the average character width, vertical: an eighth of the
// character height).
#pragma once

#include "Afx.h"
#include "Controls.h"
#include "Gdi.h"

#define IDC_STATIC (-1)

struct DLGITEMTEMPLATE_ {
    LPCTSTR lpszClass; // "Static", "Edit", "Button", "msctls_progress32", "SysListView32", "RichEdit20A"
    int nID;           // IDC_STATIC for a control the system never asks for
    LPCTSTR lpszText;  // an icon's text is "#" and its resource id
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy; // dialog units
};

// A dialog resource (RT_DIALOG).
struct DLGTEMPLATE_ {
    DWORD dwStyle;
    short cx, cy; // dialog units
    LPCTSTR lpszCaption;
    WORD wPointSize;
    LPCTSTR lpszFaceName;
    const DLGITEMTEMPLATE_* pItems;
    int nItems;
};

// The dialog resource with this id, or null with
// ERROR_RESOURCE_NAME_NOT_FOUND.
const DLGTEMPLATE_* AfxFindDialogTemplate(UINT nID);

// A caption or control text of a template in the user's language
// (AfxTranslate, context "Dialogs"). An icon's text names its resource and
// stays as it is.
CString AfxGetDialogText(LPCTSTR lpszText);
CString AfxGetDialogText(const DLGITEMTEMPLATE_& item);

// Base units of a font, in pixels (cx: average width, cy: height).
CSize AfxGetDialogBaseUnits(HFONT hFont);
// Dialog units of pTemplate's font into pixels, like MapDialogRect.
CRect AfxMapDialogRect(const DLGTEMPLATE_* pTemplate, const CRect& rect);

// Creates the template's controls as children of pParent's window (its
// handle and its widget), in template order, which is also the tab order.
// Every control gets a permanent CWnd owned by the layer, so GetDlgItem
// finds it until DDX_Control hands the handle to the system's own object.
// The controls use a font made from the template (pParent's WM_GETFONT
// answers it when the parent has none of its own) and show their texts as
// AfxGetDialogText gives them. Returns the pixel size of the template's
// client area, or (0, 0) when nothing could be created.
CSize AfxCreateDialogControls(CWnd* pParent, const DLGTEMPLATE_* pTemplate);
// Destroys what AfxCreateDialogControls made for pParent: every control
// handle (sending WM_DESTROY to a control that a CWnd of the system holds,
// whose m_hWnd then becomes null), the layer's CWnd objects and the font.
// The owner of the parent window calls it before destroying its own handle.
void AfxDestroyDialogControls(CWnd* pParent);
// The font AfxCreateDialogControls made for pParent, or null.
HFONT AfxGetDialogFont(CWnd* pParent);
// The control handles made for pParent, in template order.
int AfxGetDialogControls(CWnd* pParent, HWND* pHandles, int nMax);
