#include "Cursor.h"

#include <QCursor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <map>

#include "QtWnd.h"

namespace {
struct CursorImage {
    const char* const* xpm;
    int x, y;
};

QHash<UINT, CursorImage>& Images()
{
    static QHash<UINT, CursorImage> images;
    return images;
}

std::map<HCURSOR, QCursor>& Cursors()
{
    static std::map<HCURSOR, QCursor> cursors;
    return cursors;
}
} // namespace

void AfxRegisterCursorImage(UINT nID, const char* const* xpm, int xHotSpot, int yHotSpot)
{
    Images().insert(nID, CursorImage{xpm, xHotSpot, yHotSpot});
}

HCURSOR AfxLoadCursor(UINT nID)
{
    auto it = Images().constFind(nID);
    if (it == Images().constEnd())
        return nullptr;
    QPixmap pm = QPixmap::fromImage(QImage(it->xpm));
    if (pm.isNull())
        return nullptr;
    static uintptr_t next = 0x80000;
    next += 4;
    HCURSOR h = reinterpret_cast<HCURSOR>(next);
    Cursors().emplace(h, QCursor(pm, it->x, it->y));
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
    w->setCursor(it->second);
    return TRUE;
}
