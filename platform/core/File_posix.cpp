// Handles of CreateFile on POSIX file descriptors.
#include "File.h"

#include "Posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "Error.h"
#include "Fault.h"
#include "FileFind.h"
#include "FolderRef.h"

namespace {
// Handles are numbers that are never given twice, looked up in a table, so a
// handle closed already or one of another kind is ERROR_INVALID_HANDLE and
// never touches a descriptor that now belongs to someone else.
std::mutex g_mutex;
// Maps each handle's number to its open descriptor; an entry here owns that descriptor until
// TakeHandle removes it.
std::unordered_map<uintptr_t, int> g_handles;
// Advanced by 4 before each use, so the first handle is 0x10004 and none is null.
uintptr_t g_nNext = 0x10000;

int FromHandle(HANDLE h)
{
    // Held for the lookup only, so a long read or a wait for a lock in one thread does not hold up
    // other handles.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return it->second;
}

// Takes over fd in every case: when the table cannot grow, the descriptor is closed here, so
// callers return the result without cleaning up.
HANDLE NewHandle(int fd)
{
    try {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_nNext += 4;
        g_handles[g_nNext] = fd;
        return reinterpret_cast<HANDLE>(g_nNext);
    } catch (...) {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

// The descriptor of a handle, taken out of the table; -1 when there is none.
int TakeHandle(HANDLE h)
{
    // Finding and erasing happen under one lock, so of two threads closing the same handle only
    // one gets the descriptor.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    int fd = it->second;
    g_handles.erase(it);
    return fd;
}

// Always returns FALSE, so a BOOL function can fail in one statement; those returning a HANDLE
// call it for the last error and return INVALID_HANDLE_VALUE themselves.
BOOL Fail(int err, const char* path = nullptr)
{
    SetLastError(path ? AfxPathErrnoToWin32(err, path) : AfxErrnoToWin32(err));
    return FALSE;
}
} // namespace

HANDLE CreateFile(LPCTSTR lpFileName, DWORD dwDesiredAccess, DWORD, void*, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Taken before the file system is touched, so an injected failure creates nothing.
    if (int err = AfxTakeFault(AFX_FAULT_OPEN)) {
        Fail(err, lpFileName);
        return INVALID_HANDLE_VALUE;
    }
    // The access must match exactly; asking for reading and writing together ends as
    // ERROR_INVALID_PARAMETER below.
    if (dwDesiredAccess == GENERIC_WRITE && dwCreationDisposition == CREATE_NEW) {
        // O_EXCL makes the check for a taken name and the creation one step, so two creators
        // cannot both succeed.
        int fd = open(lpFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            Fail(errno, lpFileName);
            return INVALID_HANDLE_VALUE;
        }
        return NewHandle(fd);
    }
    if (dwDesiredAccess != GENERIC_READ || dwCreationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool bFolder = (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, to be refused by the
    // type check below.
    int fd = open(lpFileName, O_RDONLY | O_CLOEXEC | (bFolder ? 0 : O_NONBLOCK));
    if (fd < 0) {
        Fail(errno, lpFileName);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // The type is asked of the open descriptor, not of the path, which could lead elsewhere by
    // now.
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (bFolder && S_ISDIR(st.st_mode)))) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK has no effect on a regular file's reads, so it may stay.
    return NewHandle(fd);
}

BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nToRead, DWORD* lpRead, void*)
{
    if (lpRead)
        *lpRead = 0;
    int fd = FromHandle(hFile);
    if (fd < 0)
        return FALSE;
    // One successful read is enough: it may return fewer bytes than asked for, and 0 means the end
    // of the file. Only a call interrupted by a signal is repeated.
    ssize_t n;
    do
        n = read(fd, lpBuffer, nToRead);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return Fail(errno);
    if (lpRead)
        *lpRead = (DWORD)n;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nToWrite, DWORD* lpWritten, void*)
{
    if (lpWritten)
        *lpWritten = 0;
    int fd = FromHandle(hFile);
    if (fd < 0)
        return FALSE;
    if (int err = AfxTakeFault(AFX_FAULT_WRITE))
        return Fail(err);
    const char* s = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    // write may take only a part: of 10 bytes it can accept 6, and the next round then sends the 4
    // from offset 6.
    while (done < nToWrite) {
        ssize_t n = write(fd, s + done, nToWrite - done);
        if (n < 0) {
            // An interrupted call wrote nothing, so the same bytes are sent again.
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        done += (DWORD)n;
        // Updated each round, so after a failure midway the caller still learns how many bytes
        // went in.
        if (lpWritten)
            *lpWritten = done;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    int fd = FromHandle(hFile);
    if (fd < 0)
        return FALSE;
    if (int err = AfxTakeFault(AFX_FAULT_FLUSH))
        return Fail(err);
    // A folder's names are made durable by syncing the folder itself.
    if (fsync(fd) != 0)
        return Fail(errno);
    return TRUE;
}

BOOL AfxFlushVolume(HANDLE hFile)
{
    int fd = FromHandle(hFile);
    if (fd < 0)
        return FALSE;
    if (int err = AfxTakeFault(AFX_FAULT_SYNC))
        return Fail(err);
#ifdef __linux__
    // fd only picks the file system; everything pending on it is written out, not just this file.
    if (syncfs(fd) != 0)
        return Fail(errno);
#else
    // Waits for the writes as Linux's does, where the system's does.
    sync();
#endif
    return TRUE;
}

BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD, DWORD, DWORD, void*)
{
    int fd = FromHandle(hFile);
    if (fd < 0)
        return FALSE;
    // A flock lock belongs to the open file, not to the process, so two handles from separate
    // CreateFile calls exclude each other even within one process.
    int op = (dwFlags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH;
    if (dwFlags & LOCKFILE_FAIL_IMMEDIATELY)
        op |= LOCK_NB;
    int r;
    do
        r = flock(fd, op);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Comes up only with LOCK_NB; without it flock waits until the lock is free.
        if (errno == EWOULDBLOCK) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
        return Fail(errno);
    }
    return TRUE;
}

HANDLE AfxTakeProcessLock(LPCTSTR path, DWORD* pdwHolder)
{
    if (pdwHolder)
        *pdwHolder = 0;
    // There is no O_TRUNC, because the file is opened before it is known whether another process
    // holds it, and truncating would wipe the holder's number.
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        Fail(errno, path);
        return INVALID_HANDLE_VALUE;
    }
    int r;
    do
        r = flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Saved because pread and close below may change errno.
        const int err = errno;
        if (err == EWOULDBLOCK && pdwHolder) {
            // One byte is kept back as terminator. "4321\n" parses as 4321; an empty file, as seen
            // before a new holder has written its number, gives 0.
            char buf[32] = {};
            ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
            *pdwHolder = n > 0 ? (DWORD)std::strtoul(buf, nullptr, 10) : 0;
        }
        close(fd);
        if (err == EWOULDBLOCK) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        Fail(err, path);
        return INVALID_HANDLE_VALUE;
    }
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%ld\n", (long)getpid());
    // Done only once the lock is held. Without the truncation, writing "77\n" over "12345\n" would
    // leave "45\n" behind it.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, buf, (size_t)n, 0) != n) {
        // The lock holds all the same; only its holder cannot be told.
    }
    // The lock lasts as long as this descriptor, so CloseHandle releases it, as does a failure to
    // make the handle. The file itself stays in place.
    return NewHandle(fd);
}

BOOL CloseHandle(HANDLE hObject)
{
    // The handle leaves the table first, so it is invalid from here on even when closing reports
    // an error.
    int fd = TakeHandle(hObject);
    if (fd < 0)
        return FALSE;
    // An injected error does not skip the close below, so tests do not leak descriptors, and it
    // takes precedence over a real one.
    int err = AfxTakeFault(AFX_FAULT_CLOSE);
    // close releases the descriptor whatever its result.
    if (close(fd) != 0 && !err)
        err = errno;
    return err ? Fail(err) : TRUE;
}

BOOL CreateHardLink(LPCTSTR lpFileName, LPCTSTR lpExistingFileName, void*)
{
    if (!lpFileName || !lpExistingFileName)
        return Fail(EINVAL);
    if (int err = AfxTakeFault(AFX_FAULT_LINK))
        return Fail(err, lpFileName);
    if (link(lpExistingFileName, lpFileName) != 0) {
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // ENOENT is told for the existing file's path, any other error for the new name's.
        return Fail(errno, errno == ENOENT ? lpExistingFileName : lpFileName);
    }
    return TRUE;
}

BOOL AfxCreateHardLinkAt(LPCTSTR lpFileName, const CFolderRef& folder, LPCTSTR name)
{
    if (!lpFileName || !name)
        return Fail(EINVAL);
    if (int err = AfxTakeFault(AFX_FAULT_LINK))
        return Fail(err, lpFileName);
    // With flags of 0 a link named by name is not followed. The new name is taken relative to the
    // current directory unless it is absolute.
    if (linkat(folder.Fd(), name, AT_FDCWD, lpFileName, 0) != 0) {
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        return Fail(errno, errno == ENOENT ? (LPCTSTR)(folder.Path() + name) : lpFileName);
    }
    return TRUE;
}

HANDLE AfxOpenFileAt(const CFolderRef& folder, LPCTSTR name)
{
    if (!name) {
        Fail(EINVAL);
        return INVALID_HANDLE_VALUE;
    }
    // O_NOFOLLOW makes the open fail when name is a symbolic link, and O_NONBLOCK keeps a FIFO
    // from blocking before the type check.
    int fd = openat(folder.Fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno, folder.Path() + name);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return NewHandle(fd);
}

BOOL CreateDirectory(LPCTSTR lpPathName, void*)
{
    if (!lpPathName)
        return Fail(EINVAL);
    // The new folder is open to its owner only, as are the files CreateFile makes.
    if (mkdir(lpPathName, 0700) != 0) {
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // ENOENT: a folder on the way is missing.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCTSTR lpPathName)
{
    if (!lpPathName)
        return Fail(EINVAL);
    // POSIX lets a system report a folder that is not empty as either EEXIST or ENOTEMPTY; both
    // are made one here.
    if (rmdir(lpPathName) != 0)
        return Fail(errno == EEXIST ? ENOTEMPTY : errno, lpPathName);
    return TRUE;
}

BOOL DeleteFile(LPCTSTR lpFileName)
{
    if (!lpFileName)
        return Fail(EINVAL);
    if (int err = AfxTakeFault(AFX_FAULT_REMOVE))
        return Fail(err, lpFileName);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder or to a read-only file can be deleted
    // and its target stays.
    if (lstat(lpFileName, &st) != 0)
        return Fail(errno, lpFileName);
    // unlink asks for write permission on the folder, not on the file, so without this check a
    // read-only file would be removed.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && AfxIsReadOnlyFile(lpFileName, st))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(lpFileName) != 0)
        return Fail(errno, lpFileName);
    return TRUE;
}

BOOL AfxGetFileMode(LPCTSTR lpszPath, DWORD* pdwMode)
{
    struct stat st;
    if (!lpszPath || !pdwMode)
        return Fail(EINVAL);
    // stat follows links, so the mode is the target's, not the link's own.
    if (stat(lpszPath, &st) != 0)
        return Fail(errno, lpszPath);
    *pdwMode = (DWORD)(st.st_mode & 07777);
    return TRUE;
}

BOOL AfxGetFileSize(LPCTSTR lpszPath, long long* pnSize)
{
    struct stat st;
    if (!lpszPath || !pnSize)
        return Fail(EINVAL);
    if (stat(lpszPath, &st) != 0)
        return Fail(errno, lpszPath);
    *pnSize = (long long)st.st_size;
    return TRUE;
}

BOOL AfxGetLinkCount(LPCTSTR lpszPath, DWORD* pnLinks)
{
    struct stat st;
    if (!lpszPath || !pnLinks)
        return Fail(EINVAL);
    if (stat(lpszPath, &st) != 0)
        return Fail(errno, lpszPath);
    *pnLinks = (DWORD)st.st_nlink;
    return TRUE;
}

BOOL AfxListFolderNames(LPCTSTR lpszFolder, std::vector<CString>& names, size_t nMax)
{
    // Names from an earlier call never mix with the new ones, even when the listing fails.
    names.clear();
    if (!lpszFolder || !*lpszFolder)
        return Fail(EINVAL);
    DIR* dir = opendir(lpszFolder);
    if (!dir) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(errno));
        return FALSE;
    }
    BOOL bOk = TRUE;
    try {
        // Reaching nMax ends the listing with TRUE, so a result of exactly nMax names may be
        // incomplete. An nMax of 0 gives an empty list.
        while (names.size() < nMax) {
            // Cleared so that a null from readdir can be read as the end of the folder or as an
            // error.
            errno = 0;
            struct dirent* e = readdir(dir);
            if (!e) {
                if (errno)
                    bOk = Fail(errno);
                break;
            }
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        }
    } catch (...) {
        // Running out of memory becomes a plain failure here, so closedir below is still reached;
        // names keeps what was read so far.
        bOk = Fail(ENOMEM);
    }
    closedir(dir);
    return bOk;
}
