#include "TextStream.h"

#include "Posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "Fault.h"
#include "FileFind.h"

namespace {
const size_t kBufferSize = 64 * 1024;
} // namespace

struct CRTFILE {
    int fd = -1;
    bool writing = false;
    bool eof = false; // read(2) reported the end; sticky until crt_rewind
    bool error = false;
    char* buf = nullptr;
    // Reading: buf[pos, end) is unread; bufOffset is the file offset of buf[0].
    size_t pos = 0;
    size_t end = 0;
    // Writing: buf[0, pos) is pending; bufOffset is the file offset of buf[0].
    crt_fpos_t bufOffset = 0;
    CRTFILE* prev = nullptr;
    CRTFILE* next = nullptr;
};

namespace {
CRTFILE* g_streams = nullptr; // every open stream, for crt_flushall

void Fail(CRTFILE* f, int err)
{
    if (f)
        f->error = true;
    SetLastError(AfxErrnoToWin32(err));
}

// Pushes the pending bytes of a write stream to its file. Whatever happens
// they leave the buffer, as the C runtime drops them after a failed write.
bool Push(CRTFILE* f)
{
    if (f->pos == 0)
        return true;
    size_t len = f->pos;
    f->pos = 0;
    if (int err = AfxTakeFault(AFX_FAULT_FLUSH)) {
        Fail(f, err);
        return false;
    }
    const char* p = f->buf;
    while (len) {
        ssize_t n = write(f->fd, p, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(f, errno);
            return false;
        }
        p += n;
        len -= (size_t)n;
        f->bufOffset += n;
    }
    return true;
}

// Refills the read buffer, keeping the unread bytes (at most a CR that may
// start a CR LF pair). The bytes read, 0 at the end, -1 on an error.
ssize_t Fill(CRTFILE* f)
{
    size_t keep = f->end - f->pos;
    if (keep && f->pos)
        std::memmove(f->buf, f->buf + f->pos, keep);
    f->bufOffset += (crt_fpos_t)f->pos;
    f->pos = 0;
    f->end = keep;
    ssize_t n;
    do
        n = read(f->fd, f->buf + keep, kBufferSize - keep);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        Fail(f, errno);
        return -1;
    }
    if (n == 0)
        f->eof = true;
    f->end += (size_t)n;
    return n;
}

// Writes len bytes, each "\n" as CR LF. The bytes of s taken in before a
// failure, len when all went.
size_t PutText(const char* s, size_t len, CRTFILE* f)
{
    // The usual call: one line piece that fits, with "\n" as its last byte
    // at most.
    if (len + 1 < kBufferSize - f->pos) {
        const char* lf = static_cast<const char*>(std::memchr(s, '\n', len));
        if (!lf || lf == s + len - 1) {
            size_t run = lf ? len - 1 : len;
            std::memcpy(f->buf + f->pos, s, run);
            f->pos += run;
            if (lf) {
                f->buf[f->pos++] = '\r';
                f->buf[f->pos++] = '\n';
            }
            return len;
        }
    }
    size_t done = 0;
    while (done < len) {
        const char* p = s + done;
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', len - done));
        size_t run = lf ? (size_t)(lf - p) : len - done;
        while (run) {
            if (f->pos == kBufferSize && !Push(f))
                return done;
            size_t n = kBufferSize - f->pos < run ? kBufferSize - f->pos : run;
            std::memcpy(f->buf + f->pos, p, n);
            f->pos += n;
            p += n;
            done += n;
            run -= n;
        }
        if (lf) {
            if (kBufferSize - f->pos < 2 && !Push(f))
                return done;
            f->buf[f->pos++] = '\r';
            f->buf[f->pos++] = '\n';
            ++done;
        }
    }
    return len;
}

bool ParseMode(const char* mode, bool* pWrite, bool* pExclusive)
{
    if (!mode || (mode[0] != 'r' && mode[0] != 'w'))
        return false;
    *pWrite = mode[0] == 'w';
    *pExclusive = false;
    bool text = false;
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == 't' && !text)
            text = true;
        else if (*p == 'x' && *pWrite && !*pExclusive)
            *pExclusive = true;
        else
            return false;
    }
    return true;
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
        SetLastError(AfxErrnoToWin32(err));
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
                SetLastError(AfxErrnoToWin32(err));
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
                SetLastError(AfxErrnoToWin32(err));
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
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

CRTFILE* crt_fopen(const char* path, const char* mode)
{
    bool bWrite = false, bExclusive = false;
    if (!path || !ParseMode(mode, &bWrite, &bExclusive)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (int err = AfxTakeFault(AFX_FAULT_OPEN)) {
        SetLastError(AfxPathErrnoToWin32(err, path));
        return nullptr;
    }
    int fd;
    if (!bWrite) {
        fd = OpenForReading(path);
    } else if (bExclusive) {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(errno));
    } else {
        fd = OpenForWriting(path);
    }
    if (fd < 0)
        return nullptr;

    CRTFILE* f = new (std::nothrow) CRTFILE;
    if (f)
        f->buf = static_cast<char*>(std::malloc(kBufferSize));
    if (!f || !f->buf) {
        close(fd);
        delete f;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    f->fd = fd;
    f->writing = bWrite;
    f->next = g_streams;
    if (g_streams)
        g_streams->prev = f;
    g_streams = f;
    return f;
}

char* crt_fgets(char* buf, int size, CRTFILE* f, size_t* pLen)
{
    if (!buf || size < 2 || !f) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (f->writing) {
        Fail(f, EBADF);
        return nullptr;
    }
    const size_t limit = (size_t)size - 1;
    size_t n = 0;
    while (n < limit) {
        size_t avail = f->end - f->pos;
        // A CR alone at the end of the buffer may be the first half of a CR LF.
        if (avail == 0 || (avail == 1 && f->buf[f->pos] == '\r' && !f->eof)) {
            if (f->eof)
                break;
            if (Fill(f) < 0)
                return nullptr;
            continue;
        }
        const char* in = f->buf + f->pos;
        const size_t room = limit - n;
        // One byte more than fits: a CR LF pair as the last piece of room
        // still fits, as it reads as one "\n".
        const size_t w = avail < room + 1 ? avail : room + 1;
        if (const char* lf = static_cast<const char*>(std::memchr(in, '\n', w))) {
            size_t k = (size_t)(lf - in);
            if (k > 0 && in[k - 1] == '\r') {
                std::memcpy(buf + n, in, k - 1);
                buf[n + k - 1] = '\n';
                n += k;
                f->pos += k + 1;
            } else if (k < room) {
                std::memcpy(buf + n, in, k + 1);
                n += k + 1;
                f->pos += k + 1;
            } else {
                std::memcpy(buf + n, in, room);
                n += room;
                f->pos += room;
            }
            break;
        }
        if (w > room) {
            // The piece is full; a CR that would have come next stays for the
            // next piece, with its LF.
            std::memcpy(buf + n, in, room);
            n += room;
            f->pos += room;
            break;
        }
        size_t take = (in[w - 1] == '\r' && !f->eof) ? w - 1 : w;
        std::memcpy(buf + n, in, take);
        n += take;
        f->pos += take;
    }
    if (n == 0)
        return nullptr;
    buf[n] = '\0';
    if (pLen)
        *pLen = n;
    return buf;
}

size_t crt_fwrite(const char* s, size_t len, CRTFILE* f)
{
    if (!f || (!s && len)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!f->writing) {
        Fail(f, EBADF);
        return 0;
    }
    if (int err = AfxTakeFault(AFX_FAULT_WRITE)) {
        Fail(f, err);
        return 0;
    }
    return PutText(s, len, f);
}

int crt_fputs(const char* s, CRTFILE* f)
{
    if (!s || !f) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return EOF;
    }
    if (!f->writing) {
        Fail(f, EBADF);
        return EOF;
    }
    if (int err = AfxTakeFault(AFX_FAULT_WRITE)) {
        Fail(f, err);
        return EOF;
    }
    size_t len = std::strlen(s);
    return PutText(s, len, f) == len ? 0 : EOF;
}

int crt_fgetpos(CRTFILE* f, crt_fpos_t* pPos)
{
    if (!f || !pPos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    *pPos = f->bufOffset + (crt_fpos_t)f->pos;
    return 0;
}

int crt_ferror(CRTFILE* f)
{
    return f && f->error ? 1 : 0;
}

void crt_rewind(CRTFILE* f)
{
    if (!f)
        return;
    if (f->writing)
        Push(f);
    if (lseek(f->fd, 0, SEEK_SET) == (off_t)-1) {
        Fail(f, errno);
        return;
    }
    f->pos = f->end = 0;
    f->bufOffset = 0;
    f->eof = false;
    f->error = false;
}

int crt_fflush(CRTFILE* f)
{
    if (!f) {
        int rc = 0;
        for (CRTFILE* p = g_streams; p; p = p->next)
            if (p->writing && !Push(p))
                rc = EOF;
        return rc;
    }
    if (!f->writing)
        return 0;
    return Push(f) ? 0 : EOF;
}

int crt_fclose(CRTFILE* f)
{
    if (!f) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return EOF;
    }
    DWORD dwError = ERROR_SUCCESS;
    if (f->writing && !Push(f))
        dwError = GetLastError();
    // The descriptor is released whatever the outcome.
    int err = AfxTakeFault(AFX_FAULT_CLOSE);
    if (close(f->fd) != 0 && !err && errno != EINTR)
        err = errno;
    if (err && dwError == ERROR_SUCCESS)
        dwError = AfxErrnoToWin32(err);
    if (f->prev)
        f->prev->next = f->next;
    else
        g_streams = f->next;
    if (f->next)
        f->next->prev = f->prev;
    std::free(f->buf);
    delete f;
    if (dwError != ERROR_SUCCESS) {
        SetLastError(dwError);
        return EOF;
    }
    return 0;
}

int crt_flushall()
{
    int count = 0;
    for (CRTFILE* p = g_streams; p; p = p->next) {
        if (p->writing)
            Push(p);
        ++count;
    }
    return count;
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

int crt_fcopymode(CRTFILE* f, const char* fromPath)
{
    if (!f || !fromPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (int err = AfxTakeFault(AFX_FAULT_MODE)) {
        SetLastError(AfxErrnoToWin32(err));
        return -1;
    }
    struct stat st;
    if (stat(fromPath, &st) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, fromPath));
        return -1;
    }
    // Owner first: a change of owner clears the set-id bits that fchmod then gives.
    uid_t euid = geteuid();
    if ((euid == 0 || st.st_uid == euid) && fchown(f->fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) {
        SetLastError(AfxErrnoToWin32(errno));
        return -1;
    }
    if (fchmod(f->fd, st.st_mode & 07777) != 0) {
        SetLastError(AfxErrnoToWin32(errno));
        return -1;
    }
    return 0;
}

DWORD AfxResolveLink(const char* path, char* buf, DWORD size)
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
    }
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
