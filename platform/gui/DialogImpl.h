// The Qt faces of dialogs, shared by CDialog and CPropertySheet.
#pragma once

#include <QDialog>

#include "QtWnd.h"

// A top-level dialog whose Escape, Enter and close box become messages to
// its handle: Escape WM_COMMAND IDCANCEL, the close box WM_CLOSE.
class CQtDialog : public QDialog {
public:
    explicit CQtDialog(QWidget* pOwner);
    HWND m_hWnd = nullptr;

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    // A dialog with a sizing border (WS_THICKFRAME) lays out its controls on WM_SIZE.
    void resizeEvent(QResizeEvent* e) override;
};

// The handle impl of a dialog or a property page: WM_GETFONT gives the
// template's font, WM_CTLCOLOR* the default colours and the background
// brush, WM_CLOSE becomes IDCANCEL.
class CDialogImpl : public CQtWndImpl {
public:
    explicit CDialogImpl(QWidget* pWidget) : CQtWndImpl(pWidget) {}
    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The widget of the window that owns new modal dialogs: pParent's, else
// the main window's; and its handle.
QWidget* AfxGetOwnerWidget(CWnd* pParent, HWND* phOwner);
