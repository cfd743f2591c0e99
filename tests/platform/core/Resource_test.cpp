// The resource registry: resources found by type and id across the tables
// registered, the last table first, and one failure for every missing one;
// strings in the user's language, and the translations of that language.
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Error.h"
#include "Resource.h"
#include "TestTranslation.h"
#include "TestUtil.h"

namespace {
// Set as the last error before a call: finding it unchanged afterwards shows that the call did not
// touch the last error.
const DWORD kSentinel = 0xDEADBEEF;
// Only its address matters: the lookup has to return this very pointer.
const int kMenuData = 0;

// Shares id 7001 with kSecond, which can hide it, while 7002 exists here alone and must stay
// reachable.
const AFX_RESOURCE kFirst[] = {
    {RT_STRING, 7001, "first"},
    {RT_STRING, 7002, "only in the first"},
    {RT_MENU, 7001, &kMenuData}, // the same id as a string: the type tells them apart
};
const AFX_RESOURCE kSecond[] = {
    {RT_STRING, 7001, "second"},
};

// The registry outlives a single test, so both tables are taken out afterwards. This also runs for
// tables a test never registered or already removed, so unregistering has to tolerate that.
class ResourceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        AfxUnregisterResources(kFirst);
        AfxUnregisterResources(kSecond);
    }
    static std::string Str(UINT nID) { return AfxLoadString(nID).str(); }
};

// The lookup goes through the tables one by one: 7001 comes from kSecond, while 7002, which that
// table lacks, falls through to kFirst.
TEST_F(ResourceTest, TheTableRegisteredLastWinsUntilItIsTakenOut)
{
    AfxRegisterResources(kFirst, 3);
    AfxRegisterResources(kSecond, 1);
    SetLastError(kSentinel);
    EXPECT_EQ(Str(7001), "second");
    EXPECT_EQ(Str(7002), "only in the first");
    EXPECT_EQ(AfxFindResourceData(MAKEINTRESOURCE(7001), RT_MENU), &kMenuData);
    EXPECT_EQ(GetLastError(), kSentinel) << "a resource found leaves the last error alone";

    AfxRegisterResources(kFirst, 3); // again: it keeps its place
    // Had the repeated registration moved kFirst to the end, this would give "first".
    EXPECT_EQ(Str(7001), "second");
    AfxUnregisterResources(kSecond);
    EXPECT_EQ(Str(7001), "first");
    AfxUnregisterResources(kFirst);
    EXPECT_EQ(Str(7001), "");
}

TEST_F(ResourceTest, AMissingResourceIsNullWithResourceNameNotFound)
{
    AfxRegisterResources(kFirst, 3);
    // Type and id must both match: 7002 exists, but as a string and not as a menu. A name given as
    // the text "7001" is not the same as the numeric id 7001.
    const struct {
        const char* name;
        LPCTSTR lpszName;
        LPCTSTR lpszType;
    } cases[] = {
        {"an id no table has", MAKEINTRESOURCE(7999), RT_STRING},
        {"an id of another type", MAKEINTRESOURCE(7002), RT_MENU},
        {"a name given as text", "7001", RT_STRING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(kSentinel);
        EXPECT_EQ(AfxFindResourceData(c.lpszName, c.lpszType), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    SetLastError(kSentinel);
    // The text is empty both for a missing string and for an empty one; the last error and
    // AfxHasString tell that it is missing.
    EXPECT_EQ(Str(7999), "");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_FALSE(AfxHasString(7999));
    EXPECT_TRUE(AfxHasString(7002));
}

// Translators need the application object; each case runs in a locale of
// its own and leaves the default one behind.
class TranslationTest : public ResourceTest {
protected:
    void SetUp() override
    {
        // Qt allows one application object per process, so an existing one is used and only a
        // missing one is created.
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        AfxRegisterResources(kTexts, 4);
    }
    void TearDown() override
    {
        // Translations, texts and the default locale are process-wide, so they are reset here
        // before the next test can see them.
        AfxRemoveTranslations();
        AfxUnregisterResources(kTexts);
        QLocale::setDefault(QLocale::c());
        ResourceTest::TearDown();
    }

    static const AFX_RESOURCE kTexts[4];
    // QCoreApplication keeps a reference to argc and the argv pointer, so they are members. Being
    // declared before m_app, they are destroyed after it.
    int m_argc = 1;
    char m_name[8] = "tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    TempDir m_dir;
};

const AFX_RESOURCE TranslationTest::kTexts[4] = {
    {RT_STRING, 7101, "Ready"},
    {RT_STRING, 7102, "Update all files\nUpdate"},
    {RT_STRING, 7103, "caf\xE9 \xFF"}, // not UTF-8
    {RT_STRING, 7104, "%1 cannot be read: %2"},
};

// Rows give context, source text and translation. "Ready" appears in two contexts with different
// translations, so a lookup that ignored the context would be noticed.
const std::vector<TEST_MESSAGE> kGerman = {
    {"Strings", "Ready", "Bereit"},
    {"Strings", "Update all files\nUpdate", "Alle Dateien aktualisieren\nAktualisieren"},
    {"Strings", "%1 cannot be read: %2", "%1 kann nicht gelesen werden (%2)"},
    {"Menus", "Ready", "Fertig"},
};

// Runs the same rows without and then with the translator. The string that is not UTF-8 must keep
// its bytes both times, so an untranslated text may not be returned by way of a lossy conversion.
TEST_F(TranslationTest, AStringComesInTheUsersLanguageOtherwiseByteForByteAsWritten)
{
    const struct {
        const char* name;
        UINT nID;
        const char* written;
        const char* translated;
    } cases[] = {
        {"a translated string", 7101, "Ready", "Bereit"},
        {"prompt and tip, with the line break", 7102, "Update all files\nUpdate",
         "Alle Dateien aktualisieren\nAktualisieren"},
        {"no translation, bytes that are not UTF-8", 7103, "caf\xE9 \xFF", "caf\xE9 \xFF"},
    };
    ASSERT_TRUE(MakeTranslationFile(m_dir / "strings.qm", kGerman));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromStdString(m_dir / "strings.qm")));
    for (bool bInstalled : {false, true}) {
        if (bInstalled) {
            ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bInstalled ? ", translator installed" : ""));
            SetLastError(kSentinel);
            EXPECT_EQ(Str(c.nID), bInstalled ? c.translated : c.written);
            // Neither a translation nor the lack of one counts as a failure, so the last error
            // stays as it was.
            EXPECT_EQ(GetLastError(), kSentinel);
        }
    }
    // The context tells texts apart: a menu's "Ready" is another text.
    EXPECT_EQ(AfxTranslate("Menus", "Ready").str(), "Fertig");
    // No message exists in this context, so the source text itself comes back.
    EXPECT_EQ(AfxTranslate("Dialogs", "Ready").str(), "Ready");
    EXPECT_EQ(AfxTranslate("Strings", nullptr).str(), "");
}

TEST_F(TranslationTest, FormatStringsPutEachTextInItsPlaceOnce)
{
    // In the second row the text for %1 is itself "%2.js". Replacing one placeholder after the
    // other would turn it into "why.js"; a single pass leaves it alone.
    const struct {
        const char* name;
        const char* lpsz1;
        const char* lpsz2;
        const char* result;
    } cases[] = {
        {"two texts", "a.js", "it is a folder.", "a.js cannot be read: it is a folder."},
        {"a placeholder in an inserted text stays", "%2.js", "why", "%2.js cannot be read: why"},
        {"a null text inserts nothing", "a.js", nullptr, "a.js cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that the result replaces the old content instead of being
        // added to it.
        CString strText = "sentinel";
        AfxFormatString2(strText, 7104, c.lpsz1, c.lpsz2);
        EXPECT_EQ(strText.str(), c.result);
    }
    CString strText;
    AfxFormatString1(strText, 7104, "a.js");
    EXPECT_EQ(strText.str(), "a.js cannot be read: %2") << "a placeholder without a text stays";
    // The string still holds the result from before, so the empty text shows that a missing id
    // clears it.
    AfxFormatString1(strText, 7999, "a.js");
    EXPECT_EQ(strText.str(), "") << "a missing string";

    ASSERT_TRUE(MakeTranslationFile(m_dir / "strings.qm", kGerman));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromStdString(m_dir / "strings.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    AfxFormatString2(strText, 7104, "a.js", "why");
    // The format is translated first and filled in afterwards, so the placeholders land where the
    // translation has them.
    EXPECT_EQ(strText.str(), "a.js kann nicht gelesen werden (why)") << "the translation's order";
}

TEST_F(TranslationTest, InstallTranslationsTakesTheUsersLanguageFromTheFolder)
{
    // The folder holds German and the template, which has no texts.
    ASSERT_TRUE(MakeTranslationFile(m_dir / "app_de.qm", kGerman));
    // An empty translation file without a language suffix. Falling back to it counts as not found,
    // so the result is FALSE and the source texts stay.
    ASSERT_TRUE(MakeTranslationFile(m_dir / "app.qm", {}));
    const struct {
        const char* name;
        QLocale locale;
        BOOL bFound;
        const char* text;
    } cases[] = {
        {"the language", QLocale(QLocale::German, QLocale::Germany), TRUE, "Bereit"},
        {"the language of another country", QLocale(QLocale::German, QLocale::Austria), TRUE, "Bereit"},
        {"a language without a file: the template", QLocale(QLocale::French, QLocale::France), FALSE,
         "Ready"},
        {"the C locale", QLocale::c(), FALSE, "Ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(c.locale);
        EXPECT_EQ(AfxInstallTranslations("app", m_dir.path().c_str()), c.bFound);
        EXPECT_EQ(Str(7101), c.text);
    }

    // A call replaces what the one before installed; removing takes it away.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(AfxInstallTranslations("app", m_dir.path().c_str()));
    // No file matches "other", but the German texts installed just before are gone all the same: a
    // failed call also replaces.
    EXPECT_FALSE(AfxInstallTranslations("other", m_dir.path().c_str()));
    EXPECT_EQ(Str(7101), "Ready");
    ASSERT_TRUE(AfxInstallTranslations("app", m_dir.path().c_str()));
    AfxRemoveTranslations();
    EXPECT_EQ(Str(7101), "Ready");
    // A folder that does not exist gives FALSE, like a missing language, and the strings remain
    // usable as written.
    EXPECT_FALSE(AfxInstallTranslations("app", (m_dir / "missing").c_str()));
    EXPECT_EQ(Str(7101), "Ready");
}
} // namespace
