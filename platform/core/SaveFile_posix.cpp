// The POSIX half of CSaveFile: the temporary file (unnamed where Linux's
// O_TMPFILE allows), its name, and the syncs.
#include "SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Digest.h"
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

// fsync, again after a signal; 0 or the errno.
int SyncDescriptor(int fd)
{
    if (int err = AfxTakeFault(AFX_FAULT_SYNC))
        return err;
    int r;
    do
        r = fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// The bytes of fd are nSize bytes whose SHA-256 is digest; 0, -1 when they
// are not, or the errno of a failed read.
int CheckText(int fd, const BYTE* digest, long long nSize)
{
    const size_t kChunk = 64 * 1024;
    std::string buf(kChunk, '\0');
    CSha256 sha;
    long long nRead = 0;
    for (;;) {
        ssize_t n = read(fd, &buf[0], kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        nRead += n;
        if (nRead > nSize)
            return -1;
        sha.Add(buf.data(), (size_t)n);
    }
    BYTE have[CSha256::kSize];
    if (!sha.Final(have))
        return ENOMEM;
    return nRead == nSize && std::memcmp(have, digest, sizeof have) == 0 ? 0 : -1;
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

CSaveFile::LinkResult CSaveFile::ReplaceWithLink(const char* target, const char* source, const BYTE* digest,
                                                 long long nSize, DWORD dwMode, DWORD* pdwError)
{
    DWORD dwIgnored = 0;
    if (!pdwError)
        pdwError = &dwIgnored;
    *pdwError = 0;
    const char* slash = target ? std::strrchr(target, '/') : nullptr;
    if (!slash || !slash[1] || !source || !digest || TempNameOf(target, 0).IsEmpty()) {
        *pdwError = ERROR_INVALID_PARAMETER;
        return LINK_FAILED;
    }
    const std::string folder =
        slash == target ? std::string("/") : std::string(target, (size_t)(slash - target));
    const char* name = slash + 1;
    struct stat stSource;
    if (stat(source, &stSource) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return LINK_SOURCE_MISSING;
        *pdwError = AfxErrnoToWin32(errno);
        return LINK_FAILED;
    }
    if (!S_ISREG(stSource.st_mode))
        return LINK_OTHER_TEXT;
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        *pdwError = CreateError(errno);
        return LINK_FAILED;
    }
    std::string temp; // the second name, while it is there
    auto fail = [&](LinkResult result, int err) {
        if (!temp.empty())
            unlinkat(dfd, temp.c_str(), 0);
        close(dfd);
        if (err)
            *pdwError = AfxErrnoToWin32(err);
        return result;
    };
    struct stat stTarget;
    if (fstatat(dfd, name, &stTarget, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(LINK_FAILED, errno);
    if (!S_ISREG(stTarget.st_mode))
        return fail(LINK_FAILED, EISDIR);
    if (AfxIsReadOnlyFile(target, stTarget))
        return fail(LINK_READ_ONLY, 0);
    // Already the same file: renamed over itself, a second name would stay.
    if (stTarget.st_dev == stSource.st_dev && stTarget.st_ino == stSource.st_ino) {
        int fd = openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int err = fd < 0 ? errno : CheckText(fd, digest, nSize);
        if (fd >= 0)
            close(fd);
        return err == 0  ? fail(LINK_REPLACED, 0)
               : err < 0 ? fail(LINK_OTHER_TEXT, 0)
                         : fail(LINK_FAILED, err);
    }

    // The first free temporary name, as a save takes it.
    for (int nTry = 0; temp.empty() && nTry < kMaxTempTries; ++nTry) {
        const CString strTemp = TempNameOf(target, nTry);
        const char* tempName = std::strrchr(strTemp, '/') + 1;
        int err = AfxTakeFault(AFX_FAULT_LINK);
        if (!err && linkat(AT_FDCWD, source, dfd, tempName, 0) == 0) {
            temp = tempName;
            break;
        }
        err = err ? err : errno;
        if (err == EEXIST)
            continue;
        if (err == EXDEV || err == EPERM || err == EMLINK || err == ENOTSUP || err == EOPNOTSUPP)
            return fail(LINK_NO_LINK, 0);
        if (err == ENOENT && access(source, F_OK) != 0)
            return fail(LINK_SOURCE_MISSING, 0);
        return fail(LINK_FAILED, err);
    }
    if (temp.empty()) {
        *pdwError = ERROR_FILE_EXISTS;
        return fail(LINK_FAILED, 0);
    }

    // The bytes under the new name are the text expected; then its mode
    // and owner, and on the disk.
    const int fd = openat(dfd, temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(LINK_FAILED, errno);
    int err = CheckText(fd, digest, nSize);
    struct stat st;
    if (err == 0 && fstat(fd, &st) != 0)
        err = errno;
    if (err == 0) {
        // Where the process may; as a save gives a new text the target's owner.
        if ((st.st_uid != stTarget.st_uid || st.st_gid != stTarget.st_gid) &&
            fchown(fd, stTarget.st_uid, stTarget.st_gid) == 0 && fstat(fd, &st) != 0)
            err = errno;
    }
    if (err == 0) {
        const mode_t want = dwMode == (DWORD)-1 ? (mode_t)(st.st_mode & 0777) : (mode_t)(dwMode & 0777);
        if ((st.st_mode & 07777) != want && fchmod(fd, want) != 0)
            err = errno;
    }
    if (err == 0)
        err = SyncDescriptor(fd);
    close(fd);
    if (err < 0)
        return fail(LINK_OTHER_TEXT, 0);
    if (err > 0)
        return fail(LINK_FAILED, err);
    if ((err = AfxTakeFault(AFX_FAULT_RENAME)) != 0 || renameat(dfd, temp.c_str(), dfd, name) != 0)
        return fail(LINK_FAILED, err ? err : errno);
    temp.clear();
    err = SyncDescriptor(dfd);
    close(dfd);
    // EINVAL and the like: the file system has no way to sync a folder.
    if (err != 0 && err != EINVAL && err != ENOTSUP && err != EOPNOTSUPP) {
        *pdwError = AfxErrnoToWin32(err);
        return LINK_NOT_DURABLE;
    }
    return LINK_REPLACED;
}
