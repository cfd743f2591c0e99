// The profile on QSettings in its native format. "Software\<key>\<app>" is the
// store QSettings(NativeFormat, UserScope, key, app), a section one of its
// groups; without a registry key the store is the application's alone.
#include "Profile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Error.h"

namespace {

std::mutex g_mutex; // guards everything below
bool g_bDefaultKnown = false;
QString g_strDefaultFolder;
std::map<uintptr_t, std::string> g_keys; // open registry handles -> full key path
uintptr_t g_nextKey = 0x1000;

// One store, opened per call so every call sees what other processes wrote.
// Fallbacks stay off: a system-wide file must never answer for the user's store.
class Store {
public:
    Store(const QString& strKey, const QString& strApp)
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, strKey.isEmpty() ? strApp : strKey,
                     strKey.isEmpty() ? QString() : strApp)
    {
        m_settings.setFallbacksEnabled(false);
    }
    QSettings* operator->() { return &m_settings; }
    QSettings& operator*() { return m_settings; }

private:
    QSettings m_settings;
};

QString FromText(LPCTSTR psz)
{
    return psz ? QString::fromUtf8(psz) : QString();
}

// A section may name nested keys with "\" as the registry does; "/" would
// nest in QSettings where the registry sees one name, so it is refused.
bool IsSectionName(LPCTSTR psz)
{
    return psz && !QByteArray(psz).contains('/');
}

bool IsEntryName(LPCTSTR psz)
{
    if (!psz || !*psz)
        return false;
    QByteArray name(psz);
    return !name.contains('/') && !name.contains('\\');
}

QString ValueKey(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    QString section = FromText(lpszSection);
    return section.isEmpty() ? FromText(lpszEntry) : section + '/' + FromText(lpszEntry);
}

// Valid UTF-8 stays readable text in the file; anything else is kept as bytes
// so it comes back unchanged.
QVariant ToStored(LPCTSTR psz)
{
    QByteArray bytes(psz);
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    return bytes;
}

bool ToText(const QVariant& v, CString& rValue)
{
    QByteArray bytes;
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        bytes = v.toByteArray();
        break;
    case QMetaType::QString:
        bytes = v.toString().toUtf8();
        break;
    case QMetaType::QStringList: // an unquoted list edited in by hand
        bytes = v.toStringList().join(QStringLiteral(", ")).toUtf8();
        break;
    default:
        if (!v.isValid() || !v.canConvert<QString>())
            return false;
        bytes = v.toString().toUtf8();
        break;
    }
    rValue = CString(bytes.constData(), (int)bytes.size());
    return true;
}

// A REG_DWORD: any number from INT_MIN to UINT_MAX, so a stored -1 is 0xFFFFFFFF.
bool ToDword(const QVariant& v, DWORD* pValue)
{
    bool ok = false;
    qlonglong n = 0;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        n = v.toString().trimmed().toLongLong(&ok, 10);
        break;
    case QMetaType::QByteArray:
        n = v.toByteArray().trimmed().toLongLong(&ok, 10);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        n = v.toLongLong(&ok);
        break;
    default:
        return false;
    }
    if (!ok || n < INT32_MIN || n > (qlonglong)UINT32_MAX)
        return false;
    *pValue = (DWORD)(uint64_t)n;
    return true;
}

// Writes the pending changes. When the store refuses them, undo() puts the
// old values back so later calls in this process do not see what never
// reached the file.
bool Commit(Store& store, const std::function<void()>& undo)
{
    store->sync();
    if (store->status() != QSettings::AccessError)
        return true;
    undo();
    store->sync();
    return false;
}

bool Read(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry, QVariant& rValue)
{
    if (!lpszApp || !*lpszApp || !IsSectionName(lpszSection) || !IsEntryName(lpszEntry))
        return false;
    Store store(FromText(lpszRegistryKey), FromText(lpszApp));
    QString key = ValueKey(lpszSection, lpszEntry);
    if (!store->contains(key))
        return false;
    rValue = store->value(key);
    return rValue.isValid();
}

bool Write(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
           const QVariant& value)
{
    if (!lpszApp || !*lpszApp || !IsSectionName(lpszSection) || !IsEntryName(lpszEntry))
        return false;
    Store store(FromText(lpszRegistryKey), FromText(lpszApp));
    QString key = ValueKey(lpszSection, lpszEntry);
    bool existed = store->contains(key);
    if (!value.isValid() && !existed)
        return false; // deleting a value that is not there, as RegDeleteValue
    // Checked first: a store that could not be parsed keeps that status, which
    // would hide a refused write from status().
    if (!store->isWritable())
        return false;
    QVariant old = store->value(key);
    if (value.isValid())
        store->setValue(key, value);
    else
        store->remove(key);
    return Commit(store, [&] {
        if (existed)
            store->setValue(key, old);
        else
            store->remove(key);
    });
}

// Every value below the group the store is positioned at, with its key.
std::vector<std::pair<QString, QVariant>> Snapshot(QSettings& settings)
{
    std::vector<std::pair<QString, QVariant>> values;
    for (const QString& key : settings.allKeys())
        values.emplace_back(key, settings.value(key));
    return values;
}

bool HasContent(QSettings& settings)
{
    return !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
}

// Removes a section (an empty name: the application's own values), as
// RegDeleteKey does with a key and its values.
LONG DeleteGroup(Store& store, const QString& strSection)
{
    store->beginGroup(strSection);
    if (!HasContent(*store))
        return ERROR_FILE_NOT_FOUND;
    if (!store->childGroups().isEmpty())
        return ERROR_ACCESS_DENIED; // a key with subkeys stays, as on Windows
    std::vector<std::pair<QString, QVariant>> values = Snapshot(*store);
    store->endGroup();
    if (!store->isWritable())
        return ERROR_ACCESS_DENIED;
    if (strSection.isEmpty()) {
        for (const auto& value : values)
            store->remove(value.first);
    } else {
        store->remove(strSection);
    }
    bool ok = Commit(store, [&] {
        store->beginGroup(strSection);
        for (const auto& value : values)
            store->setValue(value.first, value.second);
        store->endGroup();
    });
    return ok ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// "Software\<key>\<app>[\<section>]", "Software" in any case. An empty part
// (a doubled or trailing backslash) is skipped.
struct KeyPath {
    QString strKey;
    QString strApp;
    QString strSection;
};

bool ParseKeyPath(const std::string& strPath, KeyPath& path)
{
    QStringList parts = QString::fromUtf8(strPath.c_str()).split('\\', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts.size() > 4)
        return false;
    if (parts[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0)
        return false;
    for (const QString& part : parts)
        if (part.contains('/'))
            return false;
    path.strKey = parts[1];
    path.strApp = parts[2];
    path.strSection = parts.size() == 4 ? parts[3] : QString();
    return true;
}

// The full path of lpSubKey below hKey, or an error code.
LONG ResolveKey(HKEY hKey, LPCTSTR lpSubKey, std::string& strPath)
{
    if (hKey == HKEY_CURRENT_USER) {
        strPath.clear();
    } else {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_keys.find((uintptr_t)hKey);
        if (it == g_keys.end())
            return ERROR_INVALID_HANDLE;
        strPath = it->second;
    }
    if (lpSubKey && *lpSubKey)
        strPath += std::string("\\") + lpSubKey;
    return ERROR_SUCCESS;
}

// The store and section that a key and its subkey name: ERROR_SUCCESS, or the
// error that the registry call returns.
LONG ResolveKeyPath(HKEY hKey, LPCTSTR lpSubKey, std::string& strPath, KeyPath& path)
{
    LONG lResult = ResolveKey(hKey, lpSubKey, strPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    return ParseKeyPath(strPath, path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

} // namespace

BOOL AfxProfileRead(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                    CString& rValue)
{
    try {
        QVariant value;
        return Read(lpszRegistryKey, lpszApp, lpszSection, lpszEntry, value) && ToText(value, rValue);
    } catch (...) {
        return FALSE;
    }
}

BOOL AfxProfileReadInt(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                       DWORD* pValue)
{
    try {
        QVariant value;
        return pValue && Read(lpszRegistryKey, lpszApp, lpszSection, lpszEntry, value) &&
               ToDword(value, pValue);
    } catch (...) {
        return FALSE;
    }
}

// As the class library: a null value deletes the entry, a null entry the
// whole section; either is FALSE when there was nothing to delete.
BOOL AfxProfileWrite(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                     LPCTSTR lpszValue)
{
    try {
        if (!lpszEntry) {
            if (!lpszApp || !*lpszApp || !lpszSection || !*lpszSection || !IsSectionName(lpszSection))
                return FALSE;
            Store store(FromText(lpszRegistryKey), FromText(lpszApp));
            return DeleteGroup(store, FromText(lpszSection)) == ERROR_SUCCESS;
        }
        return Write(lpszRegistryKey, lpszApp, lpszSection, lpszEntry,
                     lpszValue ? ToStored(lpszValue) : QVariant());
    } catch (...) {
        return FALSE;
    }
}

BOOL AfxProfileWriteInt(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                        DWORD nValue)
{
    try {
        // Signed, so the native store keeps it a REG_DWORD and the file shows -1 as -1.
        return Write(lpszRegistryKey, lpszApp, lpszSection, lpszEntry, QVariant((int)nValue));
    } catch (...) {
        return FALSE;
    }
}

void AfxSetProfileFolder(LPCTSTR lpszFolder)
{
    try {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_bDefaultKnown) {
            // QSettings cannot report its default folder; a store's file name
            // shows it while nothing has moved it yet.
            QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mosaiker"),
                            QString());
            g_strDefaultFolder = QFileInfo(probe.fileName()).absolutePath();
            g_bDefaultKnown = true;
        }
        QString folder = lpszFolder ? QString::fromUtf8(lpszFolder) : g_strDefaultFolder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    } catch (...) {
    }
}

// Like RegOpenKeyEx under HKEY_CURRENT_USER: only the profile stores exist,
// an application's key while its store holds anything, a section's while it
// holds a value.
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult)
{
    try {
        if (!phkResult)
            return ERROR_INVALID_PARAMETER;
        *phkResult = nullptr;
        std::string strPath;
        KeyPath path;
        LONG lResult = ResolveKeyPath(hKey, lpSubKey, strPath, path);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        Store store(path.strKey, path.strApp);
        store->beginGroup(path.strSection);
        if (!HasContent(*store))
            return ERROR_FILE_NOT_FOUND;
        std::lock_guard<std::mutex> lock(g_mutex);
        uintptr_t id = g_nextKey++;
        g_keys[id] = strPath;
        *phkResult = (HKEY)id;
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_keys.erase((uintptr_t)hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey)
{
    try {
        if (!lpSubKey)
            return ERROR_INVALID_PARAMETER;
        std::string strPath;
        KeyPath path;
        LONG lResult = ResolveKeyPath(hKey, lpSubKey, strPath, path);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        Store store(path.strKey, path.strApp);
        return DeleteGroup(store, path.strSection);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
