// The window program's backend of the modal-UI seam: real Qt dialogs.
#pragma once

#include <QList>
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
    // Qt's own QFileDialog (the same on every desktop), with the filters of
    // lpszFilter named and matched as the system's dialog does it.
    int FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir, LPCTSTR lpszFileName,
                   DWORD dwFlags, CString& rPath) override;
};

// One filter of a class-library filter string ("Name|patterns|...||"): its
// name, which the filter box shows as it stands, and its patterns.
struct AFX_FILE_FILTER {
    QString strName;
    QStringList patterns; // the patterns text split at ";"
};
QList<AFX_FILE_FILTER> AfxParseFileFilter(LPCTSTR lpszFilter);
// Whether a file name matches one of the patterns as the system's file
// dialog matches it: "*" and "?" are wildcards and letters match in either
// case; a pattern ending in "." matches only names without an extension,
// one ending in ".*" names without an extension too (so "*.*" matches every
// name).
BOOL AfxMatchFileFilter(const QStringList& patterns, const QString& strName);
