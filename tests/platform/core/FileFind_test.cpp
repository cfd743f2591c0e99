// Folder listings, file attributes and the current directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Error.h"
#include "FileFind.h"
#include "TestUtil.h"

namespace {
// Set before calls so that the last error they leave can be told from an older one. In the
// attribute test it also shows that a successful call leaves the last error alone.
const DWORD kSentinel = 0xDEADBEEF;

// One listed name with the attributes the listing gave for it, copied out because the find data is
// overwritten by the next entry.
struct Entry {
    std::string name;
    DWORD attr;
};

// Every entry FindFirstFile / FindNextFile give for pattern, in order; the
// listing must end with ERROR_NO_MORE_FILES.
std::vector<Entry> List(const std::string& pattern)
{
    std::vector<Entry> out;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
    // A search that cannot start returns an empty list without a failure of its own. Callers
    // notice because they compare the names with what they expect.
    if (h == INVALID_HANDLE_VALUE)
        return out;
    // FindFirstFile has already filled fd with the first entry, so it is stored before
    // FindNextFile is asked for another.
    do
        out.push_back({fd.cFileName, fd.dwFileAttributes});
    while (FindNextFile(h, &fd));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return out;
}

// Joins the names with single spaces in listing order, so one string comparison checks both which
// entries came and in what order.
std::string Names(const std::vector<Entry>& entries)
{
    std::string s;
    for (const Entry& e : entries)
        s += (s.empty() ? "" : " ") + e.name;
    return s;
}

// Passing null makes realpath allocate the result, which is freed here. A path that cannot be
// resolved gives an empty string, and free accepts the null pointer of that case.
std::string RealPath(const std::string& path)
{
    char* p = realpath(path.c_str(), nullptr);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// The base attributes of a plain folder and a plain file. Expected values add hidden or read-only
// flags to them.
const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY, kFile = FILE_ATTRIBUTE_ARCHIVE;

// A folder "list" with every kind of entry, and a sibling folder "other".
class FileFindTest : public ::testing::Test {
protected:
    // Runs before each test, on a fixture object of its own, so a test may change the files
    // without affecting the next one.
    void SetUp() override
    {
        const std::string list = m_dir / "list/";
        ASSERT_EQ(mkdir(list.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_dir / "other").c_str(), 0755), 0);
        WriteFileBytes(list + "b", "abc");
        WriteFileBytes(list + "a.txt", "12345");
        WriteFileBytes(list + "B", "");
        WriteFileBytes(list + ".hid", "");
        WriteFileBytes(list + "ro", "");
        // In a shell-style pattern "[1]" would be a set matching "x1", so this name shows whether
        // brackets are taken literally.
        WriteFileBytes(list + "x[1]", "");
        // The mode is changed after the file is written, since a file with mode 0444 could not be
        // opened for writing by an ordinary user.
        ASSERT_EQ(chmod((list + "ro").c_str(), 0444), 0);
        ASSERT_EQ(mkdir((list + "sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((list + ".hdir").c_str(), 0755), 0);
        ASSERT_EQ(mkfifo((list + "fifo").c_str(), 0644), 0);
        // The links cover the cases a listing tells apart: "." leads to the listed folder itself,
        // ".." and "/" lead above it, and "../other" leads beside it. Targets are relative to the
        // folder that holds the link, and symlink does not check them, so "nowhere" may dangle.
        ASSERT_EQ(symlink(".", (list + "up").c_str()), 0);
        ASSERT_EQ(symlink("..", (list + "parent").c_str()), 0);
        ASSERT_EQ(symlink("/", (list + "top").c_str()), 0);
        ASSERT_EQ(symlink("../other", (list + "sib").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", (list + "dangling").c_str()), 0);
        ASSERT_EQ(symlink("b", (list + "flink").c_str()), 0);
    }

    TempDir m_dir;
};

// Names are ordered by byte value after the two dot entries: '.' is 0x2E, 'B' is 0x42 and 'a' is
// 0x61, so hidden names come first and "B" precedes "a.txt". A dangling link keeps its place in
// the list, with INVALID_FILE_ATTRIBUTES as its attributes. Links back to the listed folder or
// above it are marked as reparse points, so a recursive walk can avoid running in circles.
TEST_F(FileFindTest, ListsDotsFirstThenByteOrderWithAttributes)
{
    const std::vector<Entry> expected = {
        {".", kDir},
        {"..", kDir},
        {".hdir", kDir | FILE_ATTRIBUTE_HIDDEN},
        {".hid", kFile | FILE_ATTRIBUTE_HIDDEN},
        {"B", kFile},
        {"a.txt", kFile},
        {"b", kFile},
        {"dangling", INVALID_FILE_ATTRIBUTES},
        {"fifo", FILE_ATTRIBUTE_SYSTEM},
        {"flink", kFile},                         // a link to a file is followed
        {"parent", FILE_ATTRIBUTE_REPARSE_POINT}, // leads above the listed folder
        {"ro", kFile | FILE_ATTRIBUTE_READONLY},  // mode 0444, also as root
        {"sib", kDir},                            // a sibling folder is followed
        {"sub", kDir},
        {"top", FILE_ATTRIBUTE_REPARSE_POINT},
        {"up", FILE_ATTRIBUTE_REPARSE_POINT}, // the listed folder itself
        {"x[1]", kFile},
    };
    const std::vector<Entry> got = List(m_dir / "list/*");
    // Must be an assertion: the loop below uses the indexes of got on expected, which is only
    // valid when both hold the same entries.
    ASSERT_EQ(Names(got), Names(expected));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].attr, expected[i].attr) << got[i].name;
}

TEST_F(FileFindTest, FindDataCarriesSizeAndLastWriteTime)
{
    const std::string file = m_dir / "list/a.txt";
    // utimensat takes the access time first and the write time second. Both are a fixed second, so
    // the converted value can be checked exactly.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    WIN32_FIND_DATA fd;
    // Filled with 0xFF so that fields the call leaves unset, such as the high half of the size,
    // cannot pass as zero by chance.
    std::memset(&fd, 0xFF, sizeof fd);
    HANDLE h = FindFirstFile(file.c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "a.txt");
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    // 2001-09-09 01:46:40 UTC in 100-nanosecond steps since 1601.
    EXPECT_EQ(fd.ftLastWriteTime.dwHighDateTime, 0x01C138D1u);
    EXPECT_EQ(fd.ftLastWriteTime.dwLowDateTime, 0x44FF8000u);
    EXPECT_STREQ(fd.cAlternateFileName, "");
    EXPECT_TRUE(FindClose(h));
}

TEST_F(FileFindTest, PatternsMatchAsOnWindows)
{
    const std::string dir = m_dir / "list/";
    const struct {
        const char* pattern;
        const char* names;
    } cases[] = {
        {"*.txt", "a.txt"},
        {"?.txt", "a.txt"},
        {"*.*", ". .. .hdir .hid B a.txt b dangling fifo flink parent ro sib sub top up x[1]"},
        {"b*", "b"},
        {"x[1]", "x[1]"}, // brackets are plain characters
        {"*i*", ".hdir .hid dangling fifo flink sib"},
        {"s??", "sib sub"},
        {"B", "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Names(List(dir + c.pattern)), c.names);
    }
}

// An empty folder still yields its two dot entries, so the search succeeds and ends normally
// instead of failing with ERROR_FILE_NOT_FOUND.
TEST_F(FileFindTest, EmptyFolderListsDotsWithoutError)
{
    const std::string empty = m_dir / "empty";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    const std::vector<Entry> got = List(empty + "/*");
    ASSERT_EQ(Names(got), ". ..");
    EXPECT_EQ(got[0].attr, kDir);
    EXPECT_EQ(got[1].attr, kDir);
}

TEST_F(FileFindTest, FailuresGiveTheWindowsErrorAndText)
{
    const std::string longFolder = m_dir / std::string(MAX_PATH, 'd');
    const std::string at259 = longFolder.substr(0, MAX_PATH - 3) + "/*";
    const std::string at260 = longFolder.substr(0, MAX_PATH - 2) + "/*";
    ASSERT_EQ(at259.size(), (size_t)MAX_PATH - 1);
    ASSERT_EQ(at260.size(), (size_t)MAX_PATH);
    const struct {
        const char* name;
        std::string pattern;
        DWORD error;
        const char* text;
    } cases[] = {
        {"missing folder", m_dir / "nodir/*", ERROR_PATH_NOT_FOUND,
         "The system cannot find the path specified.\r\n"},
        {"missing folders", m_dir / "nodir/deeper/*", ERROR_PATH_NOT_FOUND,
         "The system cannot find the path specified.\r\n"},
        {"file as a folder", m_dir / "list/b/*", ERROR_PATH_NOT_FOUND,
         "The system cannot find the path specified.\r\n"},
        {"no match", m_dir / "list/zz*", ERROR_FILE_NOT_FOUND,
         "The system cannot find the file specified.\r\n"},
        {"259 bytes: looked for", at259, ERROR_PATH_NOT_FOUND,
         "The system cannot find the path specified.\r\n"},
        {"260 bytes: refused", at260, ERROR_FILENAME_EXCED_RANGE,
         "The filename or extension is too long.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WIN32_FIND_DATA fd;
        std::memset(&fd, 0xFF, sizeof fd);
        SetLastError(kSentinel);
        EXPECT_EQ(FindFirstFile(c.pattern.c_str(), &fd), INVALID_HANDLE_VALUE);
        // Read at once and kept, because later calls, FormatMessage among them, may change the
        // last error.
        const DWORD error = GetLastError();
        EXPECT_EQ(error, c.error);
        // A failed search must leave the caller's structure as it was, so the fill has to survive.
        EXPECT_EQ(fd.dwFileAttributes, 0xFFFFFFFFu) << "find data touched";
        char text[256];
        ASSERT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                LANG_USER_DEFAULT, text, sizeof text, nullptr),
                  0u);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(FileFindTest, UnreadableFolderIsAccessDenied)
{
    // Permission bits do not stop root from reading a folder, so the failure cannot be provoked
    // under that account.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const std::string locked = m_dir / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
    WIN32_FIND_DATA fd;
    SetLastError(kSentinel);
    EXPECT_EQ(FindFirstFile((locked + "/*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}

// A handle that was closed must be recognised as such by both FindNextFile and FindClose, not used
// again. INVALID_HANDLE_VALUE is refused in the same way, so closing the result of a failed search
// reports an error.
TEST_F(FileFindTest, StaleHandlesAreRefused)
{
    WIN32_FIND_DATA fd;
    SetLastError(kSentinel);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    HANDLE h = FindFirstFile((m_dir / "list/*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(h));
    SetLastError(kSentinel);
    EXPECT_FALSE(FindNextFile(h, &fd));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(h));
}

// Unlike a listing, this call follows every link, so "up" is a plain folder and "dangling" is an
// error. A trailing separator does not hide the name: ".hdir/" is still hidden. The dots of
// "sub/.." do not make it hidden.
TEST_F(FileFindTest, GetFileAttributesFollowsLinksAndNamesTheLastComponent)
{
    const std::string dir = m_dir / "list/";
    const struct {
        const char* path;
        DWORD attr;
        DWORD error; // when INVALID_FILE_ATTRIBUTES
    } cases[] = {
        {"b", kFile, 0},
        {"ro", kFile | FILE_ATTRIBUTE_READONLY, 0},
        {".hid", kFile | FILE_ATTRIBUTE_HIDDEN, 0},
        {"sub", kDir, 0},
        {"sub/", kDir, 0},
        {".hdir/", kDir | FILE_ATTRIBUTE_HIDDEN, 0},
        {"sub/..", kDir, 0},
        {"fifo", FILE_ATTRIBUTE_SYSTEM, 0},
        {"flink", kFile, 0},
        {"up", kDir, 0}, // the loop rule belongs to listings only
        {"dangling", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"nodir/missing", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SetLastError(kSentinel);
        EXPECT_EQ(GetFileAttributes((dir + c.path).c_str()), c.attr);
        // On success the last error must still be the sentinel, so the 0 in those rows is never
        // compared.
        EXPECT_EQ(GetLastError(), c.attr == INVALID_FILE_ATTRIBUTES ? c.error : kSentinel);
    }
}

// Two paths have equal ids when they end at the same file or folder, whatever links or ".." they
// pass through. The names "b" and "B" differ only in case but are two files.
TEST_F(FileFindTest, FileIdsAreEqualExactlyWhenPathsLeadToOneThing)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"list/", "list/up/", true},    {"list", "list/sub/..", true}, {"other", "list/sib", true},
        {"list/b", "list/flink", true}, {"list/b", "list/B", false},   {"list/sub", "list/.hdir", false},
        {"list/sub", "other", false},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " and " + p.b);
        AFX_FILE_ID a, b;
        ASSERT_TRUE(AfxGetFileId((m_dir / p.a).c_str(), &a));
        ASSERT_TRUE(AfxGetFileId((m_dir / p.b).c_str(), &b));
        EXPECT_EQ(a == b, p.same);
        // The ordering must agree with equality: neither id is less than the other exactly when
        // they are the same. Sorted containers depend on that when ids are their keys.
        EXPECT_EQ(a < b || b < a, !p.same);
    }
    const struct {
        const char* path;
        DWORD error;
    } failures[] = {
        {"list/missing", ERROR_FILE_NOT_FOUND},
        {"list/dangling", ERROR_FILE_NOT_FOUND},
        {"nodir/missing", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        AFX_FILE_ID id;
        SetLastError(kSentinel);
        EXPECT_FALSE(AfxGetFileId((m_dir / f.path).c_str(), &id));
        EXPECT_EQ(GetLastError(), f.error);
    }
}

// Restores the process's current folder when a test changed it.
class CurrentDirectoryGuard {
public:
    // Saves the resolved absolute path, so the way back does not depend on where the test moves
    // to.
    CurrentDirectoryGuard() : m_saved(RealPath(".")) {}
    // The guard is a local of the test body, so it moves the process out before the fixture's
    // m_dir is destroyed. The check is an EXPECT because an ASSERT returns from its function,
    // which a destructor does not allow.
    ~CurrentDirectoryGuard() { EXPECT_EQ(chdir(m_saved.c_str()), 0); }

private:
    std::string m_saved;
};

TEST_F(FileFindTest, CurrentDirectoryIsWhereRelativePatternsList)
{
    CurrentDirectoryGuard guard;
    const std::string list = m_dir / "list";
    ASSERT_TRUE(SetCurrentDirectory(list.c_str()));
    // The system reports the current folder with links resolved, so the comparison uses the real
    // path in case the temporary folder is reached through a link.
    const std::string real = RealPath(list);

    char buf[MAX_PATH];
    // On success the result is the length without the terminator. When the buffer is too small it
    // is the size needed with the terminator, so a buffer of exactly real.size() bytes gives
    // real.size() + 1.
    EXPECT_EQ(GetCurrentDirectory(sizeof buf, buf), real.size());
    EXPECT_EQ(std::string(buf), real);
    std::memset(buf, 0xFF, sizeof buf);
    EXPECT_EQ(GetCurrentDirectory((DWORD)real.size(), buf), real.size() + 1) << "the size needed";
    EXPECT_EQ(buf[0], '\xFF') << "buffer touched when too small";

    EXPECT_EQ(Names(List("*")), Names(List(list + "/*")));
    EXPECT_EQ(Names(List("a*")), "a.txt");

    // All three paths are relative to "list". "b" exists but is a file, which is reported as
    // ERROR_DIRECTORY and not as a missing name.
    const struct {
        const char* path;
        DWORD error;
    } failures[] = {
        {"missing", ERROR_FILE_NOT_FOUND},
        {"nodir/missing", ERROR_PATH_NOT_FOUND},
        {"b", ERROR_DIRECTORY},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.path);
        SetLastError(kSentinel);
        EXPECT_FALSE(SetCurrentDirectory(c.path));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(RealPath("."), real) << "a failed change moved the current folder";
}
} // namespace

namespace {

// The same values must come back through the link as through the file itself, attributes included,
// so the link never shows up as a reparse point here.
TEST_F(FileFindTest, GetFileAttributesExGivesSizeAndTimesOfTheFileALinkLeadsTo)
{
    const std::string file = m_dir / "list/a.txt", link = m_dir / "link.txt";
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    for (const std::string& path : {file, link}) {
        SCOPED_TRACE(path);
        WIN32_FILE_ATTRIBUTE_DATA data;
        std::memset(&data, 0xFF, sizeof data);
        ASSERT_TRUE(GetFileAttributesEx(path.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.dwFileAttributes, GetFileAttributes(file.c_str()));
        EXPECT_EQ(data.nFileSizeLow, 5u);
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, 0x01C138D1u);
        EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, 0x44FF8000u);
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    SetLastError(kSentinel);
    EXPECT_FALSE(GetFileAttributesEx((m_dir / "missing").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(GetFileAttributesEx((m_dir / "list").c_str(), GetFileExInfoStandard, &data));
    // The file system may report a size of its own for a folder, so it has to be replaced by zero.
    EXPECT_EQ(data.nFileSizeLow, 0u) << "a folder has no size";
}

// The path is worked out without looking at the disk. "./x/../b//c.js" becomes "b/c.js" below the
// current folder, although "x" does not exist and "b" is a file. Steps above the root stay at the
// root, and a trailing separator is kept.
TEST_F(FileFindTest, GetFullPathNameResolvesAgainstTheCurrentFolderAsText)
{
    CurrentDirectoryGuard guard;
    ASSERT_TRUE(SetCurrentDirectory((m_dir / "list").c_str()));
    const std::string cwd = RealPath(".");
    const struct {
        const char* path;
        std::string full;
        const char* part; // the last component, null when it ends in a separator
    } cases[] = {
        {"a.txt", cwd + "/a.txt", "a.txt"},
        {"./x/../b//c.js", cwd + "/b/c.js", "c.js"},
        {"/srv/./site/../www/", "/srv/www/", nullptr},
        {"/../..", "/", nullptr},
        {"missing/too", cwd + "/missing/too", "too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char buf[MAX_PATH];
        // Starts as a non-null pointer, so the rows without a last component prove that the call
        // stores null itself.
        LPTSTR part = buf;
        EXPECT_EQ(GetFullPathName(c.path, sizeof buf, buf, &part), c.full.size());
        EXPECT_EQ(std::string(buf), c.full);
        if (c.part)
            EXPECT_STREQ(part, c.part);
        else
            EXPECT_EQ(part, nullptr);
    }
    char small[4];
    std::memset(small, 0xFF, sizeof small);
    // "/srv/www" has 8 characters, and the terminator makes 9. The pointer to the last component
    // is optional and may be null.
    EXPECT_EQ(GetFullPathName("/srv/www", sizeof small, small, nullptr), 9u) << "the size needed";
    EXPECT_EQ(small[0], '\xFF');
    SetLastError(kSentinel);
    EXPECT_EQ(GetFullPathName("", MAX_PATH, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

} // namespace
