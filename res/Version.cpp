#include <cstring>

#include "Menus.h"

const unsigned short g_resFileVersion[4] = {1, 0, 0, 1};
const unsigned short g_resProductVersion[4] = {1, 0, 0, 1};
const char* const g_resVersionLanguage = "040904b0";

namespace {
const RES_VERSION_VALUE g_values[] = {
    {"Comments", "Update scripts code in html-files"},
    {"CompanyName", "The Mosaiker developers"},
    {"FileDescription", "Mosaiker MFC Application"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "Mosaiker"},
    {"LegalCopyright", "Copyright (C) 2026 The Mosaiker developers"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Mosaiker.EXE"},
    {"PrivateBuild", ""},
    {"ProductName", "Mosaiker Application"},
    {"ProductVersion", "1, 0, 0, 1"},
    {"SpecialBuild", ""},
};
} // namespace

const char* ResGetVersionValue(const char* lpszKey)
{
    if (!lpszKey)
        return nullptr;
    for (const RES_VERSION_VALUE& v : g_values)
        if (std::strcmp(v.lpszKey, lpszKey) == 0)
            return v.lpszValue;
    return nullptr;
}
