/*
 * Keeps a per-thread last error and turns errno values into Windows codes, and those codes into
 * readable text. A failing call's errno goes through AfxErrnoToWin32, or through
 * AfxPathErrnoToWin32 when the path can narrow down the cause. FormatMessage then looks the code
 * up in a static table, translates the text and hands it over in the caller's buffer or in an
 * allocated one, which LocalFree releases. Its own failures return 0 and leave the reason in the
 * last error.
 */
#include "Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include <QtGlobal>

#include "Resource.h"

namespace {
// Each thread has its own, as on Windows.
thread_local DWORD g_dwLastError = ERROR_SUCCESS;

// Pairs a code with its untranslated text. QT_TRANSLATE_NOOP only marks the literal for
// extraction, so the table can be static and the translation is looked up at each FormatMessage
// call.
struct SystemText {
    DWORD id;
    const char* text;
};

// The system's texts for every code the layer can report, without the line
// break FormatMessage ends them with, in the user's language when a
// translation has them.
const SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, QT_TRANSLATE_NOOP("Platform", "The operation completed successfully.")},
    {ERROR_FILE_NOT_FOUND, QT_TRANSLATE_NOOP("Platform", "The system cannot find the file specified.")},
    {ERROR_PATH_NOT_FOUND, QT_TRANSLATE_NOOP("Platform", "The system cannot find the path specified.")},
    {ERROR_TOO_MANY_OPEN_FILES, QT_TRANSLATE_NOOP("Platform", "The system cannot open the file.")},
    {ERROR_ACCESS_DENIED, QT_TRANSLATE_NOOP("Platform", "Access is denied.")},
    {ERROR_INVALID_HANDLE, QT_TRANSLATE_NOOP("Platform", "The handle is invalid.")},
    {ERROR_NOT_ENOUGH_MEMORY,
     QT_TRANSLATE_NOOP("Platform", "Not enough memory resources are available to process this command.")},
    {ERROR_NOT_SAME_DEVICE,
     QT_TRANSLATE_NOOP("Platform", "The system cannot move the file to a different disk drive.")},
    {ERROR_NO_MORE_FILES, QT_TRANSLATE_NOOP("Platform", "There are no more files.")},
    {ERROR_WRITE_PROTECT, QT_TRANSLATE_NOOP("Platform", "The media is write protected.")},
    {ERROR_GEN_FAILURE, QT_TRANSLATE_NOOP("Platform", "A device attached to the system is not functioning.")},
    {ERROR_SHARING_VIOLATION,
     QT_TRANSLATE_NOOP("Platform",
                       "The process cannot access the file because it is being used by another process.")},
    {ERROR_LOCK_VIOLATION,
     QT_TRANSLATE_NOOP(
         "Platform",
         "The process cannot access the file because another process has locked a portion of the file.")},
    {ERROR_HANDLE_DISK_FULL, QT_TRANSLATE_NOOP("Platform", "The disk is full.")},
    {ERROR_NOT_SUPPORTED, QT_TRANSLATE_NOOP("Platform", "The request is not supported.")},
    {ERROR_FILE_EXISTS, QT_TRANSLATE_NOOP("Platform", "The file exists.")},
    {ERROR_INVALID_PARAMETER, QT_TRANSLATE_NOOP("Platform", "The parameter is incorrect.")},
    {ERROR_BROKEN_PIPE, QT_TRANSLATE_NOOP("Platform", "The pipe has been ended.")},
    {ERROR_DISK_FULL, QT_TRANSLATE_NOOP("Platform", "There is not enough space on the disk.")},
    {ERROR_INSUFFICIENT_BUFFER,
     QT_TRANSLATE_NOOP("Platform", "The data area passed to a system call is too small.")},
    {ERROR_INVALID_NAME,
     QT_TRANSLATE_NOOP("Platform", "The filename, directory name, or volume label syntax is incorrect.")},
    {ERROR_DIR_NOT_EMPTY, QT_TRANSLATE_NOOP("Platform", "The directory is not empty.")},
    {ERROR_BUSY, QT_TRANSLATE_NOOP("Platform", "The requested resource is in use.")},
    {ERROR_ALREADY_EXISTS,
     QT_TRANSLATE_NOOP("Platform", "Cannot create a file when that file already exists.")},
    {ERROR_FILENAME_EXCED_RANGE, QT_TRANSLATE_NOOP("Platform", "The filename or extension is too long.")},
    {ERROR_MORE_DATA, QT_TRANSLATE_NOOP("Platform", "More data is available.")},
    {ERROR_NO_MORE_ITEMS, QT_TRANSLATE_NOOP("Platform", "No more data is available.")},
    {ERROR_DIRECTORY, QT_TRANSLATE_NOOP("Platform", "The directory name is invalid.")},
    {ERROR_IO_DEVICE,
     QT_TRANSLATE_NOOP("Platform", "The request could not be performed because of an I/O device error.")},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     QT_TRANSLATE_NOOP("Platform", "The specified resource name cannot be found in the image file.")},
    {ERROR_BAD_FILE_TYPE, QT_TRANSLATE_NOOP("Platform", "The file is not a regular file.")},
    {ERROR_CANT_RESOLVE_FILENAME,
     QT_TRANSLATE_NOOP("Platform", "The name of the file cannot be resolved by the system.")},
};

// Scans the table in order and returns the literal itself, which the caller must not free. A code
// without a row, such as ERROR_MR_MID_NOT_FOUND, gives null.
const char* FindSystemText(DWORD id)
{
    for (const SystemText& t : kSystemTexts)
        if (t.id == id)
            return t.text;
    return nullptr;
}
} // namespace

DWORD GetLastError()
{
    return g_dwLastError;
}

void SetLastError(DWORD dwErrCode)
{
    g_dwLastError = dwErrCode;
}

// Maps many to one, so the errno can't be recovered from the result: EACCES, EPERM and EISDIR all
// become ERROR_ACCESS_DENIED. It neither reads errno nor sets the last error; the caller passes
// the one and stores the other.
DWORD AfxErrnoToWin32(int err)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    // Raised for a program file that is being executed, which Windows reports as a file in use.
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
        return ERROR_BUSY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EIO:
        return ERROR_IO_DEVICE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Only ENOENT with a path needs the closer look; the rest goes to the plain table. For "/a/b/c",
// "/a/b" is examined: if it is a folder, only "c" is missing and the result is
// ERROR_FILE_NOT_FOUND, otherwise ERROR_PATH_NOT_FOUND.
DWORD AfxPathErrnoToWin32(int err, const char* path)
{
    if (err != ENOENT || !path)
        return AfxErrnoToWin32(err);
    std::string folder(path);
    // Trailing slashes go first, so that "/a/b/" is split before "b" and not after it. The size
    // test keeps "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND; // the current folder exists
    // For "/x" the slash is at 0 and one character is kept, giving the root "/" instead of an
    // empty string; for "/a/b" it is at 2, giving "/a".
    folder.resize(slash == 0 ? 1 : slash);
    struct stat st;
    // A parent that exists but is not a folder counts as a missing path too.
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD FormatMessage(DWORD dwFlags, const void* lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                    LPTSTR lpBuffer, DWORD nSize, va_list* Arguments)
{
    // Checked before anything is written. A null lpBuffer is refused in both modes, since with
    // FORMAT_MESSAGE_ALLOCATE_BUFFER it is the address that receives the new pointer.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* pszText = FindSystemText(dwMessageId);
    if (!pszText) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The table's text is the translation key, so the line break is added only after the lookup.
    CString strText = AfxTranslate("Platform", pszText) + "\r\n";
    const char* text = strText;
    size_t len = (size_t)strText.GetLength();
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // When allocating, nSize is a minimum and not a limit. Untranslated, "Access is denied."
        // has 17 characters, 19 with CR LF, so nSize 0 allocates 20 bytes and nSize 64 allocates
        // 64.
        size_t cap = len + 1 > nSize ? len + 1 : nSize;
        char* p = static_cast<char*>(std::malloc(cap));
        if (!p) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The extra byte copies the terminating null, which the returned length leaves out.
        std::memcpy(p, text, len + 1);
        *reinterpret_cast<LPTSTR*>(lpBuffer) = p;
        return (DWORD)len;
    }
    // The caller's buffer must hold the null as well: a text of length 19 needs nSize 20. A
    // shorter buffer is left untouched rather than given a truncated text.
    if (len + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, text, len + 1);
    return (DWORD)len;
}

// Pairs with the malloc in FormatMessage, so memory from new must not be passed here. Null is
// accepted, as free ignores it, and the null result is what Windows returns on success.
HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
