// GDI objects as the system uses them: fonts (HFONT, LOGFONT, CFont), solid
// brushes (HBRUSH, CBrush) and the system colours. A handle names an entry of
// the layer's GDI table; DeleteObject removes it, so a leak shows as a count.
#pragma once

#include <QColor>
#include <QFont>

#include "Afx.h"

struct HFONT__;
typedef HFONT__* HFONT;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
typedef void* HGDIOBJ;

#define LF_FACESIZE 32
#define FIXED_PITCH 0x01

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

struct LOGFONT {
    LONG lfHeight; // < 0: character height in pixels; > 0: cell height
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;

// System colours.
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_BTNFACE 15
#define COLOR_BTNTEXT 18
#define COLOR_GRAYTEXT 17
#define COLOR_HOTLIGHT 26 // a link's text

// Like MulDiv: a * b / c rounded to the nearest integer, -1 when c is 0.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Like CreateFontIndirect. "MS Sans Serif" and "MS Shell Dlg" stand for the
// desktop's sans-serif font, which is what the font is drawn with.
HFONT CreateFontIndirect(const LOGFONT* lplf);
HBRUSH CreateSolidBrush(COLORREF color);
// Like GetObject for a font: copies the LOGFONT; the bytes copied, or 0.
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject);
BOOL DeleteObject(HGDIOBJ hObject);
// Like GetSysColor: the desktop palette's colour (COLOR_BTNFACE is the
// dialog background).
COLORREF GetSysColor(int nIndex);
// A brush of the system colour; it belongs to the layer and is never deleted.
HBRUSH GetSysColorBrush(int nIndex);
// A colour of cr's hue that reads on crBack: cr itself when the two differ
// in lightness by at least 4.5 to 1 (the contrast the web asks of text), else
// cr taken lighter on a dark background, or darker on a light one, until
// they do. So one choice of red reads on a light theme and a dark one.
COLORREF AfxReadableColor(COLORREF cr, COLORREF crBack);
// The contrast of two colours' lightness, 1 to 21.
double AfxContrastRatio(COLORREF cr1, COLORREF cr2);

// Live fonts in the GDI table (the layer's own stock fonts not counted).
int AfxGetFontObjectCount();

// Qt faces of GDI objects. AfxGetQFont of an unknown handle is the
// application font.
QFont AfxGetQFont(HFONT hFont);
BOOL AfxGetBrushColor(HBRUSH hBrush, COLORREF* pColor);
QColor AfxToQColor(COLORREF color);
COLORREF AfxFromQColor(const QColor& color);
// A LOGFONT for a font of the given point size and face (at the screen's
// logical resolution), as a dialog template names its font.
LOGFONT AfxMakeLogFont(int nPointSize, LPCTSTR lpszFaceName);

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    // Deletes the object held, if any; the wrapper is then empty.
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    // nPointSize in tenths of a point, as the class library has it.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName);
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};
