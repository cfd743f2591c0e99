#include "Dialogs.h"

#include "Cursor.h"
#include "DialogTemplate.h"
#include "ListView.h"
#include "Progress.h"
#include "resource.h"

#include "HandCursor.xpm"

namespace {
#define CHILD (WS_CHILD | WS_VISIBLE)
#define PAGE_STYLE (WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT)

// The name and the two link labels are wider than the classic layout had
// them (55, 75 and 90 units), so that their texts show whole; the links
// reach the dialog's right edge.
const DLGITEMTEMPLATE_ g_aboutItems[] = {
    {"Static", IDC_STATIC, "#128", CHILD | SS_ICON, 0, 11, 17, 20, 20},
    {"Static", IDC_STATIC, "Mosaiker Version 1.0", CHILD | SS_LEFT | SS_NOPREFIX, 0, 40, 10, 119, 8},
    {"Static", IDC_STATIC, "Copyright (C) 2026 The Mosaiker developers", CHILD | SS_LEFT, 0, 40, 25, 147, 8},
    {"Button", IDOK, "OK", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 178, 7, 50, 14},
    {"Static", IDC_STATIC, "Author:", CHILD | SS_RIGHT, 0, 40, 40, 67, 8},
    {"Static", IDC_STATIC, "Home page:", CHILD | SS_RIGHT, 0, 46, 50, 61, 8},
    {"Static", IDC_STATIC, "Send e-mail message:", CHILD | SS_RIGHT, 0, 36, 59, 71, 8},
    {"Static", IDC_STATIC, "The Mosaiker developers", CHILD | SS_LEFT, 0, 120, 40, 100, 8},
    {"Static", IDC_HOME_PAGE, "https://www.example.org/mosaiker", CHILD | SS_LEFT | SS_NOTIFY, 0, 120, 49,
     115, 8},
    {"Static", IDC_MAIL, "mailto:mosaiker@example.org", CHILD | SS_LEFT | SS_NOTIFY, 0, 120, 59, 115, 8},
    {"Static", IDC_STATIC, "", CHILD | SS_BLACKRECT, 0, 7, 37, 221, 1},
};

const DLGITEMTEMPLATE_ g_progressItems[] = {
    {PROGRESS_CLASS, IDC_PROGRESS, "Progress1", CHILD | WS_BORDER, 0, 1, 1, 235, 8},
};

const DLGITEMTEMPLATE_ g_sourceItems[] = {
    {"Static", IDC_STATIC, "&Folder:", CHILD | SS_RIGHT, WS_EX_TRANSPARENT, 13, 7, 30, 10},
    {"Edit", IDC_FOLDER, "", CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 47, 7, 130, 12},
    {"Button", IDC_BROWSE, "...", CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0, 179, 7, 14,
     13},
    {"Static", IDC_STATIC, "&Extensions:", CHILD | SS_RIGHT, WS_EX_TRANSPARENT, 7, 20, 36, 10},
    {"Edit", IDC_EXTENSIONS, "", CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 47, 20, 130, 12},
    {"Button", IDC_SUBFOLDERS, "Include &subfolders:", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 0,
     103, 33, 74, 11},
    // Below the subfolders box, a row left free for a second check box.
    {"Static", IDC_STATIC, "Keep the &last", CHILD | SS_RIGHT, WS_EX_TRANSPARENT, 7, 63, 50, 10},
    {"Edit", IDC_KEEP_RUNS, "", CHILD | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, 61, 61, 20, 12},
    {"Static", IDC_STATIC, "updates for Undo", CHILD | SS_LEFT, WS_EX_TRANSPARENT, 85, 63, 92, 10},
};

const DLGITEMTEMPLATE_ g_scriptsItems[] = {
    {WC_LISTVIEW, IDC_SCRIPTS_LIST, "", CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT, 0, 7, 7, 198, 80},
};

#define ITEMS(a) a, (int)(sizeof(a) / sizeof(a[0]))

const DLGTEMPLATE_ g_dialogs[] = {
    {IDD_ABOUTBOX, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 235, 76, "About Mosaiker",
     8, "MS Sans Serif", ITEMS(g_aboutItems)},
    {IDD_PROGRESS_BAR, WS_CHILD | DS_SETFONT, 237, 10, "", 8, "MS Sans Serif", ITEMS(g_progressItems)},
    {IDD_SOURCE_PAGE, PAGE_STYLE, 200, 80, "Source", 8, "MS Sans Serif", ITEMS(g_sourceItems)},
    {IDD_SCRIPTS_PAGE, PAGE_STYLE, 212, 95, "Scripts", 8, "MS Sans Serif", ITEMS(g_scriptsItems)},
};
} // namespace

void ResRegisterDialogs()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AfxRegisterDialogTemplates(ITEMS(g_dialogs));
    // The hot spot is the tip of the pointing finger.
    AfxRegisterCursorImage(IDC_HAND_CURSOR, hand_cursor_xpm, 12, 1);
}
