#include "Dialogs.h"

#include <QtGlobal>

#include "Cursor.h"
#include "DialogTemplate.h"
#include "ListView.h"
#include "Progress.h"
#include "RichEdit.h"
#include "resource.h"

#include "HandCursor.xpm"

// The captions and control texts are marked for lupdate (context "Dialogs");
// the dialogs show them in the user's language. An icon's text names its
// resource, and a progress bar shows no text: they are not marked.
namespace {
#define CHILD (WS_CHILD | WS_VISIBLE)
#define PAGE_STYLE (WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT)

// The name and the two link labels are wider than the classic layout had
// them (55, 75 and 90 units), so that their texts show whole; the links
// reach the dialog's right edge.
const DLGITEMTEMPLATE_ g_aboutItems[] = {
    {"Static", IDC_STATIC, "#128", CHILD | SS_ICON, 0, 11, 17, 20, 20},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "Mosaiker Version 1.0"),
     CHILD | SS_LEFT | SS_NOPREFIX, 0, 40, 10, 119, 8},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "Copyright (C) 2026 The Mosaiker developers"),
     CHILD | SS_LEFT, 0, 40, 25, 147, 8},
    {"Button", IDOK, QT_TRANSLATE_NOOP("Dialogs", "OK"), CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 178, 7, 50,
     14},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "Author:"), CHILD | SS_RIGHT, 0, 40, 40, 67, 8},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "Home page:"), CHILD | SS_RIGHT, 0, 46, 50, 61, 8},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "Send e-mail message:"), CHILD | SS_RIGHT, 0, 36, 59,
     71, 8},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "The Mosaiker developers"), CHILD | SS_LEFT, 0, 120,
     40, 100, 8},
    {"Static", IDC_HOME_PAGE, QT_TRANSLATE_NOOP("Dialogs", "https://www.example.org/mosaiker"),
     CHILD | SS_LEFT | SS_NOTIFY, 0, 120, 49, 115, 8},
    {"Static", IDC_MAIL, QT_TRANSLATE_NOOP("Dialogs", "mailto:mosaiker@example.org"),
     CHILD | SS_LEFT | SS_NOTIFY, 0, 120, 59, 115, 8},
    {"Static", IDC_STATIC, "", CHILD | SS_BLACKRECT, 0, 7, 37, 221, 1},
};

// The Cancel button beside the bar stops the update between two pages.
const DLGITEMTEMPLATE_ g_progressItems[] = {
    {PROGRESS_CLASS, IDC_PROGRESS, "Progress1", CHILD | WS_BORDER, 0, 1, 3, 190, 8},
    {"Button", ID_CANCEL_UPDATE, QT_TRANSLATE_NOOP("Dialogs", "Cancel"), CHILD | BS_PUSHBUTTON, 0, 194, 1, 42,
     12},
};

// The pages an update would change, fail or warn of; the selected page's
// difference and warnings below. The dialog lays its controls out again when
// it is resized (CPreviewDlg::OnSize), the list and the difference in a
// splitter that divides the room between them.
const DLGITEMTEMPLATE_ g_previewItems[] = {
    {WC_LISTVIEW, IDC_PREVIEW_PAGES, "",
     CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 7, 7, 406, 96},
    {RICHEDIT_CLASS, IDC_PREVIEW_DIFF, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
     0, 7, 107, 406, 94},
    {RICHEDIT_CLASS, IDC_PREVIEW_WARNINGS, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 7, 205, 406, 30},
    {"Static", IDC_PREVIEW_SUMMARY, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 7, 239, 406, 9},
    {"Button", IDC_REPLACE_UNLIKE, QT_TRANSLATE_NOOP("Dialogs", "&Replace unlike blocks too"),
     CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 253, 150, 10},
    {"Button", IDC_PREVIEW_THREE_WAY, QT_TRANSLATE_NOOP("Dialogs", "&Hand Edits..."),
     CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 255, 251, 50, 14},
    {"Button", IDOK, QT_TRANSLATE_NOOP("Dialogs", "&Update"), CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 309, 251,
     50, 14},
    {"Button", IDCANCEL, QT_TRANSLATE_NOOP("Dialogs", "Close"), CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 363,
     251, 50, 14},
};

// The groups of blocks the pages share; the chosen group's versions (with
// the text with {{root}} first when there is one); the chosen version's text
// and where the others differ from it, side by side. Laid out again when
// the dialog is resized (CFindBlocksDlg::OnSize).
const DLGITEMTEMPLATE_ g_findBlocksItems[] = {
    {"Static", IDC_BLOCKS_SUMMARY, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 7, 7, 446, 9},
    {WC_LISTVIEW, IDC_BLOCKS_LIST, "",
     CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 7, 19, 446, 90},
    {WC_LISTVIEW, IDC_BLOCKS_VERSIONS, "",
     CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 7, 113, 446, 52},
    {RICHEDIT_CLASS, IDC_BLOCKS_TEXT, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
     0, 7, 169, 221, 104},
    {RICHEDIT_CLASS, IDC_BLOCKS_VARIANTS, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
     0, 232, 169, 221, 104},
    {"Button", IDC_MAKE_SCRIPT, QT_TRANSLATE_NOOP("Dialogs", "&Make Script..."),
     CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 343, 279, 56, 14},
    {"Button", IDCANCEL, QT_TRANSLATE_NOOP("Dialogs", "Close"), CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 403,
     279, 50, 14},
};

// A block edited by hand: what was written there, what the page holds now
// and what its script holds now, side by side, a row for each line of the
// three lined up; Take into the Script makes the page's text the script's.
const DLGITEMTEMPLATE_ g_threeWayItems[] = {
    {"Static", IDC_THREE_WAY_TITLE, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 7, 7, 486, 9},
    {"Static", IDC_THREE_WAY_WRITTEN_CAPTION, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 7, 20, 158, 9},
    {"Static", IDC_THREE_WAY_PAGE_CAPTION, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 171, 20, 158, 9},
    {"Static", IDC_THREE_WAY_SCRIPT_CAPTION, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 335, 20, 158, 9},
    {RICHEDIT_CLASS, IDC_THREE_WAY_WRITTEN, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
     0, 7, 31, 158, 170},
    {RICHEDIT_CLASS, IDC_THREE_WAY_PAGE, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
     0, 171, 31, 158, 170},
    {RICHEDIT_CLASS, IDC_THREE_WAY_SCRIPT, "",
     CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
     0, 335, 31, 158, 170},
    {"Static", IDC_THREE_WAY_NOTE, "", CHILD | SS_LEFT | SS_NOPREFIX, 0, 7, 205, 486, 18},
    {"Button", IDC_THREE_WAY_NEXT, QT_TRANSLATE_NOOP("Dialogs", "&Next Block"),
     CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 229, 60, 14},
    {"Button", IDC_TAKE_INTO_SCRIPT, QT_TRANSLATE_NOOP("Dialogs", "&Take into the Script"),
     CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 349, 229, 90, 14},
    {"Button", IDCANCEL, QT_TRANSLATE_NOOP("Dialogs", "Close"), CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 443,
     229, 50, 14},
};

const DLGITEMTEMPLATE_ g_sourceItems[] = {
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "&Folder:"), CHILD | SS_RIGHT, WS_EX_TRANSPARENT, 13,
     7, 30, 10},
    {"Edit", IDC_FOLDER, "", CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 47, 7, 130, 12},
    {"Button", IDC_BROWSE, QT_TRANSLATE_NOOP("Dialogs", "..."),
     CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0, 179, 7, 14, 13},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "&Extensions:"), CHILD | SS_RIGHT, WS_EX_TRANSPARENT,
     7, 20, 36, 10},
    {"Edit", IDC_EXTENSIONS, "", CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 47, 20, 130, 12},
    {"Button", IDC_SUBFOLDERS, QT_TRANSLATE_NOOP("Dialogs", "Include &subfolders:"),
     CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, 103, 33, 74, 11},
    // Below the subfolders box, its box in line with theirs.
    {"Button", IDC_KEEP_LINE_ENDS, QT_TRANSLATE_NOOP("Dialogs", "&Keep each page's line ends"),
     CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, 47, 47, 130, 11},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "Keep the &last"), CHILD | SS_RIGHT,
     WS_EX_TRANSPARENT, 7, 63, 50, 10},
    {"Edit", IDC_KEEP_RUNS, "", CHILD | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, 61, 61, 20, 12},
    {"Static", IDC_STATIC, QT_TRANSLATE_NOOP("Dialogs", "updates for Undo"), CHILD | SS_LEFT,
     WS_EX_TRANSPARENT, 85, 63, 92, 10},
    {"Button", IDC_FOLLOW_LINKS_OUT, QT_TRANSLATE_NOOP("Dialogs", "Follow links &out of the source folder"),
     CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, 7, 77, 170, 11},
    // Says so while the Folder box names something that is no folder.
    {"Static", IDC_FOLDER_WARNING, "", CHILD | SS_LEFT | SS_NOPREFIX, WS_EX_TRANSPARENT, 7, 94, 258, 20},
};

// The list shows the stored order, top first: the upper of two equally like
// scripts wins. The buttons beside it do what its context menu does, and the
// page lays both out again when the sheet is resized (CPropPage2::OnSize).
#define SCRIPT_BUTTON (CHILD | WS_TABSTOP | BS_PUSHBUTTON)
const DLGITEMTEMPLATE_ g_scriptsItems[] = {
    {WC_LISTVIEW, IDC_SCRIPTS_LIST, "", CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 7,
     7, 196, 111},
    {"Button", ID_SCRIPT_ADD, QT_TRANSLATE_NOOP("Dialogs", "A&dd..."), SCRIPT_BUTTON, 0, 209, 7, 56, 14},
    {"Button", ID_SCRIPT_REPLACE, QT_TRANSLATE_NOOP("Dialogs", "&Replace..."), SCRIPT_BUTTON, 0, 209, 24, 56,
     14},
    {"Button", ID_SCRIPT_DELETE, QT_TRANSLATE_NOOP("Dialogs", "De&lete"), SCRIPT_BUTTON, 0, 209, 41, 56, 14},
    {"Button", ID_SCRIPT_MOVE_UP, QT_TRANSLATE_NOOP("Dialogs", "Move &Up"), SCRIPT_BUTTON, 0, 209, 62, 56,
     14},
    {"Button", ID_SCRIPT_MOVE_DOWN, QT_TRANSLATE_NOOP("Dialogs", "Move Do&wn"), SCRIPT_BUTTON, 0, 209, 79, 56,
     14},
    {"Button", ID_SCRIPT_UPDATE_ALL, QT_TRANSLATE_NOOP("Dialogs", "Upda&te all"), SCRIPT_BUTTON, 0, 209, 104,
     56, 14},
};

#define ITEMS(a) a, (int)(sizeof(a) / sizeof(a[0]))

const DLGTEMPLATE_ g_aboutBox = {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                 235,
                                 76,
                                 QT_TRANSLATE_NOOP("Dialogs", "About Mosaiker"),
                                 8,
                                 "MS Sans Serif",
                                 ITEMS(g_aboutItems)};
const DLGTEMPLATE_ g_progressBar = {WS_CHILD | DS_SETFONT, 237, 14, "", 8, "MS Sans Serif",
                                    ITEMS(g_progressItems)};
const DLGTEMPLATE_ g_preview = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                420,
                                272,
                                QT_TRANSLATE_NOOP("Dialogs", "Preview Update"),
                                8,
                                "MS Sans Serif",
                                ITEMS(g_previewItems)};
const DLGTEMPLATE_ g_findBlocks = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                   460,
                                   300,
                                   QT_TRANSLATE_NOOP("Dialogs", "Find Shared Blocks"),
                                   8,
                                   "MS Sans Serif",
                                   ITEMS(g_findBlocksItems)};
const DLGTEMPLATE_ g_threeWay = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                 500,
                                 250,
                                 QT_TRANSLATE_NOOP("Dialogs", "Edited by Hand"),
                                 8,
                                 "MS Sans Serif",
                                 ITEMS(g_threeWayItems)};
const DLGTEMPLATE_ g_sourcePage = {
    PAGE_STYLE, 272, 125, QT_TRANSLATE_NOOP("Dialogs", "Source"), 8, "MS Sans Serif", ITEMS(g_sourceItems)};
const DLGTEMPLATE_ g_scriptsPage = {
    PAGE_STYLE, 272, 125, QT_TRANSLATE_NOOP("Dialogs", "Scripts"), 8, "MS Sans Serif", ITEMS(g_scriptsItems)};

// The hot spot is the tip of the pointing finger.
const AFX_CURSOR_RESOURCE g_handCursor = {hand_cursor_xpm, 12, 1};

const AFX_RESOURCE g_resources[] = {
    {RT_DIALOG, IDD_ABOUTBOX, &g_aboutBox},      {RT_DIALOG, IDD_PROGRESS_BAR, &g_progressBar},
    {RT_DIALOG, IDD_SOURCE_PAGE, &g_sourcePage}, {RT_DIALOG, IDD_SCRIPTS_PAGE, &g_scriptsPage},
    {RT_DIALOG, IDD_PREVIEW, &g_preview},        {RT_GROUP_CURSOR, IDC_HAND_CURSOR, &g_handCursor},
    {RT_DIALOG, IDD_FIND_BLOCKS, &g_findBlocks}, {RT_DIALOG, IDD_THREE_WAY, &g_threeWay},
};
} // namespace

void ResRegisterDialogs()
{
    AfxRegisterResources(ITEMS(g_resources));
}
