// CDialogLayout: a resizable dialog's controls placed again in its template's
// dialog units when it is resized (Preview, Hand Edits, Find Shared Blocks).
#pragma once

#include <algorithm>

#include "DialogTemplate.h"
#include "Wnd.h"

class CDialogLayout {
public:
    CDialogLayout(CWnd* pDialog, UINT nTemplate)
        : m_pDialog(pDialog), m_pTemplate(AfxFindDialogTemplate(nTemplate))
    {
    }
    // FALSE before the dialog has its controls (nFirstID among them): then
    // there is nothing to place.
    BOOL Ready(int nFirstID) const { return m_pTemplate && m_pDialog->GetDlgItem(nFirstID); }
    // Dialog units across and down, in pixels.
    int X(int n) const { return AfxMapDialogRect(m_pTemplate, CRect(0, 0, n, 0)).right; }
    int Y(int n) const { return AfxMapDialogRect(m_pTemplate, CRect(0, 0, 0, n)).bottom; }
    // Control nID at x, y, cx by cy pixels, a size below 0 as 0.
    void Move(int nID, int x, int y, int cx, int cy) const
    {
        if (CWnd* p = m_pDialog->GetDlgItem(nID))
            p->MoveWindow(x, y, std::max(0, cx), std::max(0, cy));
    }

private:
    CWnd* m_pDialog;
    const DLGTEMPLATE_* m_pTemplate;
};
