// Helpers of the block finder's tests: pages fed from memory as a text
// stream reads them, scripts made from their file's bytes, and a rewrite in
// memory that puts each owned block's text in place as the update does.
#pragma once

#include <string>
#include <vector>

#include "Blocks.h"
#include "DigestStore.h"

// The pieces of bytes as a text stream reads them (at most 255 bytes, CR LF
// read as "\n"), each with the byte offset after it.
class CMemoryLineSource : public CLineSource {
public:
    explicit CMemoryLineSource(const std::string& bytes) : m_bytes(bytes) {}
    BOOL Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter) override;
    BOOL Failed() const override { return FALSE; }
    int m_nReads = 0; // pieces given

private:
    std::string m_bytes;
    size_t m_nAt = 0;
    std::string m_piece;
};

// One registered script: its file's bytes, its marks as ReadMarks reads
// them, the text an update writes in place of its blocks, and its shape.
struct TestScript {
    std::string path;
    std::string file;
    std::string text;
    CScriptShape shape;
};
// Marks as the reader finds them unless given (an empty mark stays empty
// only when given as such: pass nullptr to read it).
TestScript MakeScript(const std::string& path, const std::string& file, const char* pszBegin = nullptr,
                      const char* pszEnd = nullptr);

// The shapes of the scripts, linked, with the digests that store holds for them.
std::vector<CScriptShape> Shapes(const std::vector<TestScript>& scripts, const CDigestStore* pStore);

CPageBlocks Find(const std::string& page, const std::vector<TestScript>& scripts,
                 const CDigestStore* pStore = nullptr, BOOL bReplaceUnlike = FALSE);

// The page after one update from scripts, done in memory: the bytes of each
// owned block, from the start of its begin mark to the end of its end mark,
// swapped for its script's text, whose line ends are those of the page's
// first line break; every other byte as it was. Each text written is
// recorded in pStore (may be null).
std::string Rewrite(const std::string& page, const std::vector<TestScript>& scripts, CDigestStore* pStore,
                    BOOL bReplaceUnlike = FALSE, CPageBlocks* pFound = nullptr);

// The blocks and events in words, entries by the given names:
// "1-3 a; 5-7 unlike b | unclosed 9 a; ignored 2 b in 1 a". With
// bPositions each block also shows its positions, "1-3 a @4-20".
std::string Describe(const CPageBlocks& found, const std::vector<std::string>& names,
                     bool bPositions = false);
