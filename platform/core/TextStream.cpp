// The portable half of the C runtime streams: buffering, the text-mode
// rules, positions and the list of open streams. The descriptors under them
// come from LowIo.h (TextStream_posix.cpp).
#include "TextStream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "Error.h"
#include "Fault.h"
#include "LowIo.h"

namespace {
const size_t kBufferSize = 64 * 1024;
} // namespace

struct CRTFILE {
    int fd = -1;
    bool writing = false;
    bool text = true; // CR LF reads as "\n"; "rb" reads the bytes as they are
    bool eof = false; // the file reported its end; sticky until crt_rewind
    bool error = false;
    AfxLineEnd lineEnd = AFX_LINE_END_CRLF; // writing: how "\n" goes into the file
    char lastText = 0;                      // writing: the last byte of text taken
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
// Every open stream, for crt_flushall. Streams of different threads may open
// and close at the same time; one stream is used by one thread at a time.
std::mutex g_streamsLock;
CRTFILE* g_streams = nullptr;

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
    if (crt_write(f->fd, f->buf, len) != 0) {
        f->error = true;
        return false;
    }
    f->bufOffset += (crt_fpos_t)len;
    return true;
}

// Refills the read buffer, keeping the unread bytes (at most a CR that may
// start a CR LF pair). While the buffer holds the file from its start and
// has room, it reads on behind it, so that a file that fits stays whole in
// it (see crt_rewind). The bytes read, 0 at the end, -1 on an error.
long long Fill(CRTFILE* f)
{
    if (f->bufOffset != 0 || f->end == kBufferSize) {
        size_t keep = f->end - f->pos;
        if (keep && f->pos)
            std::memmove(f->buf, f->buf + f->pos, keep);
        f->bufOffset += (crt_fpos_t)f->pos;
        f->pos = 0;
        f->end = keep;
    }
    if (int err = AfxTakeFault(AFX_FAULT_READ)) {
        Fail(f, err);
        return -1;
    }
    long long n = crt_read(f->fd, f->buf + f->end, kBufferSize - f->end);
    if (n < 0) {
        f->error = true;
        return -1;
    }
    if (n == 0)
        f->eof = true;
    f->end += (size_t)n;
    return n;
}

// Reads at most limit bytes into buf, in a text stream with CR LF as "\n";
// with bLine it stops after the first "\n". The bytes read; *pError tells of
// a failed read.
size_t ReadInto(CRTFILE* f, char* buf, size_t limit, bool bLine, bool* pError)
{
    *pError = false;
    size_t n = 0;
    while (n < limit) {
        size_t avail = f->end - f->pos;
        // In text, a CR alone at the end of the buffer may be the first half
        // of a CR LF.
        if (avail == 0 || (f->text && avail == 1 && f->buf[f->pos] == '\r' && !f->eof)) {
            if (f->eof)
                break;
            if (Fill(f) < 0) {
                *pError = true;
                break;
            }
            continue;
        }
        const char* in = f->buf + f->pos;
        const size_t room = limit - n;
        if (!f->text) {
            size_t take = avail < room ? avail : room;
            const char* lf = bLine ? static_cast<const char*>(std::memchr(in, '\n', take)) : nullptr;
            if (lf)
                take = (size_t)(lf - in) + 1;
            std::memcpy(buf + n, in, take);
            n += take;
            f->pos += take;
            if (lf)
                break;
            continue;
        }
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
                break;
            }
            if (bLine)
                break;
            continue;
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
    return n;
}

// Writes len bytes, in a text stream each "\n" as the stream's line end.
// The bytes of s taken in before a failure, len when all went.
size_t PutText(const char* s, size_t len, CRTFILE* f)
{
    size_t done = 0;
    while (done < len) {
        // Room for a CR LF at least, so that every round takes something.
        if (kBufferSize - f->pos < 2 && !Push(f))
            break;
        size_t used = 0;
        if (f->text) {
            done += AfxTextToFileBytes(s + done, len - done, f->buf + f->pos, kBufferSize - f->pos, &used,
                                       f->lineEnd, done > 0 ? s[done - 1] : f->lastText);
        } else {
            used = len - done < kBufferSize - f->pos ? len - done : kBufferSize - f->pos;
            std::memcpy(f->buf + f->pos, s + done, used);
            done += used;
        }
        f->pos += used;
    }
    if (done > 0)
        f->lastText = s[done - 1];
    return done;
}

// bBinaryWrite: "wb" is taken too (crt_fdopen only).
bool ParseMode(const char* mode, bool* pWrite, bool* pExclusive, bool* pText, bool bBinaryWrite = false)
{
    if (!mode || (mode[0] != 'r' && mode[0] != 'w'))
        return false;
    *pWrite = mode[0] == 'w';
    *pExclusive = false;
    *pText = true;
    bool bKind = false; // "t" or "b" given
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == 't' && !bKind)
            bKind = true;
        else if (*p == 'b' && !bKind && (!*pWrite || bBinaryWrite))
            bKind = true, *pText = false;
        else if (*p == 'x' && *pWrite && !*pExclusive)
            *pExclusive = true;
        else
            return false;
    }
    return true;
}

// A run opens and closes several streams for each page (the page, its
// scripts, the new text): each thread keeps the buffer of its last closed
// stream for its next.
struct SpareBuffer {
    char* p = nullptr;
    ~SpareBuffer() { std::free(p); }
};
thread_local SpareBuffer t_spare;

char* TakeBuffer()
{
    char* p = t_spare.p;
    t_spare.p = nullptr;
    return p ? p : static_cast<char*>(std::malloc(kBufferSize));
}

void GiveBack(char* p)
{
    if (t_spare.p)
        std::free(p);
    else
        t_spare.p = p;
}

CRTFILE* NewStream(int fd, bool bWrite, bool bText)
{
    CRTFILE* f = new (std::nothrow) CRTFILE;
    if (f)
        f->buf = TakeBuffer();
    if (!f || !f->buf) {
        delete f;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    f->fd = fd;
    f->writing = bWrite;
    f->text = bText;
    std::lock_guard<std::mutex> lock(g_streamsLock);
    f->next = g_streams;
    if (g_streams)
        g_streams->prev = f;
    g_streams = f;
    return f;
}
} // namespace

int crt_fileno(CRTFILE* f)
{
    return f ? f->fd : -1;
}

CRTFILE* crt_fopen(const char* path, const char* mode)
{
    bool bWrite = false, bExclusive = false, bText = true;
    if (!path || !ParseMode(mode, &bWrite, &bExclusive, &bText)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (int err = AfxTakeFault(AFX_FAULT_OPEN)) {
        SetLastError(AfxPathErrnoToWin32(err, path));
        return nullptr;
    }
    int fd = crt_open(path, bWrite, bExclusive);
    if (fd < 0)
        return nullptr;
    CRTFILE* f = NewStream(fd, bWrite, bText);
    if (!f)
        crt_close(fd);
    return f;
}

CRTFILE* crt_fdopen(int fd, const char* mode)
{
    bool bWrite = false, bExclusive = false, bText = true;
    if (fd < 0 || !ParseMode(mode, &bWrite, &bExclusive, &bText, true) || bExclusive) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return NewStream(fd, bWrite, bText);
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
    bool bError = false;
    size_t n = ReadInto(f, buf, (size_t)size - 1, true, &bError);
    if (n == 0 || bError)
        return nullptr;
    buf[n] = '\0';
    if (pLen)
        *pLen = n;
    return buf;
}

size_t crt_fread(char* buf, size_t size, CRTFILE* f)
{
    if (!f || (!buf && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (f->writing) {
        Fail(f, EBADF);
        return 0;
    }
    bool bError = false;
    return ReadInto(f, buf, size, false, &bError);
}

size_t AfxTextToFileBytes(const char* s, size_t len, char* out, size_t size, size_t* pUsed,
                          AfxLineEnd lineEnd, char chBefore)
{
    size_t in = 0, used = 0;
    while (in < len && used < size) {
        const char* p = s + in;
        size_t n = len - in < size - used ? len - in : size - used;
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        size_t run = lf ? (size_t)(lf - p) : n;
        std::memcpy(out + used, p, run);
        in += run;
        used += run;
        if (lf) {
            const bool bCrLf = lineEnd == AFX_LINE_END_CRLF || (in > 0 ? s[in - 1] : chBefore) == '\r';
            if (size - used < (bCrLf ? 2u : 1u))
                break;
            if (bCrLf)
                out[used++] = '\r';
            out[used++] = '\n';
            ++in;
        }
    }
    *pUsed = used;
    return in;
}

int crt_setlineend(CRTFILE* f, AfxLineEnd lineEnd)
{
    if (!f || !f->writing) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    f->lineEnd = lineEnd;
    return 0;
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
    // A file read whole into the buffer is read from it again: the second
    // pass over a page costs no system call and sees the bytes the first saw.
    if (!f->writing && f->eof && !f->error && f->bufOffset == 0) {
        f->pos = 0;
        return;
    }
    if (f->writing)
        Push(f);
    if (crt_seekstart(f->fd) != 0) {
        f->error = true;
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
        std::lock_guard<std::mutex> lock(g_streamsLock);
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
    if (crt_close(f->fd) != 0 && dwError == ERROR_SUCCESS && !err)
        dwError = GetLastError();
    if (err && dwError == ERROR_SUCCESS)
        dwError = AfxErrnoToWin32(err);
    {
        std::lock_guard<std::mutex> lock(g_streamsLock);
        if (f->prev)
            f->prev->next = f->next;
        else
            g_streams = f->next;
        if (f->next)
            f->next->prev = f->prev;
    }
    GiveBack(f->buf);
    delete f;
    if (dwError != ERROR_SUCCESS) {
        SetLastError(dwError);
        return EOF;
    }
    return 0;
}

int crt_flushall()
{
    std::lock_guard<std::mutex> lock(g_streamsLock);
    int count = 0;
    for (CRTFILE* p = g_streams; p; p = p->next) {
        if (p->writing)
            Push(p);
        ++count;
    }
    return count;
}
