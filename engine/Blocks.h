// The blocks of a page: where each block runs and whose text it holds.
//
// A block runs from an entry's begin mark to that entry's own end mark: the
// (k+1)-th line after the begin-mark line that holds it, where k is the
// number of lines of the entry's script text between its marks that hold
// it. So a text written from a script is found again whole. A block is
// exactly its marks and what lies between them: the bytes before its begin
// mark and after its end mark on their lines are page text, and stay.
//
// A mark is the text of its script line from its "<" on. A mark that ended
// in a line break is found only at the end of a line, blanks and tabs after
// it aside (the end of the page ends a line too); any other mark is found
// anywhere in a line.
//
// The candidates of a begin line are the entries whose begin mark is found
// in it. A candidate's span is refused when it would take page text or a
// block: when it holds more lines with a begin mark of any entry than its
// own text does, or when a block that is like its script begins inside it
// (unless the candidate is its own text exactly). Of the others, the block
// goes to the likest: its own text or a text written from it before, then a
// blank block, then the highest similarity (CTrigrams) at or over the
// threshold; a longer span, then list order, break ties. Only a plain span
// can be like by similarity or blank: one whose inner lines hold no begin
// mark and its own end mark's text no more often than its script's, and
// whose end mark stands alone on its line. Another may have run past page
// text, so it must be a text of its script exactly. A block like none of
// them is named after its likest candidate and left unchanged, or with
// bReplaceUnlike given to that candidate when its span is plain. A begin
// line with no candidate left is left as it is. Begin marks inside a block
// are not looked for.
#pragma once

#include <memory>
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

// A mark as it is looked for in a piece: its text without its line break
// and without the blanks and tabs at its end.
class CMarkKey {
public:
    explicit CMarkKey(const CString& mark);
    bool IsEmpty() const { return m_text.empty(); }
    size_t GetLength() const { return m_text.size(); }
    bool AtLineEnd() const { return m_bLineEnd; }
    // Where the mark starts in the piece, looking from offset from, or
    // npos. bEndsLine: the piece ends its line (it ends in "\n" or is the
    // last of its file), so a mark found at a line's end can be in it.
    size_t Find(const char* p, size_t len, bool bEndsLine, size_t from = 0) const;
    // Where its text first stands in the piece, wherever that is, or npos.
    size_t FindAnywhere(const char* p, size_t len) const;
    static const size_t npos = (size_t)-1;

private:
    std::string m_text;
    bool m_bLineEnd = false;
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

// A text's inner lines (each without its line end) as a digest is taken of
// them: each line in the pieces a text stream reads it in (a long line in
// several), each piece ended by "\n". Its SHA-256 and its count of "\n" are
// the lines' CTextDigest; it is what the site's memory keeps of a text.
std::string AfxLinesText(const std::vector<std::string>& lines);
// The lines of such a text, the pieces of a long line joined again.
std::vector<std::string> AfxTextLines(const std::string& text);
CTextDigest AfxDigestOfLines(const std::vector<std::string>& lines);

// The measure of likeness: the three-byte pieces (trigrams) of the inner
// lines, each line without blanks and tabs at its ends and with every run of
// them inside it as one blank, framed by "\n" on either side; a line of n
// bytes so gives n trigrams. Two texts are as like as the Dice coefficient
// of their trigram multisets: twice the trigrams they share over the
// trigrams of both. It is symmetric, a one-byte edit of a line changes at
// most three trigrams, and a line added or dropped weighs by its length.
struct CTrigrams {
    std::vector<uint32_t> m_counts; // how often each occurs, by place
    long long m_nTotal = 0;

    // The trigram's place in m_counts, or -1.
    int Find(uint32_t g) const
    {
        if (m_table.empty())
            return -1;
        const size_t mask = m_table.size() - 1;
        for (size_t at = Slot(g);; at = (at + 1) & mask) {
            const uint64_t e = m_table[at];
            if (e == 0)
                return -1;
            if ((uint32_t)(e >> 32) == g + 1)
                return (int)(uint32_t)e;
        }
    }
    // Counts one more g; its place.
    uint32_t Add(uint32_t g);
    // Each trigram with its place.
    template <class F> void ForEach(F f) const
    {
        for (uint64_t e : m_table)
            if (e != 0)
                f((uint32_t)(e >> 32) - 1, (uint32_t)e);
    }

private:
    // An open table of (trigram + 1) << 32 | place, a power of two long and
    // at most half full: a script's trigrams are looked up for every inner
    // line of a page's blocks, and a division a lookup showed.
    std::vector<uint64_t> m_table;
    size_t Slot(uint32_t g) const
    {
        return (size_t)(((uint64_t)g * 0x9E3779B97F4A7C15ull) >> 40) & (m_table.size() - 1);
    }
};

// Appends the trigrams of one line (a piece, with or without its "\n").
void AddTrigrams(const char* p, size_t len, std::vector<uint32_t>& out);

// Where p[0, len) starts and ends without the blanks and tabs at its ends:
// [*pBegin, *pEnd), empty for a blank line.
void TrimBlanks(const char* p, size_t len, size_t* pBegin, size_t* pEnd);

// Blocks at least this like a script (in thousandths) hold an edited copy
// of it. Chosen on real pages: copies and edited copies score from 727 up,
// different kinds of block (a tracker, a menu set-up, an accordion set-up)
// below 440, and a block that holds a script's one line and as much again
// 667.
const int kLikeThreshold = 700;
// A text that is at most this many trigrams apart from its script's (one
// byte edited changes up to six) and shares this many is like it too: a
// short line edited weighs much in its score ("plot(1);" for "plot();").
const int kNearApart = 6;
const int kNearShared = 3;

// The likeness of trigrams counted nA and nB that share nShared, in
// thousandths (0 when neither has any); *pLike when it makes them alike: at
// or over kLikeThreshold, or near. The finder's measure of a block against
// its script, and Find Shared Blocks' of one text against another.
int TrigramLikeness(long long nShared, long long nA, long long nB, bool* pLike);
// The trigrams of a text's inner lines (its pieces between the first and the
// last), as MakeScriptShape counts a script's.
void TextTrigrams(const char* pText, size_t nLen, CTrigrams& out);
// The likeness of two texts by their trigrams, as TrigramLikeness.
int TrigramLikeness(const CTrigrams& a, const CTrigrams& b, bool* pLike);

// What the finder needs of one entry of the script list.
struct CScriptShape {
    // The entry's marks as registered; an entry with an empty mark is never
    // looked for.
    CString m_strBeginMark;
    CString m_strEndMark;
    // FALSE when the script's text could not be read: its blocks are then
    // closed by its first end mark, and only a blank block or a text written
    // from it before is like it (such a block stays its own, and keeps its
    // lines).
    BOOL m_bText = FALSE;
    int m_nEndInside = 0;   // k: inner lines of the text that hold its end mark
    int m_nEndNear = 0;     // inner lines of the text that hold its end mark's text anywhere
    int m_nBeginInside = 0; // inner lines of the text that hold a begin mark of any entry (LinkShapes)
    std::vector<std::string> m_inner;        // its inner lines as read
    std::string m_strEndPrefix;              // what stands before the end mark on its line
    std::unordered_set<std::string> m_lines; // its inner lines, trimmed, without the empty ones
    CTrigrams m_trigrams;                    // of its inner lines
    CTextDigest m_digest;                    // of its inner lines: what to record once written
    // Its inner lines, each ended by "\n": the bytes whose SHA-256 m_digest
    // holds, as the site's memory keeps the texts it wrote (shared, so that a
    // page's result names it for nothing).
    std::shared_ptr<const std::string> m_pText;
    // Digests of the texts written from the script before, newest last.
    std::vector<CTextDigest> m_written;
};

// Fills the shape's text from the script text that replaces its blocks, as
// ReadScriptText gives it: from its begin mark through its end mark, "\n"
// line ends. Its pieces but the first and the last are its inner lines. The
// marks must be set first, since k counts the end mark. FALSE, with m_bText
// FALSE, when the text has no two lines.
BOOL MakeScriptShape(const char* pText, size_t nLen, CScriptShape& shape);

// Counts, for each shape with a text, its inner lines that hold a begin mark
// of any entry of the list. Called once the list's shapes are made, and
// again whenever one of them changes.
void LinkShapes(std::vector<CScriptShape>& shapes);

// One block of a page, in page order.
struct CFoundBlock {
    crt_fpos_t m_posBegin = 0; // where its begin mark starts
    crt_fpos_t m_posEnd = 0;   // just after its end mark
    int m_nBeginLine = 0;      // physical lines, counted from 1
    int m_nEndLine = 0;
    // The entry the block belongs to, whose text replaces it (a block of a
    // script that gave no text keeps its lines), or -1: it is left unchanged.
    int m_nOwner = -1;
    // The entry it is most like: its owner, or the one an unlike block is
    // named after (and given to when unlike blocks are replaced).
    int m_nLikest = -1;
    // Its likeness to that entry in thousandths (1000 for a blank block or
    // one of the entry's own texts).
    int m_nScore = 0;
    BOOL m_bUnlike = FALSE; // like none of its candidates (even when replaced)
    CTextDigest m_digest;   // of its inner lines, as a text's (CTextDigest)
    BOOL m_bBlank = FALSE;  // its inner lines hold only blanks and tabs, if any
};

enum BlockEventKind {
    // A block like none of its candidates; m_nEntry is the likest.
    BLOCK_EVENT_UNLIKE,
    // A begin mark none of whose candidates closes without taking page text
    // or a block; m_nEntry is the first candidate. The lines stay as they are.
    BLOCK_EVENT_UNCLOSED,
    // A begin mark of m_nEntry inside the block that begins at m_nBlockLine
    // and belongs to m_nBlockEntry (for an unlike block, its likest). A line
    // that the text of that entry holds too is not told of, nor the block's
    // end mark when it is a begin mark too.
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
// by shapes (one per entry of the script list, in list order, linked). With
// bReplaceUnlike an unlike block is given to its likest candidate where that
// takes no begin mark. The page is read once, piece by piece; what is kept
// is bounded by the scripts' sizes, not the page's. FALSE when the source
// failed: the result is then not to be used.
BOOL FindBlocks(CLineSource& source, const std::vector<CScriptShape>& shapes, BOOL bReplaceUnlike,
                CPageBlocks& result);

// Where the mark lines of a script's text are, as the file updater reads a
// script file: pieces as a text stream gives them, a UTF-8 byte-order mark
// at the start of the file skipped. A mark line is a piece whose first byte
// that is not a blank or a tab is "<"; the mark is the piece from that "<".
struct CScriptMarks {
    size_t m_nBeginPiece = 0, m_nEndPiece = 0; // first and last mark line
    size_t m_nBeginAt = 0;                     // offset of the begin mark's "<" in the text
    size_t m_nEndAt = 0;                       // offset just after the end mark
    std::string m_strBegin, m_strEnd;          // the marks as a registration reads them
};
// FALSE when the text has fewer than two mark lines (the marks found so far
// are set).
BOOL FindScriptMarks(const char* pText, size_t nLen, CScriptMarks& marks);

// Where the "<" of a mark line is in a piece of a script file, or npos.
// bFirst: the file's first piece; bLineStart: the piece starts a line
// (blanks and tabs before the "<" are skipped only there).
size_t MarkLineAt(const char* p, size_t len, bool bFirst, bool bLineStart);
