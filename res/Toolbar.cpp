#include <QtGlobal>

#include "ControlBars.h"
#include "Cursor.h"
#include "Menus.h"
#include "resource.h"

namespace {
const UINT g_mainToolBar[] = {
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR, ID_PROPERTIES,
    ID_UPDATE,   ID_PREVIEW,   ID_SEPARATOR,  ID_APP_ABOUT,
};

const AFX_TOOLBAR_RESOURCE g_mainToolBarResource = {16, 16, g_mainToolBar,
                                                    (int)(sizeof(g_mainToolBar) / sizeof(g_mainToolBar[0]))};

// Drawn by res/make_images.py; bundled by res/mosaiker.qrc.
const AFX_ICON_RESOURCE g_appIcon = {":/mosaiker/icon128_32.png", ":/mosaiker/icon128_16.png"};
const AFX_ICON_RESOURCE g_docIcon = {":/mosaiker/icon129_32.png", ":/mosaiker/icon129_16.png"};

const AFX_RESOURCE g_resources[] = {
    {RT_TOOLBAR, IDR_MAINFRAME, &g_mainToolBarResource},
    {RT_BITMAP, IDR_MAINFRAME, ":/mosaiker/toolbar128.png"},
    {RT_GROUP_ICON, IDR_MAINFRAME, &g_appIcon},
    {RT_GROUP_ICON, IDR_MOSAIKTYPE, &g_docIcon},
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
    AfxRegisterResources(g_resources, (int)(sizeof(g_resources) / sizeof(g_resources[0])));
}
