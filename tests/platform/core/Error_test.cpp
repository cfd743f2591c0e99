// Windows error codes from errno, and the system's texts for them.
#include <QCoreApplication>
#include <QTranslator>
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Error.h"
#include "TestTranslation.h"
#include "TestUtil.h"

namespace {
// Planted as the last error before a call that should fail, so that a code left over from an
// earlier call cannot pass for the expected one.
const DWORD kSentinel = 0xDEADBEEF;
const DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// Several errno values may share one Windows code, so the mapping cannot be reversed: ENOSPC,
// EDQUOT and EFBIG all become ERROR_DISK_FULL. Values outside the table, negative ones included,
// fall back to ERROR_GEN_FAILURE.
TEST(ErrorTest, ErrnoMapsToTheWindowsCode)
{
    const struct {
        int err;
        DWORD code;
    } cases[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_WRITE_PROTECT},
        {EBADF, ERROR_INVALID_HANDLE},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {ETXTBSY, ERROR_SHARING_VIOLATION},
        {ENOTSUP, ERROR_NOT_SUPPORTED},
        {EEXIST, ERROR_FILE_EXISTS},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {EPIPE, ERROR_BROKEN_PIPE},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {EFBIG, ERROR_DISK_FULL},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EBUSY, ERROR_BUSY},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EIO, ERROR_IO_DEVICE},
        {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
        {EDOM, ERROR_GEN_FAILURE}, // unknown to the table
        {-1, ERROR_GEN_FAILURE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.err));
        EXPECT_EQ(AfxErrnoToWin32(c.err), c.code);
    }
}

// ENOENT alone does not tell whether the last name or a folder before it is missing, so
// AfxPathErrnoToWin32 also takes the path and looks at its folder. A trailing separator does not
// count as a further level: "missing/" is still judged by the folder that holds "missing".
TEST(ErrorTest, MissingNameIsFileOrPathNotFoundByItsFolder)
{
    TempDir dir;
    // A regular file, so that "file/missing" has a parent that exists but is not a folder.
    WriteFileBytes(dir / "file", "");
    const struct {
        const char* name;
        // The errno is handed in directly and no system call has to fail first. That is how EACCES
        // can be paired with a path whose folder is missing, to show that only ENOENT is refined.
        int err;
        std::string path;
        DWORD code;
    } cases[] = {
        {"folder exists", ENOENT, dir / "missing", ERROR_FILE_NOT_FOUND},
        {"folder given with a separator", ENOENT, dir / "missing/", ERROR_FILE_NOT_FOUND},
        {"folder missing", ENOENT, dir / "nodir/missing", ERROR_PATH_NOT_FOUND},
        {"folder is a file", ENOENT, dir / "file/missing", ERROR_PATH_NOT_FOUND},
        {"current folder", ENOENT, "missing-name", ERROR_FILE_NOT_FOUND},
        {"other errors keep their code", EACCES, dir / "nodir/missing", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AfxPathErrnoToWin32(c.err, c.path.c_str()), c.code);
    }
}

// Each text is fetched three ways: into a large buffer, into one the function allocates, and into
// one that is a byte too small.
TEST(ErrorTest, FormatMessageGivesTheSystemTexts)
{
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {ERROR_NO_MORE_FILES, "There are no more files.\r\n"},
        {ERROR_FILE_EXISTS, "The file exists.\r\n"},
        {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
        {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n"},
        {ERROR_DIRECTORY, "The directory name is invalid.\r\n"},
        {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error.\r\n"},
        {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const DWORD len = (DWORD)std::strlen(c.text);
        char buf[512];
        // The fill makes stray writes visible. "Access is denied.\r\n" has 19 characters, so its
        // terminator goes to buf[19] and buf[20] must still hold 0xFF.
        std::memset(buf, 0xFF, sizeof buf);
        EXPECT_EQ(FormatMessage(kFromSystem, nullptr, c.code, LANG_USER_DEFAULT, buf, sizeof buf, nullptr),
                  len);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(buf[len + 1], '\xFF');

        LPTSTR p = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a
        // pointer, hence the cast. The caller owns the block and releases it with LocalFree, which
        // returns null on success.
        EXPECT_EQ(FormatMessage(kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, c.code,
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPTSTR)&p, 0, nullptr),
                  len);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, c.text);
        EXPECT_EQ(LocalFree(p), nullptr);

        // One byte short of the terminator: nothing written.
        std::memset(buf, 0xFF, sizeof buf);
        SetLastError(kSentinel);
        // The size passed is len, which has room for the characters but not for the terminator: 19
        // bytes are refused where 20 are needed.
        EXPECT_EQ(FormatMessage(kFromSystem, nullptr, c.code, LANG_USER_DEFAULT, buf, len, nullptr), 0u);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(buf[0], '\xFF');
    }
}

// A translation of a system text keeps the line break and the buffer rules.
TEST(ErrorTest, FormatMessageGivesTheTextInTheUsersLanguage)
{
    // QCoreApplication keeps references to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TempDir dir;
    // The source text in the catalogue has no line break. FormatMessage must look up the bare
    // sentence and put "\r\n" after the translation.
    ASSERT_TRUE(MakeTranslationFile(dir / "platform.qm",
                                    {{"Platform", "Access is denied.", "Zugriff verweigert (\xC3\xBC)."}}));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromStdString(dir / "platform.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The length counts bytes, not characters: the umlaut takes two bytes in UTF-8, so the whole
    // text is 26 bytes long.
    const std::string text = "Zugriff verweigert (\xC3\xBC).\r\n";
    char buf[512];
    std::memset(buf, 0xFF, sizeof buf);
    EXPECT_EQ(
        FormatMessage(kFromSystem, nullptr, ERROR_ACCESS_DENIED, LANG_USER_DEFAULT, buf, sizeof buf, nullptr),
        (DWORD)text.size());
    EXPECT_EQ(std::string(buf), text);
    SetLastError(kSentinel);
    // 26 bytes hold the translated text but not its terminator, so the size check has to use the
    // translation's length, not that of the English text.
    EXPECT_EQ(FormatMessage(kFromSystem, nullptr, ERROR_ACCESS_DENIED, LANG_USER_DEFAULT, buf,
                            (DWORD)text.size(), nullptr),
              0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // A text missing from the catalogue falls back to English: 16 characters and the line break
    // make 18.
    EXPECT_EQ(
        FormatMessage(kFromSystem, nullptr, ERROR_FILE_EXISTS, LANG_USER_DEFAULT, buf, sizeof buf, nullptr),
        18u)
        << "a text without a translation";
    EXPECT_STREQ(buf, "The file exists.\r\n");
}

// Whatever errno a call fails with, its code has a text to show the user.
TEST(ErrorTest, EveryCodeFromTheTableHasAText)
{
    // The range is wider than the table, so it also covers the fallback code, which needs a text
    // as well.
    for (int err = 0; err < 256; ++err) {
        const DWORD code = AfxErrnoToWin32(err);
        char buf[512];
        const DWORD len =
            FormatMessage(kFromSystem, nullptr, code, LANG_USER_DEFAULT, buf, sizeof buf, nullptr);
        // More than 2 means there is text before the line break. The assertion must stop the test
        // here, because with a length of 0 the next line would read before the start of buf.
        ASSERT_GT(len, 2u) << "errno " << err << " -> " << code;
        EXPECT_EQ(std::string(buf + len - 2), "\r\n") << code;
    }
}

TEST(ErrorTest, FormatMessageRefusesUnknownCodesAndSources)
{
    char buf[64];
    std::memset(buf, 0xFF, sizeof buf);
    SetLastError(kSentinel);
    EXPECT_EQ(FormatMessage(kFromSystem, nullptr, 99999, LANG_USER_DEFAULT, buf, sizeof buf, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(buf[0], '\xFF');
    SetLastError(kSentinel);
    // Without FORMAT_MESSAGE_FROM_SYSTEM the call is refused, even though a source string is
    // given.
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING, "text", 0, 0, buf, sizeof buf, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}
} // namespace
