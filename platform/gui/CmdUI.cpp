#include "CmdUI.h"

#include <algorithm>

#include "Frame.h"
#include "Menu.h"
#include "View.h"

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    // Set even without a menu, since DoUpdate reads it to learn that the enabled state has been
    // decided.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (!m_pMenu)
        return;
    // ModifyMenu replaces the item's flags along with its text, so the current state bits are read
    // first and passed back in.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE; // separators and popups have no state
    // One object serves many items, so the flags of the previous query must be cleared first.
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this);
    if (bDisableIfNoHndler && !m_bEnableChanged)
        Enable(AfxHasCommandHandler(pTarget, m_nID));
    return bResult;
}

BOOL AfxRouteStep(BOOL bHandled, int nCode, void* pExtra)
{
    if (bHandled && nCode == (int)CN_UPDATE_COMMAND_UI && pExtra) {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (pCmdUI->m_bContinueRouting) {
            // Cleared so that the next handler asked starts without the request of this one.
            pCmdUI->m_bContinueRouting = FALSE;
            return FALSE;
        }
    }
    return bHandled;
}

BOOL AfxHasCommandHandler(CCmdTarget* pTarget, UINT nID)
{
    if (!pTarget)
        return FALSE;
    if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pTarget))
        return pFrame->HasCommandHandler(nID);
    if (CView* pView = dynamic_cast<CView*>(pTarget))
        return pView->HasCommandHandler(nID);
    return AfxFindMessageEntry(pTarget->GetMessageMap(), WM_COMMAND, CN_COMMAND, nID) != nullptr;
}

void AfxUpdateMenuPopup(CMenu* pPopup, CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pPopup || !pTarget)
        return;
    CCmdUI state;
    state.m_pMenu = pPopup;
    state.m_nIndexMax = (UINT)pPopup->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopup->GetMenuItemID((int)state.m_nIndex);
        if (state.m_nID == 0 || state.m_nID == (UINT)-1)
            continue; // separators and submenus
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        // A handler may put items in its item's place or take them out (a
        // recent-file list does): the walk goes on after them.
        const UINT nCount = (UINT)pPopup->GetMenuItemCount();
        if (nCount < state.m_nIndexMax) {
            state.m_nIndex -= std::min(state.m_nIndex + 1, state.m_nIndexMax - nCount);
            while (state.m_nIndex + 1 < nCount &&
                   pPopup->GetMenuItemID((int)state.m_nIndex + 1) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = nCount;
    }
}
