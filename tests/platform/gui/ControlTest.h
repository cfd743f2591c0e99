// A parent window for control tests: a real widget, and a record of the
// notifications its children send it.
#pragma once

#include <vector>

#include "Controls.h"
#include "GuiTest.h"

struct Notification {
    UINT message; // WM_COMMAND or WM_NOTIFY
    int id;
    UINT code;
    HWND hWndFrom;
    int iItem; // NM_RCLICK: the row under the pointer; LVN_ITEMCHANGED: the row selected
};

class CRecordingWnd : public CWnd {
public:
    std::vector<Notification> notes;
    // What WM_CTLCOLORSTATIC answers: a brush (null for the default) and the text colour it sets.
    HBRUSH m_hCtlBrush = nullptr;
    COLORREF m_crCtlText = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL Create()
    {
        AfxCreateQtHandle(this, new CQtWndImpl(new QWidget));
        AfxGetWidget(this)->resize(600, 400);
        return m_hWnd != nullptr;
    }
    int Count(UINT code) const
    {
        int n = 0;
        for (const Notification& e : notes)
            n += e.code == code ? 1 : 0;
        return n;
    }
};
