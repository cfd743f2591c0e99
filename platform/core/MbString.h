// Multibyte string search and comparison as the C runtime's _mbs* functions.
// The system code page is UTF-8 here, where no byte of a multi-byte
// character looks like an ASCII byte, so plain byte search is correct.
#pragma once

#include <cstring>

#include "Types.h"

inline const char* _mbsstr(const char* s, const char* sub)
{
    return std::strstr(s, sub);
}
inline const char* _mbschr(const char* s, unsigned c)
{
    return std::strchr(s, (int)c);
}
inline const char* _mbsrchr(const char* s, unsigned c)
{
    return std::strrchr(s, (int)c);
}
inline int _mbscmp(const char* a, const char* b)
{
    return std::strcmp(a, b);
}

// Like _mbsstr, for a line that carries its length (it may hold NUL bytes).
// An empty needle is found at the start, as strstr finds it.
const char* AfxFindInLine(const char* line, size_t lineLen, const char* sub, size_t subLen);
