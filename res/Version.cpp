/*
 * Holds the program's version block as constant data: file and product version numbers, a language
 * string and a table of named texts. ResGetVersionValue looks a text up by its name. The numbers
 * and the version texts both come from the build's macros, so nothing here is edited for a new
 * version.
 */
#include <cstring>

#include "BuildInfo.h"
#include "Menus.h"

// The version is project()'s in CMakeLists.txt, so --version and this block agree.
const unsigned short g_resFileVersion[4] = {MOSAIKER_VERSION_MAJOR, MOSAIKER_VERSION_MINOR,
                                            MOSAIKER_VERSION_PATCH, MOSAIKER_VERSION_TWEAK};
const unsigned short g_resProductVersion[4] = {MOSAIKER_VERSION_MAJOR, MOSAIKER_VERSION_MINOR,
                                               MOSAIKER_VERSION_PATCH, MOSAIKER_VERSION_TWEAK};
const char* const g_resVersionLanguage = "040904b0";

namespace {
const RES_VERSION_VALUE g_values[] = {
    {"Comments", "Update scripts code in html-files"},
    {"CompanyName", "The Mosaiker developers"},
    {"FileDescription", "Mosaiker MFC Application"},
    {"FileVersion", MOSAIKER_VERSION_COMMAS},
    {"InternalName", "Mosaiker"},
    {"LegalCopyright", "Copyright (C) 2026 The Mosaiker developers"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Mosaiker.EXE"},
    {"PrivateBuild", ""},
    {"ProductName", "Mosaiker Application"},
    {"ProductVersion", MOSAIKER_VERSION_COMMAS},
    {"SpecialBuild", ""},
};
} // namespace

// Searches the table from the top with an exact, case-sensitive match: "FileVersion" is found,
// "fileversion" gives null.
const char* ResGetVersionValue(const char* lpszKey)
{
    // strcmp must not be given null, so a null key gets the same answer as an unknown one.
    if (!lpszKey)
        return nullptr;
    for (const RES_VERSION_VALUE& v : g_values)
        if (std::strcmp(v.lpszKey, lpszKey) == 0)
            return v.lpszValue;
    return nullptr;
}
