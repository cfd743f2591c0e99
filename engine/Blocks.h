// The blocks of a page: where each block runs and whose text it holds.
//
// A block opened by an entry's begin mark runs to the line that holds that
// entry's own end mark for the (k+1)-th time, looking from the line after
// the begin-mark line, where k is the number of lines of the entry's script
// text strictly between its begin-mark line and its end-mark line that hold
// the end mark. So a text written from a script is found again whole.
//
// The candidates of a line are the first entry (from the one the line may
// start at) whose begin mark is found in it and every later entry whose
// begin mark is found in it. The block goes to the first candidate in list
// order that closes and is like it (see CScriptShape); when none is like it
// the block spans the first closing candidate's extent and is left as it is;
// when none closes the begin mark is left as it is and the next line is
// looked at. After a block's closing line, the entries after the one that
// closed it are tested for a begin mark in that same line. Inside a block
// begin marks are not looked for.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Afx.h"
#include "Digest.h"

// A page or a script as the engine reads it, one piece after the other.
// A source must give the pieces of one file in order from its start, each
// as a text stream reads it: at most 255 bytes, CR LF read as "\n", a piece
// ending after its "\n" or when full (a NUL byte is data); with each piece
// the stream position just after it (positions only grow); and the piece's
// bytes must stay valid until the next call. It must tell a failed read
// from the end: Next returns FALSE for both, Failed only after a failure.
// The finder reads every piece once and never goes back.
class CLineSource {
public:
    virtual ~CLineSource() = default;
    virtual BOOL Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter) = 0;
    virtual BOOL Failed() const = 0;
};

// The pieces of a text stream open for reading, from where it stands. A
// position that cannot be taken counts as a failed read.
class CStreamLineSource : public CLineSource {
public:
    explicit CStreamLineSource(CRTFILE* pFile) : m_pFile(pFile) {}
    BOOL Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter) override;
    BOOL Failed() const override { return m_bFailed; }

private:
    CRTFILE* m_pFile;
    char m_szLine[256];
    BOOL m_bFailed = FALSE;
};

// The digest of a text's inner lines (the lines strictly between its first
// and last line, each without its line end): SHA-256 of those lines in
// order, each followed by "\n", with their number.
struct CTextDigest {
    BYTE m_bytes[CSha256::kSize] = {};
    int m_nLines = 0;
    bool operator==(const CTextDigest& other) const;
    bool operator!=(const CTextDigest& other) const { return !(*this == other); }
};

// What the finder needs of one entry of the script list. A block is like
// the entry when (a) none of its inner lines holds more than blanks and
// tabs, (b) its inner lines are those of a text written from the script
// before (m_written), or (c) its inner lines and the script's, without
// leading and trailing blanks and tabs and without the empty ones, taken as
// two sets, share at least half of each.
struct CScriptShape {
    // The entry's marks as registered; an entry with an empty mark is never
    // looked for.
    CString m_strBeginMark;
    CString m_strEndMark;
    // FALSE when the script's text could not be read: its blocks are then
    // closed by its first end mark and only rules (a) and (b) can make one
    // like it (such a block stays its own, and keeps its lines).
    BOOL m_bText = FALSE;
    int m_nEndInside = 0;                    // k: lines of the text between its marks that hold its end mark
    std::unordered_set<std::string> m_lines; // its inner lines, trimmed, without the empty ones
    CTextDigest m_digest;                    // of its inner lines: what to record once written
    // Digests of the texts written from the script before, newest last.
    std::vector<CTextDigest> m_written;
};

// Fills the shape's text from the script text that replaces its blocks, as a
// text stream read it (pieces joined, "\n" line ends): the pieces strictly
// between its first and last piece that start with "<" are its inner lines.
// The marks must be set first, since k counts the end mark. FALSE, with
// m_bText FALSE, when the text has no two such pieces.
BOOL MakeScriptShape(const char* pText, size_t nLen, CScriptShape& shape);

// One block of a page, in page order.
struct CFoundBlock {
    crt_fpos_t m_posBegin = 0; // just after the piece that holds the begin mark
    crt_fpos_t m_posEnd = 0;   // just after the piece that closes the block
    int m_nBeginLine = 0;      // physical lines, counted from 1
    int m_nEndLine = 0;
    // The entry whose text replaces the block, or -1: the block is like none
    // of its candidates and is left unchanged.
    int m_nOwner = -1;
    // The first candidate in list order that closes: the one an unlike
    // block is named after, and given to when unlike blocks are replaced.
    int m_nFirstCloser = -1;
    BOOL m_bUnlike = FALSE; // like none of its candidates (even when replaced)
};

enum BlockEventKind {
    // A block like none of its candidates; m_nEntry is the first closing one.
    BLOCK_EVENT_UNLIKE,
    // A begin mark none of whose candidates closes; m_nEntry is the first
    // candidate. The lines stay as they are.
    BLOCK_EVENT_UNCLOSED,
    // A begin mark of m_nEntry in a line of the block that begins at
    // m_nBlockLine and belongs to m_nBlockEntry (for an unlike block, its
    // first closing candidate): lines after the begin-mark line, and in the
    // closing line those entries up to the closing one, except the closing
    // entry's own mark when it is its end mark too. A line that the text of
    // the block's owner holds too is not told of.
    BLOCK_EVENT_BEGIN_IGNORED,
};

struct CBlockEvent {
    BlockEventKind m_kind = BLOCK_EVENT_UNLIKE;
    int m_nLine = 0; // physical line, counted from 1
    int m_nEntry = -1;
    int m_nBlockLine = 0;
    int m_nBlockEntry = -1;
};

struct CPageBlocks {
    std::vector<CFoundBlock> m_blocks;
    std::vector<CBlockEvent> m_events; // in page order
    int m_nUnlike = 0;                 // blocks like none of their candidates
};

// Finds the blocks of the page that source gives, for the entries described
// by shapes (one per entry of the script list, in list order). With
// bReplaceUnlike an unlike block is given to its first closing candidate.
// The page is read once, piece by piece; what is kept is bounded by the
// scripts' sizes, not the page's, apart from one small record per begin
// mark whose decision still waits for a later line. FALSE when the source
// failed: the result is then not to be used.
BOOL FindBlocks(CLineSource& source, const std::vector<CScriptShape>& shapes, BOOL bReplaceUnlike,
                CPageBlocks& result);
