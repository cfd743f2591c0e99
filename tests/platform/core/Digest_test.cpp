// SHA-256 in pieces, and the data folder beside the profile.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "DataFolder.h"
#include "Digest.h"
#include "TestUtil.h"

namespace {

// Compares digests with known SHA-256 values and checks where the application's data folder is
// placed. The digest may depend only on the bytes in order, not on how they are split between
// calls to Add. The folder test changes the environment, the Qt application name and the folder
// override, all shared by the whole process, and resets each so that later tests do not see them.
TEST(DigestTest, Sha256OfDataInPieces)
{
    // The long row adds up to 63 + 65 + 999872 = 1000000 bytes. Its first piece stops one byte
    // short of a block and the second ends exactly at 128, two full blocks.
    struct Row {
        std::vector<std::string> pieces;
        const char* hex;
    } rows[] = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {{"abc"}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {{"a", "", "bc"}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {{std::string("\0", 1)}, "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
        // A million "a" in pieces that end across the 64-byte blocks.
        {{std::string(63, 'a'), std::string(65, 'a'), std::string(999872, 'a')},
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hex);
        CSha256 sha;
        for (const std::string& p : row.pieces)
            sha.Add(p.data(), p.size());
        BYTE digest[CSha256::kSize];
        ASSERT_TRUE(sha.Final(digest));
        EXPECT_EQ(row.hex, AfxHexDigits(digest, sizeof digest));
    }

    // Final may be asked again, and more added after it.
    CSha256 sha;
    sha.Add("a", 1);
    BYTE digest[CSha256::kSize];
    ASSERT_TRUE(sha.Final(digest));
    ASSERT_TRUE(sha.Final(digest));
    EXPECT_EQ("ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb",
              AfxHexDigits(digest, sizeof digest));
    // Adding "bc" after "a" must give the digest of "abc", so Final may not disturb the running
    // state.
    sha.Add("bc", 2);
    ASSERT_TRUE(sha.Final(digest));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              AfxHexDigits(digest, sizeof digest));
}

TEST(DataFolderTest, TheProfilesNamesUnderTheUsersDataFolder)
{
    TempDir dir;
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv below may invalidate the text getenv returned; afterwards pszOld
    // only tells whether the variable was set.
    std::string strOld = pszOld ? pszOld : "";
    setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
    QCoreApplication::setApplicationName("Other");
    CString strFolder;
    // Asking without creating succeeds although the folder does not exist yet. Both results are
    // checked only after the environment is restored.
    BOOL bMissing = AfxGetDataFolder("Local AppWizard-Generated Applications", "Mosaiker", strFolder, FALSE);
    BOOL bMade = AfxGetDataFolder("Local AppWizard-Generated Applications", "Mosaiker", strFolder, TRUE);
    if (pszOld)
        setenv("XDG_DATA_HOME", strOld.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(bMissing);
    EXPECT_TRUE(bMade);
    EXPECT_EQ(dir / "share/Local AppWizard-Generated Applications/Mosaiker/", std::string(strFolder));
    struct stat st;
    EXPECT_EQ(0, stat(strFolder, &st));
    // The names are borrowed for the call only.
    EXPECT_EQ("Other", QCoreApplication::applicationName().toStdString());
    QCoreApplication::setApplicationName(QString());

    // Tests point it elsewhere, for every application.
    AfxSetDataFolder((dir / "mine").c_str());
    // Key and application name play no part once a folder is set: the result is that folder with a
    // closing slash.
    EXPECT_TRUE(AfxGetDataFolder("Key", "App", strFolder, FALSE));
    AfxSetDataFolder(nullptr);
    EXPECT_EQ(dir / "mine/", std::string(strFolder));
}

} // namespace
