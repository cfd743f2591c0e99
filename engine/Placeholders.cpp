/*
 * Replaces {{root}}, {{page}} and {{path}} in the scripts' texts and marks by values made from a
 * page's relative path, "{{{{" standing for a plain "{{". Finding, expanding and reporting
 * unclosed braces share IsBraces and WhatAt, so they agree on what a pair of braces is.
 * CPageScripts stands between the run's CScriptTexts and one page: For must succeed before the
 * texts and keys are asked for. It keeps its entries and shapes from page to page, so that only
 * what changed is expanded again.
 */
#include "Placeholders.h"

#include <cstring>

#include "DigestStore.h"
#include "ScriptTexts.h"

namespace {
// Each name carries its closing braces and is six bytes long, so one kNameLen serves for all. The
// order is shared with kBits and with kValues in ExpandPlaceholders: a new name needs its place in
// all three, and the 3 in WhatAt raised.
const char* const kNames[] = {"root}}", "page}}", "path}}"};
const unsigned kBits[] = {PLACEHOLDER_ROOT, PLACEHOLDER_PAGE, PLACEHOLDER_PATH};
const size_t kNameLen = 6;
const size_t kStartShown = 20;

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// What stands at p[i] (a "{{"): the escape, a placeholder (its index in
// kNames), or neither (-1, with bClosed saying whether "}}" follows on the line).
enum { AT_ESCAPE = -2, AT_OTHER = -1 };
// The caller has checked that "{{" stands at i. The escape is tested first, so "{{{{root}}" is an
// escape followed by plain "root}}" and comes out as "{{root}}". *pClosed is set only when the
// answer is AT_OTHER.
int WhatAt(const char* p, size_t n, size_t i, bool* pClosed)
{
    if (i + 3 < n && p[i + 2] == '{' && p[i + 3] == '{')
        return AT_ESCAPE;
    for (int k = 0; k < 3; ++k)
        if (i + 2 + kNameLen <= n && std::memcmp(p + i + 2, kNames[k], kNameLen) == 0)
            return k;
    if (pClosed) {
        *pClosed = false;
        for (size_t j = i + 2; j + 1 < n && p[j] != '\n'; ++j) {
            if (p[j] == '}' && p[j + 1] == '}') {
                *pClosed = true;
                break;
            }
        }
    }
    return AT_OTHER;
}

bool IsBraces(const char* p, size_t n, size_t i)
{
    return p[i] == '{' && i + 1 < n && p[i + 1] == '{';
}

// Whether the finder would see the same thing in both shapes.
bool SameShape(const CScriptShape& a, const CScriptShape& b)
{
    // The digests in m_written count too, so that a base shape whose digests alone changed is
    // copied again by For.
    return a.m_bText == b.m_bText && a.m_strBeginMark == b.m_strBeginMark &&
           a.m_strEndMark == b.m_strEndMark && a.m_digest == b.m_digest &&
           a.m_strEndPrefix == b.m_strEndPrefix && a.m_nEndInside == b.m_nEndInside &&
           a.m_nEndNear == b.m_nEndNear && a.m_nBeginInside == b.m_nBeginInside && a.m_inner == b.m_inner &&
           a.m_written == b.m_written;
}

CString Expanded(const CString& str, const CPageValues& values)
{
    return CString(ExpandPlaceholders(str, (size_t)str.GetLength(), values));
}

unsigned MaskOf(const CString& str)
{
    return FindPlaceholders(str, (size_t)str.GetLength());
}
} // namespace

// Works on bytes, not characters: a space becomes "%20", and the two UTF-8 bytes C3 A9 become
// "%C3%A9". With bSlash the separators of a path stay as they are.
std::string PercentEncode(const char* p, size_t n, bool bSlash)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Without the cast a byte above 127 could be negative, and the shift below would index
        // outside kHex.
        const unsigned char c = (unsigned char)p[i];
        if (IsUnreserved(c) || (bSlash && c == '/')) {
            out += (char)c;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// For "a/b/c d.html" the root is "../../" (one step for each "/"), the page "c%20d.html" and the
// path "a/b/c%20d.html". A page at the top has an empty root.
CPageValues PageValues(const std::string& strRelPath)
{
    CPageValues values;
    const size_t nSep = strRelPath.rfind('/');
    const std::string strName = nSep == std::string::npos ? strRelPath : strRelPath.substr(nSep + 1);
    size_t nDepth = 0;
    for (char c : strRelPath)
        nDepth += c == '/' ? 1 : 0;
    for (size_t i = 0; i < nDepth; ++i)
        values.strRoot += "../";
    values.strPage = PercentEncode(strName.data(), strName.size(), false);
    values.strPath = PercentEncode(strRelPath.data(), strRelPath.size(), true);
    return values;
}

unsigned FindPlaceholders(const char* p, size_t n)
{
    unsigned nMask = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!IsBraces(p, n, i))
            continue;
        const int k = WhatAt(p, n, i, nullptr);
        if (k == AT_ESCAPE) {
            nMask |= PLACEHOLDER_ESCAPE;
            // With the loop's own step this passes the four bytes of the escape, so that its last
            // two braces are not taken for the start of a placeholder. Likewise below, 1 + 6 and
            // the step make the eight bytes of "{{root}}".
            i += 3;
        } else if (k >= 0) {
            nMask |= kBits[k];
            i += 1 + kNameLen;
        }
    }
    return nMask;
}

std::string ExpandPlaceholders(const char* p, size_t n, const CPageValues& values)
{
    if (FindPlaceholders(p, n) == 0)
        return std::string(p, n);
    const std::string* const kValues[] = {&values.strRoot, &values.strPage, &values.strPath};
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        if (!IsBraces(p, n, i)) {
            // Up to the next "{" at once.
            const void* q = std::memchr(p + i + 1, '{', n - i - 1);
            // The search starts after i, where a single "{" may stand that opens nothing; starting
            // at i would find it again and never move on.
            const size_t e = q ? (size_t)((const char*)q - p) : n;
            out.append(p + i, e - i);
            i = e;
            continue;
        }
        const int k = WhatAt(p, n, i, nullptr);
        if (k == AT_ESCAPE) {
            out += "{{";
            i += 4;
        } else if (k >= 0) {
            out += *kValues[k];
            i += 2 + kNameLen;
        } else {
            // Only one brace is copied, as the second may open a placeholder: "{{{root}}" gives
            // "{" and then the root's value.
            out += '{';
            i += 1;
        }
    }
    return out;
}

// Reports at most one start per line and nMax in all, lines counted from 1. Braces that are closed
// on their line but hold no known name are left out, as plain text of the script.
std::vector<CUnclosedPlaceholder> UnclosedPlaceholders(const char* p, size_t n, size_t nMax)
{
    std::vector<CUnclosedPlaceholder> found;
    int nLine = 1, nLastLine = 0;
    for (size_t i = 0; i < n && found.size() < nMax; ++i) {
        if (p[i] == '\n') {
            ++nLine;
            continue;
        }
        if (!IsBraces(p, n, i))
            continue;
        bool bClosed = true;
        const int k = WhatAt(p, n, i, &bClosed);
        if (k == AT_ESCAPE) {
            i += 3;
        } else if (k >= 0) {
            i += 1 + kNameLen;
        } else if (!bClosed && nLine != nLastLine) {
            // The piece shown ends after kStartShown bytes or before the line break, whichever
            // comes first.
            size_t e = i;
            while (e < n && e - i < kStartShown && p[e] != '\n' && p[e] != '\r')
                ++e;
            found.push_back(CUnclosedPlaceholder{nLine, std::string(p + i, e - i)});
            nLastLine = nLine;
        }
    }
    return found;
}

// The reverse of the escape in ExpandPlaceholders: "{{{" becomes "{{{{{", which expands to "{{{"
// again. The second brace of a pair is skipped, so pairs do not overlap.
std::string EscapeBraces(const std::string& strText)
{
    std::string out;
    out.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '{' && i + 1 < strText.size() && strText[i + 1] == '{') {
            out += "{{{{";
            ++i;
        } else {
            out += strText[i];
        }
    }
    return out;
}

const CString* CPageScripts::Text(size_t i) const
{
    // m_pShapes points at m_shapes only when For found a placeholder somewhere; otherwise the
    // entries' expanded texts may be those of an earlier page and must not be read.
    if (m_pShapes != &m_shapes || m_entries[i].nMask == 0)
        return m_pTexts->Text(i);
    // A script without a text stays without one, even when its marks alone have placeholders.
    return m_pTexts->Text(i) ? &m_entries[i].strText : nullptr;
}

const CString& CPageScripts::Key(size_t i) const
{
    return m_pTexts->Key(i);
}

// Empty for a text that depends on the page's name or path, which has no key in the digest store.
CString CPageScripts::DigestKey(size_t i) const
{
    if (m_pShapes != &m_shapes || m_entries[i].nMask == 0)
        return m_pTexts->Key(i);
    return m_entries[i].strDigestKey;
}

// Makes the shapes for the page strRelPath. texts is kept by pointer and must outlive the use of
// this object. pDigests and pLock may be null.
BOOL CPageScripts::For(const CScriptTexts& texts, const std::string& strRelPath, const CDigestStore* pDigests,
                       std::mutex* pLock)
{
    try {
        m_pTexts = &texts;
        const std::vector<CScriptShape>& base = texts.Shapes();
        const size_t nEntries = base.size();
        m_entries.resize(nEntries);
        BOOL bAny = FALSE, bMarks = FALSE;
        for (size_t i = 0; i < nEntries; ++i) {
            CEntry& e = m_entries[i];
            const CString* pText = texts.Text(i);
            static const std::string kNone;
            const std::string& strBase = pText ? pText->str() : kNone;
            // The scan for placeholders is repeated only when the text or a mark differs from the
            // last call; clearing bExpanded then forces a new expansion below.
            if (strBase != e.strBase || base[i].m_strBeginMark != e.strBegin ||
                base[i].m_strEndMark != e.strEnd) {
                e.strBase = strBase;
                e.strBegin = base[i].m_strBeginMark;
                e.strEnd = base[i].m_strEndMark;
                const unsigned nMarks = MaskOf(e.strBegin) | MaskOf(e.strEnd);
                e.nMask = pText ? FindPlaceholders(strBase.data(), strBase.size()) | nMarks : nMarks;
                e.bMarks = nMarks != 0;
                e.bExpanded = FALSE;
            }
            bAny = bAny || e.nMask != 0;
            bMarks = bMarks || e.bMarks;
        }
        if (!bAny) {
            m_pShapes = &base;
            return TRUE;
        }

        const CPageValues values = PageValues(strRelPath);
        m_shapes.resize(nEntries);
        BOOL bRemade = FALSE;
        for (size_t i = 0; i < nEntries; ++i) {
            CEntry& e = m_entries[i];
            CScriptShape& shape = m_shapes[i];
            if (e.nMask == 0) {
                if (!SameShape(shape, base[i])) {
                    shape = base[i];
                    bRemade = TRUE;
                }
                continue;
            }
            // Only the values the text uses tell one expansion from another.
            std::string strValues;
            // The zero byte ends each value, so that two values side by side cannot be confused
            // with another split of the same characters. A text using {{root}} alone thus keeps
            // its expansion for all pages of the same depth.
            if (e.nMask & PLACEHOLDER_ROOT)
                strValues += values.strRoot + '\0';
            if (e.nMask & PLACEHOLDER_PAGE)
                strValues += values.strPage + '\0';
            if (e.nMask & PLACEHOLDER_PATH)
                strValues += values.strPath + '\0';
            if (!e.bExpanded || strValues != e.strValues) {
                e.strValues = strValues;
                e.strText = CString(ExpandPlaceholders(e.strBase.data(), e.strBase.size(), values));
                shape = CScriptShape();
                shape.m_strBeginMark = Expanded(e.strBegin, values);
                shape.m_strEndMark = Expanded(e.strEnd, values);
                if (texts.Text(i))
                    MakeScriptShape(e.strText, (size_t)e.strText.GetLength(), shape);
                e.bExpanded = TRUE;
                bRemade = TRUE;
                // Texts that differ only by depth get a key for each depth: "../../" is 6 bytes
                // long, so the key ends in "/{{root}}2". A text with only escapes is the same on
                // every page and keeps the script's own key.
                e.strDigestKey = texts.Key(i);
                if (e.nMask & (PLACEHOLDER_PAGE | PLACEHOLDER_PATH))
                    e.strDigestKey.Empty();
                else if (e.nMask & PLACEHOLDER_ROOT)
                    e.strDigestKey += "/{{root}}" + CString(std::to_string(values.strRoot.size() / 3));
                // The new shape has lost its digests; zero never equals a version counted from 1,
                // so they are filled in again below.
                e.nDigests = 0;
            }
            // The store changes as a run goes; looked at again only then.
            const unsigned nVersion = pDigests ? pDigests->Version() + 1 : 0;
            if (nVersion == 0 || nVersion != e.nDigests) {
                // Starts from the base's digests each time, so that a second look does not append
                // the same ones twice.
                shape.m_written = base[i].m_written;
                if (pDigests && !e.strDigestKey.IsEmpty() && e.strDigestKey != texts.Key(i)) {
                    // Declared outside the if so that the lock lasts until the digests are copied:
                    // pWritten points into the store, which other threads may add to.
                    std::unique_lock<std::mutex> lock;
                    if (pLock)
                        lock = std::unique_lock<std::mutex>(*pLock);
                    if (const std::vector<CTextDigest>* pWritten = pDigests->Find(e.strDigestKey))
                        shape.m_written.insert(shape.m_written.end(), pWritten->begin(), pWritten->end());
                }
                e.nDigests = nVersion;
            }
        }
        if (bRemade) {
            // A begin mark of any entry inside a text, counted as the finder
            // counts it: the base's counts hold unless an expansion changed
            // a text, or a mark.
            std::vector<CMarkKey> begins;
            for (const CScriptShape& s : m_shapes)
                if (!CMarkKey(s.m_strEndMark).IsEmpty())
                    begins.emplace_back(s.m_strBeginMark);
            for (size_t i = 0; i < nEntries; ++i) {
                CScriptShape& s = m_shapes[i];
                // When no mark has a placeholder, the marks are those of the base, and only texts
                // that have one need a new count. A changed mark may turn up in any script's text,
                // so then all are counted.
                if (m_entries[i].nMask == 0 && !bMarks)
                    continue;
                s.m_nBeginInside = 0;
                for (const std::string& line : s.m_inner) {
                    const bool bEnds = !line.empty() && line.back() == '\n';
                    for (const CMarkKey& key : begins) {
                        if (key.Find(line.data(), line.size(), bEnds) != CMarkKey::npos) {
                            ++s.m_nBeginInside;
                            // Lines are counted, not marks: a line holding two begin marks adds
                            // one.
                            break;
                        }
                    }
                }
            }
        }
        m_pShapes = &m_shapes;
        return TRUE;
    } catch (...) {
        // Half-made entries must not pass for a page's texts, so all are dropped and the next call
        // starts from nothing.
        m_entries.clear();
        m_shapes.clear();
        m_pShapes = nullptr;
        return FALSE;
    }
}
