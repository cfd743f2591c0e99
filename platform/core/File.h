// Files through handles, as the Windows file API has them: a file's bytes as
// they are (no text-mode translation), a hard link, folders, and the sync to
// disk that makes a write durable. The journal of an update keeps the old
// text of each page with them.
#pragma once

#include <cstddef>
#include <vector>

#include "String.h"
#include "Types.h"

#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define CREATE_NEW 1
#define OPEN_EXISTING 3
// Opens a folder, so that the names made in it can be flushed.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002

// Like CreateFile, for the cases the system uses: GENERIC_READ with
// OPEN_EXISTING opens a regular file (without blocking, so a FIFO cannot
// hang the caller; anything else is ERROR_ACCESS_DENIED) or, with
// FILE_FLAG_BACKUP_SEMANTICS, a folder; GENERIC_WRITE with CREATE_NEW makes
// a new file readable and writable by its owner only, ERROR_FILE_EXISTS when
// the name is taken. Sharing and security are not asked for. Links are
// followed. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFile(LPCTSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void* lpSecurityAttributes,
                  DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Like ReadFile: *lpRead is 0 at the end of the file.
BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nToRead, DWORD* lpRead, void* lpOverlapped);
// Like WriteFile: TRUE only when every byte was written.
BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nToWrite, DWORD* lpWritten, void* lpOverlapped);
// Like FlushFileBuffers: what was written, and for a folder the names made or
// removed in it, is on the disk when it returns TRUE.
BOOL FlushFileBuffers(HANDLE hFile);
// Like FlushFileBuffers on a handle of the volume: everything written to the
// file system that holds the file or folder of hFile, by any handle, is on
// the disk when it returns TRUE. For a writer of many files, one wait in
// place of one a file.
BOOL AfxFlushVolume(HANDLE hFile);
// Like LockFileEx over the whole file (the range is not looked at): a lock,
// exclusive with LOCKFILE_EXCLUSIVE_LOCK and shared without, that other
// handles see until its handle is closed. With LOCKFILE_FAIL_IMMEDIATELY a
// lock held elsewhere that excludes it fails at once with ERROR_LOCK_VIOLATION.
BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD dwReserved, DWORD nBytesLow, DWORD nBytesHigh,
                void* lpOverlapped);
// The layer's own: the lock file at path (made when missing) held by this
// process alone, with the process's number written in it, until the handle
// is closed or the process ends, however it ends. When another process
// holds it: INVALID_HANDLE_VALUE with ERROR_LOCK_VIOLATION, and *pdwHolder
// that process's number (0 when it cannot be read).
HANDLE AfxTakeProcessLock(LPCTSTR path, DWORD* pdwHolder);
// Closes a handle of CreateFile; FALSE when what was written could not be
// put in the file, the handle being released all the same.
BOOL CloseHandle(HANDLE hObject);

// Like CreateHardLink: lpFileName becomes another name of the existing
// file. ERROR_NOT_SAME_DEVICE across file systems, ERROR_ACCESS_DENIED where
// the system allows no link, ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateHardLink(LPCTSTR lpFileName, LPCTSTR lpExistingFileName, void* lpSecurityAttributes);

class CFolderRef;
// The same for the entry name of an open folder (FolderRef.h), reached
// through it alone and never through a link.
BOOL AfxCreateHardLinkAt(LPCTSTR lpFileName, const CFolderRef& folder, LPCTSTR name);
// Like CreateFile for reading an existing regular file: the entry name of
// an open folder, never through a link.
HANDLE AfxOpenFileAt(const CFolderRef& folder, LPCTSTR name);
// Like CreateDirectory: one folder, ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateDirectory(LPCTSTR lpPathName, void* lpSecurityAttributes);
// Like RemoveDirectory: an empty folder only (ERROR_DIR_NOT_EMPTY).
BOOL RemoveDirectory(LPCTSTR lpPathName);
// Like DeleteFile: a file, not a folder; a read-only file is refused with
// ERROR_ACCESS_DENIED, as on Windows.
BOOL DeleteFile(LPCTSTR lpFileName);

// The permission bits (07777), and the size in bytes, of what path leads to.
BOOL AfxGetFileMode(LPCTSTR lpszPath, DWORD* pdwMode);
BOOL AfxGetFileSize(LPCTSTR lpszPath, long long* pnSize);
// How many names the file path leads to has (its hard links).
BOOL AfxGetLinkCount(LPCTSTR lpszPath, DWORD* pnLinks);

// The layer's own: the names in a folder but "." and "..", at most nMax of
// them, in the order the system gives them. Unlike FindFirstFile it holds
// the folder's path to the system's limit only, not MAX_PATH: the journal
// names the folders of its pages by their absolute paths. FALSE with the
// last error when the folder cannot be listed.
BOOL AfxListFolderNames(LPCTSTR lpszFolder, std::vector<CString>& names, size_t nMax);
