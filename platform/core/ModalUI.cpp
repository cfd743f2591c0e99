/*
 * Passes the Windows-style calls to the backend that g_pUI points to. AfxSetModalUI puts the
 * console backend back when given null, so the pointer is never null and the calls use it
 * unchecked.
 */
#include "ModalUI.h"

#include <cstdio>

namespace {
CConsoleModalUI g_consoleUI;
CModalUI* g_pUI = &g_consoleUI;
} // namespace

int AfxUnattendedAnswer(UINT nType)
{
    // The mask drops the icon and default-button bits, so MB_YESNO with an icon still gives IDNO.
    switch (nType & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int CConsoleModalUI::MessageBox(HWND, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    std::fprintf(stderr, "%s %s\n", lpszCaption ? lpszCaption : "", lpszText ? lpszText : "");
    std::fflush(stderr);
    return AfxUnattendedAnswer(nType);
}

void CConsoleModalUI::MessageBeep(UINT)
{
}

BOOL CConsoleModalUI::OpenLink(LPCTSTR)
{
    return FALSE;
}

int CConsoleModalUI::FileDialog(HWND, BOOL, LPCTSTR, LPCTSTR, LPCTSTR, DWORD, CString&)
{
    return IDCANCEL;
}

CModalUI* AfxSetModalUI(CModalUI* pUI)
{
    CModalUI* prev = g_pUI;
    g_pUI = pUI ? pUI : &g_consoleUI;
    return prev;
}

CModalUI* AfxGetModalUI()
{
    return g_pUI;
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    return g_pUI->MessageBox(hWnd, lpText, lpCaption, uType);
}

BOOL MessageBeep(UINT uType)
{
    g_pUI->MessageBeep(uType);
    return TRUE;
}

HANDLE ShellExecute(HWND, LPCTSTR, LPCTSTR lpFile, LPCTSTR, LPCTSTR, int)
{
    // Callers compare with 32: 42 counts as success, SE_ERR_NOASSOC (31) as failure.
    return reinterpret_cast<HANDLE>((uintptr_t)(g_pUI->OpenLink(lpFile) ? 42 : SE_ERR_NOASSOC));
}
