/*
 * Cuts, searches, formats and exposes the text CString keeps in a std::string, and finds a byte
 * sequence in a stretch of memory. Cutting clamps its counts and returns new strings; the CString
 * searches turn npos into -1. Format and GetBuffer change the object itself, and ReleaseBuffer
 * must follow GetBuffer to settle the length.
 */
#include "String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MbString.h"

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    return CString(m_str.substr(0, (size_t)nCount));
}

CString CString::Mid(int nFirst) const
{
    // For "abc", Mid(5) passes on a count of -2, which the other overload clamps to 0.
    return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst));
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    // Must come before substr, which throws when the start lies beyond the end.
    if (nFirst >= GetLength())
        return CString();
    return CString(m_str.substr((size_t)nFirst, (size_t)nCount));
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount >= GetLength())
        return *this;
    return CString(m_str.substr(m_str.size() - (size_t)nCount));
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(ch, (size_t)nStart);
    return pos == std::string::npos ? -1 : (int)pos;
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub, (size_t)nStart);
    return pos == std::string::npos ? -1 : (int)pos;
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : (int)pos;
}

int CString::Compare(LPCTSTR psz) const
{
    return _mbscmp(m_str.c_str(), psz ? psz : "");
}

void CString::Format(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // Measuring uses up its va_list, so it gets a copy and args stays fresh for the second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
    } else {
        // A separate buffer lets an argument point into this string's own text.
        std::vector<char> buf((size_t)n + 1);
        std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
        m_str.assign(buf.data(), (size_t)n);
    }
    va_end(args);
}

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    // Growth adds zero bytes, which GetLength counts until ReleaseBuffer.
    if (nMinBufLength > GetLength())
        m_str.resize((size_t)nMinBufLength);
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = (int)std::strlen(m_str.c_str());
    m_str.resize((size_t)nNewLength);
}

const char* AfxFindInLine(const char* line, size_t lineLen, const char* sub, size_t subLen)
{
    if (subLen == 0)
        return line;
    if (subLen > lineLen)
        return nullptr;
    // The last start where sub fits: line + 7 for 10 bytes and a sub of 3, so memcmp stays inside
    // the line.
    const char* last = line + (lineLen - subLen);
    for (const char* p = line; p <= last; ++p) {
        p = (const char*)std::memchr(p, sub[0], (size_t)(last - p) + 1);
        if (!p)
            return nullptr;
        if (std::memcmp(p, sub, subLen) == 0)
            return p;
    }
    return nullptr;
}
