/*
 * Hosts a document's view in a Qt scroll area and turns Qt events into window messages. Create
 * makes the widget and its handle, then sends WM_CREATE, where the view joins its document.
 * Painting runs from the Qt paint event through WM_PAINT to OnPaint, which prepares the device
 * context before OnDraw. The scrolling view keeps its position only in the Qt scroll bars:
 * UpdateBars sets their ranges from the stored sizes, and OnPrepareDC turns their values into the
 * drawing origin.
 */
#include "View.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
// The face of a view: paints and clicks of its viewport become messages.
class CQtViewWidget : public QAbstractScrollArea {
public:
    explicit CQtViewWidget(QWidget* pParent) : QAbstractScrollArea(pParent)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // Both bars start off, and Qt never decides to show them itself; CScrollView::UpdateBars
        // switches the policies.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setBackgroundRole(QPalette::Base);
        viewport()->setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Create fills this in once the handle exists and before WM_CREATE is sent.
    HWND m_hWnd = nullptr;

protected:
    void paintEvent(QPaintEvent*) override { ::SendMessage(m_hWnd, WM_PAINT); }

    void mousePressEvent(QMouseEvent* e) override
    {
        UINT message;
        WPARAM flags;
        if (e->button() == Qt::RightButton) {
            message = WM_RBUTTONDOWN;
            flags = MK_RBUTTON;
        } else if (e->button() == Qt::LeftButton) {
            message = WM_LBUTTONDOWN;
            flags = MK_LBUTTON;
        } else {
            QAbstractScrollArea::mousePressEvent(e);
            return;
        }
        // The modifiers are added to the button's flag, so Shift with the left button gives
        // MK_LBUTTON | MK_SHIFT.
        if (e->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
        QPoint p = e->position().toPoint();
        ::SendMessage(m_hWnd, message, flags, MAKELPARAM(p.x(), p.y()));
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        // The viewport's size is sent, not the widget's, to agree with what GetClientRect reports.
        QSize s = viewport()->size();
        ::SendMessage(m_hWnd, WM_SIZE, 0, MAKELPARAM(s.width(), s.height()));
    }

    // No pixels are moved: the whole viewport is repainted, and CScrollView::OnPrepareDC reads the
    // new bar values then.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    // The Menu key and Shift+F10 ask for the view's context menu, at its top
    // left corner.
    void keyPressEvent(QKeyEvent* e) override
    {
        // F10 counts only with Shift as the sole modifier; the Menu key counts with any.
        if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
            e->accept();
            QPoint at = viewport()->mapToGlobal(QPoint(0, 0));
            ::SendMessage(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd),
                          MAKELPARAM(at.x(), at.y()));
            return;
        }
        QAbstractScrollArea::keyPressEvent(e);
    }
    // Accepted so that Qt does not pass it on to the parent widget. The view's menu is asked for
    // through WM_RBUTTONDOWN or the key handling above.
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
};

// A view's client area is its viewport, without frame and scroll bars.
class CViewImpl : public CQtWindowImpl {
public:
    explicit CViewImpl(CQtViewWidget* pWidget) : CQtWindowImpl(pWidget) {}

    QWidget* Viewport() const
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(m_pWidget.data());
        return area ? area->viewport() : nullptr;
    }
    void GetClientRect(RECT* pRect) override
    {
        *pRect = RECT{0, 0, 0, 0};
        if (QWidget* v = Viewport())
            *pRect = RECT{0, 0, v->width(), v->height()};
    }
    void Invalidate(BOOL) override
    {
        if (QWidget* v = Viewport())
            v->update();
    }
    void UpdateWindow() override
    {
        // repaint draws at once, whereas the update call in Invalidate waits for the event loop.
        if (QWidget* v = Viewport())
            v->repaint();
    }
};

QAbstractScrollArea* Area(const CWnd* pWnd)
{
    return qobject_cast<QAbstractScrollArea*>(AfxGetWidget(pWnd));
}
} // namespace

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // Without this the document would keep a pointer to a deleted view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // The search starts at the parent and stops at the nearest frame, however many windows lie
    // between.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(p))
            return pFrame;
    return nullptr;
}

CWnd* CView::GetOwner() const
{
    if (CWnd* pOwner = CWnd::FromHandle(m_hWndOwner))
        return pOwner;
    return GetParent();
}

BOOL CView::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CView::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    cs.nID = (int)nID;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = (LONG)dwStyle;
    cs.lpszName = lpszWindowName;
    // The position, size, ID and visible style are taken from cs afterwards, so an override can
    // change them here. On refusal PostNcDestroy deletes the view, and the caller must not touch
    // it after FALSE.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    // In a frame the Qt parent is the frame's client widget, while the handle's parent is still
    // the frame itself.
    QWidget* pParentWidget = pFrame ? pFrame->GetClientWidget() : AfxGetWidget(pParentWnd);
    CQtViewWidget* widget = nullptr;
    try {
        widget = new CQtViewWidget(pParentWidget);
    } catch (...) {
        PostNcDestroy();
        return FALSE;
    }
    widget->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    AfxCreateQtHandle(this, new CViewImpl(widget), cs.hwndParent, cs.nID);
    // Must precede WM_CREATE and showing, since the widget's events are sent to this handle.
    widget->m_hWnd = m_hWnd;
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Shown only after WM_CREATE has succeeded, so a view that refuses creation never appears.
    widget->setVisible((cs.style & WS_VISIBLE) != 0);
    if (pFrame)
        pFrame->RecalcLayout();
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    CCreateContext* pContext =
        lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    // A view made without a context or document has a null m_pDocument, which the command routing
    // below allows for.
    if (pContext && pContext->m_pCurrentDoc) {
        m_pDocument = pContext->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return 0;
}

void CView::OnDestroy()
{
    // The frame must not go on holding a view whose window is being destroyed.
    if (CFrameWnd* pFrame = GetParentFrame())
        if (pFrame->GetActiveView() == this)
            pFrame->SetActiveView(nullptr, FALSE);
}

void CView::PostNcDestroy()
{
    // A view owns itself, so it must be allocated with new; no member may be used after this call.
    delete this;
}

void CView::OnInitialUpdate()
{
    // A null sender and no hint mean that everything may have changed.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnPrepareDC(CDC*, void*)
{
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Must come before OnDraw: a scrolling view shifts the origin here.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnDocumentUpdate(CWnd* pSender, LPARAM lHint, CObject* pHint)
{
    // A sender that is not a view arrives as null, the same as no sender.
    OnUpdate(dynamic_cast<CView*>(pSender), lHint, pHint);
}

void CView::OnDocumentTitleChanged()
{
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->OnUpdateFrameTitle(TRUE);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // The view's own handlers come first; the document is asked only if this step does not end the
    // routing.
    if (AfxRouteStep(CWnd::OnCmdMsg(nID, nCode, pExtra), nCode, pExtra))
        return TRUE;
    return m_pDocument && AfxRouteStep(m_pDocument->OnCmdMsg(nID, nCode, pExtra), nCode, pExtra);
}

BOOL CView::HasCommandHandler(UINT nID)
{
    if (AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, CN_COMMAND, nID))
        return TRUE;
    return m_pDocument && AfxHasCommandHandler(m_pDocument, nID);
}

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = CSize(sizeTotal.cx, sizeTotal.cy);
    m_totalDev = m_totalLog; // MM_TEXT: one logical unit is one pixel
    m_pageDev = CSize(sizePage.cx, sizePage.cy);
    m_lineDev = CSize(sizeLine.cx, sizeLine.cy);
    // A zero page or line size is derived for each direction: a total of 1000 gives a page of 100
    // and a line of 10.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Sizes may be set before the window exists; they are stored, and OnSize applies them later.
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const
{
    QAbstractScrollArea* area = Area(this);
    if (!area)
        return CPoint();
    return CPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

void CScrollView::ScrollToPosition(POINT pt)
{
    if (QAbstractScrollArea* area = Area(this)) {
        // Qt limits each value to the bar's range, so a point outside the document lands on its
        // nearest edge.
        area->horizontalScrollBar()->setValue(pt.x);
        area->verticalScrollBar()->setValue(pt.y);
    }
}

void CScrollView::OnPrepareDC(CDC* pDC, void* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    pDC->SetMapMode(MM_TEXT);
    // A printed page starts at its own top, wherever the window is scrolled.
    if (pDC->IsPrinting())
        return;
    CPoint pt = GetScrollPosition();
    // Scrolled down by 120, the origin is -120, and what is drawn at y 150 appears at 30 in the
    // window.
    pDC->SetViewportOrg(-pt.x, -pt.y);
}

void CScrollView::OnSize(UINT, int, int)
{
    if (m_nMapMode)
        UpdateBars();
}

void CScrollView::UpdateBars()
{
    QAbstractScrollArea* area = Area(this);
    // Changing a bar's policy below can resize the viewport, and the resulting WM_SIZE comes back
    // here through OnSize; the flag stops that nested call.
    if (!area || m_bInsideUpdate)
        return;
    m_bInsideUpdate = TRUE;
    QScrollBar* hbar = area->horizontalScrollBar();
    QScrollBar* vbar = area->verticalScrollBar();
    // Decide from the client area without bars, as Windows does: a bar that
    // shows takes room from the other direction.
    int cxBar = vbar->sizeHint().width();
    int cyBar = hbar->sizeHint().height();
    // Qt leaves out the room of bars that are on now; count it back in.
    QSize full = area->maximumViewportSize();
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        full.rwidth() += cxBar;
    if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        full.rheight() += cyBar;
    // Take a room of 200 by 100, bars 16 thick and a document of 190 by 120. Only the vertical bar
    // is needed at first, but it leaves a width of 184, so the horizontal one is needed too.
    bool needH = m_totalDev.cx > full.width();
    bool needV = m_totalDev.cy > full.height();
    if (needH && !needV)
        needV = m_totalDev.cy > full.height() - cyBar;
    if (needV && !needH)
        needH = m_totalDev.cx > full.width() - cxBar;
    int cxClient = full.width() - (needV ? cxBar : 0);
    int cyClient = full.height() - (needH ? cyBar : 0);

    Qt::ScrollBarPolicy hPolicy = needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    Qt::ScrollBarPolicy vPolicy = needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (area->horizontalScrollBarPolicy() != hPolicy)
        area->setHorizontalScrollBarPolicy(hPolicy);
    if (area->verticalScrollBarPolicy() != vPolicy)
        area->setVerticalScrollBarPolicy(vPolicy);
    // The range is the part that does not fit: in that example the client area is 184 by 84,
    // giving ranges of 0 to 6 across and 0 to 36 down.
    hbar->setRange(0, needH ? m_totalDev.cx - cxClient : 0);
    hbar->setPageStep(m_pageDev.cx);
    hbar->setSingleStep(m_lineDev.cx);
    vbar->setRange(0, needV ? m_totalDev.cy - cyClient : 0);
    vbar->setPageStep(m_pageDev.cy);
    vbar->setSingleStep(m_lineDev.cy);
    // Any return added after the flag is set must clear it too, or the bars would never be updated
    // again.
    m_bInsideUpdate = FALSE;
}
