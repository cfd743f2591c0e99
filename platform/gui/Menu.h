// Menus: HMENU handles made from menu resources with the Windows menu
// calls, CMenu, a window's menu bar and popups tracked as real QMenus. As on
// Windows, the user can move onto a grayed item, so its prompt shows too.
#pragma once

#include "Afx.h"

class QAction;
class QMenu;
class QWidget;

struct HMENU__;
typedef HMENU__* HMENU;

#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_END 0x0080 // in a menu resource: the last item of its level
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

// Sent to a menu's owner before a popup opens: wParam the popup's HMENU,
// lParam MAKELPARAM(position of the popup, TRUE for the system menu).
#define WM_INITMENUPOPUP 0x0117
// Sent to a menu's owner as the user moves through a menu: wParam
// MAKEWPARAM(item, flags), lParam the menu; 0xFFFF, 0 when the menu closes.
#define WM_MENUSELECT 0x011F

// A menu resource (RT_MENU) is its items in template order: an MF_POPUP
// item is followed by the items of its popup; MF_END marks the last item of
// a level. A separator has MF_SEPARATOR, no id and no text.
struct AFX_MENU_ITEM {
    UINT nFlags;
    UINT nID;
    LPCTSTR lpszText;
};
struct AFX_MENU_RESOURCE {
    const AFX_MENU_ITEM* pItems;
    int nItems;
};

// Like the Windows menu calls. Positions count from 0; an invalid handle or
// item gives -1 (0xFFFFFFFF) or FALSE. LoadMenu gives null with
// ERROR_RESOURCE_NAME_NOT_FOUND when there is no such menu resource.
HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR lpMenuName);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenu(HMENU hMenu, UINT uFlags, uintptr_t uIDNewItem, LPCTSTR lpNewItem);
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
int GetMenuItemCount(HMENU hMenu);
// The command id at nPos; -1 for a popup, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags);
// The item's previous MF_GRAYED | MF_DISABLED bits, or -1.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The item's previous MF_CHECKED bit, or -1.
UINT CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, uintptr_t uIDNewItem, LPCTSTR lpNewItem);
// A new item (not a popup) before the one named by uPosition (MF_BYPOSITION
// -1 appends); DeleteMenu removes the item named, a popup with its menu.
// Both rebuild the menu's QMenu, if it has one, at once.
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, uintptr_t uIDNewItem, LPCTSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// Sends WM_INITMENUPOPUP to hWnd (unless TPM_NONOTIFY), shows the popup
// with its top left corner at the screen point (x, y) and runs its modal
// loop. The chosen command is sent to hWnd as WM_COMMAND; with
// TPM_RETURNCMD it is returned instead (0 when nothing was chosen).
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
// The pointer's position on the screen.
BOOL GetCursorPos(POINT* lpPoint);
// Like SetMenu: hMenu's popups become the menu bar of hWnd, whose widget is
// a QMainWindow (null hMenu: no menu bar). hWnd gets WM_INITMENUPOPUP before
// a popup opens, WM_MENUSELECT as the user moves through it (and 0xFFFF, 0
// as it closes) and WM_COMMAND for the item chosen. Unlike on Windows the
// menu stays its owner's, who destroys it after the window. F10 opens the
// bar's first menu, from where the arrow keys walk the others.
BOOL SetMenu(HWND hWnd, HMENU hMenu);

// The Qt face of a popup: a QMenu (child of pParent) with an action per
// item whose data is its command id, kept in step with EnableMenuItem,
// CheckMenuItem and ModifyMenu while both exist. Submenus are built too.
QMenu* AfxCreateQMenu(HMENU hMenu, QWidget* pParent);
// The popup behind a QMenu made by AfxCreateQMenu, or null.
HMENU AfxGetQMenuHandle(const QMenu* pMenu);

class CMenu : public CObject {
public:
    CMenu() = default;
    // Destroys the menu it holds, as the class library's CMenu does.
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    // A wrapper that lives as long as the menu and never destroys it.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, uintptr_t nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    CMenu* GetSubMenu(int nPos) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, uintptr_t nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, uintptr_t nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    bool m_bTemporary = false;
};
