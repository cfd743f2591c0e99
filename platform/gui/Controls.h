// The standard controls on Qt widgets: static text, icon and black rectangle
// ("Static"), edit box ("Edit"), push button and check box ("Button"). Each
// answers its messages in DefProc and tells its parent what the user did
// through WM_COMMAND, as the Windows controls do. The progress control and
// the list view have headers of their own (Progress.h, ListView.h).
#pragma once

#include <QPixmap>

#include "Gdi.h"
#include "QtWnd.h"

// A window asks for its context menu: wParam the window the menu is asked
// for, lParam the screen point where it should open (the keyboard's menu keys
// give a point of the window's choosing).
#define WM_CONTEXTMENU 0x007B

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_TRANSPARENT 0x00000020L
// Dialog styles.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

// Messages every control answers.
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031

// Asked by a control before it paints: wParam the device context (a CDC*),
// lParam the control's handle; the result a brush (HBRUSH) or null for the
// default colours. ON_WM_CTLCOLOR handles all of them.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Static control styles and notifications.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define STN_CLICKED 0

// Edit control styles and notifications.
#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define ES_NUMBER 0x2000L // only digits can be typed
#define EN_CHANGE 0x0300
#define EM_LIMITTEXT 0x00C5 // wParam: the most characters the user may type, 0 for no limit

// Button styles, notifications and messages.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_CENTER 0x00000300L
#define BS_VCENTER 0x00000C00L
#define BN_CLICKED 0
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// What every control impl shares: its handle, style and font, and the
// notification to its parent.
class CQtControlImpl : public CQtWndImpl {
public:
    CQtControlImpl(QWidget* pWidget, DWORD dwStyle) : CQtWndImpl(pWidget), m_dwStyle(dwStyle) {}
    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hWnd = nullptr; // set when the handle is made
    DWORD m_dwStyle;
    DWORD m_dwExStyle = 0;
    HFONT m_hFont = nullptr;

    // WM_COMMAND with this control's id and nCode, sent to the parent.
    void Notify(UINT nCode);
    // For impls whose widget needs the impl to be made first.
    void SetWidget(QWidget* pWidget) { m_pWidget = pWidget; }
};

// Like CreateWindowEx for a child control of one of the classes above (and
// "msctls_progress32", "SysListView32"): the control's widget is a child of
// pParent's widget at rect (pixels), its handle a child of pParent's handle
// with id nID; pWnd (may be null) becomes the handle's CWnd. hFont null
// keeps the application font. Null for an unknown class.
HWND AfxCreateControl(CWnd* pWnd, LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, DWORD dwExStyle,
                      const RECT& rect, CWnd* pParent, int nID, HFONT hFont);
