/*
 * Holds each folder as an open descriptor and looks up its entries with openat and fstatat, which
 * start at that descriptor instead of walking a path again. CFolderRef::Open takes the first
 * folder by path, OpenIn goes down from a parent by one name, and crt_fopenat and
 * AfxGetFileStateAt work on entries of the result. Paths are still joined alongside, for the
 * length limit and for mapping errors. The file states are all filled by AfxFileStateOf, so one
 * taken at opening can be compared with a later one.
 */
#include "FolderRef.h"
#include "Posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "Fault.h"

namespace {
// With O_NOFOLLOW a link fails with ELOOP (or ENOTDIR with O_DIRECTORY on
// some systems): the entry is not what was listed.
DWORD OpenError(int err, BOOL bFollowLink, const char* path)
{
    // O_DIRECTORY gives ENOTDIR for a plain file as well, so without bFollowLink that entry
    // reports the same code as a link.
    if (!bFollowLink && (err == ELOOP || err == ENOTDIR))
        return ERROR_CANT_RESOLVE_FILENAME;
    return AfxPathErrnoToWin32(err, path);
}

long long Nanoseconds(const struct timespec& ts)
{
    // The cast comes before the multiplication, which is then done in 64 bits whatever the width
    // of tv_sec: 2 s and 5 ns give 2000000005.
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

} // namespace

void AfxFileStateOf(const struct stat& st, AFX_FILE_STATE* pState)
{
    pState->id.volume = (uint64_t)st.st_dev;
    pState->id.index = (uint64_t)st.st_ino;
    pState->nSize = (long long)st.st_size;
    pState->nModified = Nanoseconds(st.st_mtim);
    pState->nLinks = (unsigned)st.st_nlink;
    pState->nMode = (unsigned)st.st_mode;
    pState->uid = (unsigned)st.st_uid;
    pState->gid = (unsigned)st.st_gid;
}

int AfxOpenForReadingAt(int dirfd, const char* name, int flags)
{
#ifdef O_NOATIME
    const int fd = openat(dirfd, name, O_RDONLY | O_NOATIME | flags);
    // Linux refuses O_NOATIME with EPERM for a file of another owner. Only that error leads to the
    // second, plain open; any other returns with errno as it was.
    if (fd >= 0 || errno != EPERM)
        return fd;
#endif
    return openat(dirfd, name, O_RDONLY | flags);
}

// Takes over fd, which the destructor closes. If fstat fails, the identity stays {0, 0}.
CFolderRef::CFolderRef(int fd, const CString& strPath) : m_fd(fd), m_strPath(strPath)
{
    struct stat st;
    if (fstat(fd, &st) == 0) {
        m_id.volume = (uint64_t)st.st_dev;
        m_id.index = (uint64_t)st.st_ino;
    }
}

CFolderRef::~CFolderRef()
{
    close(m_fd);
}

std::shared_ptr<CFolderRef> CFolderRef::Open(LPCTSTR path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CString strPath = path;
    if (strPath[strPath.GetLength() - 1] != AFX_PATH_SEP)
        strPath += AFX_PATH_SEP;
    // As a listing of it would be refused: its pattern would not fit.
    if (strPath.GetLength() + 1 >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxPathErrnoToWin32(errno, path));
        return nullptr;
    }
    return std::shared_ptr<CFolderRef>(new CFolderRef(fd, strPath));
}

std::shared_ptr<CFolderRef> CFolderRef::OpenIn(const std::shared_ptr<CFolderRef>& parent, LPCTSTR name,
                                               BOOL bFollowLink)
{
    // O_NOFOLLOW covers only the last part of a path, so a name with a separator is refused: a
    // link in an earlier part would be followed.
    if (!parent || !name || !*name || std::strchr(name, AFX_PATH_SEP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const CString strPath = parent->Path() + name + AFX_PATH_SEP;
    // The added one is the "*" of the listing pattern: MAX_PATH - 2 bytes with the separator pass,
    // MAX_PATH - 1 do not.
    if (strPath.GetLength() + 1 >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    int fd = openat(parent->Fd(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (bFollowLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : OpenError(errno, bFollowLink, strPath));
        return nullptr;
    }
    return std::shared_ptr<CFolderRef>(new CFolderRef(fd, strPath));
}

BOOL CFolderRef::GetRealPath(CString& rRealPath) const
{
    char szProc[64];
    std::snprintf(szProc, sizeof szProc, "/proc/self/fd/%d", m_fd);
    // The /proc entry leads to the open folder itself, even after a rename. Where it cannot be
    // resolved, the remembered path is used instead.
    char* real = realpath(szProc, nullptr);
    if (!real)
        return AfxGetRealPath(m_strPath, rRealPath);
    rRealPath = real;
    std::free(real);
    return TRUE;
}

CRTFILE* crt_fopenat(const CFolderRef& folder, LPCTSTR name, const char* mode, BOOL bFollowLink,
                     AFX_FILE_STATE* pState)
{
    if (!name || !mode || mode[0] != 'r') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const CString strPath = folder.Path() + name;
    if (int err = AfxTakeFault(AFX_FAULT_OPEN)) {
        SetLastError(AfxPathErrnoToWin32(err, strPath));
        return nullptr;
    }
    int fd = AfxOpenForReadingAt(folder.Fd(), name, O_NONBLOCK | O_CLOEXEC | (bFollowLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        SetLastError(OpenError(errno, bFollowLink, strPath));
        return nullptr;
    }
    struct stat st;
    // The type is tested on the descriptor, so it is that of the file about to be read, even if
    // the name leads elsewhere by now.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool bSpecial = fstat(fd, &st) == 0;
        close(fd);
        SetLastError(bSpecial ? ERROR_BAD_FILE_TYPE : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (pState)
        AfxFileStateOf(st, pState);
    // O_NONBLOCK has no effect on a regular file's reads, so it may stay.
    CRTFILE* f = crt_fdopen(fd, mode);
    if (!f)
        close(fd);
    return f;
}

BOOL AfxGetFileState(LPCTSTR path, AFX_FILE_STATE* pState)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) {
        SetLastError(path ? AfxPathErrnoToWin32(errno, path) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    AfxFileStateOf(st, pState);
    return TRUE;
}

BOOL AfxGetFileStateAt(const CFolderRef& folder, LPCTSTR name, BOOL bFollowLink, AFX_FILE_STATE* pState)
{
    struct stat st;
    // Without bFollowLink a link is described itself, not refused as crt_fopenat does.
    if (fstatat(folder.Fd(), name, &st, bFollowLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, folder.Path() + name));
        return FALSE;
    }
    AfxFileStateOf(st, pState);
    return TRUE;
}
