// CFileUpdater: reads the marks of a script file and rewrites one page so
// that each marked block holds the current text of its script file.
//
// What a rewrite leaves, case by case, in the order they are told (the
// outcome, then the page afterwards; no case leaves a temporary file beside it):
//   a stream left open cannot be closed                        failed     untouched
//   page path over MAX_PATH                                    failed     untouched
//   page cannot be opened or read, or is no regular file       failed     untouched
//   no complete block, or only blocks like no script           OK         untouched (bytes and time)
//   no block's script can be read                              failed     untouched
//   the new text is the page's text, byte for byte (even for   OK         untouched (bytes and time)
//   a read-only page: nothing has to be written)
//   path without "." in the file's name                        failed     untouched
//   temporary path over MAX_PATH                               failed     untouched
//   read-only page                                             failed     untouched
//   temporary file cannot be created                           failed     untouched
//   a write, flush, close, mode change, sync or rename fails   failed     untouched
//   the folder's sync after the rename fails                   failed     replaced
//   rewritten, but some block's script was missing             failed     replaced, that block kept
//   rewritten                                                  OK         replaced
// (A page whose text stays as it is but holds a block of a missing script
// is untouched and fails as the script missing.) A replaced page's new text
// was on disk before the rename (CSaveFile). The sink puts a page in place
// at its next Commit: until then its outcome is not known (m_bTaken).
#pragma once

#include <memory>
#include <mutex>

#include "Afx.h"
#include "Blocks.h"
#include "PageResult.h"
#include "PageSink.h"
#include "ScriptTexts.h"

class CDigestStore;
class CPageScripts;
class CSiteMemory;

// How a page is rewritten.
struct CRewriteOptions {
    // A block like none of its candidates goes to the candidate it is most
    // like instead of keeping its lines, where that cannot take page text.
    BOOL bReplaceUnlike = FALSE;
    // The page is written with the line end its first line break has (LF or
    // CR LF), the script texts included; off, with CR LF throughout.
    BOOL bKeepLineEnds = FALSE;
    // Only the blocks are looked for: nothing goes to the sink.
    BOOL bLookOnly = FALSE;
    // The digests of the texts written before (looked up under pDigestLock
    // when given); null knows none.
    const CDigestStore* pDigests = nullptr;
    std::mutex* pDigestLock = nullptr;
    // The site's memory of the text last written into each block: a block
    // of a script that holds another text was edited by hand, and is left
    // unless bReplaceEdited. Null: no such memory (the rules alone decide).
    const CSiteMemory* pMemory = nullptr;
    BOOL bReplaceEdited = FALSE;
    // The source folder as walked, with its separator: placeholders in a
    // script's text are expanded for the page's path from it (a page
    // outside it, or with none, counts as in its top folder).
    CString strRoot;
};

class CFileUpdater {
public:
    CFileUpdater();
    virtual ~CFileUpdater();
    CFileUpdater(const CFileUpdater&) = delete;
    CFileUpdater& operator=(const CFileUpdater&) = delete;

    int CloseAll();
    int ReadMarks(const char* path, char* beginMark, unsigned beginSize, char* endMark, unsigned endSize);
    int FileExists(const char* path);

    // Rewrites the page from the scripts, their texts as texts gives them
    // now, into sink; what became of it, in full unless the sink took it for
    // its next Commit (m_bTaken). The page is read and replaced through its
    // folder as the walk holds it open; the sink is given what it was when
    // read, so that a page another program changes meanwhile is left alone.
    CPageResult Rewrite(const CPageFile& page, const CRunScripts& scripts, CScriptTexts& texts,
                        CPageSink& sink, const CRewriteOptions& options);
    // The page strFolder + strFileName, reached by its path.
    CPageResult Rewrite(const CString& strFolder, const CString& strFileName, const CRunScripts& scripts,
                        CScriptTexts& texts, CPageSink& sink, const CRewriteOptions& options);

    CRTFILE* m_pInFile = nullptr;
    CRTFILE* m_pScriptFile = nullptr;
    char m_szLine[256];
    char m_szScriptLine[256];

private:
    // One block of a page as pass 2 writes it, in page order.
    struct CBlock {
        crt_fpos_t m_posBegin = 0; // where its begin mark starts
        crt_fpos_t m_posEnd = 0;   // just after its end mark
        // The text that replaces it, or null: the block keeps its lines.
        const CString* m_pText = nullptr;
    };
    typedef std::vector<CBlock> CBlocks;

    BOOL WriteBlocks(CPageSink& sink, const CBlocks& blocks);
    BOOL SameText(const CPageFile& page, AfxLineEnd lineEnd, const CBlocks& blocks, BOOL* pSame);
    BOOL WriteOut(CPageSink& sink, const char* data, size_t len);
    void Fail(CPageResult& result, UpdateFailure failure, DWORD dwError);

    CPageOutcome m_writeFailure;
    std::unique_ptr<CPageScripts> m_pPage; // the scripts as the page being rewritten gets them
};
