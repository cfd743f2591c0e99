/*
 * Runs a top-level frame on a QMainWindow: Qt events become window messages or layout calls, which
 * the frame's message map and overrides answer. LoadFrame builds the widgets, binds them to a
 * handle, attaches menu and accelerators, and only then sends WM_CREATE, whose handler creates the
 * view and lays out. Bars in m_listControlBars and the view pane share the central widget, which
 * LayoutClient divides. Commands are offered to the active view, then the frame, then the
 * application. Closing leads to DestroyWindow, which takes the children down first, and ends in
 * PostNcDestroy, where the object deletes itself.
 */
#include "Frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolBar>
#include <algorithm>

#include "ControlBars.h"
#include "Cursor.h"
#include "DocTemplate.h"
#include "KeyState.h"
#include "View.h"

namespace {
// The frame's face: its close box and status tips become messages.
class CQtFrameWidget : public QMainWindow {
public:
    // Filled in by LoadFrame, since the handle is created only after the widget.
    HWND m_hWnd = nullptr;

protected:
    // SendMessage returns after WM_CLOSE is handled, so the frame may be gone by then. The widget
    // outlives this handler because CQtWindowImpl deletes it with deleteLater.
    void closeEvent(QCloseEvent* e) override
    {
        // The window goes only when WM_CLOSE destroys it.
        e->ignore();
        ::SendMessage(m_hWnd, WM_CLOSE);
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::StatusTip) {
            // Toolbar buttons under the pointer: their prompt, or idle text.
            if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hWnd))) {
                QString tip = static_cast<QStatusTipEvent*>(e)->tip();
                if (tip.isEmpty())
                    pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
                else
                    pFrame->SetMessageText(AfxFromQString(tip));
            }
            // Consumed even when no frame was found, so QMainWindow does not handle the tip
            // itself.
            return true;
        }
        return QMainWindow::event(e);
    }

    // The toolbars' own show-and-hide menu would bypass the View menu.
    QMenu* createPopupMenu() override { return nullptr; }
};

// The area below the toolbars: the frame lays out its bars and view here.
class CQtFrameClient : public QWidget {
public:
    explicit CQtFrameClient(QWidget* pParent) : QWidget(pParent) {}
    HWND m_hWnd = nullptr;

protected:
    // No Qt layout manages the bars and the view, so a new client size means dividing the area
    // again.
    void resizeEvent(QResizeEvent*) override
    {
        if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hWnd)))
            pFrame->RecalcLayout();
    }
};

// The state of an accelerator's command, without any menu.
class CQueryCmdUI : public CCmdUI {
public:
    // Stays TRUE unless the update calls Enable.
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    // Only the enabled state is read, so check marks and texts are dropped.
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
};

// The child windows (handles whose parent is hParent) under pWidget.
std::vector<HWND> ChildHandles(QWidget* pWidget, HWND hParent)
{
    std::vector<HWND> handles;
    if (!pWidget)
        return handles;
    // findChildren also returns deeper descendants, so the parent test keeps direct child windows
    // only, and a handle already collected is skipped. The result is a snapshot: callers that run
    // handlers or destroy windows in their loop must test each handle again with IsWindow.
    for (QWidget* w : pWidget->findChildren<QWidget*>()) {
        HWND h = AfxGetWidgetHandle(w);
        if (h && AfxGetHandleParent(h) == hParent &&
            std::find(handles.begin(), handles.end(), h) == handles.end())
            handles.push_back(h);
    }
    return handles;
}
} // namespace

// Hidden at once, because the deletion waits for the event loop and the window would stay on
// screen until then.
CQtWindowImpl::~CQtWindowImpl()
{
    if (QWidget* w = m_pWidget.data()) {
        w->hide();
        w->deleteLater();
    }
}

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_COMMAND(ID_VIEW_STATUS_BAR, OnViewStatusBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// The frame owns the menu LoadFrame loaded and keeps it until the object itself goes.
CFrameWnd::~CFrameWnd()
{
    if (m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
}

// By default the document's name comes first whenever it is shown at all. An override may change
// cs before the window exists; returning FALSE makes LoadFrame give up.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDResource = nIDResource;
    CString strFull = AfxLoadString(nIDResource);
    // "Editor\nText" gives the title "Editor"; a string without a newline is used whole.
    int nl = strFull.Find('\n');
    m_strTitle = nl >= 0 ? strFull.Left(nl) : strFull;

    CREATESTRUCT cs{};
    // The context travels through WM_CREATE to OnCreate, which hands it to OnCreateClient.
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.style = (LONG)dwDefaultStyle;
    cs.lpszName = m_strTitle;
    // There is no window yet whose end would delete the object, so PostNcDestroy is called
    // directly. After any FALSE from here the caller must not touch the frame.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Read back after PreCreateWindow, so that its changes reach GetStyle and the caption code.
    m_dwStyle = (DWORD)cs.style;

    try {
        auto* widget = new CQtFrameWidget;
        auto* client = new CQtFrameClient(widget);
        widget->setCentralWidget(client);
        widget->setWindowTitle(AfxToQString(cs.lpszName));
        QIcon icon = AfxLoadIcon(nIDResource);
        if (!icon.isNull()) {
            widget->setWindowIcon(icon);
            // The first frame with an icon also gives it to the application, and later frames
            // leave that one in place.
            if (QApplication::windowIcon().isNull())
                QApplication::setWindowIcon(icon);
        }
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Where Windows would choose the size: three quarters of the desktop.
            QSize avail = screen->availableGeometry().size();
            // A desktop of 1920 x 1040 gives a window of 1440 x 780.
            widget->resize(avail.width() * 3 / 4, avail.height() * 3 / 4);
        }
        // From here m_hWnd is valid. Both widgets need a copy, because their event handlers find
        // the frame through it.
        AfxCreateQtHandle(this, new CQtWindowImpl(widget), cs.hwndParent, 0);
        widget->m_hWnd = m_hWnd;
        client->m_hWnd = m_hWnd;
        AfxTrackKeyState();
        HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_MENU);
        m_hMenuDefault = ::LoadMenu(hInst, MAKEINTRESOURCE(nIDResource));
        if (m_hMenuDefault)
            ::SetMenu(m_hWnd, m_hMenuDefault);
        m_hAccelTable = ::LoadAccelerators(hInst, MAKEINTRESOURCE(nIDResource));
        if (m_hAccelTable)
            AfxAttachAccelerators(widget, m_hAccelTable, m_hWnd);
    } catch (...) {
        // DestroyWindow does nothing without a handle and would leave the object behind, so in
        // that case PostNcDestroy deletes it.
        if (m_hWnd)
            DestroyWindow();
        else
            PostNcDestroy();
        return FALSE;
    }

    // The handlers run before this returns. cs lives on this stack, so they must not keep its
    // address.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(); // deletes this frame
        return FALSE;
    }
    // Bars created during WM_CREATE exist by now, so a status bar can take the text.
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    if (!pContext) {
        // Without a template nobody else gives the views their first update.
        for (HWND h : ChildHandles(AfxGetWidget(this), m_hWnd))
            ::SendMessage(h, WM_INITIALUPDATE);
    }
    return TRUE;
}

// Returning -1 makes LoadFrame destroy the frame. The layout follows the client's creation because
// CreateView gives the view an empty rectangle, and this is where it gets its real size.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    CCreateContext* pContext =
        lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (!OnCreateClient(lpCreateStruct, pContext))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A frame without a view class is valid: it counts as success and simply has no view.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// The new view is returned but not made active here; InitialUpdateFrame later finds it by its pane
// id.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    CView* pView = dynamic_cast<CView*>(pObject);
    // CreateObject may yield an object of a class that is no view, which must be freed here.
    // Deleting null is harmless.
    if (!pView) {
        delete pObject;
        return nullptr;
    }
    // A view that fails to be created deletes itself.
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return pView;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    // Stored before the focus moves, so handlers run by SetFocus already see the new active view.
    // The pointer does not own the view.
    m_pViewActive = pViewNew;
    if (pViewNew && bNotify)
        pViewNew->SetFocus();
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // Stays null when a view was already active, and then the focus is not moved below.
    CView* pView = nullptr;
    if (!GetActiveView()) {
        pView = dynamic_cast<CView*>(CWnd::FromHandle(AfxFindChildHandle(m_hWnd, AFX_IDW_PANE_FIRST)));
        if (pView)
            SetActiveView(pView, FALSE);
    }
    if (bMakeVisible) {
        // The views get their first update before ActivateFrame shows the window. IsWindow is
        // asked because the handler of an earlier view may have destroyed a later one. With
        // bMakeVisible FALSE no update is sent.
        for (HWND h : ChildHandles(AfxGetWidget(this), m_hWnd))
            if (IsWindow(h))
                ::SendMessage(h, WM_INITIALUPDATE);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd == this) {
            // The start-up show command is used once, for the first frame.
            nCmdShow = pApp->m_nCmdShow;
            // -1 lets ActivateFrame choose for itself the next time.
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (pView)
            pView->SetFocus();
    }
    // The caption uses the active view's document, not pDoc, so this must come after the view was
    // made active.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // For -1 a hidden frame is shown normally and a minimized one restored. A frame that is
    // already visible keeps its state, so a maximized window stays maximized.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    if (QWidget* w = AfxGetWidget(this))
        w->activateWindow();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Without FWS_ADDTOTITLE the caption is left entirely alone, even when the document changes.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && pDoc)
        UpdateFrameTitleForDocument(pDoc->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

// With the title "Editor" and the document "a.txt" the caption is "a.txt - Editor" if
// FWS_PREFIXTITLE is set, else "Editor - a.txt". A null name gives the title alone. The text is
// set only if it differs from the present one.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString text;
    if (!lpszDocName)
        text = m_strTitle;
    else if (GetStyle() & FWS_PREFIXTITLE)
        text = CString(lpszDocName) + " - " + m_strTitle;
    else
        text = m_strTitle + " - " + lpszDocName;
    CString old;
    GetWindowText(old);
    if (old != text)
        SetWindowText(text);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    // Only the side bits are kept. DockControlBar combines them with the bar's own sides.
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    // Only bars whose widget is a QToolBar can dock; for others this does nothing.
    auto* window = qobject_cast<QMainWindow*>(AfxGetWidget(this));
    auto* toolbar = pBar ? qobject_cast<QToolBar*>(AfxGetWidget(pBar)) : nullptr;
    if (!window || !toolbar)
        return;
    // Sides permitted by both bar and frame. They decide the default case only: a side named by
    // nDockBarID is taken even if it is not among them. A bar for top and bottom in a frame that
    // allows left and top therefore docks at the top by default.
    DWORD allowed = pBar->GetDockStyle() & m_dwDockStyle;
    Qt::ToolBarArea area = Qt::NoToolBarArea;
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        area = Qt::TopToolBarArea;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        area = Qt::BottomToolBarArea;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        area = Qt::LeftToolBarArea;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        area = Qt::RightToolBarArea;
        break;
    default:
        // The first side the bar and the frame both allow, in this order.
        if (allowed & CBRS_ALIGN_TOP)
            area = Qt::TopToolBarArea;
        else if (allowed & CBRS_ALIGN_BOTTOM)
            area = Qt::BottomToolBarArea;
        else if (allowed & CBRS_ALIGN_LEFT)
            area = Qt::LeftToolBarArea;
        else if (allowed & CBRS_ALIGN_RIGHT)
            area = Qt::RightToolBarArea;
        break;
    }
    if (area == Qt::NoToolBarArea)
        return;
    Qt::ToolBarAreas areas;
    if (allowed & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (allowed & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (allowed & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (allowed & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    // The chosen side is added, since an explicitly named one may be missing from the allowed set.
    toolbar->setAllowedAreas(areas | area);
    toolbar->setMovable(true);
    toolbar->setFloatable(true);
    // Docking must not bring back a hidden bar. isHidden is used rather than isVisible, which is
    // false for every bar while the frame itself is not yet shown.
    bool visible = !toolbar->isHidden();
    window->addToolBar(area, toolbar);
    toolbar->setVisible(visible);
    // The old side is cleared first, so that the style names exactly the side where the bar now
    // sits.
    DWORD style = pBar->GetBarStyle() & ~CBRS_ALIGN_ANY;
    style |= area == Qt::TopToolBarArea      ? CBRS_ALIGN_TOP
             : area == Qt::BottomToolBarArea ? CBRS_ALIGN_BOTTOM
             : area == Qt::LeftToolBarArea   ? CBRS_ALIGN_LEFT
                                             : CBRS_ALIGN_RIGHT;
    pBar->SetBarStyle(style);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->GetSafeHwnd())
        return;
    pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    // A delayed layout is only marked here and runs at the next OnIdleUpdateCmdUI, or earlier with
    // any other RecalcLayout.
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    // Bars without a window are passed over; if ids repeat, the first one registered wins.
    for (CControlBar* pBar : m_listControlBars)
        if (pBar->GetSafeHwnd() && (UINT)pBar->GetDlgCtrlID() == nID)
            return pBar;
    return nullptr;
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A bar listed twice would take its space twice. The list does not own the bars, and its order
    // is the order of layout.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    // A bar must leave the list before it is freed, because layout and idle updates follow these
    // pointers. Removing an unlisted bar changes nothing.
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
}

QWidget* CFrameWnd::GetClientWidget() const
{
    auto* window = qobject_cast<QMainWindow*>(AfxGetWidget(this));
    return window ? window->centralWidget() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Activating the Qt layout below can resize the client, whose resizeEvent calls back here. The
    // inner call returns at once, and the outer one goes on to LayoutClient with the new size.
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    m_bDelayedLayout = FALSE;
    // The toolbars first (Qt docks them), at once rather than when Qt next
    // gets to it: no events are handled while an update runs.
    if (QWidget* w = AfxGetWidget(this))
        if (w->layout())
            w->layout()->activate();
    LayoutClient();
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::LayoutClient()
{
    QWidget* client = GetClientWidget();
    if (!client)
        return;
    // Bars in creation order each take their height (or width) from the
    // side they are aligned to; the view gets what is left.
    QRect r = client->rect();
    for (CControlBar* pBar : m_listControlBars) {
        QWidget* w = AfxGetWidget(pBar);
        // Bars the frame does not place, bars without a widget and hidden bars take no space.
        if (!pBar->IsLaidOutByFrame() || !w || w->isHidden())
            continue;
        DWORD style = pBar->GetBarStyle();
        if (style & CBRS_ORIENT_HORZ) {
            CSize size = pBar->CalcFixedLayout(TRUE, TRUE);
            // Never more than what is left, so bars in a tiny window shrink instead of
            // overlapping.
            int cy = std::min((int)size.cy, r.height());
            int cx = std::min((int)size.cx, r.width());
            if (style & CBRS_ALIGN_TOP) {
                w->setGeometry(r.left(), r.top(), cx, cy);
                r.setTop(r.top() + cy);
            } else {
                // QRect::bottom() is the last row inside, hence the + 1. In a client 600 high,
                // bottom is 599: a bar of 20 starts at 580, and the new bottom of 579 leaves 580
                // rows.
                w->setGeometry(r.left(), r.bottom() + 1 - cy, cx, cy);
                r.setBottom(r.bottom() - cy);
            }
        } else if (style & CBRS_ORIENT_VERT) {
            CSize size = pBar->CalcFixedLayout(TRUE, FALSE);
            int cx = std::min((int)size.cx, r.width());
            int cy = std::min((int)size.cy, r.height());
            if (style & CBRS_ALIGN_LEFT) {
                w->setGeometry(r.left(), r.top(), cx, cy);
                r.setLeft(r.left() + cx);
            } else {
                // The same inclusive-edge arithmetic as for the bottom, applied to columns.
                w->setGeometry(r.right() + 1 - cx, r.top(), cx, cy);
                r.setRight(r.right() - cx);
            }
        }
    }
    // The pane comes last, because only now is the remaining rectangle known.
    if (QWidget* pane = AfxGetWidget(AfxFindChildHandle(m_hWnd, AFX_IDW_PANE_FIRST)))
        pane->setGeometry(r);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // The text goes only into a first pane that is ID_SEPARATOR. Without such a pane, or without a
    // status bar, it is dropped.
    if (auto* pBar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
        if (pBar->GetCount() > 0 && pBar->GetItemID(0) == ID_SEPARATOR)
            pBar->SetPaneText(0, lpszText ? lpszText : "");
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString text;
    GetMessageString(nID, text);
    SetMessageText(text);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString text = AfxLoadString(nID);
    int nl = text.Find('\n');
    rMessage = nl >= 0 ? text.Left(nl) : text;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // A text pointer takes precedence over the id in wParam.
    if (lParam)
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    else
        SetMessageText((UINT)wParam);
    return 0;
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    if (nFlags == 0xFFFF && !hSysMenu)
        SetMessageText(AFX_IDS_IDLEMESSAGE); // the menu closed
    else if (nItemID == 0 || (nFlags & (MF_POPUP | MF_SEPARATOR)))
        SetMessageText("");
    else
        SetMessageText(nItemID);
}

BOOL CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    QWidget* w = AfxGetWidget(this);
    if (!lpwndpl || !w)
        return FALSE;
    *lpwndpl = WINDOWPLACEMENT{};
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    if (w->isMinimized())
        lpwndpl->showCmd = SW_SHOWMINIMIZED;
    else if (w->isMaximized())
        lpwndpl->showCmd = SW_SHOWMAXIMIZED;
    else
        lpwndpl->showCmd = SW_SHOWNORMAL;
    // The restored rectangle is reported even while the window is maximized or minimized.
    QRect g = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    // Right and bottom are exclusive in a RECT: left 10 and width 100 give 110, where
    // QRect::right() would give 109.
    lpwndpl->rcNormalPosition = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return TRUE;
}

BOOL CFrameWnd::IsIconic() const
{
    QWidget* w = AfxGetWidget(this);
    return w && w->isMinimized();
}

BOOL CFrameWnd::IsZoomed() const
{
    QWidget* w = AfxGetWidget(this);
    return w && w->isMaximized();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // The active view comes first, so its handler wins over one in the frame or the application
    // for the same command. AfxRouteStep decides after each step whether the route ends there.
    if (CView* pView = GetActiveView())
        if (AfxRouteStep(pView->OnCmdMsg(nID, nCode, pExtra), nCode, pExtra))
            return TRUE;
    if (AfxRouteStep(CWnd::OnCmdMsg(nID, nCode, pExtra), nCode, pExtra))
        return TRUE;
    if (CWinApp* pApp = AfxGetApp())
        if (AfxRouteStep(pApp->OnCmdMsg(nID, nCode, pExtra), nCode, pExtra))
            return TRUE;
    return FALSE;
}

BOOL CFrameWnd::HasCommandHandler(UINT nID)
{
    // The same order as OnCmdMsg, but handlers are only looked up and none is run. A change to one
    // route belongs in the other too.
    if (CView* pView = GetActiveView())
        if (pView->HasCommandHandler(nID))
            return TRUE;
    if (AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, CN_COMMAND, nID))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && AfxHasCommandHandler(pApp, nID);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // High word 1 without a control handle marks an accelerator. It counts as handled even if the
    // command turns out to be disabled.
    if (HIWORD(wParam) == 1 && lParam == 0) {
        OnAccelerator(LOWORD(wParam));
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnAccelerator(UINT nID)
{
    CQueryCmdUI state;
    state.m_nID = nID;
    state.DoUpdate(this, TRUE);
    // Sent with code 0, so OnCommand passes it on like a menu choice; code 1 would lead straight
    // back here without end.
    if (state.m_bEnabled)
        SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // Item states are computed as the popup opens; the system menu is left alone.
    if (!bSysMenu)
        AfxUpdateMenuPopup(pPopupMenu, this, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // A postponed layout is done before the bars update their items.
    if (m_bDelayedLayout)
        RecalcLayout();
    // Iterates over a copy, because an update handler may add or remove bars and so invalidate
    // iterators of the list.
    for (CControlBar* pBar : std::vector<CControlBar*>(m_listControlBars))
        if (pBar->GetSafeHwnd())
            pBar->OnUpdateCmdUI(this, TRUE);
    return 0;
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (!pBar)
        return FALSE;
    // Toggles the bar and lays out at once. FALSE above means that no bar has this id.
    ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (!pBar) {
        // With no such bar, the rest of the route may still answer for the item.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(pBar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    int nVK;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS:
        nVK = VK_CAPITAL;
        break;
    case ID_INDICATOR_NUM:
        nVK = VK_NUMLOCK;
        break;
    case ID_INDICATOR_SCRL:
        nVK = VK_SCROLL;
        break;
    default:
        pCmdUI->ContinueRouting();
        return;
    }
    // The low bit of GetKeyState is the toggle state, on or off; whether the key is held down is
    // in the high bit.
    pCmdUI->Enable(::GetKeyState(nVK) & 1);
}

void CFrameWnd::OnClose()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        ShowWindow(SW_HIDE);
        // Closing the documents destroys their frames, this one among them.
        pApp->CloseAllDocuments(FALSE);
        // PostNcDestroy clears m_pMainWnd just before deleting the frame. If it is null, this
        // object no longer exists, so the test goes through pApp and no member may be used.
        if (!pApp->m_pMainWnd)
            return;
    }
    // Reached by a frame that is not the main window, or by a main frame that closing the
    // documents did not destroy.
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
}

BOOL CFrameWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    for (HWND h : ChildHandles(AfxGetWidget(this), m_hWnd)) {
        // Destroying one child may already have taken others of the snapshot with it.
        if (!IsWindow(h))
            continue;
        if (CWnd* pChild = CWnd::FromHandle(h))
            pChild->DestroyWindow();
        else
            AfxDestroyHandle(h);
    }
    // These pointers refer to children just destroyed, so they are dropped before the frame's own
    // destruction can use them.
    m_listControlBars.clear();
    m_pViewActive = nullptr;
    // The object is deleted in the course of this call; nothing may touch members afterwards.
    return CWnd::DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        // Cleared before the delete, since OnClose reads it to learn whether the frame is gone.
        // Only the main frame ends the message loop.
        pApp->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    delete this;
}
