/*
 * Keeps fonts and solid brushes as entries of one process-wide map, in which a handle is only the
 * key. The create functions add an entry, and the Qt-facing functions look it up at each call and
 * turn it into a QFont or a colour. System colours are read afresh from the Qt palette, and the
 * brushes made for them are marked as stock so that callers cannot delete them. The wrapper
 * classes own at most one handle and pass it to the free functions.
 */
#include "Gdi.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {
enum GdiKind { GDI_FONT, GDI_BRUSH };

struct GdiEntry {
    GdiKind kind;
    // Filled for fonts only; a brush entry holds a zeroed LOGFONT.
    LOGFONT lf;
    COLORREF color = 0;
    // Set for the brushes of GetSysColorBrush: DeleteObject refuses them.
    bool stock = false;
};

std::map<HGDIOBJ, GdiEntry>& Table()
{
    // A local static is built on first use, so a handle can be made even while other globals are
    // still being initialised.
    static std::map<HGDIOBJ, GdiEntry> table;
    return table;
}

HGDIOBJ NewHandle()
{
    // Never reused, so a deleted font cannot come back under an old handle.
    static uintptr_t next = 0x40000;
    // The first handle is 0x40004, so no handle near zero, null included, matches an entry.
    next += 4;
    return reinterpret_cast<HGDIOBJ>(next);
}

GdiEntry* Find(HGDIOBJ h)
{
    // Map entries stay where they are when others come or go, so the pointer is good until this
    // very entry is erased.
    auto it = Table().find(h);
    return it == Table().end() ? nullptr : &it->second;
}

bool IsDialogFace(const char* face)
{
    // An empty face name counts as a dialog face too. The comparison is case-sensitive.
    return !*face || !std::strcmp(face, "MS Sans Serif") || !std::strcmp(face, "MS Shell Dlg") ||
           !std::strcmp(face, "MS Shell Dlg 2");
}

int LogicalDpiY()
{
    // The cast yields null when there is no application or only a console one; 96 then stands in
    // for the screen's resolution.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = QGuiApplication::primaryScreen())
            return (int)s->logicalDotsPerInchY();
    return 96;
}
} // namespace

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // Widened before multiplying, as the product of two ints may not fit in an int.
    long long r = (long long)nNumber * nNumerator;
    long long d = nDenominator;
    bool negative = (r < 0) != (d < 0);
    // Half the divisor is added to the magnitudes and the sign put back afterwards, so halves
    // round away from zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3, hence -3.
    long long q = (std::llabs(r) + std::llabs(d) / 2) / std::llabs(d);
    return (int)(negative ? -q : q);
}

HFONT CreateFontIndirect(const LOGFONT* lplf)
{
    if (!lplf)
        return nullptr;
    HGDIOBJ h = NewHandle();
    GdiEntry e{GDI_FONT, *lplf};
    // A caller's name may fill all 32 bytes; the string functions that read it later need the
    // terminator.
    e.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    Table().emplace(h, e);
    return static_cast<HFONT>(h);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    HGDIOBJ h = NewHandle();
    GdiEntry e{GDI_BRUSH, LOGFONT{}};
    e.color = color;
    Table().emplace(h, e);
    return static_cast<HBRUSH>(h);
}

int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject)
{
    GdiEntry* e = Find(hObject);
    if (!e || e->kind != GDI_FONT)
        return 0;
    // A null buffer asks for the size needed.
    if (!lpvObject)
        return (int)sizeof(LOGFONT);
    int n = cbBuffer < (int)sizeof(LOGFONT) ? cbBuffer : (int)sizeof(LOGFONT);
    if (n <= 0)
        return 0;
    std::memcpy(lpvObject, &e->lf, (size_t)n);
    return n;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    auto it = Table().find(hObject);
    // Stock brushes must stay in the table, because GetSysColorBrush uses its cached handles
    // without checking the lookup.
    if (it == Table().end() || it->second.stock)
        return FALSE;
    Table().erase(it);
    return TRUE;
}

COLORREF GetSysColor(int nIndex)
{
    QPalette pal =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::palette() : QPalette();
    switch (nIndex) {
    case COLOR_BTNFACE:
        return AfxFromQColor(pal.color(QPalette::Window));
    case COLOR_BTNTEXT:
        return AfxFromQColor(pal.color(QPalette::ButtonText));
    case COLOR_WINDOW:
        return AfxFromQColor(pal.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
        return AfxFromQColor(pal.color(QPalette::WindowText));
    case COLOR_GRAYTEXT:
        return AfxFromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    case COLOR_HOTLIGHT:
        return AfxFromQColor(pal.color(QPalette::Link));
    default:
        return 0;
    }
}

namespace {
// The relative luminance of sRGB, 0 (black) to 1 (white).
double Luminance(COLORREF cr)
{
    auto channel = [](int v) {
        double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(cr)) + 0.7152 * channel(GetGValue(cr)) +
           0.0722 * channel(GetBValue(cr));
}
} // namespace

double AfxContrastRatio(COLORREF cr1, COLORREF cr2)
{
    double l1 = Luminance(cr1), l2 = Luminance(cr2);
    // The lighter colour goes on top, so the order of arguments does not matter. Black on white
    // gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

COLORREF AfxReadableColor(COLORREF cr, COLORREF crBack)
{
    // At the dividing luminance of 0.18 used below, white reaches 1.05 / 0.23, about 4.57, and
    // black 0.23 / 0.05 = 4.6, so both ends pass this limit.
    const double kEnough = 4.5;
    // Towards white on a background darker than the middle grey, else black;
    // twenty steps reach the end, which always differs enough from a
    // background on its far side.
    int target = Luminance(crBack) < 0.18 ? 255 : 0;
    COLORREF out = cr;
    for (int step = 1; step <= 20 && AfxContrastRatio(out, crBack) < kEnough; ++step) {
        // Mixes from the original colour rather than the last result, so the steps are even: 200
        // going to 0 is 150 at step 5 and exactly 0 at step 20.
        auto mix = [&](int v) { return v + (target - v) * step / 20; };
        out = RGB(mix(GetRValue(cr)), mix(GetGValue(cr)), mix(GetBValue(cr)));
    }
    return out;
}

HBRUSH GetSysColorBrush(int nIndex)
{
    static std::map<int, HGDIOBJ> stock;
    COLORREF color = GetSysColor(nIndex);
    auto it = stock.find(nIndex);
    if (it != stock.end()) {
        // The palette may have changed since; the brush follows it.
        Find(it->second)->color = color;
        return static_cast<HBRUSH>(it->second);
    }
    HBRUSH h = CreateSolidBrush(color);
    // Marked at once, since the lookup above relies on the brush outliving every DeleteObject
    // call.
    Find(h)->stock = true;
    stock[nIndex] = h;
    return h;
}

int AfxGetFontObjectCount()
{
    int n = 0;
    for (auto& kv : Table())
        if (kv.second.kind == GDI_FONT && !kv.second.stock)
            ++n;
    return n;
}

QFont AfxGetQFont(HFONT hFont)
{
    GdiEntry* e = Find(hFont);
    // Starting from the application font leaves whatever the LOGFONT does not set, such as the
    // size at height 0, as the desktop has it.
    QFont font =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
    if (!e || e->kind != GDI_FONT)
        return font;
    const LOGFONT& lf = e->lf;
    if (IsDialogFace(lf.lfFaceName)) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamily(QString::fromUtf8(lf.lfFaceName));
    }
    // A face this desktop lacks still comes out fixed-pitch when asked for.
    if (lf.lfPitchAndFamily & FIXED_PITCH) {
        // Has to come after the face is chosen, as it replaces the sans-serif hint given there.
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    // A cell height of 20 becomes 16 pixels; a height of -12 is taken as 12.
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0) // a cell height: the character is about 4/5 of it
        font.setPixelSize(std::max(1, MulDiv(lf.lfHeight, 4, 5)));
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(std::min(900, std::max(100, (int)lf.lfWeight))));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

BOOL AfxGetBrushColor(HBRUSH hBrush, COLORREF* pColor)
{
    GdiEntry* e = Find(hBrush);
    if (!e || e->kind != GDI_BRUSH)
        return FALSE;
    if (pColor)
        *pColor = e->color;
    return TRUE;
}

QColor AfxToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF AfxFromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

LOGFONT AfxMakeLogFont(int nPointSize, LPCTSTR lpszFaceName)
{
    LOGFONT lf{};
    // Negative, to mean character height: 9 points at 96 dpi give -12.
    lf.lfHeight = -MulDiv(nPointSize, LogicalDpiY(), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return lf;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Taking a second handle would lose the first one without deleting it.
    if (m_hObject || !hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detached first, so the wrapper ends up empty even when the deletion is refused.
    return ::DeleteObject(Detach());
}

// A wrapper holds one object: a second creation fails and makes nothing.
BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    // A null LOGFONT yields a null handle, which Attach turns into FALSE.
    return !m_hObject && Attach(::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName)
{
    LOGFONT lf{};
    // Divides by 720 because the size is in tenths: 90 at 96 dpi gives -12.
    lf.lfHeight = -MulDiv(nPointSize, LogicalDpiY(), 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    // The leading :: picks the free function; without it the method would call itself.
    return !m_hObject && Attach(::CreateSolidBrush(color));
}
