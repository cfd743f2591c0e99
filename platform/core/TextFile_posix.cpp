/*
 * Reads and writes small files whole, straight on file descriptors. A write first looks at the
 * path with lstat: a missing name goes to CreateNew, a link is refused, an existing file is
 * refused or handed to CSaveFile as the caller chose. CreateNew fills a temporary file beside the
 * target and links it to the final name only once its bytes are synced. The writer reports through
 * the Windows last error, the reader through errno.
 */
#include "TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Error.h"
#include "SaveFile.h"

bool AfxReadTextFile(const char* path, std::string& text, long long nMaxBytes, bool bFollowLink)
{
    text.clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC | (bFollowLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    struct stat st;
    // The size test only refuses early; the loop below counts again, as the file may grow while it
    // is read.
    int err = fstat(fd, &st) != 0      ? errno
              : !S_ISREG(st.st_mode)   ? EISDIR
              : st.st_size > nMaxBytes ? EFBIG
                                       : 0;
    char buf[64 * 1024];
    // A failure midway leaves the pieces already appended in text, so only the return value tells
    // whether it is complete.
    while (!err) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        else if (n == 0)
            break;
        else if ((long long)(text.size() + (size_t)n) > nMaxBytes)
            err = EFBIG;
        else
            text.append(buf, (size_t)n);
    }
    close(fd);
    // Set after close, which may change errno itself.
    errno = err;
    return err == 0;
}

namespace {
const int kMaxTempTries = 100;

BOOL Fail(int err, const char* path)
{
    SetLastError(AfxPathErrnoToWin32(err, path));
    return FALSE;
}

BOOL WriteAll(int fd, const char* data, size_t len)
{
    while (len > 0) {
        // write may take only part of the data, so the rest is offered again.
        const ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FALSE;
        data += n;
        len -= (size_t)n;
    }
    return TRUE;
}

BOOL CreateNew(const char* path, const char* data, size_t len)
{
    const std::string strPath = path;
    const size_t nSep = strPath.rfind('/');
    // The slash stays with the folder: "/a.txt" gives "/" and "a.txt", while a bare "a.txt" gives
    // ".".
    const std::string strFolder = nSep == std::string::npos ? std::string(".") : strPath.substr(0, nSep + 1);
    const int dirfd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return Fail(errno, strFolder.c_str());
    const std::string strLeaf = nSep == std::string::npos ? strPath : strPath.substr(nSep + 1);
    std::string strTemp;
    int fd = -1;
    for (int nTry = 0; nTry < kMaxTempTries && fd < 0; ++nTry) {
        // For "a.txt" the names tried are ".a.txt.new", ".a.txt.new1" and so on up to
        // ".a.txt.new99"; only EEXIST leads to the next.
        strTemp = "." + strLeaf + ".new" + (nTry ? std::to_string(nTry) : std::string());
        fd = openat(dirfd, strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int err = errno;
        close(dirfd);
        return Fail(err, path);
    }
    BOOL bOk = WriteAll(fd, data, len) && fsync(fd) == 0;
    int err = bOk ? 0 : errno;
    // A close error counts only when nothing failed before it, so the first cause is the one
    // reported.
    if (close(fd) != 0 && bOk) {
        bOk = FALSE;
        err = errno;
    }
    // The exclusive link names it: a file made meanwhile under that name stays.
    if (bOk && linkat(dirfd, strTemp.c_str(), dirfd, strLeaf.c_str(), 0) != 0) {
        bOk = FALSE;
        err = errno;
    }
    // Needed on success too: after linkat the file has two names, and this drops the temporary
    // one.
    unlinkat(dirfd, strTemp.c_str(), 0);
    if (bOk && fsync(dirfd) != 0) {
        bOk = FALSE;
        err = errno;
    }
    close(dirfd);
    return bOk ? TRUE : Fail(err, path);
}
} // namespace

BOOL AfxIsLink(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

BOOL AfxWriteTextFile(const char* path, const char* data, size_t len, TextFileWrite how)
{
    struct stat st;
    // lstat sees the link itself, so a dangling link is refused below rather than taken for a
    // missing file.
    if (lstat(path, &st) != 0) {
        if (errno != ENOENT)
            return Fail(errno, path);
        return CreateNew(path, data, len);
    }
    if (S_ISLNK(st.st_mode)) {
        SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        return FALSE;
    }
    if (how == TEXT_FILE_CREATE) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    CSaveFile save;
    if (!save.SetFileName(path) || !save.Open() || !save.WriteBytes(data, len) || !save.Commit()) {
        // Written and renamed, only its folder's sync failed: it is there.
        if (save.IsCommitted())
            return TRUE;
        // The fallback keeps a failure from leaving a last error of 0.
        SetLastError(save.GetSystemError() ? save.GetSystemError() : ERROR_GEN_FAILURE);
        return FALSE;
    }
    return TRUE;
}
