// The data folder on QStandardPaths. AppDataLocation is formed from the
// application's organisation and name, so they are set to the profile's for
// the one call and then restored.
#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <mutex>

#include "FileFind.h"

namespace {
std::mutex g_mutex; // guards the override and the names borrowed for a call
bool g_bOverride = false;
QString g_strOverride;

QString AppDataLocation(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp)
{
    QString strOrg = QCoreApplication::organizationName();
    QString strApp = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QString::fromUtf8(lpszRegistryKey ? lpszRegistryKey : ""));
    QCoreApplication::setApplicationName(QString::fromUtf8(lpszApp ? lpszApp : ""));
    QString strFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(strOrg);
    QCoreApplication::setApplicationName(strApp);
    return strFolder;
}
} // namespace

BOOL AfxGetDataFolder(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, CString& rFolder, BOOL bCreate)
{
    rFolder.Empty();
    try {
        QString strFolder;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            strFolder = g_bOverride ? g_strOverride : AppDataLocation(lpszRegistryKey, lpszApp);
        }
        if (strFolder.isEmpty())
            return FALSE;
        if (bCreate && !QDir().mkpath(strFolder))
            return FALSE;
        QByteArray bytes = QDir::toNativeSeparators(strFolder).toUtf8();
        rFolder = CString(bytes.constData(), (int)bytes.size());
        if (rFolder[rFolder.GetLength() - 1] != AFX_PATH_SEP)
            rFolder += AFX_PATH_SEP;
        return TRUE;
    } catch (...) {
        rFolder.Empty();
        return FALSE;
    }
}

void AfxSetDataFolder(LPCTSTR lpszFolder)
{
    try {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_bOverride = lpszFolder != nullptr;
        g_strOverride = lpszFolder ? QString::fromUtf8(lpszFolder) : QString();
    } catch (...) {
    }
}
