// The profile on QSettings in its native format. "Software\<key>\<app>" is the
// store QSettings(NativeFormat, UserScope, key, app), a section one of its
// groups; without a registry key the store is the application's alone.
#include "Profile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "Error.h"
#include "FileFind.h"

namespace {

std::mutex g_mutex; // guards everything below
bool g_bDefaultKnown = false;
QString g_strDefaultFolder;
// An open registry handle: its full key path and, once enumerated, the names
// of its subkeys as they were when the enumeration started.
struct OpenKey {
    std::string strPath;
    bool bListed = false;
    std::vector<std::string> subkeys;
};
std::map<uintptr_t, OpenKey> g_keys;
uintptr_t g_nextKey = 0x1000;

// One parsed store per file for the life of the process: parsing the whole
// file at every call made each read as slow as the file is long. A store is
// parsed again only when its file changed since this process last read or
// wrote it (another process wrote it), which one stat tells, or after a
// refused write, so that no error of it lingers. (QSettings itself reads a
// file again only when its size or its modification time in milliseconds
// differ.) Fallbacks stay off: a system-wide file must never answer for the
// user's store.
struct FileStamp {
    bool bExists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const FileStamp& o) const
    {
        return bExists == o.bExists && dev == o.dev && ino == o.ino && size == o.size &&
               mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
};

FileStamp StampOf(const QString& strFile)
{
    FileStamp stamp;
    struct stat st;
    if (stat(QFile::encodeName(strFile).constData(), &st) != 0)
        return stamp;
    stamp.bExists = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.ctimeNs = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

struct CachedStore {
    std::unique_ptr<QSettings> settings;
    FileStamp stamp; // of the file as the settings hold it
    bool bStale = false;
};

std::mutex g_storeMutex; // guards the stores and the folder below
QString g_strFolder;     // as AfxSetProfileFolder was last given it, "" for the user's
// Never destroyed: the process may end after Qt's own statics are gone.
std::map<QString, CachedStore>* const g_stores = new std::map<QString, CachedStore>;

class Store {
public:
    Store(const QString& strKey, const QString& strApp) : m_lock(g_storeMutex)
    {
        const QString strOrganization = strKey.isEmpty() ? strApp : strKey;
        const QString strApplication = strKey.isEmpty() ? QString() : strApp;
        m_pStore = &(*g_stores)[g_strFolder + QChar(1) + strOrganization + QChar(1) + strApplication];
        if (m_pStore->settings && !m_pStore->bStale) {
            FileStamp now = StampOf(m_pStore->settings->fileName());
            if (now == m_pStore->stamp)
                return;
        }
        m_pStore->settings.reset(); // before the new one, so no two hold the file
        m_pStore->settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                         strOrganization, strApplication);
        m_pStore->settings->setFallbacksEnabled(false);
        m_pStore->stamp = StampOf(m_pStore->settings->fileName());
        m_pStore->bStale = false;
    }
    // The next caller starts at the top of the store.
    ~Store()
    {
        while (!m_pStore->settings->group().isEmpty())
            m_pStore->settings->endGroup();
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QSettings* operator->() { return m_pStore->settings.get(); }
    QSettings& operator*() { return *m_pStore->settings; }
    // After a write: the file now holds what this store holds.
    void Written() { m_pStore->stamp = StampOf(m_pStore->settings->fileName()); }
    // After a refused write: the next caller gets a store parsed anew.
    void Refused() { m_pStore->bStale = true; }

private:
    std::unique_lock<std::mutex> m_lock;
    CachedStore* m_pStore;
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
    if (store->status() != QSettings::AccessError) {
        store.Written();
        return true;
    }
    undo();
    store->sync();
    store.Refused();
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
        strPath = it->second.strPath;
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
        QString folder = lpszFolder ? QString::fromUtf8(lpszFolder) : QString();
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!g_bDefaultKnown) {
                // QSettings cannot report its default folder; a store's file name
                // shows it while nothing has moved it yet.
                QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mosaiker"),
                                QString());
                g_strDefaultFolder = QFileInfo(probe.fileName()).absolutePath();
                g_bDefaultKnown = true;
            }
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               lpszFolder ? folder : g_strDefaultFolder);
        }
        // Stores are kept by folder, so each folder's files keep their own.
        std::lock_guard<std::mutex> lock(g_storeMutex);
        g_strFolder = folder;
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
        g_keys[id].strPath = strPath;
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

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                  LPTSTR lpClass, DWORD* lpcchClass, FILETIME* lpftLastWriteTime)
{
    try {
        if (!lpName || !lpcchName || lpReserved)
            return ERROR_INVALID_PARAMETER;
        std::string strPath;
        KeyPath path;
        LONG lResult = ResolveKeyPath(hKey, nullptr, strPath, path);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        bool bListed = false;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_keys.find((uintptr_t)hKey);
            bListed = it != g_keys.end() && it->second.bListed && dwIndex > 0;
        }
        if (!bListed) {
            // Index 0 starts an enumeration: the names as they are now.
            std::vector<std::string> subkeys;
            Store store(path.strKey, path.strApp);
            store->beginGroup(path.strSection);
            for (const QString& group : store->childGroups())
                subkeys.push_back(group.toUtf8().toStdString());
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_keys.find((uintptr_t)hKey);
            if (it != g_keys.end()) {
                it->second.subkeys.swap(subkeys);
                it->second.bListed = true;
            }
        }
        std::string name;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_keys.find((uintptr_t)hKey);
            if (it == g_keys.end())
                return ERROR_INVALID_HANDLE;
            if (dwIndex >= it->second.subkeys.size())
                return ERROR_NO_MORE_ITEMS;
            name = it->second.subkeys[dwIndex];
        }
        if (name.size() + 1 > *lpcchName)
            return ERROR_MORE_DATA;
        std::memcpy(lpName, name.c_str(), name.size() + 1);
        *lpcchName = (DWORD)name.size();
        if (lpClass && lpcchClass && *lpcchClass > 0)
            lpClass[0] = 0;
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
