// CCmdUI: a command's state (enabled, checked, text) asked of whoever
// handles the command, through the same route the command takes. Menus ask
// before a popup opens, toolbars and the status bar while the program is
// idle; a command that nobody handles is disabled.
#pragma once

#include "Afx.h"

class CMenu;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;        // position of the menu item, button or pane
    CMenu* m_pMenu = nullptr; // the popup holding the item, or null
    CWnd* m_pOther = nullptr; // the bar holding the button or pane, or null
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    // The menu item's state when m_pMenu is set; bars override.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCTSTR lpszText);
    // An update handler that does not decide passes the query on.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget (and the route it passes commands on) for the state.
    // When no update handler set the enabled state and bDisableIfNoHndler
    // is set, the item is enabled exactly when some handler exists.
    // TRUE when an update handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// One step of a command route: the target's answer, except that an update
// handler that called ContinueRouting did not answer.
BOOL AfxRouteStep(BOOL bHandled, int nCode, void* pExtra);

// TRUE when pTarget has a handler for command nID. A frame or a view answers
// for the whole route it passes commands on, without running any handler.
BOOL AfxHasCommandHandler(CCmdTarget* pTarget, UINT nID);

// Updates every command item of pPopup (submenus have their own turn when
// they open) through pTarget, as a frame does before a popup opens.
void AfxUpdateMenuPopup(CMenu* pPopup, CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
