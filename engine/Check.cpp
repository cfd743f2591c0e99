/*
 * Puts a failed update into words: a kind of failure that explains itself gets a fixed phrase,
 * some with the system's text after it, and the rest are worded from the error code.
 */
#include "Check.h"

CString SystemText(DWORD dwError)
{
    char* pszSystem = nullptr;
    // With ALLOCATE_BUFFER the call stores a buffer of its own through the pointer's address,
    // hence the cast and the LocalFree; a pointer still null means no text was found.
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, dwError,
                  LANG_USER_DEFAULT, reinterpret_cast<LPTSTR>(&pszSystem), 0, nullptr);
    CString strText;
    if (pszSystem) {
        strText = pszSystem;
        LocalFree(pszSystem);
    } else {
        strText.Format("error %u", (unsigned)dwError);
    }
    // Takes off every trailing CR and LF, so "Denied.\r\n" becomes "Denied." and can end a longer
    // phrase.
    while (!strText.IsEmpty() &&
           (strText[strText.GetLength() - 1] == '\n' || strText[strText.GetLength() - 1] == '\r'))
        strText = strText.Left(strText.GetLength() - 1);
    return strText;
}

CString UpdateFailureText(UpdateFailure failure, DWORD dwError, BOOL bPageOpened)
{
    switch (failure) {
    case UPDATE_OK:
        return CString();
    case UPDATE_FAIL_READ_ONLY:
        return "read-only";
    case UPDATE_FAIL_PATH_TOO_LONG:
        return "path too long";
    case UPDATE_FAIL_NO_DOT:
        return "no \".\" in its name for the temporary file";
    case UPDATE_FAIL_SCRIPT_MISSING:
        return "script missing";
    case UPDATE_FAIL_READ:
        return "cannot be read: " + SystemText(dwError);
    case UPDATE_FAIL_NOT_DURABLE:
        return "replaced, but its folder could not be synced: " + SystemText(dwError);
    case UPDATE_FAIL_NOT_KEPT:
        return "not replaced, as its old text cannot be kept for Undo: " + SystemText(dwError);
    case UPDATE_FAIL_LIST:
        return "cannot be listed: " + SystemText(dwError);
    case UPDATE_FAIL_CHANGED:
        return "changed during the update: left as it is";
    // This kind names no cause, so it leaves the switch and dwError chooses the words below.
    case UPDATE_FAIL_SYSTEM:
        break;
    }
    if (dwError == ERROR_FILENAME_EXCED_RANGE)
        return "path too long";
    if (dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL)
        return "no room to write";
    CString strText = bPageOpened ? "cannot be written" : "cannot be read";
    // A zero code adds nothing: the phrase then stands without a colon.
    if (dwError)
        strText += ": " + SystemText(dwError);
    return strText;
}
