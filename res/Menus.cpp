/*
 * Holds the window's menus and its keyboard shortcuts as constant tables and hands them to the
 * resource registry in one call. Each table is wrapped in a descriptor of address and count, and
 * g_resources ties each descriptor to a type and an id. Menu items and keys meet only in the
 * command ids they share, so a command's shortcut is written twice: as text after the tab in its
 * item, and as an entry in g_mainAccelerators.
 */
#include "Menus.h"

#include <QtGlobal>

#include "Accel.h"
#include "Menu.h"
#include "resource.h"

namespace {
// Each popup's items are indented under it, as in a resource script. The
// texts are marked for lupdate (context "Menus"); LoadMenu gives them in the
// user's language.
// clang-format off
#define SEPARATOR {MF_SEPARATOR, 0, nullptr}

// The array is flat: the flags make the tree, not the indentation. MF_POPUP opens a popup, and
// MF_END marks the last item of its level, so Exit ends File and Help, with both flags, ends the
// menu bar. An item added after the last one must take MF_END over from it.
const AFX_MENU_ITEM g_mainMenu[] = {
    {MF_POPUP, 0, QT_TRANSLATE_NOOP("Menus", "&File")},
        {0, ID_FILE_OPEN, QT_TRANSLATE_NOOP("Menus", "&Open Site...\tCtrl+O")},
        {0, ID_FILE_CLOSE, QT_TRANSLATE_NOOP("Menus", "&Close Site")},
        SEPARATOR,
        {0, ID_FILE_PRINT, QT_TRANSLATE_NOOP("Menus", "&Print...\tCtrl+P")},
        {0, ID_FILE_PRINT_PREVIEW, QT_TRANSLATE_NOOP("Menus", "Print Pre&view")},
        SEPARATOR,
        // The recent sites take this item's place once there are some.
        {0, ID_FILE_MRU_FILE1, QT_TRANSLATE_NOOP("Menus", "Recent &Site")},
        SEPARATOR,
        {MF_END, ID_APP_EXIT, QT_TRANSLATE_NOOP("Menus", "E&xit\tCtrl+Q")},
    {MF_POPUP, 0, QT_TRANSLATE_NOOP("Menus", "&Edit")},
        {0, ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Menus", "&Undo\tCtrl+Z")},
        SEPARATOR,
        {0, ID_EDIT_CUT, QT_TRANSLATE_NOOP("Menus", "Cu&t\tCtrl+X")},
        {0, ID_EDIT_COPY, QT_TRANSLATE_NOOP("Menus", "&Copy\tCtrl+C")},
        {MF_END, ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Menus", "&Paste\tCtrl+V")},
    {MF_POPUP, 0, QT_TRANSLATE_NOOP("Menus", "&View")},
        {0, ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("Menus", "&Toolbar")},
        {MF_END, ID_VIEW_STATUS_BAR, QT_TRANSLATE_NOOP("Menus", "&Status Bar")},
    {MF_POPUP, 0, QT_TRANSLATE_NOOP("Menus", "&Options")},
        {0, ID_PROPERTIES, QT_TRANSLATE_NOOP("Menus", "&Properties...")},
        SEPARATOR,
        {0, ID_PREVIEW, QT_TRANSLATE_NOOP("Menus", "Pre&view...\tShift+F5")},
        {MF_END, ID_UPDATE, QT_TRANSLATE_NOOP("Menus", "&Update\tF5")},
    {MF_POPUP, 0, QT_TRANSLATE_NOOP("Menus", "&Tools")},
        {MF_END, ID_FIND_BLOCKS, QT_TRANSLATE_NOOP("Menus", "Find Shared &Blocks...")},
    {MF_POPUP | MF_END, 0, QT_TRANSLATE_NOOP("Menus", "&Help")},
        {MF_END, ID_APP_ABOUT, QT_TRANSLATE_NOOP("Menus", "&About Mosaiker...")},
};

// The single popup at the top is a holder: the commands lie one level down, in its first submenu.
const AFX_MENU_ITEM g_scriptsMenu[] = {
    {MF_POPUP | MF_END, 0, QT_TRANSLATE_NOOP("Menus", "ShortCut")},
        {0, ID_SCRIPT_ADD, QT_TRANSLATE_NOOP("Menus", "&Add...")},
        SEPARATOR,
        {0, ID_SCRIPT_REPLACE, QT_TRANSLATE_NOOP("Menus", "&Replace...")},
        {0, ID_SCRIPT_DELETE, QT_TRANSLATE_NOOP("Menus", "&Delete")},
        SEPARATOR,
        {0, ID_SCRIPT_MOVE_UP, QT_TRANSLATE_NOOP("Menus", "Move U&p")},
        {0, ID_SCRIPT_MOVE_DOWN, QT_TRANSLATE_NOOP("Menus", "Move Dow&n")},
        SEPARATOR,
        {MF_END, ID_SCRIPT_UPDATE_ALL, QT_TRANSLATE_NOOP("Menus", "&Update all")},
};

// Texts equal to the main menu's share one translation, being in the same context; "&Exit" differs
// from "E&xit" there and needs its own.
const AFX_MENU_ITEM g_viewMenu[] = {
    {MF_POPUP | MF_END, 0, QT_TRANSLATE_NOOP("Menus", "Shortcut")},
        {0, ID_PROPERTIES, QT_TRANSLATE_NOOP("Menus", "&Properties...")},
        {0, ID_PREVIEW, QT_TRANSLATE_NOOP("Menus", "Pre&view...\tShift+F5")},
        {0, ID_UPDATE, QT_TRANSLATE_NOOP("Menus", "&Update\tF5")},
        SEPARATOR,
        {MF_END, ID_APP_EXIT, QT_TRANSLATE_NOOP("Menus", "&Exit\tCtrl+Q")},
};

// clang-format on

#define ITEMS(a) a, (int)(sizeof(a) / sizeof(a[0]))

// The count takes in popup headers and separators as well as commands: g_scriptsMenu gives 10,
// g_viewMenu 6.
const AFX_MENU_RESOURCE g_mainMenuResource = {ITEMS(g_mainMenu)};
const AFX_MENU_RESOURCE g_scriptsMenuResource = {ITEMS(g_scriptsMenu)};
const AFX_MENU_RESOURCE g_viewMenuResource = {ITEMS(g_viewMenu)};

// With FVIRTKEY a letter is a key code, so it must be written as a capital. Undo, Cut, Copy and
// Paste each have two keys. FSHIFT alone tells Preview from Update on F5, and the previous pane
// from the next on F6.
const ACCEL g_mainAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},        {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},       {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},       {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY}, {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},  {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},       {FVIRTKEY, VK_F5, ID_UPDATE},
    {FVIRTKEY | FSHIFT, VK_F5, ID_PREVIEW},         {FVIRTKEY, VK_ESCAPE, ID_CANCEL_UPDATE},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},      {FVIRTKEY | FCONTROL, 'Q', ID_APP_EXIT},
};

const AFX_ACCEL_RESOURCE g_mainAcceleratorsResource = {ITEMS(g_mainAccelerators)};

// The main menu and the accelerators share IDR_MAINFRAME, and the type tells them apart. The type
// must also fit the descriptor pointed at, since one field takes both kinds.
const AFX_RESOURCE g_resources[] = {
    {RT_MENU, IDR_MAINFRAME, &g_mainMenuResource},
    {RT_MENU, IDR_SCRIPTS_MENU, &g_scriptsMenuResource},
    {RT_MENU, IDR_VIEW_MENU, &g_viewMenuResource},
    {RT_ACCELERATOR, IDR_MAINFRAME, &g_mainAcceleratorsResource},
};
} // namespace

void ResRegisterMenus()
{
    // The count comes from the array, so a new row in g_resources is registered without a change
    // here.
    AfxRegisterResources(ITEMS(g_resources));
}
