// The modal-UI seam: message boxes, beeps and opening a link go through one
// backend. The console backend writes boxes to stderr; the window program
// installs a backend that shows real dialogs; tests install one that records
// what was shown and answers.
#pragma once

#include "String.h"
#include "Types.h"

class CModalUI {
public:
    virtual ~CModalUI() = default;
    // Returns the button chosen (IDOK, IDYES, IDNO ...).
    virtual int MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) = 0;
    virtual void MessageBeep(UINT uType) = 0;
    // Opens a link text (a web address, a mailto: link) with the desktop's program.
    virtual BOOL OpenLink(LPCTSTR lpszLink) = 0;
    // Runs a file dialog (bOpen: Open, else Save As) that starts in
    // lpszInitialDir. lpszFilter is in the class library's syntax
    // ("Name|patterns|...||"), dwFlags the OFN_* flags. IDOK with the chosen
    // file's full path in rPath, else IDCANCEL and rPath untouched. When the
    // flags allow several files (OFN_ALLOWMULTISELECT) and several are chosen,
    // rPath holds their folder, then each name in the order picked, each
    // ended by a NUL, as Windows fills the dialog's buffer.
    virtual int FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir,
                           LPCTSTR lpszFileName, DWORD dwFlags, CString& rPath)
    {
        return IDCANCEL;
    }
};

// The answer to a box no one can see: a question's negative button (No or
// Cancel), so nothing is ever removed without a person saying so; else OK.
int AfxUnattendedAnswer(UINT nType);

// Writes "caption: text" to stderr and answers as AfxUnattendedAnswer.
class CConsoleModalUI : public CModalUI {
public:
    int MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override;
    void MessageBeep(UINT uType) override;
    BOOL OpenLink(LPCTSTR lpszLink) override;
    // No one can answer: always IDCANCEL.
    int FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir, LPCTSTR lpszFileName,
                   DWORD dwFlags, CString& rPath) override;
};

// The backend in use (the console one until another is installed). Returns
// the previous backend; the caller keeps ownership of both.
CModalUI* AfxSetModalUI(CModalUI* pUI);
CModalUI* AfxGetModalUI();

// Like the Windows calls, through the backend.
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
BOOL MessageBeep(UINT uType);
#define SE_ERR_NOASSOC 31
// Like ShellExecute for the "open" verb: opens the file or link text. Returns
// a value above 32 on success.
HANDLE ShellExecute(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                    int nShowCmd);
