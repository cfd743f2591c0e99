// Files through handles: bytes as they are, links, folders, locks, modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "Error.h"
#include "Fault.h"
#include "File.h"
#include "FileFind.h"
#include "TestUtil.h"

namespace {

// Sharing for reading is allowed, so the lock test can hold two of these handles on one file.
// dwFlags is there for FILE_FLAG_BACKUP_SEMANTICS, which opening a folder needs.
HANDLE OpenRead(const std::string& path, DWORD dwFlags = 0)
{
    return CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, dwFlags, nullptr);
}

// CREATE_NEW refuses a name that already exists, so this helper never truncates a file.
HANDLE OpenNew(const std::string& path)
{
    return CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
// failed stat gives 0, which no test here expects as a mode.
unsigned ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (unsigned)(st.st_mode & 07777) : 0;
}

TEST(FileTest, BytesGoInAndComeBackAsTheyAre)
{
    TempDir dir;
    // The lengths are given because the second part starts with a zero byte, which would otherwise
    // end the string: 8 and 4 bytes make 12. Bare line feeds, CR LF pairs and 0x1A are the bytes
    // that a text mode would alter.
    const std::string bytes = std::string("a\nb\r\nc\r\x1a", 8) + std::string("\0end", 4);
    HANDLE h = OpenNew(dir / "f");
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr));
    EXPECT_EQ(bytes.size(), n);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(bytes, ReadFileBytes(dir / "f"));
    EXPECT_EQ(0600u, ModeOf(dir / "f")) << "a new file is its owner's";
    // Moves the mode away from the one the file was created with, so AfxGetFileMode has to report
    // what is on disk.
    ASSERT_EQ(0, chmod((dir / "f").c_str(), 0640));
    DWORD dwMode = 0;
    EXPECT_TRUE(AfxGetFileMode((dir / "f").c_str(), &dwMode));
    EXPECT_EQ(0640u, dwMode);
    long long nSize = -1;
    EXPECT_TRUE(AfxGetFileSize((dir / "f").c_str(), &nSize));
    EXPECT_EQ((long long)bytes.size(), nSize);

    h = OpenRead(dir / "f");
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    char buf[64];
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(bytes, std::string(buf, n));
    // Reading at the end succeeds with a count of 0. A loop over ReadFile therefore has to stop on
    // the count, not on a FALSE result.
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(0u, n) << "the end of the file";
    EXPECT_TRUE(AfxFlushVolume(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)) << "a handle closes once";
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    // Needed because the failed CloseHandle has already left ERROR_INVALID_HANDLE, the very code
    // expected next.
    SetLastError(0xDEADBEEF);
    EXPECT_FALSE(AfxFlushVolume(h));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

TEST(FileTest, EachCallFailsWithTheCodeWindowsGives)
{
    TempDir dir;
    WriteFileBytes(dir / "f", "x");
    WriteFileBytes(dir / "ro", "x");
    chmod((dir / "ro").c_str(), 0444);
    mkdir((dir / "full").c_str(), 0755);
    WriteFileBytes(dir / "full/x", "");
    // A plain POSIX open of a FIFO for reading waits for a writer. None exists here, so an
    // OpenRead that waited would hang the test instead of failing it.
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0644));
    struct Row {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer. Each returns
        // whether its call succeeded, and since every row must fail, no handle is left to close.
        BOOL (*call)(const TempDir&);
        DWORD dwError;
    } rows[] = {
        {"new over a file", [](const TempDir& d) { return (BOOL)(OpenNew(d / "f") != INVALID_HANDLE_VALUE); },
         ERROR_FILE_EXISTS},
        {"missing file",
         [](const TempDir& d) { return (BOOL)(OpenRead(d / "none") != INVALID_HANDLE_VALUE); },
         ERROR_FILE_NOT_FOUND},
        {"missing folder",
         [](const TempDir& d) { return (BOOL)(OpenRead(d / "no/f") != INVALID_HANDLE_VALUE); },
         ERROR_PATH_NOT_FOUND},
        {"a FIFO is no file, and never blocks",
         [](const TempDir& d) { return (BOOL)(OpenRead(d / "fifo") != INVALID_HANDLE_VALUE); },
         ERROR_ACCESS_DENIED},
        {"a folder without backup semantics",
         [](const TempDir& d) { return (BOOL)(OpenRead(d / "full") != INVALID_HANDLE_VALUE); },
         ERROR_ACCESS_DENIED},
        {"link over a name",
         [](const TempDir& d) { return CreateHardLink((d / "ro").c_str(), (d / "f").c_str(), nullptr); },
         ERROR_ALREADY_EXISTS},
        {"link to nothing",
         [](const TempDir& d) { return CreateHardLink((d / "l").c_str(), (d / "none").c_str(), nullptr); },
         ERROR_FILE_NOT_FOUND},
        {"folder over a name", [](const TempDir& d) { return CreateDirectory((d / "f").c_str(), nullptr); },
         ERROR_ALREADY_EXISTS},
        {"folder in a missing one",
         [](const TempDir& d) { return CreateDirectory((d / "no/x").c_str(), nullptr); },
         ERROR_PATH_NOT_FOUND},
        {"folder not empty", [](const TempDir& d) { return RemoveDirectory((d / "full").c_str()); },
         ERROR_DIR_NOT_EMPTY},
        {"read-only file", [](const TempDir& d) { return DeleteFile((d / "ro").c_str()); },
         ERROR_ACCESS_DENIED},
        {"delete a folder", [](const TempDir& d) { return DeleteFile((d / "full").c_str()); },
         ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        SetLastError(0xDEADBEEF);
        EXPECT_FALSE(row.call(dir)) << row.name;
        EXPECT_EQ(row.dwError, GetLastError()) << row.name;
    }
    // "ro" was the target of two refused calls, a link over its name and a deletion. POSIX takes
    // the right to delete from the folder, not from the file's mode, so DeleteFile has to refuse
    // read-only files itself.
    EXPECT_TRUE(PathExists(dir / "ro"));
    EXPECT_EQ("x", ReadFileBytes(dir / "ro"));
}

TEST(FileTest, AHardLinkIsTheSameFileAndFoldersComeAndGo)
{
    TempDir dir;
    WriteFileBytes(dir / "page", "old");
    ASSERT_TRUE(CreateDirectory((dir / "kept").c_str(), nullptr));
    // The new name comes first and the existing file second. Both names then lead to one inode
    // with a link count of 2.
    ASSERT_TRUE(CreateHardLink((dir / "kept/1").c_str(), (dir / "page").c_str(), nullptr));
    struct stat a, b;
    ASSERT_EQ(0, stat((dir / "page").c_str(), &a));
    ASSERT_EQ(0, stat((dir / "kept/1").c_str(), &b));
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(2u, (unsigned)b.st_nlink);

    // A folder opens with backup semantics, and flushes.
    HANDLE h = OpenRead(dir / "kept", FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));

    // Both names lie in one temporary folder, so a link across devices cannot happen by itself.
    // The fault makes the link step fail with EXDEV, which must come out as ERROR_NOT_SAME_DEVICE.
    AfxInjectFault(AFX_FAULT_LINK, 1, EXDEV);
    EXPECT_FALSE(CreateHardLink((dir / "kept/2").c_str(), (dir / "page").c_str(), nullptr));
    EXPECT_EQ((DWORD)ERROR_NOT_SAME_DEVICE, GetLastError());
    AfxClearFaults();

    // The link has to go first, because RemoveDirectory refuses a folder with entries. Its success
    // also shows that the failed link left no "kept/2" behind, and "page" outlives its second
    // name.
    EXPECT_TRUE(DeleteFile((dir / "kept/1").c_str()));
    EXPECT_TRUE(RemoveDirectory((dir / "kept").c_str()));
    EXPECT_EQ("page", ListFolder(dir.path()));
}

// Another handle (as another process would) sees the lock until the holder closes.
TEST(FileTest, AnExclusiveLockHoldsUntilItsHandleCloses)
{
    TempDir dir;
    WriteFileBytes(dir / "m", "x");
    HANDLE hHolder = OpenRead(dir / "m");
    HANDLE hOther = OpenRead(dir / "m");
    // No other handle holds a lock yet, so this is granted without waiting, although
    // LOCKFILE_FAIL_IMMEDIATELY is not given.
    ASSERT_TRUE(LockFileEx(hHolder, LOCKFILE_EXCLUSIVE_LOCK, 0, 0, 0, nullptr));
    // Without the exclusive flag this asks for a shared lock, which an exclusive one blocks too.
    // Failing at once is essential: the holder belongs to this same thread, so a waiting call
    // would never return.
    EXPECT_FALSE(LockFileEx(hOther, LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, nullptr));
    EXPECT_EQ((DWORD)ERROR_LOCK_VIOLATION, GetLastError());
    // Closing the handle is what releases the lock, with no unlock call. The exclusive request
    // below succeeds only because of that.
    CloseHandle(hHolder);
    EXPECT_TRUE(LockFileEx(hOther, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, nullptr));
    CloseHandle(hOther);
}

} // namespace
