// Message-map entries of window messages and control notifications, each
// calling its handler with the class library's signature.
#pragma once

#include "Controls.h"
#include "Menu.h"

// The entries below handle the context by pointer, so the declaration is enough here.
class CDC;

// Window messages of the window layer.
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_LBUTTONDOWN 0x0201
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
// The keys and buttons held during a mouse message (its wParam).
#define MK_LBUTTON 0x0001
// These values are single bits and are combined: right button plus Control arrives as 0x0002 |
// 0x0008 = 0x000A. Test them with &, not ==.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// Passes OnCreate's own result back to the sender, where most entries below answer a fixed 0. Like
// the other ON_WM entries it ends in a comma, so entries follow one another in a map without
// separators, and its lambda captures nothing.
#define ON_WM_CREATE()                                                                                       \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT {                                    \
         return (LRESULT)AFX_MSG_THIS(p)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l));                     \
     }},
// The answer is 0 whatever OnClose does, so the decision to close or stay open has to be carried
// out inside the handler.
#define ON_WM_CLOSE()                                                                                        \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                       \
         AFX_MSG_THIS(p)->OnClose();                                                                         \
         return 0;                                                                                           \
     }},
// CPropertySheet::DestroyWindow sends this message before it destroys its pages and buttons, so
// OnDestroy of a sheet can still reach them.
#define ON_WM_DESTROY()                                                                                      \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                     \
         AFX_MSG_THIS(p)->OnDestroy();                                                                       \
         return 0;                                                                                           \
     }},
// Both message parameters are dropped: OnPaint gets no context from the message.
#define ON_WM_PAINT()                                                                                        \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                       \
         AFX_MSG_THIS(p)->OnPaint();                                                                         \
         return 0;                                                                                           \
     }},
// The low word is the width and the high word the height: 0x01E00280 gives 640 by 480. Both pass
// through short, so a side has to stay below 32768 to arrive as a positive number.
#define ON_WM_SIZE()                                                                                         \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                                    \
         AFX_MSG_THIS(p)->OnSize((UINT)w, (short)LOWORD(l), (short)HIWORD(l));                               \
         return 0;                                                                                           \
     }},
// wParam carries the MK_ bits of the keys and buttons held; the position is unpacked from lParam
// by CPoint's constructor.
#define ON_WM_RBUTTONDOWN()                                                                                  \
    {WM_RBUTTONDOWN, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                             \
         AFX_MSG_THIS(p)->OnRButtonDown((UINT)w, CPoint(l));                                                 \
         return 0;                                                                                           \
     }},
// wParam is the window's handle, turned into a CWnd for the handler. The casts to short keep the
// sign of the coordinates: a word of 0xFFFF becomes -1 rather than 65535, which matters for points
// left of or above the screen's origin.
#define ON_WM_CONTEXTMENU()                                                                                  \
    {WM_CONTEXTMENU, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                             \
         AFX_MSG_THIS(p)->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)),                         \
                                        CPoint((short)LOWORD(l), (short)HIWORD(l)));                         \
         return 0;                                                                                           \
     }},
// The menu's handle becomes a CMenu. The low word of lParam is the popup's position in its parent
// menu, and the high word tells whether it is the window menu.
#define ON_WM_INITMENUPOPUP()                                                                                \
    {WM_INITMENUPOPUP, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                           \
         AFX_MSG_THIS(p)->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w)), LOWORD(l),          \
                                          HIWORD(l));                                                        \
         return 0;                                                                                           \
     }},
// Here wParam is the packed one: the item in the low word, its flags in the high word. The menu
// goes to the handler as a bare HMENU, unlike in ON_WM_INITMENUPOPUP, so a handler that needs a
// CMenu has to look it up.
#define ON_WM_MENUSELECT()                                                                                   \
    {WM_MENUSELECT, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                              \
         AFX_MSG_THIS(p)->OnMenuSelect(LOWORD(w), HIWORD(w), reinterpret_cast<HMENU>(l));                    \
         return 0;                                                                                           \
     }},

// The colour query of every kind of control goes to one handler; wParam is
// the CDC* that the control paints with.
#define AFX_CTLCOLOR_ENTRY(message, type)                                                                    \
    {(UINT)(message), 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                            \
         return reinterpret_cast<LRESULT>(AFX_MSG_THIS(p)->OnCtlColor(                                       \
             reinterpret_cast<CDC*>(w), CWnd::FromHandle(reinterpret_cast<HWND>(l)), (type)));               \
     }},
// Expands to seven entries, one for each kind of control, all calling OnCtlColor. The kind is
// written into each entry as a constant because the lambda has no captures to carry it. The brush
// that OnCtlColor returns travels back to the sender as the LRESULT.
#define ON_WM_CTLCOLOR()                                                                                     \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)                                                   \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)                                                       \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)                                                 \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN, CTLCOLOR_BTN)                                                         \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG, CTLCOLOR_DLG)                                                         \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)                                             \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)

// WM_COMMAND notifications from a static control, a button and an edit box.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
// The notification code and the control's id together select the handler. A push button's click
// can also be mapped with ON_COMMAND, as CPropertySheet does for OK, Cancel and Apply.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
