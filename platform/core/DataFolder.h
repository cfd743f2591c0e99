// The user's folder for the application's own data files, beside the
// profile: like SHGetFolderPath(CSIDL_APPDATA) followed by
// "<registry key>\<application name>".
#pragma once

#include "String.h"
#include "Types.h"

// The folder, with its trailing separator, for the registry key and the
// application name the profile uses (QStandardPaths' AppDataLocation for
// that organisation and application). With bCreate a missing folder is made.
// FALSE when there is none or it cannot be made.
BOOL AfxGetDataFolder(LPCTSTR lpszRegistryKey, LPCTSTR lpszApp, CString& rFolder, BOOL bCreate);

// Tests point the data folder at a folder of their own (null restores the
// user's); every registry key and application name then share it.
void AfxSetDataFolder(LPCTSTR lpszFolder);
