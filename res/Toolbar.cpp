#include <QtGlobal>

#include "ControlBars.h"
#include "Menus.h"
#include "resource.h"

namespace {
const UINT g_mainToolBar[] = {
    ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
    ID_PROPERTIES, ID_UPDATE,    ID_SEPARATOR,  ID_APP_ABOUT,
};

const AFX_TOOLBAR_RESOURCE g_toolBars[] = {
    {IDR_MAINFRAME, 16, 16, g_mainToolBar, (int)(sizeof(g_mainToolBar) / sizeof(g_mainToolBar[0]))},
};

// Drawn by res/make_images.py; bundled by res/mosaiker.qrc.
const AFX_BITMAP_RESOURCE g_bitmaps[] = {
    {IDR_MAINFRAME, ":/mosaiker/toolbar128.png"},
};

const AFX_ICON_RESOURCE g_icons[] = {
    {IDR_MAINFRAME, ":/mosaiker/icon128_32.png", ":/mosaiker/icon128_16.png"},
    {IDR_MOSAIKTYPE, ":/mosaiker/icon129_32.png", ":/mosaiker/icon129_16.png"},
};
} // namespace

// The resource data lives in this library; naming it keeps the linker from
// leaving it out.
static void InitImages()
{
    Q_INIT_RESOURCE(mosaiker);
}

void ResRegisterToolBars()
{
    InitImages();
    AfxRegisterToolBars(g_toolBars, 1);
    AfxRegisterBitmaps(g_bitmaps, 1);
    AfxRegisterIcons(g_icons, 2);
}
