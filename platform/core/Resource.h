// Resources: the program's strings, menus, accelerators, dialog templates,
// toolbars, bitmaps, icons and cursors as data. The resource layer (res/)
// registers its tables at start-up; every loader finds its resource here by
// type and id, as FindResource finds one in a module's image, so a missing
// id fails the same way everywhere: the loader returns its failure value
// and the last error is ERROR_RESOURCE_NAME_NOT_FOUND (1814).
#pragma once

#include "String.h"
#include "Types.h"

struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

#define MAKEINTRESOURCE(i) ((LPCTSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

// Resource types, and what the data of an entry of each type is.
#define RT_BITMAP MAKEINTRESOURCE(2)        // LPCTSTR: the image file (a Qt resource path)
#define RT_MENU MAKEINTRESOURCE(4)          // AFX_MENU_RESOURCE (Menu.h)
#define RT_DIALOG MAKEINTRESOURCE(5)        // DLGTEMPLATE_ (DialogTemplate.h)
#define RT_STRING MAKEINTRESOURCE(6)        // LPCTSTR: the string itself
#define RT_ACCELERATOR MAKEINTRESOURCE(9)   // AFX_ACCEL_RESOURCE (Accel.h)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12) // AFX_CURSOR_RESOURCE (Cursor.h)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)   // AFX_ICON_RESOURCE (Cursor.h)
#define RT_TOOLBAR MAKEINTRESOURCE(241)     // AFX_TOOLBAR_RESOURCE (ControlBars.h)

struct AFX_RESOURCE {
    LPCTSTR lpszType; // RT_*
    UINT nID;
    const void* pData; // the type's data, as listed above
};

// Adds a table of resources (it stays the caller's and must outlive its
// registration). Among tables holding the same type and id, the one
// registered last wins, so a test can stand in for a resource; a table
// registered again keeps its place.
void AfxRegisterResources(const AFX_RESOURCE* pTable, int nCount);
// Takes a table out again.
void AfxUnregisterResources(const AFX_RESOURCE* pTable);

// Resources live in the program itself, so every lookup names one module.
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

// Like FindResource, LoadResource and LockResource in one: the data of the
// resource, or null with ERROR_RESOURCE_NAME_NOT_FOUND. Resources are named
// by number (MAKEINTRESOURCE) only; a name given as text is never found.
const void* AfxFindResourceData(LPCTSTR lpszName, LPCTSTR lpszType);

// String nID of the string table in the user's language (see AfxTranslate,
// context "Strings"), or an empty string with ERROR_RESOURCE_NAME_NOT_FOUND.
CString AfxLoadString(UINT nID);
// String nID as it reads for the count n: its plural form for n in the user's
// language (English where that has none), each "%n" replaced by n, as
// QCoreApplication::translate gives it with n. Such strings are marked with
// QT_TRANSLATE_N_NOOP.
CString AfxLoadString(UINT nID, int n);
BOOL AfxHasString(UINT nID);

// Like AfxFormatString1 and AfxFormatString2: string nIDS with each "%1"
// (and "%2") replaced by lpsz1 (and lpsz2). The inserted texts are not looked
// into again, so a "%2" in a path stays as it is. A missing string gives "".
void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
// The same for "%1" to "%9" from an array of nString texts.
void AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString);
// AfxFormatStrings of the form of string nIDS for the count n (AfxLoadString(nIDS, n)).
void AfxFormatPluralStrings(CString& rString, UINT nIDS, int n, LPCTSTR const* rglpsz, int nString);

// The text in the user's language: its translation in lpszContext when an
// installed QTranslator has one, otherwise the text itself, byte for byte.
// The loaders of strings, menus and dialog templates pass their texts through
// it (contexts "Strings", "Menus" and "Dialogs"), and so do the texts the
// layer writes itself ("Platform"); lupdate finds the literal texts of its
// calls and of QT_TRANSLATE_NOOP in the resource tables.
CString AfxTranslate(LPCTSTR lpszContext, LPCTSTR lpszText);

// The translations in the user's language (QLocale's UI languages, first
// match wins), as a program loads its resources of that language: the
// program's own from lpszFolder (lpszName "_" language ".qm"), and Qt's own
// texts (the buttons of message boxes, the file dialog) from Qt's
// translations folder. The English plural forms of the texts that count
// (lpszName "_en.qm" from lpszFolder) are installed whatever the language,
// asked last. Replaces the translations installed by an earlier
// call. Needs the application object; TRUE when the program's own texts have
// a translation for the language.
BOOL AfxInstallTranslations(LPCTSTR lpszName, LPCTSTR lpszFolder);
// Takes the translations AfxInstallTranslations installed out again.
void AfxRemoveTranslations();
