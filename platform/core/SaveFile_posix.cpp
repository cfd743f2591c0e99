// The POSIX half of CSaveFile: the temporary file (unnamed where Linux's
// O_TMPFILE allows), its name, and the syncs.
#include "SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Error.h"
#include "Fault.h"
#include "Posix.h"

namespace {
const int kMaxTempTries = 1000;

void SetErrno(int err)
{
    SetLastError(AfxErrnoToWin32(err));
}

DWORD CreateError(int err)
{
    return err == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(err);
}

// An unnamed file in the folder, or -1 with errno; EOPNOTSUPP, EISDIR or
// EINVAL when the file system (or the system) has no such files.
int OpenUnnamed(int dirfd)
{
    if (int err = AfxTakeFault(AFX_FAULT_TMPFILE)) {
        errno = err;
        return -1;
    }
#ifdef O_TMPFILE
    return openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}
} // namespace

// The target as it is in its folder (or as it was read, SetExpected): there,
// a regular file we may replace.
BOOL CSaveFile::CheckTarget()
{
    struct stat st;
    if (m_bExpected) {
        st.st_mode = (mode_t)m_expected.nMode;
        st.st_uid = (uid_t)m_expected.uid;
    } else if (fstatat(m_pFolder->Fd(), Leaf(m_strTarget), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FailSystem(AfxPathErrnoToWin32(errno, m_strTarget));
    }
    // Listed as no link, a link now: not followed.
    if (S_ISLNK(st.st_mode))
        return FailSystem(ERROR_CANT_RESOLVE_FILENAME);
    if (S_ISREG(st.st_mode) && AfxIsReadOnlyAt(m_pFolder->Fd(), Leaf(m_strTarget), st))
        return Fail(SAVE_READ_ONLY, ERROR_ACCESS_DENIED);
    return TRUE;
}

// One look serves both: the page as it was read, and still writable.
BOOL CSaveFile::IsAsExpected()
{
    struct stat st;
    if (fstatat(m_pFolder->Fd(), Leaf(m_strTarget), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FALSE;
    AFX_FILE_STATE now;
    AfxFileStateOf(st, &now);
    if (now != m_expected)
        return FALSE;
    m_bReadOnlyNow = S_ISREG(st.st_mode) && AfxIsReadOnlyAt(m_pFolder->Fd(), Leaf(m_strTarget), st);
    return TRUE;
}

BOOL CSaveFile::RenameOver()
{
    if (int err = AfxTakeFault(AFX_FAULT_RENAME)) {
        SetLastError(AfxPathErrnoToWin32(err, m_strTemp));
        return FALSE;
    }
    const int dirfd = m_pFolder->Fd();
    // A target made read-only meanwhile is not replaced; what it is was
    // looked at just before, with what it was read as, when that is known.
    struct stat st;
    const BOOL bReadOnly = m_bExpected
                               ? m_bReadOnlyNow
                               : fstatat(dirfd, Leaf(m_strTarget), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                     S_ISREG(st.st_mode) && AfxIsReadOnlyAt(dirfd, Leaf(m_strTarget), st);
    if (bReadOnly) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (renameat(dirfd, Leaf(m_strTemp), dirfd, Leaf(m_strTarget)) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, m_strTarget));
        return FALSE;
    }
    return TRUE;
}

// The target's permission bits and, where the process may, its owner and
// group; a change of owner clears the set-id bits that fchmod then gives.
BOOL CSaveFile::CopyMode()
{
    if (int err = AfxTakeFault(AFX_FAULT_MODE)) {
        SetErrno(err);
        return FALSE;
    }
    struct stat st;
    if (m_bExpected) {
        st.st_mode = (mode_t)m_expected.nMode;
        st.st_uid = (uid_t)m_expected.uid;
        st.st_gid = (gid_t)m_expected.gid;
    } else if (fstatat(m_pFolder->Fd(), Leaf(m_strTarget), &st, 0) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, m_strTarget));
        return FALSE;
    }
    // The process never changes its user.
    static const uid_t euid = geteuid();
    m_bOwnerLost = euid != 0 && st.st_uid != euid;
    if (!m_bOwnerLost && fchown(m_fd, st.st_uid, st.st_gid) != 0) {
        if (errno != EPERM) {
            SetErrno(errno);
            return FALSE;
        }
        // Our file, but a group we are not in.
        m_bOwnerLost = TRUE;
    }
    if (fchmod(m_fd, st.st_mode & 07777) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CSaveFile::CreateTemp()
{
    if (int err = AfxTakeFault(AFX_FAULT_OPEN)) {
        SetLastError(CreateError(err));
        return FALSE;
    }
    const int dirfd = m_pFolder->Fd();
    int fd = OpenUnnamed(dirfd);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        SetLastError(CreateError(errno));
        return FALSE;
    }
    // Without unnamed files, the first free name now.
    for (int nTry = 0; fd < 0 && nTry < kMaxTempTries; ++nTry) {
        CString strTemp = TempName(nTry);
        if (strTemp.GetLength() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return FALSE;
        }
        fd = openat(dirfd, Leaf(strTemp), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_strTemp = strTemp;
        } else if (errno != EEXIST) {
            SetLastError(CreateError(errno));
            return FALSE;
        }
    }
    if (fd < 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    m_fd = fd;
    // The stream writes through a second descriptor and closes it at Finish,
    // releasing its buffer; the file stays open for the sync and its name.
    // The bytes go in as they are: the writer has applied its line ends.
    int fdStream = dup(fd);
    if (fdStream >= 0 && !(m_pStream = crt_fdopen(fdStream, "wb")))
        close(fdStream);
    if (!m_pStream) {
        if (fdStream < 0)
            SetErrno(errno);
        DWORD dwError = GetLastError();
        CloseTemp();
        RemoveTemp();
        SetLastError(dwError);
        return FALSE;
    }
    return TRUE;
}

// After CopyMode, which gave the owner (and cleared set-id bits).
BOOL CSaveFile::GiveMode()
{
    if (fchmod(m_fd, (mode_t)m_dwMode) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

void CSaveFile::StartWriting()
{
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a hint: the disk starts on this file while the next is written,
    // so that the wait in SyncText is short. Its failure shows there.
    sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

// fsync, not fdatasync: the permission bits and owner must arrive with the text.
BOOL CSaveFile::SyncTemp()
{
    if (int err = AfxTakeFault(AFX_FAULT_SYNC)) {
        SetErrno(err);
        return FALSE;
    }
    int r;
    do
        r = fsync(m_fd);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// An unnamed file gets the first free temporary name: by its descriptor's
// entry in /proc, or, without /proc, by the descriptor itself.
BOOL CSaveFile::GiveName()
{
    if (!m_strTemp.IsEmpty())
        return TRUE;
    char szProc[64];
    std::snprintf(szProc, sizeof szProc, "/proc/self/fd/%d", m_fd);
    for (int nTry = 0; nTry < kMaxTempTries; ++nTry) {
        CString strTemp = TempName(nTry);
        if (strTemp.GetLength() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return FALSE;
        }
        const int dirfd = m_pFolder->Fd();
        int r = linkat(AT_FDCWD, szProc, dirfd, Leaf(strTemp), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (r != 0 && errno == ENOENT && access("/proc/self/fd", F_OK) != 0)
            r = linkat(m_fd, "", dirfd, Leaf(strTemp), AT_EMPTY_PATH);
#endif
        if (r == 0) {
            m_strTemp = strTemp;
            return TRUE;
        }
        if (errno != EEXIST) {
            SetLastError(CreateError(errno));
            return FALSE;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
}

BOOL CSaveFile::CloseTemp()
{
    if (m_fd < 0)
        return TRUE;
    int r = close(m_fd);
    m_fd = -1;
    if (r != 0 && errno != EINTR) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// Our own file: removed even when it has been given a read-only target's
// permission bits.
void CSaveFile::RemoveTemp()
{
    if (m_strTemp.IsEmpty())
        return;
    if (m_pFolder)
        unlinkat(m_pFolder->Fd(), Leaf(m_strTemp), 0);
    m_strTemp.Empty();
}

namespace {
BOOL SyncFd(int fd, DWORD* pdwError)
{
    int r;
    do
        r = fsync(fd);
    while (r != 0 && errno == EINTR);
    // EINVAL and the like: the file system has no way to sync a folder.
    if (r != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP) {
        *pdwError = AfxErrnoToWin32(errno);
        return FALSE;
    }
    return TRUE;
}
} // namespace

BOOL CSaveFile::SyncOwnFolder(DWORD* pdwError) const
{
    if (!m_pFolder)
        return SyncFolder(m_strFolder, pdwError);
    if (int err = AfxTakeFault(AFX_FAULT_SYNC)) {
        *pdwError = AfxErrnoToWin32(err);
        return FALSE;
    }
    return SyncFd(m_pFolder->Fd(), pdwError);
}

BOOL CSaveFile::SyncFolder(const CString& strFolder, DWORD* pdwError)
{
    if (int err = AfxTakeFault(AFX_FAULT_SYNC)) {
        *pdwError = AfxErrnoToWin32(err);
        return FALSE;
    }
    int fd = open(strFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *pdwError = AfxPathErrnoToWin32(errno, strFolder);
        return FALSE;
    }
    const BOOL bSynced = SyncFd(fd, pdwError);
    close(fd);
    return bSynced;
}
