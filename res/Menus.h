// Menus, accelerators, toolbar, images and version block of Mosaiker: the
// resources of the window program, registered with the platform's resources
// at start-up.
#pragma once

// Menus 128 (main), 134 (Scripts page) and 137 (report view) and
// accelerator table 128.
void ResRegisterMenus();
// Toolbar 128 with its bitmap, and icons 128 (application) and 129 (document).
void ResRegisterToolBars();

// The version block.
struct RES_VERSION_VALUE {
    const char* lpszKey;
    const char* lpszValue;
};
extern const unsigned short g_resFileVersion[4];    // 1, 0, 0, 1
extern const unsigned short g_resProductVersion[4]; // 1, 0, 0, 1
extern const char* const g_resVersionLanguage;      // "040904b0": U.S. English, Unicode
// The text of a key of the language block, or null.
const char* ResGetVersionValue(const char* lpszKey);
