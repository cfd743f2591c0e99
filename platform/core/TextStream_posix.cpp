// The POSIX half of the C runtime streams: descriptors and the opening
// rules, and the file operations around a rewrite (remove, rename, links).
#include "TextStream.h"

#include "LowIo.h"
#include "Posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "Fault.h"

namespace {
void SetErrno(int err)
{
    SetLastError(AfxErrnoToWin32(err));
}

// A regular file that is read-only cannot be deleted or replaced.
bool RefuseReadOnly(const char* path)
{
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && AfxIsReadOnlyFile(path, st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return true;
    }
    return false;
}

// Once the file is known to be regular, its reads and writes may block again.
bool ClearNonBlock(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        int err = errno;
        close(fd);
        SetErrno(err);
        return false;
    }
    return true;
}

// "wt": an existing regular file is emptied unless it is read-only; a new
// file is created. Never blocks on a FIFO.
int OpenForWriting(const char* path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (fstat(fd, &st) != 0) {
                int err = errno;
                close(fd);
                SetErrno(err);
                return -1;
            }
            if (!S_ISREG(st.st_mode) || AfxIsReadOnlyFile(path, st)) {
                close(fd);
                SetLastError(ERROR_ACCESS_DENIED);
                return -1;
            }
            if (ftruncate(fd, 0) != 0) {
                int err = errno;
                close(fd);
                SetErrno(err);
                return -1;
            }
            return ClearNonBlock(fd) ? fd : -1;
        }
        if (errno == ENXIO) { // a FIFO without a reader, or a socket
            SetLastError(ERROR_ACCESS_DENIED);
            return -1;
        }
        if (errno != ENOENT)
            break;
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) // EEXIST: made by someone else meanwhile
            break;
    }
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(errno));
    return -1;
}

int OpenForReading(const char* path)
{
    int fd = AfxOpenForReadingAt(AT_FDCWD, path, O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(AfxPathErrnoToWin32(errno, path));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // O_NONBLOCK has no effect on a regular file's reads, so it may stay.
    return fd;
}
} // namespace

int crt_open(const char* path, bool bWrite, bool bExclusive)
{
    if (!bWrite)
        return OpenForReading(path);
    if (!bExclusive)
        return OpenForWriting(path);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(errno));
    return fd;
}

long long crt_read(int fd, char* buf, size_t size)
{
    ssize_t n;
    do
        n = read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        SetErrno(errno);
    return n;
}

int crt_write(int fd, const char* data, size_t len)
{
    while (len) {
        ssize_t n = write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetErrno(errno);
            return -1;
        }
        data += n;
        len -= (size_t)n;
    }
    return 0;
}

int crt_seekstart(int fd)
{
    if (lseek(fd, 0, SEEK_SET) == (off_t)-1) {
        SetErrno(errno);
        return -1;
    }
    return 0;
}

int crt_close(int fd)
{
    // After EINTR the descriptor is gone all the same.
    if (close(fd) != 0 && errno != EINTR) {
        SetErrno(errno);
        return -1;
    }
    return 0;
}

int crt_remove(const char* path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (int err = AfxTakeFault(AFX_FAULT_REMOVE)) {
        SetLastError(AfxPathErrnoToWin32(err, path));
        return -1;
    }
    if (RefuseReadOnly(path))
        return -1;
    if (unlink(path) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, path));
        return -1;
    }
    return 0;
}

int crt_rename(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (int err = AfxTakeFault(AFX_FAULT_RENAME)) {
        SetLastError(AfxPathErrnoToWin32(err, oldPath));
        return -1;
    }
    if (RefuseReadOnly(newPath))
        return -1;
    if (rename(oldPath, newPath) != 0) {
        int err = errno;
        // A missing source names the source's context, anything else the target's.
        struct stat st;
        SetLastError(AfxPathErrnoToWin32(err, lstat(oldPath, &st) == 0 ? newPath : oldPath));
        return -1;
    }
    return 0;
}

DWORD AfxResolveLink(const char* path, char* buf, DWORD size, BOOL* pbReadOnly)
{
    if (!path || !buf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct stat st;
    if (lstat(path, &st) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, path));
        return 0;
    }
    const char* result = path;
    char* resolved = nullptr;
    if (S_ISLNK(st.st_mode)) {
        resolved = realpath(path, nullptr);
        if (!resolved) {
            SetLastError(AfxPathErrnoToWin32(errno, path));
            return 0;
        }
        result = resolved;
        if (pbReadOnly && stat(result, &st) != 0) {
            SetLastError(AfxPathErrnoToWin32(errno, path));
            std::free(resolved);
            return 0;
        }
    }
    if (pbReadOnly)
        *pbReadOnly = S_ISREG(st.st_mode) && AfxIsReadOnlyFile(result, st) ? TRUE : FALSE;
    size_t len = std::strlen(result);
    DWORD dwResult = 0;
    if (len + 1 > size) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
    } else {
        std::memcpy(buf, result, len + 1);
        dwResult = (DWORD)len;
    }
    std::free(resolved);
    return dwResult;
}
