// Resource ids of Mosaiker.
#pragma once

#include "AfxRes.h"

// Main frame, document template, icons, toolbar, accelerators, menus.
#define IDR_MAINFRAME 128
#define IDR_MOSAIKTYPE 129
#define IDR_SCRIPTS_MENU 134
#define IDR_VIEW_MENU 137
#define IDC_HAND_CURSOR 136

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDS_PROPERTIES_CAPTION 102
#define IDD_PROGRESS_BAR 103
#define IDD_SOURCE_PAGE 109
#define IDD_SCRIPTS_PAGE 110

// Strings of the Source and Scripts pages.
#define IDS_SOURCE_FILTER 200
#define IDS_SCRIPT_FILTER 201
#define IDS_COLUMN_FILE 202
#define IDS_COLUMN_BEGIN 203
#define IDS_COLUMN_END 204
#define IDS_COLUMN_PATH 205
#define IDS_SCRIPT_NO_MARKS 206
#define IDS_SCRIPT_UNREADABLE 207
#define IDS_SCRIPT_IS_FOLDER 208
#define IDS_SCRIPT_NOT_REGULAR 209
#define IDS_ERROR_CODE 210
#define IDS_MISSING_SCRIPTS 211
#define IDS_CONFIRM_DELETE 212

// Controls.
#define IDC_EXTENSIONS 1000
#define IDC_FOLDER 1001
#define IDC_BROWSE 1003
#define IDC_SUBFOLDERS 1008
#define IDC_SCRIPTS_LIST 1009
#define IDC_HOME_PAGE 1011
#define IDC_MAIL 1012
#define IDC_PROGRESS 1015
#define IDC_KEEP_LINE_ENDS 1021
#define IDC_KEEP_RUNS 1020

// Commands of the system.
#define ID_PROPERTIES 32771
#define ID_SCRIPT_ADD 32773
#define ID_SCRIPT_REPLACE 32774
#define ID_SCRIPT_DELETE 32775
#define ID_SCRIPT_UPDATE_ALL 32776
#define ID_UPDATE 32778

// Messages from the update run to the main window.
#define WM_PROGRESS_START (WM_USER + 110)
#define WM_PROGRESS_STEP (WM_USER + 120)
#define WM_PROGRESS_END (WM_USER + 130)
