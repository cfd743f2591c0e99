/*
 * Checks that profile strings and integers written through CWinApp survive in a text file, and
 * that the same store can be opened, listed and deleted through registry calls. The fixture points
 * the process-wide profile folder at a temporary folder, then binds an application to it. Tests
 * usually write through that application, copy the file and read the copy through a second one, so
 * that file content and in-process state are judged separately. The folder setting is shared by
 * the application objects, so a test that opened a copy must switch back before it reads its own
 * store again.
 */
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "Profile.h"
#include "WinApp.h"

namespace fs = std::filesystem;

namespace {

// Serves twice: as the registry key given to the application and as the name of the folder that
// holds the store file.
const char kKey[] = "Local AppWizard-Generated Applications";
const char kApp[] = "Mosaiker";
// Must stay equal to "Software\\" + kKey + "\\" + kApp, since registry calls have to reach the
// same store as the profile calls.
const char kStoreKey[] = "Software\\Local AppWizard-Generated Applications\\Mosaiker";

// Creates a new, uniquely named folder and returns its path, or an empty string if that fails.
// Removing the folder is left to the caller.
std::string MakeTempFolder()
{
    std::string pattern = ::testing::TempDir() + "mosaiker-profile-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with a
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return std::string();
    return buffer.data();
}

// A file that cannot be opened gives an empty string rather than an error, so callers that search
// the result fail on the missing text.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes and encodes again. Decoding puts U+FFFD in place of malformed input, so a raw byte FC
// would come back as EF BF BD and the comparison would fail.
bool IsValidUtf8(const std::string& bytes)
{
    QByteArray raw(bytes.data(), (qsizetype)bytes.size());
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// Spells bytes as hex pairs, so a failed comparison shows control bytes and malformed UTF-8
// legibly: "a\n" becomes "61 0a ".
std::string Hex(const std::string& bytes)
{
    std::ostringstream out;
    // The unsigned type matters: with a signed char, a byte such as FC would be negative and c >>
    // 4 would index before the digit string.
    for (unsigned char c : bytes)
        out << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15] << ' ';
    return out.str();
}

// Each test gets a profile folder of its own; the application is bound to it
// the way the program binds itself at start-up.
class ProfileTest : public ::testing::Test {
protected:
    // The folder is set before the application is created and bound, so that nothing a test does
    // falls into a profile folder outside its own.
    void SetUp() override
    {
        m_folder = MakeTempFolder();
        ASSERT_FALSE(m_folder.empty());
        AfxSetProfileFolder(m_folder.c_str());
        m_app = std::make_unique<CWinApp>(kApp);
        m_app->SetRegistryKey(kKey);
    }

    // Destroys the application before the folder setting is cleared and the files go. The
    // error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override
    {
        m_app.reset();
        AfxSetProfileFolder(nullptr);
        std::error_code ec;
        for (const std::string& folder : m_cleanup)
            fs::remove_all(folder, ec);
        fs::remove_all(m_folder, ec);
    }

    // Built from m_folder and not from the current profile folder, so it names the original store
    // even while a copy is in use.
    std::string StoreFile() const { return m_folder + "/" + kKey + "/" + kApp + ".conf"; }

    // A copy of the store in a folder of its own, read by a new application
    // object: nothing in this process has seen that file, so what it gives
    // back comes from the file's bytes alone.
    std::unique_ptr<CWinApp> OpenCopy()
    {
        // Leaves the profile folder set to the copy when it returns. The store must have been
        // written before, because copy_file throws if the source does not exist.
        std::string folder = MakeTempFolder();
        // Recorded before the copying starts, so the folder is removed at teardown even if a later
        // step throws.
        m_cleanup.push_back(folder);
        fs::create_directories(folder + "/" + kKey);
        fs::copy_file(StoreFile(), folder + "/" + kKey + "/" + kApp + ".conf");
        AfxSetProfileFolder(folder.c_str());
        auto app = std::make_unique<CWinApp>(kApp);
        app->SetRegistryKey(kKey);
        return app;
    }

    // Needed after OpenCopy or a manual change of folder, before m_app is expected to see its own
    // values again.
    void UseOwnFolder() { AfxSetProfileFolder(m_folder.c_str()); }

    std::string m_folder;
    // Extra folders made during a test; TearDown removes them along with m_folder.
    std::vector<std::string> m_cleanup;
    std::unique_ptr<CWinApp> m_app;
};

// ---- Strings ----

struct StringCase {
    // Only labels a failure through SCOPED_TRACE; the entry name in the store comes from the row's
    // index.
    const char* name;
    // Passed as a C string, so a value cannot contain a null byte: it would end there.
    const char* value;
};

// Values that an INI writer could mistake for syntax, trim, split into a list or re-encode. Some
// literals are cut in two because a hex escape takes in every hex digit that follows: "\x01" "7"
// is two characters, while "\x017" would be one.
const StringCase kStrings[] = {
    {"line feeds", "first line\nsecond line\n"},
    {"CR LF and a lone CR", "a\r\nb\rc\r"},
    {"tabs", "\tindented\tcell\t"},
    {"ini punctuation", "key=value; comment # hash [x]"},
    {"leading and trailing blanks", "  padded  "},
    {"only blanks", "   "},
    {"leading at, as a byte array marker", "@ByteArray(abc)"},
    {"leading at, as an invalid marker", "@Invalid()"},
    {"a lone at", "@"},
    {"quotes and backslashes", "\"q\" C:\\Pages\\x41\\n"},
    {"commas, as a list", "a, b,c"},
    {"control bytes before hex digits", "\x01"
                                        "7\x1f"
                                        "a\x7f"},
    {"a section line", "[Folders]\n0=C:\\web"},
    {"empty", ""},
    {"UTF-8 text", "Gr\xc3\xbc\xc3\x9f"
                   "e \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80"},
    {"UTF-8 byte order mark", "\xef\xbb\xbftext"},
    {"Latin-1, not UTF-8", "Gr\xfc\xdf"
                           "e"},
    {"a lone continuation byte", "\x80"},
    {"a truncated sequence", "ab\xe6\x97"},
    {"an overlong encoding", "\xc0\xaf"},
    {"an encoded surrogate", "\xed\xa0\x80"},
    {"valid text then an invalid byte", "\xe6\x97\xa5\xe6\x9c\xac\xff\n"},
};

// Writes the whole table before reading, so a badly escaped value that damages a neighbouring
// entry is noticed too.
TEST_F(ProfileTest, StringsComeBackByteForByte)
{
    for (size_t i = 0; i < std::size(kStrings); ++i) {
        SCOPED_TRACE(kStrings[i].name);
        std::string entry = "v" + std::to_string(i);
        ASSERT_TRUE(m_app->WriteProfileString("Strings", entry.c_str(), kStrings[i].value));
    }
    std::unique_ptr<CWinApp> copy = OpenCopy();
    for (size_t i = 0; i < std::size(kStrings); ++i) {
        SCOPED_TRACE(kStrings[i].name);
        std::string entry = "v" + std::to_string(i);
        // The default equals none of the table's values, so a lost entry cannot pass for a stored
        // one, not even for the empty string.
        EXPECT_EQ(Hex(copy->GetProfileString("Strings", entry.c_str(), "default").str()),
                  Hex(kStrings[i].value))
            << "read from the file";
    }
    // OpenCopy left the profile folder on the copy. Without this switch m_app would read the
    // copied file, and the second pass would not test the store it wrote.
    UseOwnFolder();
    for (size_t i = 0; i < std::size(kStrings); ++i) {
        SCOPED_TRACE(kStrings[i].name);
        std::string entry = "v" + std::to_string(i);
        EXPECT_EQ(Hex(m_app->GetProfileString("Strings", entry.c_str(), "default").str()),
                  Hex(kStrings[i].value))
            << "read in the writing process";
    }
}

TEST_F(ProfileTest, FileIsReadableTextAtTheStoreLocation)
{
    // The literal is split before the "e", which would otherwise be read as a further digit of the
    // escape \x9f.
    const char* utf8 = "Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f"
                       "e \xe6\x97\xa5\xe6\x9c\xac";
    ASSERT_TRUE(m_app->WriteProfileString("Folders", "0", "/srv/www"));
    ASSERT_TRUE(m_app->WriteProfileString("0", "Name", utf8));
    ASSERT_TRUE(m_app->WriteProfileString("0", "BeginMark", "<!-- begin -->\n"));
    // Latin-1 bytes FC and DF do not form valid UTF-8 here, so this entry is what puts the
    // validity check on the file to the test.
    ASSERT_TRUE(m_app->WriteProfileString("0", "Raw",
                                          "Gr\xfc\xdf"
                                          "e"));
    ASSERT_TRUE(m_app->WriteProfileInt("Settings", "Maximized", 1));

    ASSERT_TRUE(fs::is_regular_file(StoreFile())) << StoreFile();
    std::string file = ReadBytes(StoreFile());
    EXPECT_TRUE(IsValidUtf8(file)) << "bytes that are not UTF-8 must not reach the file raw";
    // The UTF-8 value must appear unescaped and end its line, which keeps the store legible in a
    // text editor.
    EXPECT_NE(file.find(std::string("Name=") + utf8 + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("0=/srv/www\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Maximized=1\n"), std::string::npos) << file;
    // The section "0" must become a header of its own, apart from the entry "0" inside [Folders].
    for (const char* section : {"[Folders]\n", "[0]\n", "[Settings]\n"})
        EXPECT_NE(file.find(section), std::string::npos) << section << " in\n" << file;
    // A value with a line feed stays on its line, so the next entry is intact.
    EXPECT_EQ(file.find("<!-- begin -->\n"), std::string::npos) << file;
}

// Covers names that could collide. QSettings keeps entries without a section under [General] in
// its INI format, so a section really called General has to stay distinct from the empty section
// name.
TEST_F(ProfileTest, SectionsNamedLikeNumbersAreSeparate)
{
    const char* sections[] = {"0", "1", "10", "General", "Recent File List", "Settings"};
    for (const char* section : sections)
        ASSERT_TRUE(m_app->WriteProfileString(section, "Name", (std::string("name of ") + section).c_str()));
    ASSERT_TRUE(m_app->WriteProfileString("", "Top", "outside any section"));

    std::unique_ptr<CWinApp> copy = OpenCopy();
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        EXPECT_EQ(copy->GetProfileString(section, "Name"), std::string("name of ") + section);
        // A section is also a registry key below the store, so the names, blanks included, must
        // open through that route as well.
        std::string key = std::string(kStoreKey) + "\\" + section;
        HKEY hKey = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
    }
    // The entry written without a section must not show up in the section General, yet must still
    // be found under the empty name.
    EXPECT_EQ(copy->GetProfileString("General", "Top", "none"), "none");
    EXPECT_EQ(copy->GetProfileString("", "Top"), "outside any section");
}

// Section 2 loses one entry and section 3 goes as a whole. Both start with two entries, so
// deleting too much or too little shows.
TEST_F(ProfileTest, NullValueDeletesEntryNullEntryDeletesSection)
{
    ASSERT_TRUE(m_app->WriteProfileString("2", "Name", "two"));
    ASSERT_TRUE(m_app->WriteProfileString("2", "Path", "/two"));
    ASSERT_TRUE(m_app->WriteProfileString("3", "Name", "three"));
    ASSERT_TRUE(m_app->WriteProfileString("3", "Path", "/three"));

    // Deletion reports whether there was something to delete: the first call succeeds, and the
    // same call repeated returns FALSE.
    EXPECT_TRUE(m_app->WriteProfileString("2", "Name", nullptr));
    EXPECT_FALSE(m_app->WriteProfileString("2", "Name", nullptr)) << "nothing left to delete";
    EXPECT_TRUE(m_app->WriteProfileString("3", nullptr, nullptr));
    EXPECT_FALSE(m_app->WriteProfileString("3", nullptr, nullptr)) << "nothing left to delete";

    std::unique_ptr<CWinApp> copy = OpenCopy();
    EXPECT_EQ(copy->GetProfileString("2", "Name", "gone"), "gone");
    // The sibling entry has to outlive the deletion of "Name" in the same section.
    EXPECT_EQ(copy->GetProfileString("2", "Path"), "/two");
    EXPECT_EQ(copy->GetProfileString("3", "Name", "gone"), "gone");
    EXPECT_EQ(copy->GetProfileString("3", "Path", "gone"), "gone");
}

// ---- Integers ----

TEST_F(ProfileTest, IntegersComeBackAsDwords)
{
    // Integers are stored as signed decimal text and read back as an unsigned 32-bit value: -1 is
    // written as "minus1=-1" and returned as 0xFFFFFFFF, and INT_MIN returns as 0x80000000.
    const struct {
        const char* entry;
        int written;
        UINT read;
        const char* line;
    } cases[] = {
        {"zero", 0, 0u, "zero=0\n"},
        {"one", 1, 1u, "one=1\n"},
        {"minus1", -1, 0xFFFFFFFFu, "minus1=-1\n"},
        {"min", INT_MIN, 0x80000000u, "min=-2147483648\n"},
        {"max", INT_MAX, 0x7FFFFFFFu, "max=2147483647\n"},
    };
    for (const auto& row : cases)
        ASSERT_TRUE(m_app->WriteProfileInt("Settings", row.entry, row.written)) << row.entry;
    std::string file = ReadBytes(StoreFile());
    std::unique_ptr<CWinApp> copy = OpenCopy();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.entry);
        // The default 77 matches no row, so a value that failed to parse cannot be taken for a
        // right one.
        EXPECT_EQ(copy->GetProfileInt("Settings", row.entry, 77), row.read) << "read from the file";
        EXPECT_NE(file.find(row.line), std::string::npos) << "a plain number in\n" << file;
        // The store keeps no separate type for numbers: an entry written as an integer can be read
        // as text and gives its decimal digits.
        EXPECT_EQ(copy->GetProfileString("Settings", row.entry), std::to_string(row.written));
    }
    UseOwnFolder();
    for (const auto& row : cases)
        EXPECT_EQ(m_app->GetProfileInt("Settings", row.entry, 77), row.read)
            << row.entry << " in this process";
}

// The accepted numbers reach from below zero up to 4294967295. One above that, 4294967296, gives
// the default, and so does -2147483649, one below the smallest signed 32-bit value. Nothing is
// wrapped or cut off.
TEST_F(ProfileTest, TextThatIsNotADwordGivesTheDefault)
{
    // The field read counts only where number is true; the other rows expect the caller's default.
    // Partial numbers such as "12abc" are refused as a whole, not read as 12.
    const struct {
        const char* text;
        bool number;
        UINT read;
    } cases[] = {
        {"abc", false, 0},
        {"12abc", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"4294967296", false, 0},
        {"-2147483649", false, 0},
        {"4294967295", true, 0xFFFFFFFFu},
        {"123", true, 123u},
        {"-7", true, 0xFFFFFFF9u},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_TRUE(m_app->WriteProfileString("Numbers", std::to_string(i).c_str(), cases[i].text));
    std::unique_ptr<CWinApp> copy = OpenCopy();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("\"") + cases[i].text + "\"");
        // For "-7" this is 0xFFFFFFF9, which is 2^32 - 7; for "abc" it is the default 4242.
        UINT expected = cases[i].number ? cases[i].read : 4242u;
        EXPECT_EQ(copy->GetProfileInt("Numbers", std::to_string(i).c_str(), 4242), expected);
    }
}

// ---- Missing values ----

TEST_F(ProfileTest, MissingValuesGiveTheCallersDefault)
{
    // Reading a store that was never written leaves no file behind.
    EXPECT_EQ(m_app->GetProfileString("Folders", "0", "fallback"), "fallback");
    // Without a third argument the default for a string is empty.
    EXPECT_EQ(m_app->GetProfileString("Folders", "0"), "");
    // The default passes through the same conversion to unsigned as a stored value, so -3 comes
    // back as 0xFFFFFFFD.
    EXPECT_EQ(m_app->GetProfileInt("Settings", "Maximized", -3), (UINT)-3);
    // Has to stand before the first write below, which creates this folder.
    EXPECT_FALSE(fs::exists(m_folder + "/" + kKey));

    ASSERT_TRUE(m_app->WriteProfileString("Folders", "0", "/srv/www"));
    ASSERT_TRUE(m_app->WriteProfileString("Folders", "Empty", ""));
    ASSERT_TRUE(m_app->WriteProfileInt("Settings", "Maximized", 1));
    std::unique_ptr<CWinApp> copy = OpenCopy();
    // The copy comes first because OpenCopy has just set the profile folder to it; the switch back
    // happens on reaching m_app.
    for (CWinApp* app : {copy.get(), m_app.get()}) {
        if (app == m_app.get())
            UseOwnFolder();
        EXPECT_EQ(app->GetProfileString("Folders", "1", "fallback"), "fallback") << "missing entry";
        EXPECT_EQ(app->GetProfileString("Recent", "0", "fallback"), "fallback") << "missing section";
        // A stored empty string is a value and wins over the default, unlike an entry that was
        // never written.
        EXPECT_EQ(app->GetProfileString("Folders", "Empty", "fallback"), "") << "empty is not missing";
        EXPECT_EQ(app->GetProfileInt("Settings", "Minimized", 5), 5u) << "missing entry";
        EXPECT_EQ(app->GetProfileInt("Window", "Maximized", 5), 5u) << "missing section";
        EXPECT_EQ(app->GetProfileInt("Folders", "0", 5), 5u) << "text that is no number";
    }
}

// ---- Other stores and folders ----

TEST_F(ProfileTest, EveryStoreHasItsOwnFile)
{
    // Three applications write the same section and entry in one folder, so a store shared by
    // mistake would show the value written last.
    ASSERT_TRUE(m_app->WriteProfileString("Folders", "0", "mosaiker"));
    CWinApp other("Other");
    other.SetRegistryKey(kKey);
    ASSERT_TRUE(other.WriteProfileString("Folders", "0", "other"));
    CWinApp bare("Bare"); // no registry key: the store of the application name alone
    ASSERT_TRUE(bare.WriteProfileString("Folders", "0", "bare"));

    EXPECT_EQ(m_app->GetProfileString("Folders", "0"), "mosaiker");
    EXPECT_EQ(other.GetProfileString("Folders", "0"), "other");
    EXPECT_EQ(bare.GetProfileString("Folders", "0"), "bare");
    // With a registry key the file lies in a folder named after that key; without one it lies
    // directly in the profile folder.
    EXPECT_NE(ReadBytes(m_folder + "/" + kKey + "/Other.conf").find("0=other\n"), std::string::npos);
    EXPECT_NE(ReadBytes(m_folder + "/Bare.conf").find("0=bare\n"), std::string::npos);

    std::string second = MakeTempFolder();
    m_cleanup.push_back(second);
    // The same application object now reads and writes elsewhere, so the folder has to be looked
    // up on use and not fixed when SetRegistryKey is called.
    AfxSetProfileFolder(second.c_str());
    EXPECT_EQ(m_app->GetProfileString("Folders", "0", "none"), "none") << "another folder, another store";
    ASSERT_TRUE(m_app->WriteProfileString("Folders", "0", "second"));
    UseOwnFolder();
    // The write made in the second folder must not have reached the first store or replaced its
    // values in this process.
    EXPECT_EQ(m_app->GetProfileString("Folders", "0"), "mosaiker");
}

// Each write changes the file's size: QSettings itself takes a file of the
// same size and modification time (in milliseconds) to be unchanged.
TEST_F(ProfileTest, AStoreWrittenByAnotherProcessIsReadAgain)
{
    ASSERT_TRUE(m_app->WriteProfileString("Folders", "Source", "/old/"));
    // Makes sure the store has been read in this process once, so the later reads show whether
    // outside changes are noticed.
    ASSERT_EQ(m_app->GetProfileString("Folders", "Source"), "/old/");
    // The sources differ in length so that the file sizes do: with a two-line file, /old/ makes 23
    // bytes, /newer/ 25 and /edited/ 26.
    const struct {
        const char* name;
        // Has no effect in the row without bytes, where the file is deleted instead.
        bool bReplace; // a new file renamed over the old one, as a store is saved
        const char* bytes;
        const char* source;
    } writes[] = {
        {"saved as a new file", true, "[Folders]\nSource=/newer/\n", "/newer/"},
        {"edited in place", false, "[Folders]\nSource=/edited/\n", "/edited/"},
        {"removed", true, nullptr, "missing"},
    };
    for (const auto& row : writes) {
        SCOPED_TRACE(row.name);
        if (!row.bytes) {
            ASSERT_EQ(unlink(StoreFile().c_str()), 0);
        } else if (row.bReplace) {
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file. Only then may it be renamed, or the store could be seen incomplete.
            std::ofstream(StoreFile() + ".new", std::ios::binary) << row.bytes;
            ASSERT_EQ(rename((StoreFile() + ".new").c_str(), StoreFile().c_str()), 0);
        } else {
            // Truncating keeps the same file and changes only its content, so a change must be
            // noticed even where no new file takes the old one's place.
            std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << row.bytes;
        }
        // For the removed file the caller's default is expected: values read earlier must not
        // outlive the file they came from.
        EXPECT_EQ(m_app->GetProfileString("Folders", "Source", "missing"), row.source);
    }
}

// ---- A store that cannot be written ----

TEST_F(ProfileTest, RefusedWriteReturnsFalse)
{
    // A folder where the store's file belongs cannot be replaced by a file.
    fs::create_directories(StoreFile());
    EXPECT_FALSE(m_app->WriteProfileString("Folders", "0", "/srv/www"));
    EXPECT_FALSE(m_app->WriteProfileInt("Settings", "Maximized", 1));
    // The refused values must not be readable in this process either, although they were handed to
    // the store just before.
    EXPECT_EQ(m_app->GetProfileString("Folders", "0", "fallback"), "fallback");
    EXPECT_EQ(m_app->GetProfileInt("Settings", "Maximized", 9), 9u);

    // Once the way is clear, writes succeed again: no refusal lingers.
    fs::remove(StoreFile());
    EXPECT_TRUE(m_app->WriteProfileString("Folders", "0", "/srv/www"));
    // The whole file is compared, so a [Settings] section left over from the refused integer write
    // would be noticed.
    EXPECT_EQ(ReadBytes(StoreFile()), "[Folders]\n0=/srv/www\n");
}

TEST_F(ProfileTest, RefusedWriteLeavesTheOldValues)
{
    // Permission bits do not hold root back, so the refusals expected below would not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file and folder";
    // A read-only file is refused up front; a writable file in a read-only
    // folder only when the new file cannot be put in place.
    const struct {
        const char* name;
        // Mode of the store file only; the folder is made read-only in both rows.
        mode_t file;
    } cases[] = {{"read-only file", 0444}, {"writable file, read-only folder", 0644}};
    std::string folder = m_folder + "/" + kKey;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Works in the second round only because the first round's Restore has given the
        // permissions back.
        ASSERT_TRUE(m_app->WriteProfileString("Folders", "0", "old"));
        ASSERT_EQ(chmod(StoreFile().c_str(), row.file), 0);
        // Mode 0555 keeps the read and search bits, so the store can still be read while no file
        // can be created or replaced in the folder.
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        // Restores access in its destructor, which also runs when an assertion leaves the test
        // early. Otherwise the next round could not write and TearDown could not delete the file.
        struct Restore {
            std::string folder, file;
            ~Restore()
            {
                chmod(folder.c_str(), 0755);
                chmod(file.c_str(), 0644);
            }
        } restore{folder, StoreFile()};

        EXPECT_FALSE(m_app->WriteProfileString("Folders", "0", "new"));
        EXPECT_FALSE(m_app->WriteProfileString("Folders", "1", "added"));
        EXPECT_FALSE(m_app->WriteProfileInt("Folders", "2", 2));
        // Deleting is a write as well. Here FALSE means refused, not that nothing was there: the
        // entry is expected to read "old" afterwards.
        EXPECT_FALSE(m_app->WriteProfileString("Folders", "0", nullptr));
        EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, (std::string(kStoreKey) + "\\Folders").c_str()),
                  ERROR_ACCESS_DENIED);
        // Nothing refused may linger in this process either.
        EXPECT_EQ(m_app->GetProfileString("Folders", "0"), "old");
        EXPECT_EQ(m_app->GetProfileString("Folders", "1", "none"), "none");
        EXPECT_EQ(m_app->GetProfileInt("Folders", "2", 7), 7u);
        // The exact comparison shows that the file was neither extended by the new entries nor
        // emptied by the failed deletion.
        EXPECT_EQ(ReadBytes(StoreFile()), "[Folders]\n0=old\n");
    }
}

// ---- Registry keys ----

class RegistryTest : public ProfileTest {
protected:
    // Adds three sections of like shape to the base fixture's empty store, so a deletion can be
    // checked against neighbours that must stay.
    void SetUp() override
    {
        ProfileTest::SetUp();
        for (const char* section : {"2", "3", "4"}) {
            ASSERT_TRUE(
                m_app->WriteProfileString(section, "Name", (std::string("script ") + section).c_str()));
            ASSERT_TRUE(m_app->WriteProfileString(section, "Path", (std::string("/js/") + section).c_str()));
        }
    }

    // Full path of a section below HKEY_CURRENT_USER: Key("3") is kStoreKey followed by "\\3".
    static std::string Key(const char* section) { return std::string(kStoreKey) + "\\" + section; }
};

TEST_F(RegistryTest, OpensExistingKeysOnly)
{
    // Only a store and its sections count as keys. The root "Software" matches in any case and a
    // trailing backslash is accepted, but parents of the store are not found, and a forward slash
    // does not separate parts.
    const struct {
        std::string path;
        LONG result;
    } cases[] = {
        {Key("3"), ERROR_SUCCESS},
        {kStoreKey, ERROR_SUCCESS},
        {"software\\Local AppWizard-Generated Applications\\Mosaiker\\3", ERROR_SUCCESS},
        {Key("3") + "\\", ERROR_SUCCESS},
        {Key("9"), ERROR_FILE_NOT_FOUND},
        {Key("3\\deeper"), ERROR_FILE_NOT_FOUND},
        {"Software\\Local AppWizard-Generated Applications\\Other", ERROR_FILE_NOT_FOUND},
        {"Software\\Local AppWizard-Generated Applications\\Other\\3", ERROR_FILE_NOT_FOUND},
        {"Software\\Local AppWizard-Generated Applications", ERROR_FILE_NOT_FOUND},
        {"Software", ERROR_FILE_NOT_FOUND},
        {"", ERROR_FILE_NOT_FOUND},
        {"Hardware\\Local AppWizard-Generated Applications\\Mosaiker\\3", ERROR_FILE_NOT_FOUND},
        {"Software/Local AppWizard-Generated Applications/Mosaiker/3", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        // Starts out as a value that was never opened, so the successful close further down shows
        // that the call really stored a handle.
        HKEY hKey = (HKEY)(uintptr_t)0xDEADBEEF;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, row.path.c_str(), 0, KEY_READ, &hKey), row.result);
        if (row.result == ERROR_SUCCESS) {
            EXPECT_NE(hKey, nullptr);
            EXPECT_NE(hKey, HKEY_CURRENT_USER);
            EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
            EXPECT_EQ(RegCloseKey(hKey), ERROR_INVALID_HANDLE) << "closed twice";
        }
    }
}

TEST_F(RegistryTest, OpensSubkeysOfAnOpenedKey)
{
    HKEY hStore = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kStoreKey, 0, KEY_READ, &hStore), ERROR_SUCCESS);
    HKEY hSection = nullptr;
    // The path is relative to the opened key, so "4" alone names the section.
    EXPECT_EQ(RegOpenKeyEx(hStore, "4", 0, KEY_READ, &hSection), ERROR_SUCCESS);
    EXPECT_NE(hSection, hStore);
    HKEY hMissing = nullptr;
    EXPECT_EQ(RegOpenKeyEx(hStore, "9", 0, KEY_READ, &hMissing), ERROR_FILE_NOT_FOUND);
    // Sections hold values and no further keys, so nothing can be opened below one.
    EXPECT_EQ(RegOpenKeyEx(hSection, "deeper", 0, KEY_READ, &hMissing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(hSection), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(hStore), ERROR_SUCCESS);

    HKEY hStale = nullptr;
    // hStore still holds its old value, but closing has ended its validity for opening and
    // deleting alike.
    EXPECT_EQ(RegOpenKeyEx(hStore, "4", 0, KEY_READ, &hStale), ERROR_INVALID_HANDLE) << "a closed handle";
    EXPECT_EQ(RegDeleteKey(hStore, "4"), ERROR_INVALID_HANDLE) << "a closed handle";
    EXPECT_EQ(RegCloseKey((HKEY)(uintptr_t)0x1234), ERROR_INVALID_HANDLE);
    // The deletion through the closed handle must have been refused before it touched the section.
    EXPECT_EQ(m_app->GetProfileString("4", "Name"), "script 4");
}

TEST_F(RegistryTest, DeletingASectionRemovesItsValuesOnly)
{
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, Key("3").c_str()), ERROR_SUCCESS);

    HKEY hKey = nullptr;
    // The key exists only as long as its section does, so deleting the section makes opening it
    // fail as well.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, Key("3").c_str(), 0, KEY_READ, &hKey), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, Key("3").c_str()), ERROR_FILE_NOT_FOUND) << "deleted twice";
    EXPECT_EQ(m_app->GetProfileString("3", "Name", "gone"), "gone");
    EXPECT_EQ(m_app->GetProfileString("3", "Path", "gone"), "gone");

    std::string file = ReadBytes(StoreFile());
    // The header has to go too, not just the entries below it.
    EXPECT_EQ(file.find("[3]"), std::string::npos) << file;
    std::unique_ptr<CWinApp> copy = OpenCopy();
    EXPECT_EQ(copy->GetProfileString("3", "Name", "gone"), "gone");
    // Read from the copy, so the neighbours are proved intact in the file itself.
    for (const char* section : {"2", "4"}) {
        EXPECT_EQ(copy->GetProfileString(section, "Name"), std::string("script ") + section);
        EXPECT_EQ(copy->GetProfileString(section, "Path"), std::string("/js/") + section);
    }
}

TEST_F(RegistryTest, DeletesThroughAnOpenedKey)
{
    HKEY hStore = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kStoreKey, 0, KEY_WRITE, &hStore), ERROR_SUCCESS);
    // A handle to the store with a relative name deletes the same section as the full path from
    // HKEY_CURRENT_USER would.
    EXPECT_EQ(RegDeleteKey(hStore, "2"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(hStore, "2"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(hStore), ERROR_SUCCESS);
    EXPECT_EQ(m_app->GetProfileString("2", "Name", "gone"), "gone");
    EXPECT_EQ(m_app->GetProfileString("3", "Name"), "script 3");
}

// Index 0 takes the list of sections and later indexes walk through it, so a caller may delete
// keys while listing. Starting at 0 again is what shows the changes.
TEST_F(RegistryTest, EnumeratesTheSectionsOfAStore)
{
    ASSERT_TRUE(m_app->WriteProfileInt("Folders", "Count", 3));
    HKEY hStore = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kStoreKey, 0, KEY_READ, &hStore), ERROR_SUCCESS);

    char name[16];
    std::memset(name, 'x', sizeof name);
    // On input the length counts the terminating null, so one character leaves no room even for a
    // name like "2".
    DWORD cch = 1;
    EXPECT_EQ(RegEnumKeyEx(hStore, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(cch, 1u);
    EXPECT_EQ(name[0], 'x') << "a name that does not fit is not written";

    std::vector<std::string> names;
    // The limit of ten keeps the loop finite should the end of the list never be reported; four
    // names are expected.
    for (DWORD i = 0; i < 10; ++i) {
        // Has to be set before every call: it goes in as the buffer size and comes back as the
        // name's length without the null.
        cch = sizeof name;
        LONG lResult = RegEnumKeyEx(hStore, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (lResult == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(lResult, ERROR_SUCCESS);
        EXPECT_EQ(cch, std::strlen(name));
        names.push_back(name);
        // Deleting a key while listing does not shift the names still to come.
        if (i == 0) {
            // Section 3 is deleted after the first name was fetched, yet the list below still
            // contains it.
            ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, Key("3").c_str()), ERROR_SUCCESS);
        }
    }
    // The test relies on no particular order of the names, so it sorts them before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2", "3", "4", "Folders"}));
    // Three sections are left after the deletion, so indexes 0 to 2 succeed and 3 reports the end.
    cch = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(hStore, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    for (DWORD i = 1; i < 3; ++i) {
        cch = sizeof name;
        EXPECT_EQ(RegEnumKeyEx(hStore, i, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    }
    cch = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(hStore, 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS)
        << "index 0 lists the keys anew";
    EXPECT_EQ(RegCloseKey(hStore), ERROR_SUCCESS);
    cch = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(hStore, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
}

// The store still has sections below it and is refused with access denied. The paths above it are
// no keys at all here and are reported as not found.
TEST_F(RegistryTest, KeyWithSubkeysIsNotDeleted)
{
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, kStoreKey), ERROR_ACCESS_DENIED);
    for (const char* path : {"Software\\Local AppWizard-Generated Applications", "Software", ""})
        EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, path), ERROR_FILE_NOT_FOUND) << "\"" << path << "\"";
    // The refused deletions must have left the sections in the file, not merely in this process.
    std::unique_ptr<CWinApp> copy = OpenCopy();
    for (const char* section : {"2", "3", "4"})
        EXPECT_EQ(copy->GetProfileString(section, "Name"), std::string("script ") + section);
}

} // namespace
