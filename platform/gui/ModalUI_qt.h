// The window program's backend of the modal-UI seam: real Qt dialogs.
#pragma once

#include <QStringList>

#include "ModalUI.h"

class CQtModalUI : public CModalUI {
public:
    // A QMessageBox with the icon and buttons of nType, owned by hOwner's
    // window (else the main window); the button chosen as IDOK, IDYES ...
    int MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override;
    void MessageBeep(UINT uType) override;
    // QDesktopServices::openUrl: a web address or a mailto: link.
    BOOL OpenLink(LPCTSTR lpszLink) override;
    // A QFileDialog with the filters of lpszFilter.
    int FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir, LPCTSTR lpszFileName,
                   DWORD dwFlags, CString& rPath) override;
};

// The filters of a class-library filter string ("Name|patterns|...||") as
// Qt name filters ("Name (p1 p2)"), in order; a name that lists its
// patterns in parentheses shows them once.
QStringList AfxQtNameFilters(LPCTSTR lpszFilter);
