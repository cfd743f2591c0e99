// CScriptTexts: the scripts of a run as a page's rewrite needs them: the
// text that replaces each entry's blocks and the shape the finder looks for.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Blocks.h"
#include "FileFind.h"
#include "PageResult.h"

class CDigestStore;

// Reads a script's replacement text: from the "<" of its first mark line
// through the end of its end mark (blanks after it aside), so that a page
// keeps what stands before and after the marks on their lines. FALSE when
// the script cannot be read or has no two mark lines.
BOOL ReadScriptText(const char* path, CString& strText);

// A text read once is kept while its file looks as it did (its size and
// times), so a run reads each script once; the files are looked at again
// after each batch of pages is put in place (Expire), so a script changed
// while a run goes reaches the pages of the next batch.
class CScriptTexts {
public:
    // The shapes of the entries of scripts (in list order, linked), made
    // again only when a script's text or an entry's marks changed, with the
    // texts written before as pDigests holds them now (looked up under
    // pLock when given). FALSE when memory runs out.
    BOOL Prepare(const CRunScripts& scripts, const CDigestStore* pDigests, std::mutex* pLock);
    // The next Prepare looks at the script files again.
    void Expire() { m_bExpired = TRUE; }

    const std::vector<CScriptShape>& Shapes() const { return m_shapes; }
    // The text of entry i as Prepare read it, or null when its script gave none.
    const CString* Text(size_t i) const
    {
        return m_entryTexts[i]->bText ? &m_entryTexts[i]->strText : nullptr;
    }
    // The digest store's key of entry i's script: its absolute path, so that
    // the window program and the console, started anywhere, share it.
    const CString& Key(size_t i) const { return m_entryTexts[i]->strKey; }

private:
    struct CText {
        BOOL bText = FALSE;
        CString strText;
        BOOL bFound = FALSE;
        WIN32_FILE_ATTRIBUTE_DATA stamp = {};
        CString strKey;
        unsigned nVersion = 0;
    };
    // What an entry's shape was made from.
    struct CShapeKey {
        std::string strPath;
        unsigned nVersion = 0;
        CString strBeginMark;
        CString strEndMark;
    };
    const CText& Read(const std::string& strPath);

    std::map<std::string, CText> m_texts;
    unsigned m_nVersions = 0;
    std::vector<CScriptShape> m_shapes;
    std::vector<CShapeKey> m_keys;
    std::vector<const CText*> m_entryTexts;
    BOOL m_bExpired = TRUE;
    // The digest store's version the shapes' texts written before are of.
    unsigned m_nDigests = 0;
    const CDigestStore* m_pDigests = nullptr;
};
