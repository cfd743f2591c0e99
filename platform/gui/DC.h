// Device contexts: CDC on a QPainter (while a widget paints) or on a widget's
// font alone (CClientDC, for measuring). Coordinates are logical units of
// MM_TEXT, i.e. pixels, moved by the viewport origin.
#pragma once

#include <string>
#include <vector>

#include "Gdi.h"

class QPainter;
class QPaintDevice;
class QWidget;

struct HDC__;
typedef HDC__* HDC;

struct TEXTMETRIC {
    LONG tmHeight; // ascent + descent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading; // extra space the font asks for between lines
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

#define TRANSPARENT 1
#define OPAQUE 2
#define MM_TEXT 1

// Tests record what TextOut drew: the logical point, the bytes and the text colour.
struct AFX_TEXTOUT_RECORD {
    int x;
    int y;
    std::string text;
    COLORREF crText;
};
// Every CDC appends to *pRecords while it is set (null stops recording).
void AfxSetTextOutRecorder(std::vector<AFX_TEXTOUT_RECORD>* pRecords);

// GetDeviceCaps' indexes.
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define NULLREGION 1
#define SIMPLEREGION 2

class CDC : public CObject {
public:
    // A context that measures with the application font and draws nowhere.
    CDC();
    // Draws with pPainter (may be null: then it only measures) in font's metrics.
    CDC(QPainter* pPainter, const QFont& font);
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return reinterpret_cast<HDC>(const_cast<CDC*>(this)); }
    QPainter* GetPainter() const { return m_pPainter; }
    // The font text is drawn and measured with.
    QFont GetQFont() const;

    // Like TextOut: the text's top left corner at (x, y); all nCount bytes.
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_crBack; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_nBkMode; }
    // The previous font (valid while this context lives), or null.
    CFont* SelectObject(CFont* pFont);

    // Like GetClipBox: the logical rectangle that drawing can reach (the
    // window being painted, as the platform invalidates it whole); a context
    // that draws nowhere reaches everywhere. SIMPLEREGION, or NULLREGION
    // when nothing can be reached.
    int GetClipBox(LPRECT lpRect) const;

    int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_nMapMode; }
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_ptViewportOrg; }
    BOOL IsPrinting() const { return m_bPrinting; }
    // Like GetDeviceCaps for HORZRES, VERTRES (pixels the context can reach)
    // and LOGPIXELSX, LOGPIXELSY (its pixels an inch); 0 for another index.
    int GetDeviceCaps(int nIndex) const;

protected:
    void Init(QPainter* pPainter, const QFont& font, QWidget* pDevice);
    void TakeWindowColors(QWidget* pWidget);

    QPainter* m_pPainter = nullptr;
    QWidget* m_pDevice = nullptr;             // measuring device (its resolution), may be null
    QPaintDevice* m_pMetricsDevice = nullptr; // a printer's resolution, when it measures
    BOOL m_bPrinting = FALSE;
    QFont m_font;
    HFONT m_hFont = nullptr; // selected font, null for the context's own
    CFont m_oldFont;         // wraps the font SelectObject replaced; never owns it
    COLORREF m_crText;
    COLORREF m_crBack;
    int m_nBkMode = OPAQUE;
    int m_nMapMode = MM_TEXT;
    CPoint m_ptViewportOrg;
};

// Like GetDC: measures with the window's font; drawing goes nowhere, since a
// widget is painted only while it handles its paint event. Its text and
// background colours are the window's, from the palette.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
};

// Like BeginPaint / EndPaint: valid only while pWnd's widget (or, for a
// scrolling view, its viewport) handles its paint event. It starts in the
// window's text and background colours, from the palette.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

private:
    QPainter* m_pOwnPainter = nullptr;
};

// The widget a window paints on: its viewport for a scrolling window.
QWidget* AfxGetPaintWidget(CWnd* pWnd);
