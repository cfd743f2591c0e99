/*
 * Measures and draws text on Qt behind the interface of a Windows device context. A CDC keeps the
 * font, colours, background mode and viewport origin; TextOut reads them at each call and paints
 * only if the context has a QPainter. The constructors set the context up through Init, and the
 * window contexts then take their starting colours from the widget's palette. Measuring uses the
 * resolution of a device when one is set. A single recorder, shared by all contexts, notes text
 * even where nothing is painted.
 */
#include "DC.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <climits>

#include "QtWnd.h"

namespace {
std::vector<AFX_TEXTOUT_RECORD>* g_pRecorder = nullptr;

QFontMetrics Metrics(const QFont& font, QPaintDevice* pDevice)
{
    return pDevice ? QFontMetrics(font, pDevice) : QFontMetrics(font);
}
} // namespace

void AfxSetTextOutRecorder(std::vector<AFX_TEXTOUT_RECORD>* pRecords)
{
    g_pRecorder = pRecords;
}

// A scroll area shows its content on its viewport child, so a painter opened on the area itself
// would not reach it. A null widget passes through the cast and comes back as null.
QWidget* AfxGetPaintWidget(CWnd* pWnd)
{
    QWidget* w = AfxGetWidget(pWnd);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        return area->viewport();
    return w;
}

// A new context has the Windows defaults: black text on an opaque white
// background.
CDC::CDC() : m_crText(RGB(0, 0, 0)), m_crBack(RGB(255, 255, 255))
{
    Init(nullptr, QApplication::font(), nullptr);
}

CDC::CDC(QPainter* pPainter, const QFont& font) : m_crText(RGB(0, 0, 0)), m_crBack(RGB(255, 255, 255))
{
    Init(pPainter, font, nullptr);
}

CDC::~CDC()
{
    // Empties the wrapper before CFont's own destructor runs, since the font handle in it does not
    // belong to this context.
    m_oldFont.Detach();
}

void CDC::Init(QPainter* pPainter, const QFont& font, QWidget* pDevice)
{
    m_pPainter = pPainter;
    m_pDevice = pDevice;
    m_font = font;
    if (m_pPainter)
        m_pPainter->setFont(m_font);
}

QFont CDC::GetQFont() const
{
    return m_hFont ? AfxGetQFont(m_hFont) : m_font;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    if (!lpszString || nCount < 0)
        return FALSE;
    // Recorded before the painter check, so a context that only measures leaves a record too; x
    // and y are noted before the viewport origin is added.
    if (g_pRecorder)
        g_pRecorder->push_back({x, y, std::string(lpszString, (size_t)nCount), m_crText});
    if (!m_pPainter)
        return TRUE;
    QString text = QString::fromUtf8(lpszString, nCount);
    QFont font = GetQFont();
    QFontMetrics fm = Metrics(font, m_pMetricsDevice ? m_pMetricsDevice : m_pDevice);
    int dx = x + m_ptViewportOrg.x;
    int dy = y + m_ptViewportOrg.y;
    m_pPainter->save();
    m_pPainter->setFont(font);
    if (m_nBkMode == OPAQUE)
        m_pPainter->fillRect(QRect(dx, dy, fm.horizontalAdvance(text), fm.height()), AfxToQColor(m_crBack));
    m_pPainter->setPen(AfxToQColor(m_crText));
    // drawText wants the baseline while y is the top of the text: with dy 10 and an ascent of 12
    // the baseline is at 22.
    m_pPainter->drawText(QPoint(dx, dy + fm.ascent()), text);
    m_pPainter->restore();
    return TRUE;
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    if (!lpMetrics)
        return FALSE;
    QFont font = GetQFont();
    QFontMetrics fm = Metrics(font, m_pMetricsDevice ? m_pMetricsDevice : m_pDevice);
    lpMetrics->tmAscent = fm.ascent();
    lpMetrics->tmDescent = fm.descent();
    lpMetrics->tmHeight = fm.ascent() + fm.descent();
    lpMetrics->tmInternalLeading = 0;
    lpMetrics->tmExternalLeading = fm.leading() > 0 ? fm.leading() : 0;
    lpMetrics->tmAveCharWidth = fm.averageCharWidth();
    lpMetrics->tmMaxCharWidth = fm.maxWidth();
    lpMetrics->tmWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    return TRUE;
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    QFontMetrics fm = Metrics(GetQFont(), m_pMetricsDevice ? m_pMetricsDevice : m_pDevice);
    if (!lpszString || nCount <= 0)
        return CSize(0, fm.height());
    return CSize(fm.horizontalAdvance(QString::fromUtf8(lpszString, nCount)), fm.height());
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    COLORREF old = m_crText;
    m_crText = crColor;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    COLORREF old = m_crBack;
    m_crBack = crColor;
    return old;
}

int CDC::SetBkMode(int nBkMode)
{
    int old = m_nBkMode;
    m_nBkMode = nBkMode;
    return old;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!pFont)
        return nullptr;
    m_oldFont.Detach();
    HFONT hOld = m_hFont;
    m_hFont = static_cast<HFONT>(pFont->GetSafeHandle());
    if (!hOld)
        return nullptr;
    m_oldFont.Attach(hOld);
    return &m_oldFont;
}

int CDC::SetMapMode(int nMapMode)
{
    // Only MM_TEXT exists here: one logical unit is one pixel.
    int old = m_nMapMode;
    m_nMapMode = nMapMode == MM_TEXT ? nMapMode : m_nMapMode;
    return old;
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    if (!lpRect)
        return NULLREGION;
    // Halved limits keep the width computable: INT_MAX / 2 - INT_MIN / 2 is 1073741823 +
    // 1073741824, exactly INT_MAX, where the full limits would overflow an int.
    if (!m_pPainter || !m_pPainter->device()) {
        *lpRect = RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
        return SIMPLEREGION;
    }
    // The window painted (all of it, whatever part of it was invalid), or
    // the device; then the clipping set on the painter.
    QRect r = m_pDevice ? m_pDevice->rect()
                        : QRect(0, 0, m_pPainter->device()->width(), m_pPainter->device()->height());
    if (m_pPainter->hasClipping())
        r &= m_pPainter->clipBoundingRect().toAlignedRect();
    // Device pixels become logical units, the reverse of the shift in TextOut: an unclipped 200 by
    // 100 widget with its origin at (10, 20) gives left -10, top -20, right 190, bottom 80. Right
    // and bottom are exclusive, hence left plus width and not QRect's right(), which is one less.
    r.translate(-m_ptViewportOrg.x, -m_ptViewportOrg.y);
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return r.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    // The metrics device comes first so that its resolution wins over the widget's, as in the text
    // methods; the painter's device serves a context made from a bare painter.
    QPaintDevice* pDevice = m_pMetricsDevice ? m_pMetricsDevice
                            : m_pDevice      ? static_cast<QPaintDevice*>(m_pDevice)
                            : m_pPainter     ? m_pPainter->device()
                                             : nullptr;
    switch (nIndex) {
    case HORZRES:
        return pDevice ? pDevice->width() : 0;
    case VERTRES:
        return pDevice ? pDevice->height() : 0;
    case LOGPIXELSX:
        return pDevice ? pDevice->logicalDpiX() : 96;
    case LOGPIXELSY:
        return pDevice ? pDevice->logicalDpiY() : 96;
    default:
        return 0;
    }
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_ptViewportOrg;
    m_ptViewportOrg = CPoint(x, y);
    return old;
}

// A window's context starts in the window's own colours, its text on its
// background, as the desktop's palette gives them (a dark theme's too).
void CDC::TakeWindowColors(QWidget* pWidget)
{
    if (!pWidget)
        return;
    // A Base background, as in an edit field, pairs with the Text role; any other background goes
    // with the widget's own foreground role.
    QPalette::ColorRole back = pWidget->backgroundRole();
    QPalette::ColorRole text = back == QPalette::Base ? QPalette::Text : pWidget->foregroundRole();
    m_crText = AfxFromQColor(pWidget->palette().color(text));
    m_crBack = AfxFromQColor(pWidget->palette().color(back));
}

CClientDC::CClientDC(CWnd* pWnd)
{
    QWidget* w = AfxGetPaintWidget(pWnd);
    Init(nullptr, w ? w->font() : QApplication::font(), w);
    TakeWindowColors(w);
}

CPaintDC::CPaintDC(CWnd* pWnd)
{
    QWidget* w = AfxGetPaintWidget(pWnd);
    if (w)
        m_pOwnPainter = new QPainter(w);
    Init(m_pOwnPainter, w ? w->font() : QApplication::font(), w);
    TakeWindowColors(w);
}

CPaintDC::~CPaintDC()
{
    // The painter must end before the paint event does, so it is deleted here; clearing the base
    // class's pointer first leaves no reference to a deleted object.
    m_pPainter = nullptr;
    delete m_pOwnPainter;
}
