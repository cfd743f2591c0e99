// CFolderLock: one update or Undo of a source folder at a time, across the
// window program and the console: a lock file in the user's data folder,
// named by the folder's identity, that the system lets go when the process
// ends, however it ends.
#pragma once

#include "Afx.h"

class CFolderLock {
public:
    CFolderLock() = default;
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock of folder. TRUE too where there is nothing to lock (the
    // folder cannot be found, which the run tells itself, or there is no data
    // folder); FALSE when another process holds it, m_strFailure saying which.
    BOOL Take(const char* folder);

    CString m_strFailure;

private:
    HANDLE m_hLock = INVALID_HANDLE_VALUE;
};
