// Placeholders in a script's text: the text adapts to the page it lands in.
//
//   {{root}}  the relative path from the page's folder to the source folder:
//             empty in the source folder itself, "../" one folder below, ...
//   {{page}}  the page's file name
//   {{path}}  the page's path from the source folder, folders split by "/"
//   {{{{      a literal "{{"
//
// Only these are placeholders: any other "{{" is written as it stands. A
// "{{" after which its line holds no "}}" is not closed: written as it
// stands too, and named by UnclosedPlaceholders. Read left to right, a "{{"
// that begins none of them gives its first "{" and the reading goes on with
// the next byte, so "{{{root}}}" is "{", the root and "}". A text that holds
// none of the four is written exactly as it stands.
//
// {{page}} and {{path}} come from file names, which are outside input: each
// byte but the letters and digits of ASCII, "-", ".", "_", "~" (and "/"
// between the folders of {{path}}) is percent-encoded (RFC 3986), so a value
// is a valid part of a URL and holds no quote, "<", "&", blank or backslash:
// it cannot leave the attribute, the text, the script string or the URL it
// is written into.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Afx.h"
#include "Blocks.h"

class CDigestStore;
class CScriptTexts;

// What the placeholders of a text stand for on one page, encoded.
struct CPageValues {
    std::string strRoot; // "", "../", "../../", ...
    std::string strPage;
    std::string strPath;
};

// The values for the page at strRelPath, its path from the source folder
// with "/" between folders ("index.html", "news/2024/a b.html").
CPageValues PageValues(const std::string& strRelPath);

// The bytes percent-encoded as above; with bSlash a "/" stays.
std::string PercentEncode(const char* p, size_t n, bool bSlash);

// What a text holds, as bits: which placeholders, and the "{{{{" escape.
enum {
    PLACEHOLDER_ROOT = 1,
    PLACEHOLDER_PAGE = 2,
    PLACEHOLDER_PATH = 4,
    PLACEHOLDER_ESCAPE = 8,
};
// 0 for a text written as it stands.
unsigned FindPlaceholders(const char* p, size_t n);

// The text as it is written into a page with these values. A text for which
// FindPlaceholders gives 0 comes back as it is.
std::string ExpandPlaceholders(const char* p, size_t n, const CPageValues& values);

// A "{{" that is not closed on its line, as a warning names it.
struct CUnclosedPlaceholder {
    int nLine = 0;        // from 1
    std::string strStart; // the line from the "{{" on, at most 20 bytes
};
// The lines of the text that hold one, each once, at most nMax of them.
std::vector<CUnclosedPlaceholder> UnclosedPlaceholders(const char* p, size_t n, size_t nMax);

// The text with each "{{" written as "{{{{", so that it expands to itself.
std::string EscapeBraces(const std::string& strText);

// The scripts of a run as one page gets them: for an entry whose text holds
// placeholders, the text expanded for the page and the shape the finder
// looks for made from it (its marks expanded too), so that likeness, the
// digests and a page's record compare a block with what would be written
// there; the other entries as CScriptTexts has them. An expansion is made
// again only when the values it uses change (pages of one folder share a
// root). One object serves one thread.
//
// The texts written before, by which a block is known as its script's
// whatever its likeness: those of the script's key (written before its text
// held placeholders, or by one without them) and, for a text that expands
// with {{root}} alone, those written at the page's depth, under a key of
// their own (DigestKey), so that a copy made for another depth is never
// taken for one and a run learns nothing that changes the next run's
// verdicts. What {{page}} or {{path}} expands is particular to one page: it
// is not kept (a site's memory keeps each page's).
class CPageScripts {
public:
    // The scripts of texts (prepared) for the page at strRelPath, with the
    // texts written before as pDigests holds them (looked up under pLock
    // when given). FALSE when memory runs out.
    BOOL For(const CScriptTexts& texts, const std::string& strRelPath, const CDigestStore* pDigests = nullptr,
             std::mutex* pLock = nullptr);

    const std::vector<CScriptShape>& Shapes() const { return *m_pShapes; }
    // The text written for entry i on this page, or null when its script gave none.
    const CString* Text(size_t i) const;
    const CString& Key(size_t i) const;
    // The digest store's key under which the text written for entry i on
    // this page is kept: Key, or for a text with {{root}} the key with
    // "/{{root}}" and the page's depth after it (no file has such a path);
    // empty when it is not kept.
    CString DigestKey(size_t i) const;
    // Some entry's text holds placeholders.
    BOOL Expands() const { return m_pShapes == &m_shapes; }

private:
    struct CEntry {
        std::string strBase; // the text as the script gives it
        CString strBegin, strEnd;
        unsigned nMask = 0;    // FindPlaceholders of the text and its marks
        BOOL bMarks = FALSE;   // its marks hold placeholders
        std::string strValues; // the values the expansion was made with
        BOOL bExpanded = FALSE;
        CString strText; // the text expanded
        CString strDigestKey;
        unsigned nDigests = 0; // the store's version the written texts are of
    };
    const CScriptTexts* m_pTexts = nullptr;
    const std::vector<CScriptShape>* m_pShapes = nullptr;
    std::vector<CScriptShape> m_shapes;
    std::vector<CEntry> m_entries;
};
