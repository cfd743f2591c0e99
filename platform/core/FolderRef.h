// A folder held open by a walk: its entries are listed, opened, made and
// renamed relative to it, so that a folder on its path swapped for a link
// (or renamed) while a run goes cannot steer a read or a write elsewhere.
// Shared by the pages of the folder until the last of them is put in place.
#pragma once

#include <memory>

#include "FileFind.h"
#include "TextStream.h"

// What a file was when it was opened, to be compared again just before its
// new text replaces it: another program's save shows in one of these.
struct AFX_FILE_STATE {
    AFX_FILE_ID id = {0, 0};
    long long nSize = 0;
    long long nModified = 0; // nanoseconds since 1970
    unsigned nLinks = 0;     // the names the file has
    unsigned nMode = 0;      // its type and permission bits
    unsigned uid = 0, gid = 0;
    // The same file with the same text, as far as the system tells: a save
    // by another program gives it a new identity (a rename over it) or a new
    // modification time. The inode's change time is no part of it, as
    // keeping its old text for Undo (a link to it) changes that.
    bool operator==(const AFX_FILE_STATE& o) const
    {
        return id == o.id && nSize == o.nSize && nModified == o.nModified;
    }
    bool operator!=(const AFX_FILE_STATE& o) const { return !(*this == o); }
};

class CFolderRef {
public:
    // The folder at path as the user named it, a link followed; null with
    // the last error (ERROR_PATH_NOT_FOUND when it is not there,
    // ERROR_FILENAME_EXCED_RANGE for a path of MAX_PATH bytes or more with
    // its listing pattern).
    static std::shared_ptr<CFolderRef> Open(LPCTSTR path);
    // The subfolder name of parent. A symbolic link only with bFollowLink:
    // otherwise an entry that has become one since it was listed fails
    // (ERROR_CANT_RESOLVE_FILENAME), as does anything not a folder.
    static std::shared_ptr<CFolderRef> OpenIn(const std::shared_ptr<CFolderRef>& parent, LPCTSTR name,
                                              BOOL bFollowLink);
    ~CFolderRef();
    CFolderRef(const CFolderRef&) = delete;
    CFolderRef& operator=(const CFolderRef&) = delete;

    int Fd() const { return m_fd; }
    // The path it was opened by, with its trailing separator: for messages
    // and records, never to reach the folder again.
    const CString& Path() const { return m_strPath; }
    const AFX_FILE_ID& Id() const { return m_id; }
    // Where it is now, every link resolved, without a trailing separator.
    BOOL GetRealPath(CString& rRealPath) const;

private:
    CFolderRef(int fd, const CString& strPath);

    int m_fd;
    CString m_strPath;
    AFX_FILE_ID m_id = {0, 0};
};

// Like FindFirstFile with "*" in the open folder. With bLight an entry the
// folder lists as a regular file is told from its name alone, with no look
// at the file: FILE_ATTRIBUTE_ARCHIVE (and HIDDEN) only, afxNames 0 and no
// identity.
HANDLE AfxFindFirstIn(const CFolderRef& folder, LPWIN32_FIND_DATA lpFindFileData, BOOL bLight = FALSE);

// Like crt_fopen with "rt" or "rb", of the entry name of folder: a symbolic
// link only with bFollowLink (an entry that has become one since it was
// listed fails with ERROR_CANT_RESOLVE_FILENAME), a regular file only (else
// ERROR_BAD_FILE_TYPE, and a FIFO never blocks). *pState (may be null) gets
// what the file was when it was opened.
CRTFILE* crt_fopenat(const CFolderRef& folder, LPCTSTR name, const char* mode, BOOL bFollowLink,
                     AFX_FILE_STATE* pState);
// What the entry name of folder is now (a link followed only with
// bFollowLink); FALSE with the last error.
BOOL AfxGetFileStateAt(const CFolderRef& folder, LPCTSTR name, BOOL bFollowLink, AFX_FILE_STATE* pState);
// What path leads to now, links followed; FALSE with the last error.
BOOL AfxGetFileState(LPCTSTR path, AFX_FILE_STATE* pState);
