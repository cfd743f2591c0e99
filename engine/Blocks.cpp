#include "Blocks.h"

#include <climits>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

// How the page is read once: every begin mark found opens a possible block
// (a record) for its entry at once, whether or not the line will turn out to
// be inside another block, and the record's verdict (where it closes, and
// whether the block is like the entry) is worked out as the lines go by.
// Records are then decided in page order as soon as the rule can tell, so
// no line is read twice. The records of one entry whose states have become
// the same (so they close on the same line with the same verdict) share one
// group; the number of groups of an entry is bounded by its script's size.

namespace {
const int kLineSize = 256;
const size_t kMaxPiece = 255;

// A mark as it is looked for in a piece.
struct CMarkKey {
    const char* p = nullptr;
    size_t n = 0;
    bool bLineEnd = false; // ends in "\n"

    explicit CMarkKey(const CString& mark)
        : p(mark), n((size_t)mark.GetLength()), bLineEnd(n > 0 && mark[(int)n - 1] == '\n')
    {
    }
    bool FoundIn(const char* line, size_t len) const
    {
        // A piece holds at most one "\n", as its last byte, so a mark that
        // ends in "\n" can only be its tail.
        if (bLineEnd)
            return len >= n && line[len - 1] == '\n' && std::memcmp(line + len - n, p, n) == 0;
        return AfxFindInLine(line, len, p, n) != nullptr;
    }
};

size_t WithoutLineEnd(const char* p, size_t len)
{
    return (len > 0 && p[len - 1] == '\n') ? len - 1 : len;
}

// The line without its line end and its leading and trailing blanks and
// tabs; empty for a blank line.
std::string Trimmed(const char* p, size_t len)
{
    size_t b = 0, e = WithoutLineEnd(p, len);
    while (b < e && (p[b] == ' ' || p[b] == '\t'))
        ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\t'))
        --e;
    return std::string(p + b, e - b);
}

bool IsBlank(const char* p, size_t len)
{
    for (size_t i = 0, e = WithoutLineEnd(p, len); i < e; ++i)
        if (p[i] != ' ' && p[i] != '\t')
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

enum RecordState { RECORD_PENDING, RECORD_CLOSED, RECORD_NEVER };

// A begin mark of an entry found in a line: a block that may open there.
struct CRecord {
    int nEntry = -1;
    long long nIndex = 0; // the piece it was found in
    crt_fpos_t posBegin = 0;
    int nLine = 0;
    RecordState state = RECORD_PENDING;
    long long nCloseIndex = 0;
    crt_fpos_t posEnd = 0;
    int nEndLine = 0;
    bool bLike = false;
    std::string strLine; // the line, trimmed: is it a line of the owner's text?
};

// Records of one entry in the same state, so with the same verdict to come.
struct CGroup {
    std::vector<long long> members;   // record ids, ascending
    long long nBegin = 0;             // piece of its latest member's begin mark
    int nHits = 0;                    // lines after it that held the end mark
    bool bNonBlank = false;           // an inner line holds more than blanks and tabs
    int nLines = 0;                   // inner lines, counted while the digest is kept
    std::unique_ptr<CSha256> pDigest; // null once the text can be none written before
    int nDistinct = 0;                // distinct trimmed inner lines
    int nShared = 0;                  // of which the script has
    bool bOverflow = false;           // more than twice the script's: the sets cannot match
};

struct CEntryScan {
    const CScriptShape* pShape;
    CMarkKey begin, end;
    bool bUsable;
    int nCloseAt;               // the hit that closes: k + 1
    int nMaxWritten;            // most inner lines of a text written before; -1 for none
    int nMaxDistinct;           // twice the script's distinct inner lines
    std::vector<CGroup> groups; // in the order of their begin marks
    // The last piece each trimmed line was read in, oldest first, kept while
    // a group still counts its distinct lines: a line is new to a group
    // when it was last read before the group's begin mark.
    std::list<std::pair<std::string, long long>> order;
    std::unordered_map<std::string, std::list<std::pair<std::string, long long>>::iterator> last;

    explicit CEntryScan(const CScriptShape& shape)
        : pShape(&shape), begin(shape.m_strBeginMark), end(shape.m_strEndMark),
          bUsable(begin.n > 0 && end.n > 0), nCloseAt(shape.m_bText ? shape.m_nEndInside + 1 : 1),
          nMaxWritten(-1), nMaxDistinct((int)shape.m_lines.size() * 2)
    {
        for (const CTextDigest& d : shape.m_written)
            if (d.m_nLines > nMaxWritten)
                nMaxWritten = d.m_nLines;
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
    }

    void OnPiece(const char* p, size_t len, crt_fpos_t pos, int nLine)
    {
        for (CEntryScan& e : m_entries)
            Scan(e, p, len, pos, nLine);
        Resolve();
        std::string strLine;
        bool bTrimmed = false;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            CEntryScan& e = m_entries[i];
            if (!e.bUsable || !e.begin.FoundIn(p, len))
                continue;
            if (!bTrimmed) {
                strLine = Trimmed(p, len);
                bTrimmed = true;
            }
            Open(e, (int)i, pos, nLine, strLine);
        }
        ++m_nIndex;
    }

    void OnEnd()
    {
        for (CEntryScan& e : m_entries) {
            for (CGroup& g : e.groups)
                for (long long id : g.members)
                    if (CRecord* r = Record(id))
                        r->state = RECORD_NEVER;
            e.groups.clear();
        }
        Resolve();
    }

private:
    CRecord* Record(long long id)
    {
        if (id < m_nFirstId || id - m_nFirstId >= (long long)m_records.size())
            return nullptr;
        return &m_records[(size_t)(id - m_nFirstId)];
    }

    void Open(CEntryScan& e, int nEntry, crt_fpos_t pos, int nLine, const std::string& strLine)
    {
        CRecord r;
        r.nEntry = nEntry;
        r.nIndex = m_nIndex;
        r.posBegin = pos;
        r.nLine = nLine;
        r.strLine = strLine;
        m_records.push_back(std::move(r));
        CGroup g;
        g.members.push_back(m_nFirstId + (long long)m_records.size() - 1);
        g.nBegin = m_nIndex;
        // Without the script's text only rules (a) and (b) can hold.
        g.bOverflow = !e.pShape->m_bText;
        if (e.nMaxWritten >= 0)
            g.pDigest = std::make_unique<CSha256>();
        e.groups.push_back(std::move(g));
    }

    void Close(CEntryScan& e, CGroup& g, crt_fpos_t pos, int nLine)
    {
        const CScriptShape& shape = *e.pShape;
        bool bLike = !g.bNonBlank;
        if (!bLike && g.pDigest) {
            CTextDigest d;
            d.m_nLines = g.nLines;
            if (g.pDigest->Final(d.m_bytes))
                for (const CTextDigest& w : shape.m_written)
                    bLike = bLike || w == d;
        }
        if (!bLike && !g.bOverflow)
            bLike = 2 * g.nShared >= g.nDistinct && 2 * g.nShared >= (int)shape.m_lines.size();
        for (long long id : g.members) {
            if (CRecord* r = Record(id)) {
                r->state = RECORD_CLOSED;
                r->nCloseIndex = m_nIndex;
                r->posEnd = pos;
                r->nEndLine = nLine;
                r->bLike = bLike;
            }
        }
    }

    // One piece for the open blocks of one entry: it closes some, and is an
    // inner line of the others.
    void Scan(CEntryScan& e, const char* p, size_t len, crt_fpos_t pos, int nLine)
    {
        // A group whose records have all been decided otherwise is of no use.
        for (size_t i = 0; i < e.groups.size();) {
            if (e.groups[i].members.empty() || e.groups[i].members.back() < m_nFirstId)
                e.groups.erase(e.groups.begin() + (long)i);
            else
                ++i;
        }
        if (e.groups.empty()) {
            e.order.clear();
            e.last.clear();
            return;
        }
        if (e.end.FoundIn(p, len)) {
            for (size_t i = 0; i < e.groups.size();) {
                CGroup& g = e.groups[i];
                if (++g.nHits < e.nCloseAt) {
                    ++i;
                    continue;
                }
                Close(e, g, pos, nLine);
                e.groups.erase(e.groups.begin() + (long)i);
            }
            if (e.groups.empty()) {
                e.order.clear();
                e.last.clear();
                return;
            }
        }

        const bool bBlank = IsBlank(p, len);
        bool bCollect = false;
        for (const CGroup& g : e.groups)
            bCollect = bCollect || !g.bOverflow;
        std::string strLine;
        bool bSeen = false, bScript = false;
        long long nLastSeen = 0;
        if (bCollect && !bBlank) {
            strLine = Trimmed(p, len);
            auto it = e.last.find(strLine);
            if (it != e.last.end()) {
                bSeen = true;
                nLastSeen = it->second->second;
            }
            bScript = e.pShape->m_lines.count(strLine) > 0;
        }
        for (CGroup& g : e.groups) {
            g.bNonBlank = g.bNonBlank || !bBlank;
            if (g.pDigest) {
                if (++g.nLines > e.nMaxWritten)
                    g.pDigest.reset();
                else
                    AddLine(*g.pDigest, p, len);
            }
            if (!g.bOverflow && !bBlank && (!bSeen || nLastSeen <= g.nBegin)) {
                ++g.nDistinct;
                if (bScript)
                    ++g.nShared;
                if (g.nDistinct > e.nMaxDistinct)
                    g.bOverflow = true;
            }
        }
        if (bCollect && !bBlank) {
            auto it = e.last.find(strLine);
            if (it != e.last.end()) {
                e.order.splice(e.order.end(), e.order, it->second);
                it->second->second = m_nIndex;
            } else {
                e.order.emplace_back(strLine, m_nIndex);
                e.last.emplace(strLine, std::prev(e.order.end()));
            }
        }
        // Lines last read before every collecting group began count for none.
        long long nOldest = -1;
        for (const CGroup& g : e.groups)
            if (!g.bOverflow && (nOldest < 0 || g.nBegin < nOldest))
                nOldest = g.nBegin;
        while (!e.order.empty() && (nOldest < 0 || e.order.front().second <= nOldest)) {
            e.last.erase(e.order.front().first);
            e.order.pop_front();
        }
        Merge(e);
    }

    // Groups in the same state go on alike. Along the page every count of a
    // group only falls from one group to the next (a later begin has seen
    // fewer lines), and the distinct lines of a later group are among those
    // of an earlier one, so equal counts mean equal states, and such groups
    // are neighbours.
    void Merge(CEntryScan& e)
    {
        for (size_t i = 0; i + 1 < e.groups.size();) {
            CGroup& a = e.groups[i];
            CGroup& b = e.groups[i + 1];
            bool bSame = !a.pDigest && !b.pDigest && a.nHits == b.nHits && a.bNonBlank == b.bNonBlank &&
                         a.bOverflow == b.bOverflow &&
                         (a.bOverflow || (a.nDistinct == b.nDistinct && a.nShared == b.nShared));
            if (!bSame) {
                ++i;
                continue;
            }
            std::vector<long long> members;
            members.reserve(a.members.size() + b.members.size());
            for (long long id : a.members)
                if (id >= m_nFirstId)
                    members.push_back(id);
            for (long long id : b.members)
                if (id >= m_nFirstId)
                    members.push_back(id);
            a.members.swap(members);
            a.nBegin = b.nBegin;
            e.groups.erase(e.groups.begin() + (long)i + 1);
        }
    }

    // A begin mark in a line that the block's owner's text holds too is part
    // of that text, and no news.
    void Ignored(const CRecord& r)
    {
        if (m_nBlockOwner >= 0) {
            const CScriptShape& owner = *m_entries[(size_t)m_nBlockOwner].pShape;
            if (owner.m_bText && owner.m_lines.count(r.strLine))
                return;
        }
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
        m_nFirstId += (long long)n;
    }

    // Decides the records in page order as far as the verdicts known allow.
    void Resolve()
    {
        while (!m_records.empty()) {
            const long long t = m_records.front().nIndex;
            size_t n = 1;
            while (n < m_records.size() && m_records[n].nIndex == t)
                ++n;
            if (t < m_nResume) {
                for (size_t i = 0; i < n; ++i)
                    Ignored(m_records[i]);
                Pop(n);
                continue;
            }
            if (t == m_nResume) {
                // The closing line: the entries up to the one that closed
                // the block are not tested for a begin mark there.
                size_t nSkip = 0;
                while (nSkip < n && m_records[nSkip].nEntry < m_nStart) {
                    const CRecord& r = m_records[nSkip];
                    const CScriptShape& shape = *m_entries[(size_t)r.nEntry].pShape;
                    if (r.nEntry != m_nStart - 1 || shape.m_strBeginMark != shape.m_strEndMark)
                        Ignored(r);
                    ++nSkip;
                }
                Pop(nSkip);
                n -= nSkip;
                if (n == 0)
                    continue;
            }
            const CRecord* pOwner = nullptr;
            const CRecord* pFirstCloser = nullptr;
            for (size_t i = 0; i < n && !pOwner; ++i) {
                const CRecord& r = m_records[i];
                if (r.state == RECORD_PENDING)
                    return;
                if (r.state == RECORD_CLOSED) {
                    if (!pFirstCloser)
                        pFirstCloser = &r;
                    if (r.bLike)
                        pOwner = &r;
                }
            }
            const CRecord& head = m_records.front();
            if (!pFirstCloser) {
                CBlockEvent ev;
                ev.m_kind = BLOCK_EVENT_UNCLOSED;
                ev.m_nLine = head.nLine;
                ev.m_nEntry = head.nEntry;
                m_result.m_events.push_back(ev);
                Pop(n);
                continue;
            }
            const CRecord& closer = pOwner ? *pOwner : *pFirstCloser;
            CFoundBlock b;
            b.m_posBegin = head.posBegin;
            b.m_posEnd = closer.posEnd;
            b.m_nBeginLine = head.nLine;
            b.m_nEndLine = closer.nEndLine;
            b.m_nFirstCloser = pFirstCloser->nEntry;
            b.m_bUnlike = pOwner ? FALSE : TRUE;
            b.m_nOwner = (pOwner || m_bReplaceUnlike) ? closer.nEntry : -1;
            m_result.m_blocks.push_back(b);
            if (!pOwner) {
                ++m_result.m_nUnlike;
                CBlockEvent ev;
                ev.m_kind = BLOCK_EVENT_UNLIKE;
                ev.m_nLine = head.nLine;
                ev.m_nEntry = closer.nEntry;
                m_result.m_events.push_back(ev);
            }
            m_nResume = closer.nCloseIndex;
            m_nStart = closer.nEntry + 1;
            m_nBlockLine = head.nLine;
            m_nBlockEntry = closer.nEntry;
            m_nBlockOwner = b.m_nOwner;
            Pop(n);
        }
    }

    BOOL m_bReplaceUnlike;
    CPageBlocks& m_result;
    std::vector<CEntryScan> m_entries;
    std::deque<CRecord> m_records; // not yet decided, in page and list order
    long long m_nFirstId = 0;      // id of m_records.front()
    long long m_nIndex = 0;        // the piece being read
    // Where the last block closed, and the first entry tested there.
    long long m_nResume = -1;
    int m_nStart = 0;
    // The last block: its begin line, the entry it belongs to or is named
    // after, and its owner.
    int m_nBlockLine = 0;
    int m_nBlockEntry = -1;
    int m_nBlockOwner = -1;
};
} // namespace

BOOL CStreamLineSource::Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter)
{
    if (m_bFailed || !m_pFile)
        return FALSE;
    size_t len = 0;
    if (!crt_fgets(m_szLine, kLineSize, m_pFile, &len)) {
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

bool CTextDigest::operator==(const CTextDigest& other) const
{
    return m_nLines == other.m_nLines && std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
}

BOOL MakeScriptShape(const char* pText, size_t nLen, CScriptShape& shape)
{
    shape.m_bText = FALSE;
    shape.m_nEndInside = 0;
    shape.m_lines.clear();
    shape.m_digest = CTextDigest();
    try {
        // The pieces as a text stream gives them: up to and including a
        // "\n", at most 255 bytes.
        std::vector<std::pair<size_t, size_t>> pieces;
        for (size_t at = 0; at < nLen;) {
            size_t n = 0;
            while (at + n < nLen && n < kMaxPiece && (n == 0 || pText[at + n - 1] != '\n'))
                ++n;
            pieces.emplace_back(at, n);
            at += n;
        }
        long long nFirst = -1, nLast = -1;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pText[pieces[i].first] != '<')
                continue;
            if (nFirst < 0)
                nFirst = (long long)i;
            else
                nLast = (long long)i;
        }
        if (nLast < 0)
            return FALSE;
        CMarkKey end(shape.m_strEndMark);
        CSha256 digest;
        for (long long i = nFirst + 1; i < nLast; ++i) {
            const char* p = pText + pieces[(size_t)i].first;
            size_t len = pieces[(size_t)i].second;
            AddLine(digest, p, len);
            if (end.n > 0 && end.FoundIn(p, len))
                ++shape.m_nEndInside;
            std::string strLine = Trimmed(p, len);
            if (!strLine.empty())
                shape.m_lines.insert(strLine);
        }
        shape.m_digest.m_nLines = (int)(nLast - nFirst - 1);
        if (!digest.Final(shape.m_digest.m_bytes))
            return FALSE;
        shape.m_bText = TRUE;
        return TRUE;
    } catch (...) {
        shape.m_nEndInside = 0;
        shape.m_lines.clear();
        return FALSE;
    }
}

BOOL FindBlocks(CLineSource& source, const std::vector<CScriptShape>& shapes, BOOL bReplaceUnlike,
                CPageBlocks& result)
{
    result = CPageBlocks();
    try {
        CFinder finder(shapes, bReplaceUnlike, result);
        const char* p = nullptr;
        size_t len = 0;
        crt_fpos_t pos = 0;
        long long nLine = 1;
        while (source.Next(&p, &len, &pos)) {
            finder.OnPiece(p, len, pos, LineNumber(nLine));
            if (len > 0 && p[len - 1] == '\n')
                ++nLine;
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
