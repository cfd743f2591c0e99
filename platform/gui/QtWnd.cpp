/*
 * Carries out the calls on a window handle on a QWidget and links the two both ways. A handle
 * leads to its widget through its impl; a widget leads back through the Faces map, which
 * AfxCreateQtHandle fills and the impl's destructor clears. Qt may delete the widget first: the
 * QPointer then turns null, and calls do nothing or return FALSE, an empty rectangle or empty
 * text. WM_GETTEXT and WM_SETTEXT go through the virtual GetText and SetText, so a control
 * overrides those two to supply its own text.
 */
#include "QtWnd.h"

#include <QHash>
#include <cstring>

namespace {
// Handles by widget, for events that arrive at a widget and must reach its
// window's message map.
QHash<const QWidget*, HWND>& Faces()
{
    static QHash<const QWidget*, HWND> faces;
    return faces;
}
} // namespace

CQtWndImpl::CQtWndImpl(QWidget* pWidget, bool bOwned) : m_pWidget(pWidget), m_bOwned(bOwned)
{
}

CQtWndImpl::~CQtWndImpl()
{
    if (m_pWidget) {
        Faces().remove(m_pWidget.data());
        // A widget that is only watched loses its map entry but stays alive.
        if (m_bOwned)
            delete m_pWidget.data();
    }
}

LRESULT CQtWndImpl::DefProc(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        SetText(reinterpret_cast<LPCTSTR>(lParam));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return GetText().GetLength();
    case WM_GETTEXT: {
        LPTSTR buf = reinterpret_cast<LPTSTR>(lParam);
        if (!buf || wParam == 0)
            return 0;
        CString text = GetText();
        // wParam counts the terminating zero too: a buffer of 4 receives "hel" from "hello" plus
        // the zero, and the result is 3.
        size_t n = std::min((size_t)text.GetLength(), (size_t)wParam - 1);
        std::memcpy(buf, (LPCTSTR)text, n);
        buf[n] = 0;
        return (LRESULT)n;
    }
    default:
        return 0;
    }
}

BOOL CQtWndImpl::ShowWindow(int nCmdShow)
{
    if (!m_pWidget)
        return FALSE;
    BOOL wasVisible = m_pWidget->isVisible();
    switch (nCmdShow) {
    case SW_HIDE:
        m_pWidget->hide();
        break;
    case SW_SHOWMAXIMIZED:
        m_pWidget->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_pWidget->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        m_pWidget->showNormal();
        break;
    default:
        m_pWidget->show();
        break;
    }
    return wasVisible;
}

BOOL CQtWndImpl::IsWindowVisible()
{
    return m_pWidget && m_pWidget->isVisible();
}

BOOL CQtWndImpl::EnableWindow(BOOL bEnable)
{
    if (!m_pWidget)
        return FALSE;
    // As in Win32, the result is the old state and not success: nonzero means the widget was
    // disabled before.
    BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CQtWndImpl::IsWindowEnabled()
{
    return m_pWidget && m_pWidget->isEnabled();
}

void CQtWndImpl::MoveWindow(const RECT& rect, BOOL bRepaint)
{
    if (!m_pWidget)
        return;
    m_pWidget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (bRepaint)
        m_pWidget->update();
}

void CQtWndImpl::GetWindowRect(RECT* pRect)
{
    *pRect = RECT{0, 0, 0, 0};
    if (!m_pWidget)
        return;
    QRect g = m_pWidget->frameGeometry();
    // A child's geometry is relative to its parent, so its corner is mapped to the screen; a
    // top-level frame is in screen coordinates already.
    QPoint topLeft = m_pWidget->isWindow() ? g.topLeft() : m_pWidget->mapToGlobal(QPoint(0, 0));
    *pRect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + g.width(), topLeft.y() + g.height()};
}

void CQtWndImpl::GetClientRect(RECT* pRect)
{
    *pRect = RECT{0, 0, 0, 0};
    if (!m_pWidget)
        return;
    QRect r = m_pWidget->contentsRect();
    *pRect = RECT{0, 0, r.width(), r.height()};
}

void CQtWndImpl::Invalidate(BOOL)
{
    if (m_pWidget)
        m_pWidget->update();
}

void CQtWndImpl::UpdateWindow()
{
    // repaint draws at once, while the update used by Invalidate only queues a paint for the event
    // loop.
    if (m_pWidget)
        m_pWidget->repaint();
}

void CQtWndImpl::SetFocus()
{
    if (m_pWidget)
        m_pWidget->setFocus();
}

CString CQtWndImpl::GetText()
{
    return m_pWidget ? AfxFromQString(m_pWidget->windowTitle()) : CString();
}

void CQtWndImpl::SetText(const CString& text)
{
    if (m_pWidget)
        m_pWidget->setWindowTitle(AfxToQString(text));
}

HWND AfxCreateQtHandle(CWnd* pWnd, CQtWndImpl* pImpl, HWND hParent, int nID)
{
    HWND h = AfxCreateHandle(pWnd, pImpl, hParent, nID);
    if (pImpl->Widget())
        Faces().insert(pImpl->Widget(), h);
    if (pWnd)
        pWnd->m_hWnd = h;
    return h;
}

QWidget* AfxGetWidget(HWND hWnd)
{
    CWndImpl* impl = AfxGetHandleImpl(hWnd);
    // GetNativeWidget returns void*, so an impl must hand out exactly a QWidget* for this cast to
    // hold.
    return impl ? static_cast<QWidget*>(impl->GetNativeWidget()) : nullptr;
}

HWND AfxGetWidgetHandle(const QWidget* pWidget)
{
    // Only a widget registered itself is found; for a child inside it the result is null.
    return Faces().value(pWidget, nullptr);
}

QString AfxToQString(LPCTSTR psz)
{
    return QString::fromUtf8(psz ? psz : "");
}

CString AfxFromQString(const QString& s)
{
    QByteArray b = s.toUtf8();
    return CString(b.constData(), (int)b.size());
}
