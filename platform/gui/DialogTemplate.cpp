/*
 * Turns template data into live child controls and keeps them until the parent window goes.
 * AfxCreateDialogControls makes the font, measures its base units, scales each item to pixels and
 * records font, handles and CWnd objects in a map keyed by the parent's handle. The font and
 * handle queries read that map, and AfxDestroyDialogControls empties the parent's entry, so it has
 * to run while the parent still has its handle.
 */
#include "DialogTemplate.h"

#include <QFontMetrics>
#include <QLabel>
#include <map>
#include <memory>
#include <vector>

namespace {
struct ControlSet {
    HFONT hFont = nullptr;
    std::vector<HWND> handles;
    std::vector<std::unique_ptr<CWnd>> wnds;
};

std::map<HWND, ControlSet>& Sets()
{
    static std::map<HWND, ControlSet> sets;
    return sets;
}

// The caller owns the font and must delete it. A template without point size or face name gets 8
// points or MS Sans Serif.
HFONT NewTemplateFont(const DLGTEMPLATE_* pTemplate)
{
    LOGFONT lf = AfxMakeLogFont(pTemplate->wPointSize ? pTemplate->wPointSize : 8,
                                pTemplate->lpszFaceName ? pTemplate->lpszFaceName : "MS Sans Serif");
    return CreateFontIndirect(&lf);
}

bool IsStatic(const DLGITEMTEMPLATE_& item)
{
    return !qstricmp(item.lpszClass, "Static");
}
} // namespace

const DLGTEMPLATE_* AfxFindDialogTemplate(UINT nID)
{
    return static_cast<const DLGTEMPLATE_*>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_DIALOG));
}

CString AfxGetDialogText(LPCTSTR lpszText)
{
    return AfxTranslate("Dialogs", lpszText);
}

CString AfxGetDialogText(const DLGITEMTEMPLATE_& item)
{
    if (IsStatic(item) && (item.dwStyle & SS_TYPEMASK) == SS_ICON)
        return CString(item.lpszText);
    return AfxGetDialogText(item.lpszText);
}

CSize AfxGetDialogBaseUnits(HFONT hFont)
{
    QFontMetrics fm(AfxGetQFont(hFont));
    // The average letter width, rounded to the nearest pixel: 52 letters 338 pixels wide give 338
    // / 26 = 13, and (13 + 1) / 2 = 7.
    int cx =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 +
         1) /
        2;
    return CSize(cx, fm.height());
}

CRect AfxMapDialogRect(const DLGTEMPLATE_* pTemplate, const CRect& rect)
{
    HFONT hFont = NewTemplateFont(pTemplate);
    CSize base = AfxGetDialogBaseUnits(hFont);
    DeleteObject(hFont);
    return CRect(MulDiv(rect.left, base.cx, 4), MulDiv(rect.top, base.cy, 8), MulDiv(rect.right, base.cx, 4),
                 MulDiv(rect.bottom, base.cy, 8));
}

CSize AfxCreateDialogControls(CWnd* pParent, const DLGTEMPLATE_* pTemplate)
{
    // A parent that already has a set is refused, since a second one would overwrite the font and
    // mix the handles.
    if (!pParent || !pParent->m_hWnd || !pTemplate || Sets().count(pParent->m_hWnd))
        return CSize(0, 0);
    ControlSet& set = Sets()[pParent->m_hWnd];
    set.hFont = NewTemplateFont(pTemplate);
    CSize base = AfxGetDialogBaseUnits(set.hFont);
    if (QWidget* w = AfxGetWidget(pParent))
        w->setFont(AfxGetQFont(set.hFont));
    // Items whose control could not be made are skipped, so positions in handles no longer match
    // those in the template; this list keeps the link.
    std::vector<int> items; // the template item of each handle
    for (int i = 0; i < pTemplate->nItems; ++i) {
        const DLGITEMTEMPLATE_& item = pTemplate->pItems[i];
        // Edges are scaled, not widths, so that neighbours still meet after rounding. With base.cx
        // 6, an item at x 1 with cx 1 ends at 2 * 6 / 4 = 3, exactly where an item at x 2 begins.
        CRect r(MulDiv(item.x, base.cx, 4), MulDiv(item.y, base.cy, 8), MulDiv(item.x + item.cx, base.cx, 4),
                MulDiv(item.y + item.cy, base.cy, 8));
        auto wnd = std::make_unique<CWnd>();
        HWND h = AfxCreateControl(wnd.get(), item.lpszClass, AfxGetDialogText(item), item.dwStyle,
                                  item.dwExStyle, r, pParent, item.nID, set.hFont);
        if (!h)
            continue;
        set.handles.push_back(h);
        set.wnds.push_back(std::move(wnd));
        items.push_back(i);
    }
    // A label's access key moves the focus to the next control that takes it.
    for (size_t i = 0; i < items.size(); ++i) {
        const DLGITEMTEMPLATE_& item = pTemplate->pItems[items[i]];
        auto* label = qobject_cast<QLabel*>(AfxGetWidget(set.handles[i]));
        // With SS_NOPREFIX an ampersand is plain text and marks no access key.
        if (!label || !IsStatic(item) || (item.dwStyle & SS_NOPREFIX) || !label->text().contains('&'))
            continue;
        for (size_t j = i + 1; j < items.size(); ++j) {
            const DLGITEMTEMPLATE_& next = pTemplate->pItems[items[j]];
            if (!IsStatic(next) && (next.dwStyle & WS_TABSTOP)) {
                label->setBuddy(AfxGetWidget(set.handles[j]));
                break;
            }
        }
    }
    return CSize(MulDiv(pTemplate->cx, base.cx, 4), MulDiv(pTemplate->cy, base.cy, 8));
}

void AfxDestroyDialogControls(CWnd* pParent)
{
    if (!pParent)
        return;
    auto it = Sets().find(pParent->m_hWnd);
    if (it == Sets().end())
        return;
    // The entry leaves the map before any control is destroyed, so code run by WM_DESTROY finds no
    // half-destroyed set. The CWnd objects must outlive the loop, which calls them through
    // FromHandle, and the font goes after the controls that use it.
    ControlSet set = std::move(it->second);
    Sets().erase(it);
    for (HWND h : set.handles) {
        if (CWnd* p = CWnd::FromHandle(h))
            p->DestroyWindow();
        else
            AfxDestroyHandle(h);
    }
    set.wnds.clear();
    DeleteObject(set.hFont);
}

HFONT AfxGetDialogFont(CWnd* pParent)
{
    if (!pParent)
        return nullptr;
    auto it = Sets().find(pParent->m_hWnd);
    return it == Sets().end() ? nullptr : it->second.hFont;
}

// Returns the full count even when nMax is smaller, so a call with null and 0 tells how large the
// array must be.
int AfxGetDialogControls(CWnd* pParent, HWND* pHandles, int nMax)
{
    if (!pParent)
        return 0;
    auto it = Sets().find(pParent->m_hWnd);
    if (it == Sets().end())
        return 0;
    int n = 0;
    for (HWND h : it->second.handles) {
        if (n >= nMax)
            break;
        if (pHandles)
            pHandles[n] = h;
        ++n;
    }
    return (int)it->second.handles.size();
}
