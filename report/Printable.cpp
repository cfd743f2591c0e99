/*
 * Makes names and page lines fit to print: each public function walks its input byte by byte, and
 * Escape appends the escaped form to the caller's string.
 */
#include "Printable.h"

#include <cstdio>

namespace {
// Unsigned, since as a negative char a UTF-8 byte would pass for a control.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

void Escape(std::string& out, unsigned char c, bool bInQuotes)
{
    if (c == '\\') {
        out += "\\\\";
    } else if (bInQuotes && c == '"') {
        out += "\\\"";
    } else if (c == '\n') {
        out += "\\n";
    } else if (c == '\t') {
        out += "\\t";
    } else if (IsControl(c)) {
        char szOctal[8];
        // Three digits even for small values, so that a digit after it stays apart: byte 1 before
        // "7" gives \0017.
        std::snprintf(szOctal, sizeof szOctal, "\\%03o", (unsigned)c);
        out += szOctal;
    } else {
        out += (char)c;
    }
}
} // namespace

std::string PrintableText(const std::string& strText)
{
    std::string out;
    out.reserve(strText.size());
    for (char c : strText)
        Escape(out, (unsigned char)c, false);
    return out;
}

CString PrintableText(LPCTSTR lpszText)
{
    // A null pointer gives an empty text.
    return CString(PrintableText(std::string(lpszText ? lpszText : "")).c_str());
}

std::string ShownLine(const std::string& strLine)
{
    std::string out;
    out.reserve(strLine.size());
    for (char c : strLine) {
        if (c == '\t' || !IsControl((unsigned char)c))
            out += c;
        else
            Escape(out, (unsigned char)c, false);
    }
    return out;
}

std::string DiffHeaderName(const std::string& strName)
{
    // A quote further in needs no quoting: a"b stays bare, while "a becomes "\"a".
    bool bQuote = !strName.empty() && strName[0] == '"';
    for (char c : strName)
        bQuote = bQuote || c == '\\' || IsControl((unsigned char)c);
    if (!bQuote)
        return strName;
    std::string out = "\"";
    for (char c : strName)
        Escape(out, (unsigned char)c, true);
    return out + "\"";
}
