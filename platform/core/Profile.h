// The profile store behind CWinApp's profile calls and the registry calls
// under HKEY_CURRENT_USER: one QSettings store in its native format per
// "Software\<registry key>\<application name>", a section per subkey.
#pragma once

#include "String.h"
#include "Types.h"

// Profile values of one application (registry key may be null: then the
// store of the application name alone). FALSE when the value is missing.
BOOL AfxProfileRead(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                    CString& rValue);
BOOL AfxProfileReadInt(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                       DWORD* pValue);
BOOL AfxProfileWrite(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                     LPCTSTR lpszValue);
BOOL AfxProfileWriteInt(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                        DWORD nValue);

// Tests point the stores at a folder of their own (null restores the user's).
void AfxSetProfileFolder(LPCTSTR lpszFolder);

// Registry calls, as Windows has them; results are Windows error codes.
typedef struct HKEY__* HKEY;
typedef DWORD REGSAM;
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001)
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LONG RegCloseKey(HKEY hKey);
// Deletes a key that has no subkeys, with its values.
LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey);
// Like RegEnumKeyEx: the name of subkey dwIndex of an open key, in
// lpName of *lpcchName bytes (the name's length on return). Index 0 takes
// the names as they are then; later indices go through that list, so keys
// deleted meanwhile do not shift it. ERROR_NO_MORE_ITEMS past the last,
// ERROR_MORE_DATA when the name does not fit. The key's class is empty and
// its last write time is not kept (0).
struct FILETIME;
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                  LPTSTR lpClass, DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
