// SHA-256 of data given in pieces, for telling again a text the system wrote.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Types.h"

class CSha256 {
public:
    enum { kSize = 32 };

    CSha256();
    ~CSha256();
    CSha256(CSha256&&) noexcept;
    CSha256& operator=(CSha256&&) noexcept;
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Add(const void* pData, size_t nLen);
    // The digest of everything added; FALSE (and nothing written) when the
    // hash could not be made, for example for want of memory.
    BOOL Final(BYTE digest[kSize]);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    BOOL m_bFailed = FALSE;
};

// The bytes as lower-case hex digits, two a byte: how every stored digest
// (the journal's, the digests' and the site memory's) is written.
inline std::string AfxHexDigits(const BYTE* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}
// What AfxHexDigits wrote, back into n bytes at out: the 2n lower-case hex
// digits at p; FALSE (out unfinished) at any other character.
inline BOOL AfxParseHexDigits(const char* p, size_t n, BYTE* out)
{
    for (size_t i = 0; i < 2 * n; ++i) {
        const char c = p[i];
        const int x = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (x < 0)
            return FALSE;
        out[i / 2] = (BYTE)(i % 2 == 0 ? x << 4 : out[i / 2] | x);
    }
    return TRUE;
}
