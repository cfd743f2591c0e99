// Folder listing, file attributes and the current directory, as Windows has them.
#pragma once

#include "String.h"
#include "Types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFF)
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// The path separator of the platform, used wherever the system looks for
// "the last backslash" of a path.
#define AFX_PATH_SEP '/'
#define AFX_PATH_SEP_STR "/"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// A file's identity, as GetFileInformationByHandle gives it on Windows (the
// volume serial number and the file index): the device and inode here. Two
// paths lead to one file or folder exactly when their identities are equal.
struct AFX_FILE_ID {
    uint64_t volume;
    uint64_t index;
    bool operator==(const AFX_FILE_ID& o) const { return volume == o.volume && index == o.index; }
    bool operator<(const AFX_FILE_ID& o) const
    {
        return volume != o.volume ? volume < o.volume : index < o.index;
    }
};
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
    // The layer's own: the identity of what the entry leads to, links
    // followed, so that a walk can tell a file it reached before without
    // asking again; and whether the entry itself is a symbolic link.
    AFX_FILE_ID afxId;
    BOOL afxLink;
    DWORD afxNames; // the names (hard links) of what it leads to
};
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;

// Like FindFirstFile: lists the folder of pattern (its last component may hold
// "*" and "?"). The listing starts with "." and ".." when they match, then
// the other entries sorted by name in byte order. Links are followed; an
// entry that leads to the listed folder or a folder above it reports
// FILE_ATTRIBUTE_REPARSE_POINT only. INVALID_HANDLE_VALUE on failure: a
// missing folder is ERROR_PATH_NOT_FOUND, no match ERROR_FILE_NOT_FOUND, a
// pattern of MAX_PATH bytes or more ERROR_FILENAME_EXCED_RANGE.
HANDLE FindFirstFile(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// Like GetFileAttributes: a directory has FILE_ATTRIBUTE_DIRECTORY; a regular
// file FILE_ATTRIBUTE_ARCHIVE, plus FILE_ATTRIBUTE_READONLY when its owner
// write bit is clear or the user may not write it, plus FILE_ATTRIBUTE_HIDDEN
// when its name starts with "."; any other kind of file (FIFO, socket,
// device) FILE_ATTRIBUTE_SYSTEM only, so it is never opened as a page.
// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributes(LPCTSTR lpFileName);

typedef enum { GetFileExInfoStandard } GET_FILEEX_INFO_LEVELS;

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

// Like GetFileAttributesEx with GetFileExInfoStandard: the attributes as
// GetFileAttributes gives them, the times and the size (0 for anything but
// a regular file), links followed. As the find data, the creation time is
// the time of the last change of the file's inode, so a file renamed over
// another shows as changed even when it kept its modification time.
BOOL GetFileAttributesEx(LPCTSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);

// The path as the file system knows it: absolute, every link resolved, with
// no trailing separator. FALSE with the last error when it does not lead anywhere.
BOOL AfxGetRealPath(LPCTSTR lpszPath, CString& rRealPath);

// The identity of what path leads to, links followed. FALSE with the last
// error (as GetFileAttributes sets it) when it cannot be found.
BOOL AfxGetFileId(LPCTSTR lpszPath, AFX_FILE_ID* pId);

// Like GetCurrentDirectory: the length written (without terminator), the
// size needed when the buffer is too small, 0 on failure.
DWORD GetCurrentDirectory(DWORD nBufferLength, LPTSTR lpBuffer);
BOOL SetCurrentDirectory(LPCTSTR lpPathName);

// Like GetFullPathName: the path made absolute against the current
// directory, its "." and ".." components and doubled separators resolved as
// text (links are not followed, the file need not exist); *lpFilePart (when
// given) points at its last component in the buffer, or is null when it ends
// in a separator. The length written (without terminator), the size needed
// when the buffer is too small, 0 on failure.
DWORD GetFullPathName(LPCTSTR lpFileName, DWORD nBufferLength, LPTSTR lpBuffer, LPTSTR* lpFilePart);
