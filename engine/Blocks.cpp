#include "Blocks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

// How the page is read once: every begin mark found opens a possible block
// (a record) for its entry at once, whether or not the line will turn out to
// be inside another block, and each record's verdict (where it closes, how
// like its entry it is, whether it takes a begin mark too many) is worked
// out as the lines go by. Records are then decided in page order as soon as
// the rule can tell, so no line is read twice. A record dies at the first
// begin line more than its text holds, so the records alive at once are
// bounded by the scripts, not by the page.

namespace {
const size_t kMaxPiece = 255;
const size_t npos = CMarkKey::npos;

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

size_t WithoutLineEnd(const char* p, size_t len)
{
    return (len > 0 && p[len - 1] == '\n') ? len - 1 : len;
}

// The line without its line end and its leading and trailing blanks and
// tabs; empty for a blank line.
std::string Trimmed(const char* p, size_t len)
{
    size_t b, e;
    TrimBlanks(p, WithoutLineEnd(p, len), &b, &e);
    return std::string(p + b, e - b);
}

bool IsBlank(const char* p, size_t len)
{
    for (size_t i = 0, e = WithoutLineEnd(p, len); i < e; ++i)
        if (!IsBlankChar(p[i]))
            return false;
    return true;
}

void AddLine(CSha256& digest, const char* p, size_t len)
{
    digest.Add(p, WithoutLineEnd(p, len));
    digest.Add("\n", 1);
}

int LineNumber(long long n)
{
    return n > INT_MAX ? INT_MAX : (int)n;
}

bool EndsLine(const std::string& piece)
{
    return !piece.empty() && piece.back() == '\n';
}

// The pieces of a text as a text stream gives them: up to and including a
// "\n", at most 255 bytes.
std::vector<std::pair<size_t, size_t>> Pieces(const char* pText, size_t nLen)
{
    std::vector<std::pair<size_t, size_t>> pieces;
    for (size_t at = 0; at < nLen;) {
        size_t n = 0;
        while (at + n < nLen && n < kMaxPiece && (n == 0 || pText[at + n - 1] != '\n'))
            ++n;
        pieces.emplace_back(at, n);
        at += n;
    }
    return pieces;
}

enum RecordState { RECORD_OPEN, RECORD_CLOSED, RECORD_DEAD };

// How a closed record is like its entry, best last.
enum { LIKE_MEASURED = 1, LIKE_BLANK = 2, LIKE_OWN = 3 };

enum { VERDICT_WAIT, VERDICT_VALID, VERDICT_REFUSED };

// A begin mark of an entry found in a line: a block that may open there.
struct CRecord {
    int nEntry = -1;
    long long nIndex = 0;    // the piece it was found in
    crt_fpos_t posBegin = 0; // where the mark starts
    int nLine = 0;
    std::string strLine; // the line, trimmed: is it a line of the owner's text?
    RecordState state = RECORD_OPEN;
    // While open: what its inner lines held so far.
    int nHits = 0;                    // lines that held its end mark
    int nBegins = 0;                  // lines that held a begin mark
    int nNear = 0;                    // lines that held its end mark's text anywhere
    bool bNonBlank = false;           // a line held more than blanks and tabs
    int nLines = 0;                   // inner lines so far
    std::unique_ptr<CSha256> pDigest; // of its inner lines, while open
    CTextDigest digest;               // once closed: what the site memory compares
    std::vector<uint32_t> counts;     // of each trigram of the script
    long long nShared = 0, nTotal = 0;
    // Once closed.
    long long nCloseIndex = 0;
    crt_fpos_t posEnd = 0;
    int nEndLine = 0;
    int nClass = 0;
    int nScore = 0;
    bool bLike = false;
    // A plain span: its inner lines hold no begin mark and its own end mark
    // no more often than its text, and its end mark stands alone on its
    // line. Only such a span can be like its script by measure, or be given
    // an unlike block: one that runs past its own end mark, a begin mark or
    // other text may have taken page text, so it must be a text of its
    // script exactly.
    bool bPlain = false;
    bool bSameEnd = false; // its end mark stands after what its text has before it
    int nVerdict = VERDICT_WAIT;

    void Forget()
    {
        pDigest.reset();
        std::vector<uint32_t>().swap(counts);
    }
};

struct CEntryScan {
    const CScriptShape* pShape;
    CMarkKey begin, end;
    bool bUsable;
    int nCloseAt; // the hit that closes: k + 1

    explicit CEntryScan(const CScriptShape& shape)
        : pShape(&shape), begin(shape.m_strBeginMark), end(shape.m_strEndMark),
          bUsable(!begin.IsEmpty() && !end.IsEmpty()), nCloseAt(shape.m_bText ? shape.m_nEndInside + 1 : 1)
    {
    }
};

class CFinder {
public:
    CFinder(const std::vector<CScriptShape>& shapes, BOOL bReplaceUnlike, CPageBlocks& result)
        : m_bReplaceUnlike(bReplaceUnlike), m_result(result)
    {
        m_entries.reserve(shapes.size());
        for (const CScriptShape& shape : shapes)
            m_entries.emplace_back(shape);
        m_beginAt.resize(shapes.size());
    }

    void OnPiece(const char* p, size_t len, crt_fpos_t posStart, int nLine, bool bLast)
    {
        const bool bEndsLine = bLast || (len > 0 && p[len - 1] == '\n');
        bool bAnyBegin = false;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const CEntryScan& e = m_entries[i];
            m_beginAt[i] = e.bUsable ? e.begin.Find(p, len, bEndsLine) : npos;
            bAnyBegin = bAnyBegin || m_beginAt[i] != npos;
        }

        const bool bBlank = IsBlank(p, len);
        bool bTrigrams = false;
        for (size_t i = 0; i < m_records.size(); ++i) {
            CRecord& r = m_records[i];
            if (r.state != RECORD_OPEN)
                continue;
            const CEntryScan& e = m_entries[(size_t)r.nEntry];
            const size_t at = e.end.Find(p, len, bEndsLine);
            if (at != npos && ++r.nHits >= e.nCloseAt) {
                Close(r, e, posStart + (crt_fpos_t)(at + e.end.GetLength()), nLine, p, at);
                continue;
            }
            // An inner line.
            if (bAnyBegin && ++r.nBegins > e.pShape->m_nBeginInside) {
                r.state = RECORD_DEAD;
                r.Forget();
                continue;
            }
            r.bNonBlank = r.bNonBlank || !bBlank;
            if (e.end.FindAnywhere(p, len) != npos)
                ++r.nNear;
            // Taken whatever its length: a page's record of the text last
            // written there is compared with it (CSiteMemory).
            ++r.nLines;
            if (r.pDigest)
                AddLine(*r.pDigest, p, len);
            if (e.pShape->m_bText && !bBlank) {
                if (!bTrigrams) {
                    m_trigrams.clear();
                    AddTrigrams(p, len, m_trigrams);
                    bTrigrams = true;
                }
                Measure(r, *e.pShape);
            }
        }

        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_beginAt[i] != npos)
                Open((int)i, posStart + (crt_fpos_t)m_beginAt[i], nLine, Trimmed(p, len));
        ++m_nIndex;
        Resolve();
    }

    void OnEnd()
    {
        for (CRecord& r : m_records) {
            if (r.state == RECORD_OPEN) {
                r.state = RECORD_DEAD;
                r.Forget();
            }
        }
        Resolve();
    }

private:
    void Open(int nEntry, crt_fpos_t posBegin, int nLine, const std::string& strLine)
    {
        m_records.emplace_back();
        CRecord& r = m_records.back();
        r.nEntry = nEntry;
        r.nIndex = m_nIndex;
        r.posBegin = posBegin;
        r.nLine = nLine;
        r.strLine = strLine;
        r.pDigest = std::make_unique<CSha256>();
    }

    // The trigrams of the piece being read, counted for the record as far as
    // its script has them.
    void Measure(CRecord& r, const CScriptShape& shape)
    {
        const CTrigrams& t = shape.m_trigrams;
        for (uint32_t g : m_trigrams) {
            ++r.nTotal;
            const int nAt = t.Find(g);
            if (nAt < 0)
                continue;
            if (r.counts.empty())
                r.counts.assign(t.m_counts.size(), 0);
            if (++r.counts[(size_t)nAt] <= t.m_counts[(size_t)nAt])
                ++r.nShared;
        }
    }

    // pBefore: what stands before the end mark on its line (nBefore bytes).
    void Close(CRecord& r, const CEntryScan& e, crt_fpos_t posEnd, int nLine, const char* pBefore,
               size_t nBefore)
    {
        const CScriptShape& shape = *e.pShape;
        // Only blanks and tabs, as in a script's own text; the same as in
        // its text tells two texts apart whose inner lines are the same.
        const bool bClean = IsBlank(pBefore, nBefore);
        r.bSameEnd = shape.m_strEndPrefix.size() == nBefore &&
                     std::memcmp(shape.m_strEndPrefix.data(), pBefore, nBefore) == 0;
        r.state = RECORD_CLOSED;
        r.nCloseIndex = m_nIndex;
        r.posEnd = posEnd;
        r.nEndLine = nLine;
        r.bPlain = r.nHits == 1 && r.nBegins == 0 && r.nNear <= shape.m_nEndNear && bClean;
        bool bOwn = false;
        if (r.pDigest) {
            CTextDigest d;
            d.m_nLines = r.nLines;
            if (r.pDigest->Final(d.m_bytes)) {
                bOwn = shape.m_bText && d == shape.m_digest;
                for (const CTextDigest& w : shape.m_written)
                    bOwn = bOwn || w == d;
                r.digest = d;
            }
        }
        r.nClass = LIKE_MEASURED;
        if (bOwn && bClean) {
            r.nClass = LIKE_OWN;
            r.nScore = 1000;
        } else if (!r.bNonBlank && bClean) {
            r.nClass = LIKE_BLANK;
            r.nScore = 1000;
        }
        bool bMeasuredLike = false;
        const int nMeasured = TrigramLikeness(r.nShared, r.nTotal, shape.m_trigrams.m_nTotal, &bMeasuredLike);
        if (r.nClass == LIKE_MEASURED)
            r.nScore = shape.m_bText ? nMeasured : 0;
        r.bLike = r.nClass >= LIKE_BLANK || (shape.m_bText && bMeasuredLike && r.bPlain);
        r.Forget();
    }

    // A closed record is refused when a block like its script begins inside
    // it (a record begun on one of its inner lines, itself not refused) and
    // it is not its own entry's text exactly: it would take that block, or
    // part of it. Each level down begins on a later line, so this ends.
    int Verdict(size_t i)
    {
        CRecord& r = m_records[i];
        if (r.nVerdict != VERDICT_WAIT)
            return r.nVerdict;
        if (r.nClass == LIKE_OWN)
            return r.nVerdict = VERDICT_VALID;
        bool bWait = false;
        for (size_t j = i + 1; j < m_records.size() && m_records[j].nIndex < r.nCloseIndex; ++j) {
            const CRecord& q = m_records[j];
            if (q.nIndex == r.nIndex || q.state == RECORD_DEAD)
                continue;
            if (q.state == RECORD_OPEN) {
                bWait = true;
                continue;
            }
            if (!q.bLike)
                continue;
            int v = Verdict(j);
            if (v == VERDICT_VALID)
                return r.nVerdict = VERDICT_REFUSED;
            bWait = bWait || v == VERDICT_WAIT;
        }
        return bWait ? VERDICT_WAIT : (r.nVerdict = VERDICT_VALID);
    }

    static bool Better(const CRecord& a, const CRecord& b)
    {
        if (a.nClass != b.nClass)
            return a.nClass > b.nClass;
        if (a.nScore != b.nScore)
            return a.nScore > b.nScore;
        if (a.bSameEnd != b.bSameEnd)
            return a.bSameEnd;
        if (a.nCloseIndex != b.nCloseIndex)
            return a.nCloseIndex > b.nCloseIndex;
        return a.nEntry < b.nEntry;
    }

    // A begin mark inside the last block: told unless it is a line of the
    // text the block holds or is like, or the block's own end mark.
    void Ignored(const CRecord& r)
    {
        if (m_nBlockEntry >= 0) {
            const CScriptShape& shape = *m_entries[(size_t)m_nBlockEntry].pShape;
            if (shape.m_bText && shape.m_lines.count(r.strLine))
                return;
        }
        if (r.nIndex == m_nResumeIndex && r.posBegin >= m_posEndMark)
            return;
        CBlockEvent ev;
        ev.m_kind = BLOCK_EVENT_BEGIN_IGNORED;
        ev.m_nLine = r.nLine;
        ev.m_nEntry = r.nEntry;
        ev.m_nBlockLine = m_nBlockLine;
        ev.m_nBlockEntry = m_nBlockEntry;
        m_result.m_events.push_back(ev);
    }

    void Pop(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            m_records.pop_front();
    }

    // Decides the begin lines in page order as far as the verdicts known allow.
    void Resolve()
    {
        while (!m_records.empty()) {
            const long long t = m_records.front().nIndex;
            size_t n = 1;
            while (n < m_records.size() && m_records[n].nIndex == t)
                ++n;
            // The line's candidates are the records after the last block's end.
            bool bAny = false;
            for (size_t i = 0; i < n; ++i) {
                const CRecord& r = m_records[i];
                if (r.posBegin < m_posResume)
                    continue;
                bAny = true;
                if (r.state == RECORD_OPEN || (r.state == RECORD_CLOSED && Verdict(i) == VERDICT_WAIT))
                    return;
            }
            for (size_t i = 0; i < n; ++i)
                if (m_records[i].posBegin < m_posResume)
                    Ignored(m_records[i]);
            if (bAny)
                Decide(n);
            Pop(n);
        }
    }

    void Decide(size_t n)
    {
        const CRecord* pFirst = nullptr;
        const CRecord* pLike = nullptr;
        const CRecord* pTaking = nullptr; // the likest unlike one whose span is plain
        const CRecord* pAny = nullptr;    // the likest unlike one
        for (size_t i = 0; i < n; ++i) {
            const CRecord& r = m_records[i];
            if (r.posBegin < m_posResume)
                continue;
            if (!pFirst)
                pFirst = &r;
            if (r.state != RECORD_CLOSED || r.nVerdict != VERDICT_VALID)
                continue;
            if (r.bLike) {
                if (!pLike || Better(r, *pLike))
                    pLike = &r;
            } else {
                if (!pAny || Better(r, *pAny))
                    pAny = &r;
                if (r.bPlain && (!pTaking || Better(r, *pTaking)))
                    pTaking = &r;
            }
        }
        const CRecord* pChosen = pLike ? pLike : pTaking ? pTaking : pAny;
        if (!pChosen) {
            CBlockEvent ev;
            ev.m_kind = BLOCK_EVENT_UNCLOSED;
            ev.m_nLine = pFirst->nLine;
            ev.m_nEntry = pFirst->nEntry;
            m_result.m_events.push_back(ev);
            return;
        }
        const CRecord& r = *pChosen;
        CFoundBlock b;
        b.m_posBegin = r.posBegin;
        b.m_posEnd = r.posEnd;
        b.m_nBeginLine = r.nLine;
        b.m_nEndLine = r.nEndLine;
        b.m_nLikest = r.nEntry;
        b.m_nScore = r.nScore;
        b.m_digest = r.digest;
        b.m_bBlank = r.nClass == LIKE_BLANK;
        b.m_bUnlike = pLike ? FALSE : TRUE;
        b.m_nOwner = pLike || (m_bReplaceUnlike && pChosen == pTaking) ? r.nEntry : -1;
        m_result.m_blocks.push_back(b);
        if (!pLike) {
            ++m_result.m_nUnlike;
            CBlockEvent ev;
            ev.m_kind = BLOCK_EVENT_UNLIKE;
            ev.m_nLine = r.nLine;
            ev.m_nEntry = r.nEntry;
            m_result.m_events.push_back(ev);
        }
        m_posResume = r.posEnd;
        m_posEndMark = r.posEnd - (crt_fpos_t)m_entries[(size_t)r.nEntry].end.GetLength();
        m_nResumeIndex = r.nCloseIndex;
        m_nBlockLine = r.nLine;
        m_nBlockEntry = r.nEntry;
    }

    BOOL m_bReplaceUnlike;
    CPageBlocks& m_result;
    std::vector<CEntryScan> m_entries;
    std::deque<CRecord> m_records; // not yet decided, in page and list order
    long long m_nIndex = 0;        // the piece being read
    std::vector<size_t> m_beginAt; // where each entry's begin mark is in the piece
    std::vector<uint32_t> m_trigrams;
    // The last block: where it ends, where its end mark starts, the piece
    // it closed in, its begin line and the entry it belongs to or is named
    // after.
    crt_fpos_t m_posResume = 0;
    crt_fpos_t m_posEndMark = 0;
    long long m_nResumeIndex = -1;
    int m_nBlockLine = 0;
    int m_nBlockEntry = -1;
};
} // namespace

CMarkKey::CMarkKey(const CString& mark)
{
    m_text.assign((LPCTSTR)mark, (size_t)mark.GetLength());
    m_bLineEnd = !m_text.empty() && m_text.back() == '\n';
    if (m_bLineEnd)
        m_text.pop_back();
    while (!m_text.empty() && IsBlankChar(m_text.back()))
        m_text.pop_back();
}

size_t CMarkKey::FindAnywhere(const char* p, size_t len) const
{
    const char* q = m_text.empty() ? nullptr : AfxFindInLine(p, len, m_text.data(), m_text.size());
    return q ? (size_t)(q - p) : npos;
}

size_t CMarkKey::Find(const char* p, size_t len, bool bEndsLine, size_t from) const
{
    const size_t n = m_text.size();
    if (n == 0 || from > len)
        return npos;
    if (m_bLineEnd) {
        if (!bEndsLine)
            return npos;
        size_t e = WithoutLineEnd(p, len);
        while (e > from && IsBlankChar(p[e - 1]))
            --e;
        if (e < from + n)
            return npos;
        return std::memcmp(p + e - n, m_text.data(), n) == 0 ? e - n : npos;
    }
    const char* q = AfxFindInLine(p + from, len - from, m_text.data(), n);
    return q ? (size_t)(q - p) : npos;
}

void TrimBlanks(const char* p, size_t len, size_t* pBegin, size_t* pEnd)
{
    size_t b = 0, e = len;
    while (b < e && IsBlankChar(p[b]))
        ++b;
    while (e > b && IsBlankChar(p[e - 1]))
        --e;
    *pBegin = b;
    *pEnd = e;
}

void AddTrigrams(const char* p, size_t len, std::vector<uint32_t>& out)
{
    size_t b, e;
    TrimBlanks(p, WithoutLineEnd(p, len), &b, &e);
    if (b == e)
        return;
    uint32_t window = '\n';
    size_t nHave = 1;
    auto push = [&](unsigned char c) {
        window = ((window << 8) | c) & 0xFFFFFFu;
        if (++nHave >= 3)
            out.push_back(window);
    };
    bool bAfterBlank = false;
    for (size_t i = b; i < e; ++i) {
        const bool bBlankChar = IsBlankChar(p[i]);
        if (bBlankChar && bAfterBlank)
            continue;
        bAfterBlank = bBlankChar;
        push(bBlankChar ? ' ' : (unsigned char)p[i]);
    }
    push('\n');
}

BOOL CStreamLineSource::Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter)
{
    if (m_bFailed || !m_pFile)
        return FALSE;
    size_t len = 0;
    if (!crt_fgets(m_szLine, sizeof m_szLine, m_pFile, &len)) {
        m_bFailed = crt_ferror(m_pFile) ? TRUE : FALSE;
        return FALSE;
    }
    if (crt_fgetpos(m_pFile, pPosAfter) != 0) {
        m_bFailed = TRUE;
        return FALSE;
    }
    *ppData = m_szLine;
    *pLen = len;
    return TRUE;
}

std::string AfxLinesText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        // The line with its "\n" in pieces of kMaxPiece bytes: every piece
        // but the last holds kMaxPiece bytes of the line itself.
        size_t at = 0;
        while (line.size() + 1 - at > kMaxPiece) {
            text.append(line, at, kMaxPiece);
            text += '\n';
            at += kMaxPiece;
        }
        text.append(line, at, std::string::npos);
        text += '\n';
    }
    return text;
}

std::vector<std::string> AfxTextLines(const std::string& text)
{
    std::vector<std::string> lines;
    bool bJoin = false;
    for (size_t at = 0; at < text.size();) {
        const size_t nl = text.find('\n', at);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        if (bJoin)
            lines.back().append(text, at, end - at);
        else
            lines.push_back(text.substr(at, end - at));
        // Only a piece cut from a longer line holds kMaxPiece bytes.
        bJoin = end - at == kMaxPiece;
        at = end + 1;
    }
    return lines;
}

CTextDigest AfxDigestOfLines(const std::vector<std::string>& lines)
{
    const std::string text = AfxLinesText(lines);
    CTextDigest digest;
    CSha256 sha;
    sha.Add(text.data(), text.size());
    digest.m_nLines = (int)std::count(text.begin(), text.end(), '\n');
    if (!sha.Final(digest.m_bytes))
        return CTextDigest();
    return digest;
}

bool CTextDigest::operator==(const CTextDigest& other) const
{
    return m_nLines == other.m_nLines && std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
}

int TrigramLikeness(long long nShared, long long nA, long long nB, bool* pLike)
{
    const long long nBoth = nA + nB;
    const int nScore = nBoth > 0 ? (int)(2000 * nShared / nBoth) : 0;
    // A short text edited by a byte or two is like the other too, though
    // those few trigrams weigh much in its score.
    const bool bNear = nShared >= kNearShared && nBoth - 2 * nShared <= kNearApart;
    if (pLike)
        *pLike = nScore >= kLikeThreshold || bNear;
    return nScore;
}

namespace {
void CountTrigrams(const std::vector<uint32_t>& trigrams, CTrigrams& t)
{
    t = CTrigrams();
    for (uint32_t g : trigrams)
        t.Add(g);
}
} // namespace

void TextTrigrams(const char* pText, size_t nLen, CTrigrams& out)
{
    std::vector<uint32_t> trigrams;
    const char* pFirstBreak = static_cast<const char*>(std::memchr(pText, '\n', nLen));
    size_t nLast = nLen;
    if (nLast > 0 && pText[nLast - 1] == '\n')
        --nLast;
    while (nLast > 0 && pText[nLast - 1] != '\n')
        --nLast;
    const size_t nFrom = pFirstBreak ? (size_t)(pFirstBreak - pText) + 1 : nLen;
    if (nLast > nFrom)
        for (const auto& piece : Pieces(pText + nFrom, nLast - nFrom))
            AddTrigrams(pText + nFrom + piece.first, piece.second, trigrams);
    CountTrigrams(trigrams, out);
}

uint32_t CTrigrams::Add(uint32_t g)
{
    ++m_nTotal;
    int nAt = Find(g);
    if (nAt < 0) {
        if (2 * (m_counts.size() + 1) > m_table.size()) {
            std::vector<uint64_t> old;
            old.swap(m_table);
            m_table.assign(std::max<size_t>(16, 2 * old.size()), 0);
            for (uint64_t e : old)
                if (e != 0) {
                    size_t at = Slot((uint32_t)(e >> 32) - 1);
                    while (m_table[at] != 0)
                        at = (at + 1) & (m_table.size() - 1);
                    m_table[at] = e;
                }
        }
        size_t at = Slot(g);
        while (m_table[at] != 0)
            at = (at + 1) & (m_table.size() - 1);
        nAt = (int)m_counts.size();
        m_table[at] = (uint64_t)(g + 1) << 32 | (uint32_t)nAt;
        m_counts.push_back(0);
    }
    ++m_counts[(size_t)nAt];
    return (uint32_t)nAt;
}

int TrigramLikeness(const CTrigrams& a, const CTrigrams& b, bool* pLike)
{
    const CTrigrams& small = a.m_counts.size() <= b.m_counts.size() ? a : b;
    const CTrigrams& large = &small == &a ? b : a;
    long long nShared = 0;
    small.ForEach([&](uint32_t g, uint32_t nSmall) {
        const int nLarge = large.Find(g);
        if (nLarge >= 0)
            nShared += std::min(small.m_counts[nSmall], large.m_counts[(size_t)nLarge]);
    });
    return TrigramLikeness(nShared, a.m_nTotal, b.m_nTotal, pLike);
}

BOOL MakeScriptShape(const char* pText, size_t nLen, CScriptShape& shape)
{
    shape.m_bText = FALSE;
    shape.m_nEndInside = 0;
    shape.m_nEndNear = 0;
    shape.m_nBeginInside = 0;
    shape.m_inner.clear();
    shape.m_strEndPrefix.clear();
    shape.m_lines.clear();
    shape.m_trigrams = CTrigrams();
    shape.m_digest = CTextDigest();
    shape.m_pText.reset();
    try {
        // The first line holds the begin mark, the last the end mark; the
        // pieces between are the inner lines, as a page's are.
        const char* pFirstBreak = static_cast<const char*>(std::memchr(pText, '\n', nLen));
        size_t nLast = nLen;
        while (nLast > 0 && pText[nLast - 1] != '\n')
            --nLast;
        if (!pFirstBreak || nLast == 0)
            return FALSE;
        const size_t nFrom = (size_t)(pFirstBreak - pText) + 1;
        CMarkKey end(shape.m_strEndMark);
        CSha256 digest;
        std::vector<uint32_t> trigrams;
        std::string inner;
        int nLines = 0;
        if (nLast > nFrom) {
            for (const auto& piece : Pieces(pText + nFrom, nLast - nFrom)) {
                const char* p = pText + nFrom + piece.first;
                const size_t len = piece.second;
                ++nLines;
                AddLine(digest, p, len);
                inner.append(p, WithoutLineEnd(p, len));
                inner += '\n';
                if (end.Find(p, len, len > 0 && p[len - 1] == '\n') != npos)
                    ++shape.m_nEndInside;
                if (end.FindAnywhere(p, len) != npos)
                    ++shape.m_nEndNear;
                std::string strLine = Trimmed(p, len);
                if (!strLine.empty())
                    shape.m_lines.insert(strLine);
                shape.m_inner.emplace_back(p, len);
                AddTrigrams(p, len, trigrams);
            }
        }
        CountTrigrams(trigrams, shape.m_trigrams);
        shape.m_digest.m_nLines = nLines;
        shape.m_strEndPrefix.assign(pText + nLast, nLen - nLast - std::min(nLen - nLast, end.GetLength()));
        if (!digest.Final(shape.m_digest.m_bytes))
            return FALSE;
        shape.m_pText = std::make_shared<const std::string>(std::move(inner));
        shape.m_bText = TRUE;
        return TRUE;
    } catch (...) {
        shape.m_nEndInside = 0;
        shape.m_inner.clear();
        shape.m_lines.clear();
        shape.m_trigrams = CTrigrams();
        return FALSE;
    }
}

void LinkShapes(std::vector<CScriptShape>& shapes)
{
    std::vector<CMarkKey> begins;
    for (const CScriptShape& s : shapes)
        if (!CMarkKey(s.m_strEndMark).IsEmpty())
            begins.emplace_back(s.m_strBeginMark);
    for (CScriptShape& s : shapes) {
        s.m_nBeginInside = 0;
        for (const std::string& line : s.m_inner) {
            for (const CMarkKey& key : begins) {
                if (key.Find(line.data(), line.size(), EndsLine(line)) != npos) {
                    ++s.m_nBeginInside;
                    break;
                }
            }
        }
    }
}

BOOL FindBlocks(CLineSource& source, const std::vector<CScriptShape>& shapes, BOOL bReplaceUnlike,
                CPageBlocks& result)
{
    result = CPageBlocks();
    try {
        CFinder finder(shapes, bReplaceUnlike, result);
        // Each piece is looked at once the next is read, so that the last
        // one is known: the end of the page ends its line.
        std::string piece;
        const char* p = nullptr;
        size_t len = 0;
        crt_fpos_t posAfter = 0, posStart = 0, posNext = 0;
        long long nLine = 1;
        BOOL bHave = source.Next(&p, &len, &posAfter);
        if (bHave)
            piece.assign(p, len);
        while (bHave) {
            BOOL bNext = source.Next(&p, &len, &posNext);
            if (!bNext && source.Failed())
                break;
            finder.OnPiece(piece.data(), piece.size(), posStart, LineNumber(nLine), !bNext);
            if (EndsLine(piece))
                ++nLine;
            posStart = posAfter;
            posAfter = posNext;
            bHave = bNext;
            if (bNext)
                piece.assign(p, len);
        }
        if (source.Failed()) {
            result = CPageBlocks();
            return FALSE;
        }
        finder.OnEnd();
        return TRUE;
    } catch (...) {
        result = CPageBlocks();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

size_t MarkLineAt(const char* p, size_t len, bool bFirst, bool bLineStart)
{
    size_t at = 0;
    if (bFirst && len >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        at = 3;
    if (bLineStart)
        while (at < len && IsBlankChar(p[at]))
            ++at;
    return at < len && p[at] == '<' ? at : npos;
}

BOOL FindScriptMarks(const char* pText, size_t nLen, CScriptMarks& marks)
{
    marks = CScriptMarks();
    bool bBegin = false, bEnd = false, bLineStart = true;
    size_t nPiece = 0;
    for (const auto& piece : Pieces(pText, nLen)) {
        const char* p = pText + piece.first;
        const size_t at = MarkLineAt(p, piece.second, piece.first == 0, bLineStart);
        bLineStart = p[piece.second - 1] == '\n';
        if (at != npos) {
            std::string strMark(p + at, piece.second - at);
            if (!bBegin) {
                bBegin = true;
                marks.m_nBeginPiece = nPiece;
                marks.m_nBeginAt = piece.first + at;
                marks.m_strBegin = strMark;
            } else {
                bEnd = true;
                marks.m_nEndPiece = nPiece;
                marks.m_nEndAt = piece.first + at + CMarkKey(CString(strMark)).GetLength();
                marks.m_strEnd = strMark;
            }
        }
        ++nPiece;
    }
    return bEnd ? TRUE : FALSE;
}
