/*
 * Answers the program's requests for a message box, a beep, an external link and a file dialog
 * with Qt widgets. MessageBox and FileDialog build a dialog on the stack, owned by the widget
 * OwnerWidget finds, run it modally and turn the outcome into Windows ids. FileDialog splits the
 * filter string with AfxParseFileFilter and hands the patterns to a CFileFilterProxy, which asks
 * AfxMatchFileFilter about the files. Exceptions in the dialogs and in OpenLink end there and come
 * back as IDCANCEL or FALSE.
 */
#include "ModalUI_qt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QUrl>

#include "QtWnd.h"

namespace {
// An owner that is passed in yields its top-level window even if hidden; the main window as a
// substitute must be visible. A null result leaves the dialog without a parent.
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
        box.setWindowTitle(
            AfxToQString(lpszCaption ? CString(lpszCaption) : AfxTranslate("Platform", "Error")));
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
        // Pairs Qt's buttons with Windows ids. The order counts: the default button is picked by
        // index, and the last entry answers when no clicked button matches.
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
        // MB_OK lands here, as does a type without a case above. Thus n is at least 1 and
        // buttons[n - 1] below is a filled entry.
        default:
            buttons[n++] = {QMessageBox::Ok, IDOK};
            break;
        }
        QMessageBox::StandardButtons set;
        for (int i = 0; i < n; ++i)
            set |= buttons[i].button;
        box.setStandardButtons(set);
        // MB_DEFBUTTON2 and 3 make the second or third button the default.
        const int nDefault = (int)((nType & MB_DEFMASK) >> 8);
        // MB_DEFBUTTON2 is 0x100, which shifts down to index 1. An index past the set falls back
        // to the first button: MB_YESNO with MB_DEFBUTTON3 gives 2, n is 2, so Yes is the default.
        box.setDefaultButton(buttons[nDefault < n ? nDefault : 0].button);
        // Escape answers Cancel where there is one, else the only button.
        QMessageBox::StandardButton escape = buttons[n - 1].button;
        if ((nType & MB_TYPEMASK) == MB_YESNO)
            escape = QMessageBox::NoButton;
        if (escape != QMessageBox::NoButton)
            box.setEscapeButton(escape);
        box.exec();
        // With no clicked button this is NoButton, which equals no table entry, so the return
        // after the loop gives the answer.
        QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
        for (int i = 0; i < n; ++i)
            if (buttons[i].button == chosen)
                return buttons[i].id;
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : buttons[n - 1].id;
    } catch (...) {
        // Also returned for boxes without a Cancel button, so a caller that tests for IDOK or
        // IDYES does not take a failure for consent.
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
        // fromUserInput supplies a missing scheme. The result tells whether the desktop took the
        // request, not whether a page was loaded.
        QUrl url = QUrl::fromUserInput(AfxToQString(lpszLink));
        return url.isValid() && QDesktopServices::openUrl(url);
    } catch (...) {
        return FALSE;
    }
}

// Takes the parts in pairs. "Text|*.txt|All|*.*||" splits into six parts, the last two empty: the
// loop stores the pairs at 0 and 2 and stops at the empty name at 4. A name without a pattern part
// after it is dropped.
QList<AFX_FILE_FILTER> AfxParseFileFilter(LPCTSTR lpszFilter)
{
    QList<AFX_FILE_FILTER> filters;
    QStringList parts = AfxToQString(lpszFilter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        filters.append(AFX_FILE_FILTER{parts[i], parts[i + 1].split(QLatin1Char(';'))});
    }
    return filters;
}

namespace {
// "*" and "?" over the whole name, letters in either case.
bool MatchWild(const QChar* pat, const QChar* patEnd, const QChar* name, const QChar* nameEnd)
{
    // The place after the latest "*" and the point in the name up to which that star has matched.
    // Going back to the latest star is enough, so no recursion is needed.
    const QChar* starPat = nullptr;
    const QChar* starName = nullptr;
    while (name != nameEnd) {
        if (pat != patEnd && *pat == QLatin1Char('*')) {
            starPat = ++pat;
            starName = name;
        } else if (pat != patEnd &&
                   (*pat == QLatin1Char('?') || pat->toCaseFolded() == name->toCaseFolded())) {
            ++pat;
            ++name;
        } else if (starPat) {
            // Lets the star take one more character and retries. For "*ab" on "aab" the first try
            // fails at the second "a"; the star then takes the first "a" and "ab" fits the rest.
            pat = starPat;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (pat != patEnd && *pat == QLatin1Char('*'))
        ++pat;
    return pat == patEnd;
}

bool MatchWild(const QString& pat, const QString& name)
{
    return MatchWild(pat.constData(), pat.constData() + pat.size(), name.constData(),
                     name.constData() + name.size());
}
} // namespace

BOOL AfxMatchFileFilter(const QStringList& patterns, const QString& strName)
{
    // A dot anywhere counts, so a name that starts with its single dot has an extension here.
    bool noExtension = !strName.contains(QLatin1Char('.'));
    for (const QString& p : patterns) {
        // "*.*" loses its last two characters and "*" is tried on "README". Names with a dot go on
        // to the plain match below.
        if (p.endsWith(QLatin1String(".*")) && noExtension && MatchWild(p.chopped(2), strName))
            return TRUE;
        // "*." is tried as "*", and on names without a dot alone. The continue keeps the pattern,
        // dot included, from the plain match.
        if (p.endsWith(QLatin1Char('.'))) {
            if (noExtension && MatchWild(p.chopped(1), strName))
                return TRUE;
            continue;
        }
        if (MatchWild(p, strName))
            return TRUE;
    }
    return FALSE;
}

namespace {
// The files of the dialog's folders as the filter shown lets them through;
// folders always pass. Qt reads its own patterns from a filter's name and
// only grays what they miss: this proxy decides, and what it lets through
// can be chosen.
class CFileFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetPatterns(const QStringList& patterns)
    {
        // The rows were filtered with the old patterns, so they must be tested again once the new
        // ones are stored.
        m_patterns = patterns;
        invalidateFilter();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The source model marks files that miss Qt's own patterns as disabled; adding the flag
        // back makes every valid row that passed this proxy selectable.
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        return index.isValid() ? f | Qt::ItemIsEnabled : f;
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        QModelIndex index = model->index(row, 0, parent);
        return model->isDir(index) || AfxMatchFileFilter(m_patterns, model->fileName(index));
    }

private:
    QStringList m_patterns;
};
} // namespace

int CQtModalUI::FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir,
                           LPCTSTR lpszFileName, DWORD dwFlags, CString& rPath)
{
    try {
        QFileDialog dialog(OwnerWidget(hOwner));
        // Must come before setProxyModel, which has no effect on a native dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Multiple selection applies to opening; when saving, the flag is ignored.
        bool bMany = bOpen && (dwFlags & 0x00000200); // OFN_ALLOWMULTISELECT
        dialog.setFileMode(bMany   ? QFileDialog::ExistingFiles
                           : bOpen ? QFileDialog::ExistingFile
                                   : QFileDialog::AnyFile);
        QList<AFX_FILE_FILTER> filters = AfxParseFileFilter(lpszFilter);
        if (!filters.isEmpty()) {
            auto* proxy = new CFileFilterProxy(&dialog);
            // This also makes the dialog's file model the proxy's source, so sourceModel is asked
            // for afterwards.
            dialog.setProxyModel(proxy);
            // Makes the model gray the files that miss Qt's patterns instead of removing them;
            // removed rows would not reach the proxy.
            if (auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel()))
                model->setNameFilterDisables(true);
            QStringList names;
            for (const AFX_FILE_FILTER& f : filters)
                names << f.strName;
            dialog.setNameFilters(names);
            // The first filter is the one shown at the start, and filterSelected reports later
            // choices, so its patterns are set by hand.
            proxy->SetPatterns(filters.first().patterns);
            QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                             [proxy, filters, names](const QString& name) {
                                 int i = names.indexOf(name);
                                 if (i >= 0)
                                     proxy->SetPatterns(filters[i].patterns);
                             });
        }
        if (lpszInitialDir && *lpszInitialDir)
            dialog.setDirectory(AfxToQString(lpszInitialDir));
        if (lpszFileName && *lpszFileName)
            dialog.selectFile(AfxToQString(lpszFileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return IDCANCEL;
        QStringList files = dialog.selectedFiles();
        if (files.size() == 1) {
            rPath = AfxFromQString(QDir::toNativeSeparators(files.first()));
            return IDOK;
        }
        // The folder, then each name in the order picked, each ended by a NUL.
        CString strPaths = AfxFromQString(QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath()));
        // Two files x and y picked in /home/a give "/home/a", "x" and "y", each followed by a NUL.
        // A single file took the branch above and is a full path without added NULs.
        strPaths += '\0';
        for (const QString& file : files) {
            strPaths += AfxFromQString(QFileInfo(file).fileName());
            strPaths += '\0';
        }
        // Assigned once the whole list is built, so rPath keeps its old value on cancel or if
        // building the list throws.
        rPath = strPaths;
        return IDOK;
    } catch (...) {
        return IDCANCEL;
    }
}
