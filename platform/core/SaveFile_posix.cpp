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
int OpenUnnamed(const char* folder)
{
    if (int err = AfxTakeFault(AFX_FAULT_TMPFILE)) {
        errno = err;
        return -1;
    }
#ifdef O_TMPFILE
    return open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}
} // namespace

BOOL CSaveFile::CreateTemp()
{
    if (int err = AfxTakeFault(AFX_FAULT_OPEN)) {
        SetLastError(CreateError(err));
        return FALSE;
    }
    int fd = OpenUnnamed(m_strFolder);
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
        fd = open(strTemp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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

// After crt_fcopymode, which gave the owner (and cleared set-id bits).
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
        int r = linkat(AT_FDCWD, szProc, AT_FDCWD, strTemp, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (r != 0 && errno == ENOENT && access("/proc/self/fd", F_OK) != 0)
            r = linkat(m_fd, "", AT_FDCWD, strTemp, AT_EMPTY_PATH);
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
    unlink(m_strTemp);
    m_strTemp.Empty();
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
    int r;
    do
        r = fsync(fd);
    while (r != 0 && errno == EINTR);
    int err = errno;
    close(fd);
    // EINVAL and the like: the file system has no way to sync a folder.
    if (r != 0 && err != EINVAL && err != ENOTSUP && err != EOPNOTSUPP) {
        *pdwError = AfxErrnoToWin32(err);
        return FALSE;
    }
    return TRUE;
}
