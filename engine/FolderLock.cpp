/*
 * Take turns the folder's file identity into a lock file's path and keeps the lock's handle in
 * m_hLock until the destructor closes it.
 */
#include "FolderLock.h"

#include "DataFolder.h"
#include "File.h"
#include "FileFind.h"

CFolderLock::~CFolderLock()
{
    if (m_hLock != INVALID_HANDLE_VALUE)
        CloseHandle(m_hLock);
}

BOOL CFolderLock::Take(const char* folder)
{
    m_strFailure.Empty();
    AFX_FILE_ID id;
    CString strData;
    CWinApp* pApp = AfxGetApp();
    if (!AfxGetFileId(folder, &id) || !pApp ||
        !AfxGetDataFolder(pApp->m_pszRegistryKey, pApp->m_pszProfileName, strData, TRUE))
        return TRUE;
    CString strLocks = strData + "locks";
    CreateDirectory(strLocks, nullptr);
    CString strPath;
    // Named by volume and index in hex, so two spellings of one folder's path meet at one lock:
    // volume 16, index 255 give "10-ff".
    strPath.Format("%s%c%llx-%llx", (LPCTSTR)strLocks, AFX_PATH_SEP, (unsigned long long)id.volume,
                   (unsigned long long)id.index);
    DWORD dwHolder = 0;
    m_hLock = AfxTakeProcessLock(strPath, &dwHolder);
    // Only a lock violation refuses the run; after any other error it goes on without a lock.
    if (m_hLock != INVALID_HANDLE_VALUE || GetLastError() != ERROR_LOCK_VIOLATION)
        return TRUE;
    if (dwHolder)
        m_strFailure.Format(
            "Another update or Undo of %s is going on (process %lu); try again when it is done.", folder,
            (unsigned long)dwHolder);
    else
        m_strFailure.Format("Another update or Undo of %s is going on; try again when it is done.", folder);
    return FALSE;
}
