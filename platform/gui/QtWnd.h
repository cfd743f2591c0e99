// The Qt face of a window handle: a CWndImpl that owns (or watches) a QWidget
// and implements the visual calls on it. Controls derive from it and add the
// default handling of their own messages in DefProc.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Afx.h"

class CQtWndImpl : public CWndImpl {
public:
    // bOwned: the impl deletes the widget when the handle is destroyed.
    explicit CQtWndImpl(QWidget* pWidget, bool bOwned = true);
    ~CQtWndImpl() override;

    QWidget* Widget() const { return m_pWidget.data(); }

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void* GetNativeWidget() override { return m_pWidget.data(); }
    BOOL ShowWindow(int nCmdShow) override;
    BOOL IsWindowVisible() override;
    BOOL EnableWindow(BOOL bEnable) override;
    BOOL IsWindowEnabled() override;
    void MoveWindow(const RECT& rect, BOOL bRepaint) override;
    void GetWindowRect(RECT* pRect) override;
    void GetClientRect(RECT* pRect) override;
    void Invalidate(BOOL bErase) override;
    void UpdateWindow() override;
    void SetFocus() override;

protected:
    // The window text; a top-level widget's is its title.
    virtual CString GetText();
    virtual void SetText(const CString& text);

    QPointer<QWidget> m_pWidget;
    bool m_bOwned;
};

// Gives pWnd (null for a control without a CWnd object) a new handle whose
// face is pImpl's widget; the handle owns pImpl.
HWND AfxCreateQtHandle(CWnd* pWnd, CQtWndImpl* pImpl, HWND hParent = nullptr, int nID = 0);
// The widget behind a handle, or null.
QWidget* AfxGetWidget(HWND hWnd);
inline QWidget* AfxGetWidget(const CWnd* pWnd)
{
    return pWnd ? AfxGetWidget(pWnd->m_hWnd) : nullptr;
}
// The handle whose face is pWidget, or null.
HWND AfxGetWidgetHandle(const QWidget* pWidget);

// 8-bit system text and Qt text: the system code page is UTF-8.
QString AfxToQString(LPCTSTR psz);
CString AfxFromQString(const QString& s);
