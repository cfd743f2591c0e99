// CString: 8-bit text in the system code page, with the members the system uses.
#pragma once

#include <string>

#include "Types.h"

// Wraps a std::string in an interface with int lengths and positions, where a null pointer given
// as text to a constructor, an assignment or an operator counts as empty text. Converting
// constructors and the LPCTSTR conversion let objects and C strings mix in calls and expressions.
// The cutting methods and operator+ build new objects, while Format, SetAt, Empty and the
// appending operators change this one. GetBuffer opens the text for direct writing, and
// ReleaseBuffer then fixes its length.
class CString {
public:
    CString() = default;
    CString(const char* psz) : m_str(psz ? psz : "") {}
    // Copies exactly nLength bytes, zero bytes included, so nLength must not be negative; with a
    // null pch it is ignored.
    CString(const char* pch, int nLength) : m_str(pch ? pch : "", pch ? (size_t)nLength : 0) {}
    CString(char ch, int nRepeat = 1) : m_str((size_t)(nRepeat > 0 ? nRepeat : 0), ch) {}
    CString(const std::string& s) : m_str(s) {}

    int GetLength() const { return (int)m_str.size(); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The index is not checked; at GetLength() it reads the terminating zero.
    char GetAt(int nIndex) const { return m_str[(size_t)nIndex]; }
    char operator[](int nIndex) const { return m_str[(size_t)nIndex]; }
    void SetAt(int nIndex, char ch) { m_str[(size_t)nIndex] = ch; }
    // The pointer goes stale when the string is changed or destroyed, and a reader of it stops at
    // the first zero byte.
    operator LPCTSTR() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // -1 when not found; positions are byte offsets.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCTSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;

    int Compare(LPCTSTR psz) const;
    // The format is argument 2 because the hidden this is argument 1.
    void Format(LPCTSTR pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Direct access for the calls that fill a caller's buffer.
    LPTSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

    CString& operator=(const char* psz)
    {
        m_str = psz ? psz : "";
        return *this;
    }
    CString& operator+=(const CString& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const char* psz)
    {
        if (psz)
            m_str += psz;
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b)
    {
        return CString(a.m_str + b.m_str);
    }
    friend CString operator+(const CString& a, const char* b)
    {
        return CString(a.m_str + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b)
    {
        // The parentheses matter: + binds tighter than ?:, so without them b would be joined only
        // to the empty literal.
        return CString((a ? a : "") + b.m_str);
    }
    friend CString operator+(const CString& a, char b)
    {
        return CString(a.m_str + b);
    }

    friend bool operator==(const CString& a, const CString& b)
    {
        return a.m_str == b.m_str;
    }
    // Compares with the C string directly, without building a CString for it.
    friend bool operator==(const CString& a, const char* b)
    {
        return a.m_str == (b ? b : "");
    }
    friend bool operator==(const char* a, const CString& b)
    {
        return b == a;
    }
    friend bool operator!=(const CString& a, const CString& b)
    {
        return !(a == b);
    }
    friend bool operator!=(const CString& a, const char* b)
    {
        return !(a == b);
    }
    friend bool operator!=(const char* a, const CString& b)
    {
        return !(b == a);
    }
    // Orders by byte value, whereas Compare goes through _mbscmp.
    friend bool operator<(const CString& a, const CString& b)
    {
        return a.m_str < b.m_str;
    }

private:
    std::string m_str;
};
