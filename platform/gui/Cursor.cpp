/*
 * Turns image resources into cursors and icons. A loaded cursor lives in one table under a made-up
 * handle, and setting, destroying and counting cursors go through that table; icons are returned
 * by value and have no entry in it.
 */
#include "Cursor.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <map>

#include "QtWnd.h"

namespace {
std::map<HCURSOR, QCursor>& Cursors()
{
    static std::map<HCURSOR, QCursor> cursors;
    return cursors;
}
} // namespace

HCURSOR AfxLoadCursor(UINT nID)
{
    auto* res =
        static_cast<const AFX_CURSOR_RESOURCE*>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_GROUP_CURSOR));
    if (!res)
        return nullptr;
    QPixmap pm = QPixmap::fromImage(QImage(res->xpm));
    if (pm.isNull())
        return nullptr;
    // Handles are plain numbers, the first one 0x80004, and must not be dereferenced. The counter
    // only goes up, so a destroyed handle does not come back as the name of another cursor.
    static uintptr_t next = 0x80000;
    next += 4;
    HCURSOR h = reinterpret_cast<HCURSOR>(next);
    Cursors().emplace(h, QCursor(pm, res->xHotSpot, res->yHotSpot));
    return h;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    return Cursors().erase(hCursor) ? TRUE : FALSE;
}

int AfxGetCursorObjectCount()
{
    return (int)Cursors().size();
}

BOOL AfxSetWindowCursor(HWND hWnd, HCURSOR hCursor)
{
    QWidget* w = AfxGetWidget(hWnd);
    if (!w)
        return FALSE;
    if (!hCursor) {
        w->unsetCursor();
        return TRUE;
    }
    auto it = Cursors().find(hCursor);
    if (it == Cursors().end())
        return FALSE;
    // An unknown or destroyed handle has returned above, with the widget's cursor unchanged.
    w->setCursor(it->second);
    return TRUE;
}

QIcon AfxLoadIcon(UINT nID)
{
    QIcon icon;
    if (auto* res =
            static_cast<const AFX_ICON_RESOURCE*>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_GROUP_ICON))) {
        if (res->lpszLarge)
            icon.addFile(AfxToQString(res->lpszLarge));
        if (res->lpszSmall)
            icon.addFile(AfxToQString(res->lpszSmall));
    }
    return icon;
}
