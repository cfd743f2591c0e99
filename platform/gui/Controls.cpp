/*
 * AfxCreateControl picks a Qt widget and a matching impl by window class name, ties them to a
 * handle, then applies font, text, place and state. Messages are handled in the impl's DefProc,
 * which answers those of its own kind and passes the rest down to CQtControlImpl and then
 * CQtWndImpl. In the other direction, Qt signals and mouse presses end in Notify, which sends
 * WM_COMMAND to the parent. m_hWnd governs that path: it stays null until the first text is set,
 * and Notify finds no parent to tell before then.
 */
#include "Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cstring>

#include "CtlColor.h"
#include "Cursor.h"
#include "Frame.h"
#include "ListView.h"
#include "Progress.h"
#include "RichEdit.h"

// ---- shared -----------------------------------------------------------------

LRESULT CQtControlImpl::DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (m_pWidget) {
            m_pWidget->setFont(AfxGetQFont(m_hFont));
            if (LOWORD(lParam))
                m_pWidget->update();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    default:
        return CQtWndImpl::DefProc(hWnd, message, wParam, lParam);
    }
}

// The parent has handled the message by the time SendMessage returns. The code goes in the high
// word: id 1001 with EN_CHANGE (0x0300) gives wParam 0x030003E9.
void CQtControlImpl::Notify(UINT nCode)
{
    HWND hParent = AfxGetHandleParent(m_hWnd);
    if (!hParent)
        return;
    // Called from Qt's signals: nothing may be thrown back into Qt.
    try {
        ::SendMessage(hParent, WM_COMMAND, MAKEWPARAM(AfxGetHandleID(m_hWnd), nCode),
                      reinterpret_cast<LPARAM>(m_hWnd));
    } catch (...) {
    }
}

namespace {
// An icon control shows icon resource nID, else the application's icon.
QPixmap IconImage(UINT nID)
{
    QIcon icon = AfxLoadIcon(nID);
    if (icon.isNull())
        icon = QApplication::windowIcon();
    return icon.pixmap(32, 32);
}

// ---- static text, icon, black rectangle --------------------------------------

class CStaticLabel : public QLabel {
public:
    CStaticLabel(QWidget* pParent, CQtControlImpl* pImpl) : QLabel(pParent), m_pImpl(pImpl) {}
    CQtControlImpl* m_pImpl;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && (m_pImpl->m_dwStyle & SS_NOTIFY)) {
            e->accept();
            m_pImpl->Notify(STN_CLICKED);
            return;
        }
        QLabel::mousePressEvent(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        // The parent may choose the colours, as WM_CTLCOLORSTATIC lets it;
        // it starts from the colours the label would have of its own.
        QPalette base = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
        // The start is the parent's palette, not the label's own, because the code below writes
        // the chosen colour into the label's palette. Reading that back would feed one paint's
        // answer into the next query.
        QColor text = base.color(QPalette::WindowText);
        QColor back = base.color(QPalette::Window);
        bool bColoured = AfxQueryCtlColors(m_pImpl->m_hWnd, CTLCOLOR_STATIC, &text, &back);
        // A transparent label leaves what lies behind it.
        if (bColoured && !(m_pImpl->m_dwExStyle & WS_EX_TRANSPARENT))
            QPainter(this).fillRect(rect(), back);
        QColor want = bColoured ? text : base.color(QPalette::WindowText);
        if (palette().color(QPalette::WindowText) != want) {
            QPalette pal = palette();
            pal.setColor(QPalette::WindowText, want);
            // Blocks the repaint that a palette change would ask for.
            m_bPainting = true;
            // setPalette delivers PaletteChange before it returns, so the flag has to be set just
            // around this call.
            setPalette(pal);
            m_bPainting = false;
        }
        // The painter that filled the background was a temporary and has ended by now, as it must:
        // a widget takes one active painter at a time.
        QLabel::paintEvent(e);
    }

    bool event(QEvent* e) override
    {
        if (m_bPainting && e->type() == QEvent::PaletteChange)
            return true;
        return QLabel::event(e);
    }

private:
    bool m_bPainting = false;
};

class CBlackRect : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// Keeps the text itself rather than asking the widget, since a black rectangle has no text and an
// icon label shows only a pixmap. An icon control set to "#101" still returns "#101".
class CStaticImpl : public CQtControlImpl {
public:
    CStaticImpl(QWidget* pWidget, DWORD dwStyle) : CQtControlImpl(pWidget, dwStyle) {}
    CString m_strText;

protected:
    CString GetText() override { return m_strText; }
    void SetText(const CString& text) override
    {
        m_strText = text;
        QLabel* label = qobject_cast<QLabel*>(m_pWidget.data());
        if (!label)
            return;
        if ((m_dwStyle & SS_TYPEMASK) == SS_ICON) {
            LPCTSTR psz = text;
            // "#101" gives 101; a text without the leading '#', the empty one included, gives 0.
            UINT nID = psz[0] == '#' ? (UINT)std::atoi(psz + 1) : 0;
            QPixmap pm = IconImage(nID);
            // A 16 pixel image is enlarged to 32 here, while a null pixmap is passed on unscaled
            // and leaves the label empty.
            label->setPixmap(pm.isNull() ? pm
                                         : pm.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            return;
        }
        label->setText(AfxToQString(text));
    }
};

CQtControlImpl* NewStatic(QWidget* pParent, DWORD dwStyle)
{
    // The mask strips the flags that share the word: SS_ICON | SS_NOTIFY is 0x103 and leaves 0x03.
    // A type not tested for below becomes left-aligned text.
    DWORD type = dwStyle & SS_TYPEMASK;
    if (type == SS_BLACKRECT)
        return new CStaticImpl(new CBlackRect(pParent), dwStyle);
    // Label and impl refer to each other. The label takes the impl in its constructor, so the impl
    // starts without a widget and gets it through SetWidget before AfxCreateControl asks for it.
    auto* impl = new CStaticImpl(nullptr, dwStyle);
    auto* label = new CStaticLabel(pParent, impl);
    impl->SetWidget(label);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    Qt::Alignment align = Qt::AlignLeft;
    if (type == SS_RIGHT)
        align = Qt::AlignRight;
    else if (type == SS_CENTER || type == SS_ICON)
        align = Qt::AlignHCenter;
    label->setAlignment(align | (type == SS_ICON ? Qt::AlignVCenter : Qt::AlignTop));
    return impl;
}

// ---- edit box -----------------------------------------------------------------

class CEditImpl : public CQtControlImpl {
public:
    CEditImpl(QLineEdit* pEdit, DWORD dwStyle) : CQtControlImpl(pEdit, dwStyle)
    {
        // textEdited comes from the user's editing but not from setText, so SetText has to notify
        // by itself. With textChanged, a new text set by the program would be reported twice.
        QObject::connect(pEdit, &QLineEdit::textEdited, [this](const QString&) { Notify(EN_CHANGE); });
    }

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == EM_LIMITTEXT) {
            // The limit is clamped while still a WPARAM, so a huge value can't turn negative in
            // the cast to int: 10 stays 10, 40000 becomes 32767, and 0 gives the same upper bound.
            if (auto* edit = qobject_cast<QLineEdit*>(m_pWidget.data()))
                edit->setMaxLength(wParam ? (int)std::min<WPARAM>(wParam, 32767) : 32767);
            return 0;
        }
        return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
    }

protected:
    CString GetText() override
    {
        auto* edit = qobject_cast<QLineEdit*>(m_pWidget.data());
        return edit ? AfxFromQString(edit->text()) : CString();
    }
    // Like the Windows edit box, a new text raises EN_CHANGE even when it
    // comes from the program and equals the old one.
    void SetText(const CString& text) override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(m_pWidget.data())) {
            edit->setText(AfxToQString(text));
            Notify(EN_CHANGE);
        }
    }
};

// ---- buttons ------------------------------------------------------------------

class CButtonImpl : public CQtControlImpl {
public:
    CButtonImpl(QAbstractButton* pButton, DWORD dwStyle) : CQtControlImpl(pButton, dwStyle)
    {
        // clicked follows the user's click and click(), but not setChecked; that keeps BM_SETCHECK
        // silent while BM_CLICK sends BN_CLICKED.
        QObject::connect(pButton, &QAbstractButton::clicked, [this](bool) { Notify(BN_CLICKED); });
    }

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto* button = qobject_cast<QAbstractButton*>(m_pWidget.data());
        switch (message) {
        case BM_GETCHECK:
            return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Setting the state raises no notification.
            if (button && button->isCheckable())
                button->setChecked(wParam == BST_CHECKED);
            return 0;
        case BM_CLICK:
            if (button && button->isEnabled())
                button->click();
            return 0;
        default:
            return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
        }
    }

protected:
    CString GetText() override
    {
        auto* button = qobject_cast<QAbstractButton*>(m_pWidget.data());
        return button ? AfxFromQString(button->text()) : CString();
    }
    void SetText(const CString& text) override
    {
        if (auto* button = qobject_cast<QAbstractButton*>(m_pWidget.data()))
            button->setText(AfxToQString(text));
    }
};

CQtControlImpl* NewButton(QWidget* pParent, DWORD dwStyle)
{
    DWORD type = dwStyle & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
        auto* box = new QCheckBox(pParent);
        if (dwStyle & BS_LEFTTEXT)
            box->setLayoutDirection(Qt::RightToLeft);
        return new CButtonImpl(box, dwStyle);
    }
    auto* button = new QPushButton(pParent);
    // In a QDialog, push buttons are auto-default from the start, and one with the focus would
    // take over the Enter key. Turning that off leaves the choice to BS_DEFPUSHBUTTON.
    button->setAutoDefault(false);
    button->setDefault(type == BS_DEFPUSHBUTTON);
    return new CButtonImpl(button, dwStyle);
}
} // namespace

HWND AfxCreateControl(CWnd* pWnd, LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, DWORD dwExStyle,
                      const RECT& rect, CWnd* pParent, int nID, HFONT hFont)
{
    QWidget* pParentWidget = AfxGetWidget(pParent);
    if (!lpszClass)
        return nullptr;
    CQtControlImpl* impl = nullptr;
    bool bFocus = true;
    // qstricmp ignores case, so "STATIC" matches too. bFocus goes false for the kinds whose focus
    // policy is not to be replaced below.
    if (!qstricmp(lpszClass, "Static")) {
        impl = NewStatic(pParentWidget, dwStyle);
        bFocus = false;
    } else if (!qstricmp(lpszClass, "Edit")) {
        auto* edit = new QLineEdit(pParentWidget);
        edit->setFrame((dwStyle & WS_BORDER) != 0);
        edit->setReadOnly((dwStyle & ES_READONLY) != 0);
        // As on Windows, the program may still set any text.
        if (dwStyle & ES_NUMBER)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        impl = new CEditImpl(edit, dwStyle);
    } else if (!qstricmp(lpszClass, "Button")) {
        impl = NewButton(pParentWidget, dwStyle);
    } else if (!qstricmp(lpszClass, PROGRESS_CLASS)) {
        impl = AfxNewProgressImpl(pParentWidget, dwStyle);
        bFocus = false;
    } else if (!qstricmp(lpszClass, WC_LISTVIEW)) {
        impl = AfxNewListViewImpl(pParentWidget, dwStyle);
    } else if (!qstricmp(lpszClass, RICHEDIT_CLASS)) {
        impl = AfxNewRichEditImpl(pParentWidget, dwStyle);
    }
    if (!impl)
        return nullptr;
    impl->m_dwExStyle = dwExStyle;
    QWidget* w = impl->Widget();
    HWND h = AfxCreateQtHandle(pWnd, impl, pParent ? pParent->m_hWnd : nullptr, nID);
    // The first text and font are the control's own: like CreateWindow, they
    // raise no notification, so the handle is told to the impl afterwards.
    if (hFont)
        impl->DefProc(h, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
    impl->DefProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszText ? lpszText : ""));
    impl->m_hWnd = h;
    w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // ClickFocus keeps a control without WS_TABSTOP out of the Tab order but still lets a click
    // give it the focus.
    if (bFocus)
        w->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (dwStyle & WS_DISABLED)
        w->setEnabled(false);
    // Comes last so that the control first appears with its text, place and state already set. The
    // explicit false matters too: a child hidden this way stays hidden when its parent is shown.
    w->setVisible((dwStyle & WS_VISIBLE) != 0);
    return h;
}
