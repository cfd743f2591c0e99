#include "ControlBars.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSizeGrip>
#include <QToolBar>

namespace {
// A command's string: prompt, then "\n" and the tooltip.
void SplitCommandString(UINT nID, QString* pPrompt, QString* pTip)
{
    // "Open a file\nOpen" gives the prompt "Open a file" and the tip "Open"; a string without a
    // newline is all prompt and leaves the tip empty.
    CString s = AfxLoadString(nID);
    int nl = s.Find('\n');
    *pPrompt = AfxToQString(nl >= 0 ? s.Left(nl) : s);
    *pTip = nl >= 0 ? AfxToQString(s.Mid(nl + 1)) : QString();
}

// Writes command state to a toolbar action instead of a menu item. Enable must still set
// m_bEnableChanged, or DoUpdate would overrule the handler's answer.
class CToolCmdUI : public CCmdUI {
public:
    QAction* m_pAction = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        if (m_pAction)
            m_pAction->setEnabled(bOn != FALSE);
    }
    void SetCheck(int nCheck) override
    {
        if (!m_pAction)
            return;
        // A button becomes checkable the first time a handler sets its check, as an action that is
        // not checkable shows no checked state.
        m_pAction->setCheckable(true);
        m_pAction->setChecked(nCheck != 0);
    }
    // The toolbar shows icons only, so a text set by a handler is dropped.
    void SetText(LPCTSTR) override {}
};

// Works on a pane by index through the bar's own style and text calls. Disabling hides the pane's
// text, and a check raises its border.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        // The bit is cleared first and put back if needed, which leaves the pane's other styles as
        // they were.
        UINT style = m_pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
        m_pBar->SetPaneStyle((int)m_nIndex, bOn ? style : (style | SBPS_DISABLED));
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
        m_pBar->SetPaneStyle((int)m_nIndex, nCheck ? (style | SBPS_POPOUT) : style);
    }
    void SetText(LPCTSTR lpszText) override { m_pBar->SetPaneText((int)m_nIndex, lpszText); }
};
} // namespace

QPixmap AfxLoadBitmap(UINT nID)
{
    // The data of a bitmap resource is a path, which QPixmap loads; an image it cannot load also
    // gives a null pixmap.
    auto path = static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_BITMAP));
    return path ? QPixmap(AfxToQString(path)) : QPixmap();
}

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::~CControlBar()
{
    // DestroyWindow clears m_pDockSite, so this applies to a bar deleted while its handle is still
    // open.
    if (m_hWnd && m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

BOOL CControlBar::CreateBar(CFrameWnd* pParent, QWidget* pWidget, DWORD dwStyle, UINT nID)
{
    // WS_VISIBLE lies outside CBRS_ALL, so it is dropped from the stored style and read from
    // dwStyle below.
    m_dwStyle = dwStyle & CBRS_ALL;
    m_pDockSite = pParent;
    AfxCreateQtHandle(this, new CQtWindowImpl(pWidget), pParent->m_hWnd, (int)nID);
    pWidget->setVisible((dwStyle & WS_VISIBLE) != 0);
    // Comes last, so the frame receives a bar that already has its handle, widget and visible
    // state.
    pParent->AddControlBar(this);
    return TRUE;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

BOOL CControlBar::IsVisible() const
{
    QWidget* w = AfxGetWidget(this);
    // isHidden reads the widget's own flag, whereas isVisible would also be false while the frame
    // is hidden.
    return w && !w->isHidden();
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    QWidget* w = AfxGetWidget(this);
    if (!w)
        return CSize();
    QSize hint = w->sizeHint();
    // The stretched direction asks for 32767, meaning as long as the frame allows, and the other
    // keeps the hint. A hint of 200 by 24 stretched horizontally gives 32767 by 24.
    if (bHorz)
        return CSize(bStretch ? 32767 : hint.width(), hint.height());
    return CSize(hint.width(), bStretch ? 32767 : hint.height());
}

BOOL CControlBar::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    // Keeps the destructor from removing the bar from the frame a second time.
    m_pDockSite = nullptr;
    return CWnd::DestroyWindow();
}

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    auto* window = qobject_cast<QMainWindow*>(AfxGetWidget(pParentWnd));
    // The bar needs both the CFrameWnd to register with and the QMainWindow to dock in; an
    // existing handle means it was already created.
    if (!pFrame || !window || m_hWnd)
        return FALSE;
    try {
        auto* toolbar = new QToolBar(window);
        toolbar->setObjectName(QStringLiteral("toolbar_%1").arg(nID));
        toolbar->setMovable(false); // until docking is enabled
        toolbar->setFloatable(false);
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Tested in the order bottom, left, right, so the first of these wins if several are set;
        // with none of them the bar goes to the top.
        Qt::ToolBarArea area = (dwStyle & CBRS_ALIGN_BOTTOM)  ? Qt::BottomToolBarArea
                               : (dwStyle & CBRS_ALIGN_LEFT)  ? Qt::LeftToolBarArea
                               : (dwStyle & CBRS_ALIGN_RIGHT) ? Qt::RightToolBarArea
                                                              : Qt::TopToolBarArea;
        window->addToolBar(area, toolbar);
        return CreateBar(pFrame, toolbar, dwStyle, nID);
    } catch (...) {
        return FALSE;
    }
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    auto* toolbar = qobject_cast<QToolBar*>(AfxGetWidget(this));
    if (!toolbar)
        return FALSE;
    auto* res = static_cast<const AFX_TOOLBAR_RESOURCE*>(
        AfxFindResourceData(MAKEINTRESOURCE(nIDResource), RT_TOOLBAR));
    if (!res)
        return FALSE;
    QPixmap bitmap = AfxLoadBitmap(nIDResource);
    if (bitmap.isNull())
        return FALSE;
    // The same strip drawn at twice the size, beside it as "name@2x.png":
    // each icon holds both and a screen of twice the pixels draws the larger.
    QPixmap bitmap2x;
    if (auto path = static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(nIDResource), RT_BITMAP))) {
        QString name = AfxToQString(path);
        int dot = name.lastIndexOf('.');
        if (dot > 0)
            bitmap2x = QPixmap(name.left(dot) + QStringLiteral("@2x") + name.mid(dot));
        if (!bitmap2x.isNull() && bitmap2x.height() != 2 * res->cy)
            bitmap2x = QPixmap();
    }
    toolbar->clear();
    m_buttons.clear();
    toolbar->setIconSize(QSize(res->cx, res->cy));
    HWND hFrame = m_pDockSite ? m_pDockSite->m_hWnd : nullptr;
    int nImage = 0;
    for (int i = 0; i < res->nItems; ++i) {
        UINT nID = res->pItems[i];
        if (nID == ID_SEPARATOR) {
            toolbar->addSeparator();
            m_buttons.push_back({ID_SEPARATOR, nullptr});
            continue;
        }
        QIcon icon(bitmap.copy(nImage * res->cx, 0, res->cx, res->cy));
        if (!bitmap2x.isNull()) {
            QPixmap big = bitmap2x.copy(nImage * 2 * res->cx, 0, 2 * res->cx, 2 * res->cy);
            big.setDevicePixelRatio(2.0);
            icon.addPixmap(big);
        }
        ++nImage;
        QString prompt, tip;
        SplitCommandString(nID, &prompt, &tip);
        // A button without CBRS_TOOLTIPS has no text, so Qt shows no tip.
        QAction* a = toolbar->addAction(icon, (m_dwStyle & CBRS_TOOLTIPS) ? tip : QString());
        a->setData(QVariant((uint)nID));
        if (m_dwStyle & CBRS_FLYBY)
            a->setStatusTip(prompt);
        QObject::connect(a, &QAction::triggered, a,
                         [hFrame, nID]() { ::SendMessage(hFrame, WM_COMMAND, MAKEWPARAM(nID, 0), 0); });
        m_buttons.push_back({nID, a});
    }
    return TRUE;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[(size_t)nIndex].nID : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    // The first match wins if a command has several buttons.
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[(size_t)i].nID == nIDFind)
            return i;
    return -1;
}

QAction* CToolBar::GetButtonAction(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[(size_t)nIndex].pAction.data() : nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const Button& b = m_buttons[state.m_nIndex];
        // The QPointer turns null if Qt deletes the action, and such a button is then passed over
        // like a separator.
        if (b.nID == ID_SEPARATOR || !b.pAction)
            continue;
        state.m_nID = b.nID;
        state.m_pAction = b.pAction.data();
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (!pFrame || !pFrame->GetClientWidget() || m_hWnd)
        return FALSE;
    try {
        auto* widget = new QWidget(pFrame->GetClientWidget());
        widget->setObjectName(QStringLiteral("statusbar_%1").arg(nID));
        widget->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(2, 2, 0, 0);
        layout->setSpacing(2);
        // The size grip is the sole item at first; panes are inserted at their own index and so
        // push it to the right end.
        layout->addWidget(new QSizeGrip(widget), 0, Qt::AlignBottom | Qt::AlignRight);
        return CreateBar(pFrame, widget, dwStyle, nID);
    } catch (...) {
        return FALSE;
    }
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    QWidget* widget = AfxGetWidget(this);
    auto* layout = widget ? qobject_cast<QHBoxLayout*>(widget->layout()) : nullptr;
    if (!layout || (!lpIDArray && nIDCount > 0) || nIDCount < 0)
        return FALSE;
    // Deleting a label also takes it out of the layout, so the new panes can be inserted from
    // index 0 again.
    for (Pane& pane : m_panes)
        delete pane.pLabel.data();
    m_panes.clear();
    QFontMetrics fm(widget->font());
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane{lpIDArray[i], 0, 0, CString(), nullptr};
        if (pane.nID != ID_SEPARATOR) {
            // A missing string ends the call with FALSE, with just the panes before it in place.
            if (!AfxHasString(pane.nID))
                return FALSE;
            pane.strText = AfxLoadString(pane.nID);
            // Measured once from the initial text; SetPaneText later changes the text but not this
            // width.
            pane.cxText = fm.horizontalAdvance(AfxToQString(pane.strText));
        } else if (i == 0) {
            // A separator id stretches in the first position alone; further on it gives a fixed
            // pane with a text width of 0.
            pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
        }
        auto* label = new QLabel(widget);
        label->setObjectName(QStringLiteral("pane_%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setMargin(1);
        pane.pLabel = label;
        layout->insertWidget(i, label, (pane.nStyle & SBPS_STRETCH) ? 1 : 0);
        m_panes.push_back(pane);
        ShowPane(m_panes.back());
    }
    return TRUE;
}

// Brings the label in line with the pane's data. SBPS_NOBORDERS wins over SBPS_POPOUT, and a
// disabled pane keeps its text in strText while the label shows nothing.
void CStatusBar::ShowPane(const Pane& pane)
{
    QLabel* label = pane.pLabel.data();
    if (!label)
        return;
    label->setFrameStyle((pane.nStyle & SBPS_NOBORDERS) ? QFrame::NoFrame
                         : (pane.nStyle & SBPS_POPOUT)  ? (QFrame::Panel | QFrame::Raised)
                                                        : (QFrame::Panel | QFrame::Sunken));
    // The frame style must be set before this, because frameWidth depends on it. With cxText 30,
    // margin 1 and frame width 1, the label is 30 + 2 * (1 + 1) + 6 = 40 wide.
    if (!(pane.nStyle & SBPS_STRETCH))
        label->setFixedWidth(pane.cxText + 2 * (label->margin() + label->frameWidth()) + 6);
    label->setText((pane.nStyle & SBPS_DISABLED) ? QString() : AfxToQString(pane.strText));
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nID : 0;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[(size_t)i].nID == nIDFind)
            return i;
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[(size_t)nIndex];
    CString text = lpszNewText;
    // Repeated updates with the same text stop here and leave the label alone.
    if (pane.strText == text)
        return TRUE;
    pane.strText = text;
    ShowPane(pane);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].strText : CString();
}

CString CStatusBar::GetPaneDisplayText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount() || !m_panes[(size_t)nIndex].pLabel)
        return CString();
    return AfxFromQString(m_panes[(size_t)nIndex].pLabel->text());
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    cxWidth = nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].cxText : 0;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[(size_t)nIndex];
    pane.nID = nID;
    pane.cxText = cxWidth;
    SetPaneStyle(nIndex, nStyle);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[(size_t)nIndex];
    if (pane.nStyle == nStyle)
        return;
    // The XOR leaves the stretch bit set just when the old and new styles differ in it, so this
    // must be worked out before the style is overwritten.
    bool stretch = ((pane.nStyle ^ nStyle) & SBPS_STRETCH) != 0;
    pane.nStyle = nStyle;
    if (stretch)
        if (auto* layout = qobject_cast<QHBoxLayout*>(AfxGetWidget(this)->layout()))
            layout->setStretchFactor(pane.pLabel.data(), (nStyle & SBPS_STRETCH) ? 1 : 0);
    ShowPane(pane);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    QWidget* w = AfxGetWidget(this);
    if (!w)
        return CSize();
    // The bar is treated as horizontal whatever bHorz says, so the height is that of the hint in
    // both cases.
    return CSize(bStretch ? 32767 : w->sizeHint().width(), w->sizeHint().height());
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    // The overrides use m_pBar without a null check, so it must be set before the first DoUpdate.
    state.m_pBar = this;
    state.m_nIndexMax = (UINT)GetCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        // Panes are never disabled for want of a handler.
        state.DoUpdate(pTarget, FALSE);
    }
}

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    const DLGTEMPLATE_* pTemplate = AfxFindDialogTemplate(nIDTemplate);
    if (!pFrame || !pFrame->GetClientWidget() || !pTemplate || m_hWnd)
        return FALSE;
    try {
        auto* widget = new QWidget(pFrame->GetClientWidget());
        widget->setObjectName(QStringLiteral("dialogbar_%1").arg(nID));
        widget->setAutoFillBackground(true);
        // Visibility follows the template: the caller's WS_VISIBLE is removed and the template's
        // put in its place.
        if (!CreateBar(pFrame, widget, (nStyle & ~WS_VISIBLE) | (pTemplate->dwStyle & WS_VISIBLE), nID))
            return FALSE;
        // The controls are created on this bar, so CreateBar has to come first.
        m_sizeDefault = AfxCreateDialogControls(this, pTemplate);
        // A size of 0 by 0 counts as failure, and the bar is taken off the frame and destroyed.
        if (m_sizeDefault.cx == 0 && m_sizeDefault.cy == 0) {
            DestroyWindow();
            return FALSE;
        }
        widget->setMinimumHeight(m_sizeDefault.cy);
        return TRUE;
    } catch (...) {
        // The exception can come before the handle exists, and then there is nothing to destroy.
        if (m_hWnd)
            DestroyWindow();
        return FALSE;
    }
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The size comes from the template and not from the widget's hint; 32767 again means as long
    // as the frame allows.
    if (bStretch)
        return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Just the id in the low word is passed on; the notification code in the high word is dropped
    // and CN_COMMAND takes its place. Without a dock site the base class handles the command.
    if (m_pDockSite)
        return m_pDockSite->OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr);
    return CControlBar::OnCommand(wParam, lParam);
}

BOOL CDialogBar::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // The controls must go while the bar still has its handle, which the base call releases.
    AfxDestroyDialogControls(this);
    return CControlBar::DestroyWindow();
}
