/*
 * Gives the tests a parent window that writes down the notifications of its controls and can
 * recolor static text, and an entry point that hands over to AfxGuiTestMain.
 */
#include "ControlTest.h"
#include "DC.h"
#include "GuiTest.h"
#include "ListView.h"

LRESULT CRecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        notes.push_back(
            {message, (int)LOWORD(wParam), (UINT)HIWORD(wParam), reinterpret_cast<HWND>(lParam), -1});
        return 0;
    }
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The code decides which struct lParam really points to. A plain NMHDR has no iItem, so
        // other notifications are recorded with -1.
        int iItem = hdr->code == NM_RCLICK         ? reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem
                    : hdr->code == LVN_ITEMCHANGED ? reinterpret_cast<NMLISTVIEW*>(lParam)->iItem
                                                   : -1;
        notes.push_back({message, (int)hdr->idFrom, hdr->code, hdr->hwndFrom, iItem});
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC) {
        if (m_hCtlBrush)
            reinterpret_cast<CDC*>(wParam)->SetTextColor(m_crCtlText);
        return reinterpret_cast<LRESULT>(m_hCtlBrush);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int main(int argc, char** argv)
{
    return AfxGuiTestMain(argc, argv);
}
