/*
 * Registered tables of typed, numbered entries are searched for a resource's data, and strings
 * found there are translated and have their placeholders filled in. A string load runs from the
 * table search through Qt's translation to a CString, and the formatting functions take that
 * result and insert their texts. Two lists last between calls: the registered tables, where a
 * later one hides an earlier, and the installed translators, whose order decides which is asked
 * first. Tables must be registered before a lookup can find them, and translators installed before
 * a text is loaded in another language.
 */
#include "Resource.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <vector>

#include "Error.h"

namespace {
struct Table {
    const AFX_RESOURCE* pEntries;
    int nCount;
};

std::vector<Table>& Tables()
{
    // Built on first use, so a static initialiser in another source file can register a table
    // whatever order the files are initialised in.
    static std::vector<Table> tables;
    return tables;
}
} // namespace

void AfxRegisterResources(const AFX_RESOURCE* pTable, int nCount)
{
    // A count of zero or less is ignored, not taken as removal: a table already registered keeps
    // its old count.
    if (!pTable || nCount <= 0)
        return;
    std::vector<Table>& tables = Tables();
    // A table is known by its address alone; two arrays with equal entries count as two tables.
    auto it =
        std::find_if(tables.begin(), tables.end(), [pTable](const Table& t) { return t.pEntries == pTable; });
    if (it != tables.end())
        it->nCount = nCount;
    else
        tables.push_back(Table{pTable, nCount});
}

void AfxUnregisterResources(const AFX_RESOURCE* pTable)
{
    std::vector<Table>& tables = Tables();
    // The remaining tables keep their order, so which one hides which does not change.
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [pTable](const Table& t) { return t.pEntries == pTable; }),
                 tables.end());
}

HINSTANCE AfxGetResourceHandle()
{
    // Only the address matters, as a non-null value unique to the program; nothing may be read
    // through the handle.
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR)
{
    return AfxGetResourceHandle();
}

const void* AfxFindResourceData(LPCTSTR lpszName, LPCTSTR lpszType)
{
    if (IS_INTRESOURCE(lpszName) && IS_INTRESOURCE(lpszType)) {
        UINT nID = (UINT)(uintptr_t)lpszName;
        const std::vector<Table>& tables = Tables();
        // Tables run from newest to oldest, but entries within one run forwards, so of two equal
        // entries in a table the first wins.
        for (auto t = tables.rbegin(); t != tables.rend(); ++t)
            for (int i = 0; i < t->nCount; ++i) {
                const AFX_RESOURCE& r = t->pEntries[i];
                // Types are small integers held in pointers, so comparing the pointers compares
                // the numbers.
                if (r.lpszType == lpszType && r.nID == nID)
                    return r.pData;
            }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

CString AfxLoadString(UINT nID)
{
    auto psz = static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_STRING));
    return psz ? AfxTranslate("Strings", psz) : CString();
}

CString AfxLoadString(UINT nID, int n)
{
    auto psz = static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_STRING));
    if (!psz)
        return CString();
    // If the conversion throws, the caller gets the stored text with any "%n" still in it.
    try {
        QByteArray bytes = QCoreApplication::translate("Strings", psz, nullptr, n).toUtf8();
        return CString(bytes.constData(), (int)bytes.size());
    } catch (...) {
        return CString(psz);
    }
}

BOOL AfxHasString(UINT nID)
{
    return AfxFindResourceData(MAKEINTRESOURCE(nID), RT_STRING) != nullptr;
}

namespace {
// One pass over the format, so inserted text is never scanned. With one text "a", "%1-%2" gives
// "a-%2": "%2" yields index 1, not below 1, and is copied as written. "%12" is "%1" followed by a
// "2", and a null text inserts nothing.
CString FormatWith(const CString& strFormat, LPCTSTR const* rglpsz, int nString)
{
    CString strResult;
    for (LPCTSTR p = strFormat; *p; ++p) {
        int i = p[0] == '%' && p[1] >= '1' && p[1] <= '9' ? p[1] - '1' : -1;
        if (i >= 0 && i < nString) {
            strResult += rglpsz[i] ? rglpsz[i] : "";
            ++p;
        } else {
            strResult += *p;
        }
    }
    return strResult;
}
} // namespace

void AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString)
{
    // The result is complete before rString is assigned, so the inserted texts may point into
    // rString itself.
    rString = FormatWith(AfxLoadString(nIDS), rglpsz, nString);
}

void AfxFormatPluralStrings(CString& rString, UINT nIDS, int n, LPCTSTR const* rglpsz, int nString)
{
    rString = FormatWith(AfxLoadString(nIDS, n), rglpsz, nString);
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    AfxFormatStrings(rString, nIDS, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, nIDS, rglpsz, 2);
}

CString AfxTranslate(LPCTSTR lpszContext, LPCTSTR lpszText)
{
    if (!lpszText || !*lpszText)
        return CString();
    try {
        // Qt gives an untranslated text back as UTF-8 read it; the text as
        // written is kept then, so bytes that are not UTF-8 survive too.
        QString strSource = QString::fromUtf8(lpszText);
        QString strText = QCoreApplication::translate(lpszContext, lpszText);
        if (strText == strSource)
            return CString(lpszText);
        QByteArray bytes = strText.toUtf8();
        return CString(bytes.constData(), (int)bytes.size());
    } catch (...) {
        return CString(lpszText);
    }
}

namespace {
std::vector<QTranslator*>& Translators()
{
    static std::vector<QTranslator*> translators;
    return translators;
}

// A translator with texts for the user's language, installed; false when
// there is none. A file without texts (the template's) does not count.
bool InstallTranslator(const QString& strName, const QString& strFolder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(), strName, QStringLiteral("_"), strFolder) || translator->isEmpty() ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    // Qt does not take ownership of an installed translator, so this list does, until
    // AfxRemoveTranslations deletes it.
    Translators().push_back(translator.release());
    return true;
}

// The English plural forms, whatever the user's language.
void InstallPluralForms(const QString& strName, const QString& strFolder)
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(strName + QStringLiteral("_en"), strFolder) && !translator->isEmpty() &&
        QCoreApplication::installTranslator(translator.get()))
        Translators().push_back(translator.release());
}
} // namespace

BOOL AfxInstallTranslations(LPCTSTR lpszName, LPCTSTR lpszFolder)
{
    // Comes before the checks, so even a call that returns FALSE for a missing name has dropped
    // the earlier translations.
    AfxRemoveTranslations();
    if (!QCoreApplication::instance() || !lpszName || !*lpszName)
        return FALSE;
    try {
        // The translator installed last is asked first: the program's own.
        InstallTranslator(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        QString strFolder = QString::fromUtf8(lpszFolder ? lpszFolder : "");
        // Installed between the other two, so a text is looked up in the program's own language
        // first, then here, then in Qt's texts. Neither this result nor that of "qtbase" affects
        // the return value.
        InstallPluralForms(QString::fromUtf8(lpszName), strFolder);
        return InstallTranslator(QString::fromUtf8(lpszName), QString::fromUtf8(lpszFolder ? lpszFolder : ""))
                   ? TRUE
                   : FALSE;
    } catch (...) {
        return FALSE;
    }
}

void AfxRemoveTranslations()
{
    for (QTranslator* translator : Translators()) {
        // Qt must let go of the translator before it is deleted.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    Translators().clear();
}
