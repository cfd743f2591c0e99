#include "ModalUI_qt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "QtWnd.h"

namespace {
QWidget* OwnerWidget(HWND hOwner)
{
    if (QWidget* w = AfxGetWidget(hOwner))
        return w->window();
    CWinThread* pThread = AfxGetThread();
    CWnd* pMain = pThread ? pThread->GetMainWnd() : nullptr;
    QWidget* w = AfxGetWidget(pMain);
    return w && w->isVisible() ? w : nullptr;
}
} // namespace

int CQtModalUI::MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    try {
        QMessageBox box(OwnerWidget(hOwner));
        box.setText(AfxToQString(lpszText));
        box.setWindowTitle(AfxToQString(lpszCaption ? lpszCaption : "Error"));
        switch (nType & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        struct {
            QMessageBox::StandardButton button;
            int id;
        } buttons[3];
        int n = 0;
        switch (nType & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons[n++] = {QMessageBox::Ok, IDOK};
            buttons[n++] = {QMessageBox::Cancel, IDCANCEL};
            break;
        case MB_YESNOCANCEL:
            buttons[n++] = {QMessageBox::Yes, IDYES};
            buttons[n++] = {QMessageBox::No, IDNO};
            buttons[n++] = {QMessageBox::Cancel, IDCANCEL};
            break;
        case MB_YESNO:
            buttons[n++] = {QMessageBox::Yes, IDYES};
            buttons[n++] = {QMessageBox::No, IDNO};
            break;
        default:
            buttons[n++] = {QMessageBox::Ok, IDOK};
            break;
        }
        QMessageBox::StandardButtons set;
        for (int i = 0; i < n; ++i)
            set |= buttons[i].button;
        box.setStandardButtons(set);
        box.setDefaultButton(buttons[0].button);
        // Escape answers Cancel where there is one, else the only button.
        QMessageBox::StandardButton escape = buttons[n - 1].button;
        if ((nType & MB_TYPEMASK) == MB_YESNO)
            escape = QMessageBox::NoButton;
        if (escape != QMessageBox::NoButton)
            box.setEscapeButton(escape);
        box.exec();
        QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
        for (int i = 0; i < n; ++i)
            if (buttons[i].button == chosen)
                return buttons[i].id;
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : buttons[n - 1].id;
    } catch (...) {
        return IDCANCEL;
    }
}

void CQtModalUI::MessageBeep(UINT)
{
    QApplication::beep();
}

BOOL CQtModalUI::OpenLink(LPCTSTR lpszLink)
{
    try {
        QUrl url = QUrl::fromUserInput(AfxToQString(lpszLink));
        return url.isValid() && QDesktopServices::openUrl(url);
    } catch (...) {
        return FALSE;
    }
}

QStringList AfxQtNameFilters(LPCTSTR lpszFilter)
{
    QStringList filters;
    QStringList parts = AfxToQString(lpszFilter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // Qt reads the patterns from the name's last parentheses, split by
        // spaces: the name's own "(*.js;*.vbs)" gives way to ours.
        QString name = parts[i];
        int open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        // "*.*" matches every file, names without a dot included, as "*" does for Qt.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'));
        for (QString& p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

int CQtModalUI::FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir,
                           LPCTSTR lpszFileName, DWORD, CString& rPath)
{
    try {
        QFileDialog dialog(OwnerWidget(hOwner));
        dialog.setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        QStringList filters = AfxQtNameFilters(lpszFilter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (lpszInitialDir && *lpszInitialDir)
            dialog.setDirectory(AfxToQString(lpszInitialDir));
        if (lpszFileName && *lpszFileName)
            dialog.selectFile(AfxToQString(lpszFileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return IDCANCEL;
        rPath = AfxFromQString(QDir::toNativeSeparators(dialog.selectedFiles().first()));
        return IDOK;
    } catch (...) {
        return IDCANCEL;
    }
}
