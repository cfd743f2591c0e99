#include "FindBlocks.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "Blocks.h"
#include "Placeholders.h"
#include "ScriptTexts.h"
#include "SiteWalk.h"
#include "TextFile.h"
#include "UnifiedDiff.h"
#include "UpdateRun.h"

namespace {
// A line longer than this is never part of a block: its pages keep it, but
// the scan would have to hold it.
const size_t kMaxLine = 64 * 1024;
// A page is read in pieces of this size.
const size_t kChunk = 64 * 1024;
// A run of shared lines, or a block of pass 2, is cut at this many lines
// (and a run at this many bytes); the spans of one run at this many.
const size_t kMaxRunLines = 20000;
const size_t kMaxRunBytes = 8 * 1024 * 1024;
const size_t kMaxSpansPerRun = 4096;
// The table of lines seen: grown up to this many slots (16 bytes each),
// then the lines of one page only are forgotten when it fills.
const size_t kMinSlots = 1 << 16;
const size_t kMaxSlots = 1 << 21;
// Lines seen in several pages are never forgotten, up to this many slots.
const size_t kMaxSharedSlots = 1 << 24;
// Blocks counted in pass 1 before the uncounted ones are forgotten; the
// texts kept for candidates, in all.
const size_t kMaxSpans = 1 << 19;
const size_t kMaxCandidateBytes = 64 * 1024 * 1024;
// Candidates kept in all: grouping each measures it against the groups of
// its first and last line.
const size_t kMaxCandidates = 50000;
// Groups of one first and last line a candidate is measured against.
const int kMaxMeasures = 64;
// A block that another only wraps in this many lines more is a part of it.
const int kWrapperLines = 4;
// Distinct versions counted for one group.
const size_t kMaxVersionDigests = 10000;
// Pass 2: blocks open at once in a page, counted by their groups; when more
// would open, the one begun first is given up (a block of more lines than
// this in a page of such lines is missed).
const size_t kMaxOpenRecords = 8192;

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A 64-bit hash of bytes; never 0.
uint64_t HashBytes(const char* p, size_t n)
{
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ (n * 0xC2B2AE3D27D4EB4FULL);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ Mix(v)) * 0x9FB21C651E98DF25ULL;
        h = (h << 27) | (h >> 37);
    }
    uint64_t v = 0;
    std::memcpy(&v, p + i, n - i);
    h = Mix(h ^ Mix(v ^ (uint64_t)(n - i)));
    return h ? h : 1;
}

std::string Trim(const std::string& line)
{
    size_t b, e;
    TrimBlanks(line.data(), line.size(), &b, &e);
    return line.substr(b, e - b);
}

// What a line starting with "<" does: opens an element it does not close,
// closes one, is a comment, or none of these.
enum LineKind : unsigned char { KIND_TEXT, KIND_BLANK, KIND_OTHER, KIND_OPEN, KIND_CLOSE, KIND_COMMENT };

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

std::string LowerName(const char* p, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n && IsNameChar(p[i]) && s.size() < 64; ++i)
        s += (char)(p[i] >= 'A' && p[i] <= 'Z' ? p[i] - 'A' + 'a' : p[i]);
    return s;
}

bool IsVoid(const std::string& name)
{
    static const char* const kVoid[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                        "input", "link", "meta", "param", "source", "track", "wbr"};
    for (const char* v : kVoid)
        if (name == v)
            return true;
    return false;
}

// How often "<name" (opens) and "</name" (closes) stand in the text, any case.
void CountTags(const char* p, size_t n, const std::string& name, int& nOpen, int& nClose)
{
    nOpen = nClose = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (p[i] != '<')
            continue;
        const bool bClose = p[i + 1] == '/';
        const size_t at = i + (bClose ? 2 : 1);
        if (at + name.size() > n)
            continue;
        bool bSame = true;
        for (size_t k = 0; k < name.size() && bSame; ++k) {
            char c = p[at + k];
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
            bSame = c == name[k];
        }
        if (bSame && (at + name.size() == n || !IsNameChar(p[at + name.size()])))
            ++(bClose ? nClose : nOpen);
    }
}

// The kind of a trimmed line, and the name of the element it opens or closes.
LineKind KindOf(const char* t, size_t n, uint64_t& nameHash)
{
    nameHash = 0;
    if (n == 0)
        return KIND_BLANK;
    if (t[0] != '<')
        return KIND_TEXT;
    if (n >= 4 && std::memcmp(t, "<!--", 4) == 0)
        return n >= 7 && std::memcmp(t + n - 3, "-->", 3) == 0 ? KIND_COMMENT : KIND_OTHER;
    if (n >= 2 && t[1] == '/') {
        const std::string name = LowerName(t + 2, n - 2);
        if (name.empty())
            return KIND_OTHER;
        nameHash = HashBytes(name.data(), name.size());
        return KIND_CLOSE;
    }
    const std::string name = LowerName(t + 1, n - 1);
    if (name.empty() || !((t[1] >= 'a' && t[1] <= 'z') || (t[1] >= 'A' && t[1] <= 'Z')) || IsVoid(name) ||
        (n >= 2 && t[n - 2] == '/' && t[n - 1] == '>'))
        return KIND_OTHER;
    int nOpen, nClose;
    CountTags(t, n, name, nOpen, nClose);
    if (nOpen <= nClose)
        return KIND_OTHER;
    nameHash = HashBytes(name.data(), name.size());
    return KIND_OPEN;
}

// One line as the scan reads it.
struct CLine {
    const char* p = nullptr; // without its line end
    size_t n = 0;
    bool bCut = false; // longer than kMaxLine: only its start is here
    int nNumber = 0;   // from 1
};

// Reads the lines of the entry name of folder (a link followed with bLink),
// giving them to onLines a piece of the file at a time (all lines that end
// in it, the one begun before it included), so that they can be looked at
// together. FALSE with dwError when the page cannot be read.
template <class F>
BOOL ReadLines(const CFolderRef& folder, const CString& strName, BOOL bLink, F onLines, DWORD& dwError)
{
    CRTFILE* pFile = crt_fopenat(folder, strName, "rb", bLink, nullptr);
    if (!pFile) {
        dwError = GetLastError();
        return FALSE;
    }
    std::vector<char> chunk(kChunk);
    std::vector<CLine> lines;
    std::string carry, joined; // a line begun in an earlier piece; one ended in this
    bool bCut = false;
    int nLine = 0;
    auto add = [&](const char* p, size_t n, bool bLong) {
        if (n > 0 && p[n - 1] == '\r')
            --n;
        CLine line;
        line.p = p;
        line.n = n;
        line.bCut = bLong;
        line.nNumber = ++nLine;
        lines.push_back(line);
    };
    // What goes on in the next piece, kept up to kMaxLine bytes.
    auto keep = [&](const char* p, size_t n) {
        const size_t room = kMaxLine + 1 - std::min(carry.size(), kMaxLine + 1);
        carry.append(p, std::min(n, room));
        if (carry.size() > kMaxLine) {
            carry.resize(kMaxLine);
            bCut = true;
        }
    };
    size_t n;
    while ((n = crt_fread(chunk.data(), kChunk, pFile)) > 0) {
        lines.clear();
        const char* p = chunk.data();
        const char* e = p + n;
        while (p < e) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', (size_t)(e - p)));
            const size_t len = lf ? (size_t)(lf - p) : (size_t)(e - p);
            if (!lf) {
                keep(p, len);
                break;
            }
            if (carry.empty() && !bCut) {
                add(p, std::min(len, kMaxLine), len > kMaxLine);
            } else {
                keep(p, len);
                joined.swap(carry);
                carry.clear();
                add(joined.data(), joined.size(), bCut);
                bCut = false;
            }
            p = lf + 1;
        }
        if (!lines.empty())
            onLines(lines.data(), lines.size());
    }
    const BOOL bFailed = crt_ferror(pFile);
    dwError = bFailed ? GetLastError() : 0;
    crt_fclose(pFile);
    if (bFailed)
        return FALSE;
    if (!carry.empty() || bCut) {
        lines.clear();
        add(carry.data(), carry.size(), bCut);
        onLines(lines.data(), lines.size());
    }
    return TRUE;
}

// The lines seen so far, by hash: in which page first and last. Open
// addressing; key 0 is a free slot.
class CLineTable {
public:
    CLineTable() : m_slots(kMinSlots) {}

    // Records the line for page nPage; TRUE when an earlier page held it.
    bool Touch(uint64_t key, uint32_t nPage)
    {
        CSlot& s = Find(key);
        if (s.key == key) {
            const bool bEarlier = s.first < nPage;
            s.last = nPage;
            return bEarlier;
        }
        s.key = key;
        s.first = s.last = nPage;
        if (++m_nUsed * 10 > m_slots.size() * 6)
            Make(nPage);
        return false;
    }
    // Asks the memory for the slot of key ahead of Touch.
    void Prefetch(uint64_t key) const
    {
        __builtin_prefetch(&m_slots[(size_t)Mix(key) & (m_slots.size() - 1)]);
    }

private:
    struct CSlot {
        uint64_t key = 0;
        uint32_t first = 0, last = 0;
    };

    CSlot& Find(uint64_t key)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (size_t)Mix(key) & mask;; i = (i + 1) & mask)
            if (m_slots[i].key == key || m_slots[i].key == 0)
                return m_slots[i];
    }

    // Grows the table, or forgets the lines seen in one earlier page only,
    // or (when lines seen in several fill it) grows it for them.
    void Make(uint32_t nPage)
    {
        size_t nShared = 0;
        for (const CSlot& s : m_slots)
            nShared += s.key && s.first != s.last ? 1 : 0;
        size_t nSlots = m_slots.size();
        bool bForget = false;
        if (nSlots < kMaxSlots)
            nSlots *= 2;
        else if (nShared * 10 < nSlots * 3 || nSlots >= kMaxSharedSlots)
            bForget = true;
        else
            nSlots *= 2;
        // Forgetting keeps the table, and only what stays is held aside.
        std::vector<CSlot> old;
        if (bForget) {
            for (const CSlot& s : m_slots)
                if (s.key && (s.last == nPage || (s.first != s.last && nSlots < kMaxSharedSlots)))
                    old.push_back(s);
            m_slots.assign(nSlots, CSlot());
        } else {
            old.assign(nSlots, CSlot());
            old.swap(m_slots);
        }
        m_nUsed = 0;
        for (const CSlot& s : old) {
            if (!s.key)
                continue;
            CSlot& t = Find(s.key);
            t = s;
            ++m_nUsed;
        }
    }

    std::vector<CSlot> m_slots;
    size_t m_nUsed = 0;
};

// A line of a shared run.
struct CRunLine {
    uint64_t hash = 0;     // of the trimmed line
    uint64_t nameHash = 0; // of the element it opens or closes
    size_t at = 0, n = 0;  // in the run's text
    int nNumber = 0;
    LineKind kind = KIND_TEXT;
};

// A block of a run: its first and last line there.
struct CSpan {
    size_t a = 0, b = 0;
    uint64_t hash = 0;
};

// What pass 1 knows of one block's text.
struct CSpanEntry {
    uint64_t beginHash = 0, endHash = 0;
    uint32_t nSupport = 0; // pages it was seen again in
    uint32_t nLastPage = 0;
    int nText = -1; // its text among the candidates', once kept
};

struct CCandidate {
    uint64_t hash = 0, beginHash = 0, endHash = 0;
    std::string strText;
    CString strPage;
    int nLine = 0;
    uint32_t nSupport = 0;
    int nLines = 0;
};

// The lines between the first and the last of a text ("\n" line ends).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            lf = text.size();
        lines.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return lines;
}

// The trigrams of a text's inner lines, as the update counts a script's.
CTrigrams GramsOf(const std::string& text)
{
    CTrigrams grams;
    TextTrigrams(text.data(), text.size(), grams);
    return grams;
}

int DepthOf(const CString& strPath, const CString& strRoot)
{
    int n = 0;
    for (int i = strRoot.GetLength(); i < strPath.GetLength(); ++i)
        n += strPath[i] == AFX_PATH_SEP ? 1 : 0;
    return n;
}

std::string RelPath(const CString& strPath, const CString& strRoot)
{
    return strPath.Left(strRoot.GetLength()) == strRoot ? strPath.Mid(strRoot.GetLength()).str()
                                                        : strPath.str();
}
} // namespace

// The scan's state, both passes.
class CBlockScan::CImpl : public CSiteWalk::CVisitor {
public:
    CImpl(CBlockScan& scan) : m_scan(scan), m_options(scan.m_options), m_walk(Settings(scan.m_options)) {}

    static CSiteWalk::CSettings Settings(const CScanOptions& options)
    {
        CSiteWalk::CSettings s;
        s.strFolder = options.strFolder;
        s.strExtensions = options.strExtensions;
        s.bSubfolders = options.bSubfolders;
        s.bFollowLinksOut = options.bFollowLinksOut;
        return s;
    }

    int Run();

    BOOL OnPage(const std::shared_ptr<CFolderRef>& pFolder, const CString& strName, BOOL bLink,
                const CString& strPath) override;
    void OnFolderFailed(const CString& strPath, DWORD dwError) override
    {
        if (m_nPass == 1) {
            ++m_scan.m_summary.nFoldersFailed;
            m_scan.m_frontEnd.OnFolderFailed(strPath, dwError);
        }
    }

private:
    // Pass 1.
    void Discover(const CLine* pLines, size_t nLines);
    void EndRun();
    void Count(const CSpan& span);
    void Group();
    // Pass 2.
    void Match(const CLine& line);
    void Resolve(bool bAll);
    void Finish();

    CBlockScan& m_scan;
    const CScanOptions& m_options;
    CSiteWalk m_walk;
    int m_nPass = 0; // 0 counting, 1 and 2
    int m_nPages = 0;
    uint32_t m_nPage = 0; // the page being read, from 1
    CString m_strPage;
    int m_nMinSupport = 2;

    // Pass 1.
    CLineTable m_table;
    std::string m_runText;
    std::vector<CRunLine> m_run;
    std::vector<CRunLine> m_lineInfo; // of the piece being read
    std::unordered_map<uint64_t, CSpanEntry> m_spans;
    std::vector<CCandidate> m_candidates;
    size_t m_nCandidateBytes = 0;
    uint32_t m_nFullPage = 0; // the page whose blocks filled the table of blocks

    // The groups, for pass 2.
    struct CVersionState {
        uint32_t nLastPage = 0;
    };
    struct CGroup {
        uint64_t beginHash = 0, endHash = 0;
        std::string strText; // the most common text of pass 1
        CTrigrams grams;
        long long nTrigrams = 0;                  // about as many as its inner lines give
        std::unordered_map<uint64_t, int> scores; // of the texts measured, by digest
        int nEndInside = 0;                       // its inner lines that are its last line
        size_t nMaxInner = 0;
        CSharedBlock block;
        std::unordered_map<uint64_t, int> versionIndex;
        std::vector<uint32_t> versionLastPage;
        std::unordered_set<uint64_t> digests;
        uint32_t nLastPage = 0;
        long long nResumeLine = 0; // the last line of its last block in the page
        // Where its blocks stand: inside no other group's in some page, or
        // always inside one group's (nContainer), or inside different ones.
        int nOutermost = 0;
        int nContainer = -1;
        bool bVaried = false;
    };
    // The blocks of the page being read: which group, from which line to which.
    struct CPageBlock {
        int nGroup;
        long long nBegin, nEnd;
    };
    std::vector<CPageBlock> m_pageBlocks;
    void Place();
    std::vector<CGroup> m_groups;
    std::unordered_map<uint64_t, std::vector<int>> m_byBegin;

    // Pass 2: a block that may open at a line.
    // Pass 2: the blocks that may open at one line, one for each group it
    // begins, holding the same lines until each closes: those lines are
    // kept once.
    struct CRecord {
        int nGroup = 0;
        int nHits = 0;
        size_t nLen = 0; // of the text, once closed
        bool bOpen = true, bDead = false, bLike = false;
        int nScore = 0;
    };
    struct CBundle {
        int nLine = 0;
        size_t nStart = 0; // where its begin line starts in the page's text
        size_t nInner = 0;
        long long nTrigrams = 0; // about as many as its inner lines give
        size_t nOpen = 0;
        std::vector<CRecord> records;
        // The text of the records that closed last, by its length: the
        // blocks of one begin line that close at one line hold one text.
        size_t nDigestLen = 0;
        uint64_t digest = 0;
        int nExact = -1; // the group whose most common text it is, if any
    };
    std::deque<CBundle> m_bundles;
    // The page's lines from the first bundle's begin line on ("\n" line
    // ends), shared by every bundle: m_text[0] is at m_nTextBase of the
    // page's text, its end at m_nTextEnd.
    std::string m_text;
    size_t m_nTextBase = 0, m_nTextEnd = 0;
    size_t m_nOpenRecords = 0;
    std::unordered_map<uint64_t, int> m_byMainDigest; // a group by its most common text
    const char* TextOf(const CBundle& bundle) const { return m_text.data() + (bundle.nStart - m_nTextBase); }
    void GiveUp(CBundle& bundle);
    void Close(CBundle& bundle, CRecord& r, CGroup& g);
    void Take(const CBundle& bundle, const CRecord& r);
    uint64_t m_lastDigest = 0;
    CTrigrams m_lastGrams;
};

int CBlockScan::CImpl::Run()
{
    CScanFrontEnd& fe = m_scan.m_frontEnd;
    m_nMinSupport = std::max(2, m_options.nMinPages) - 1;
    // The pages to read, for the progress.
    m_nPass = 0;
    m_nPages = 0;
    if (!m_walk.Walk(*this) || !fe.ContinueRun()) {
        m_scan.m_summary.bStopped = TRUE;
        return 0;
    }
    const int nCount = m_nPages;
    for (m_nPass = 1; m_nPass <= 2; ++m_nPass) {
        fe.OnProgressStart(nCount);
        m_nPage = 0;
        const BOOL bDone = m_walk.Walk(*this);
        fe.OnProgressEnd();
        if (!bDone) {
            m_scan.m_summary.bStopped = TRUE;
            return 0;
        }
        if (m_nPass == 1) {
            m_scan.m_summary.nPages = (int)m_nPage - m_scan.m_summary.nPagesFailed;
            Group();
            if (m_groups.empty())
                break;
        }
    }
    Finish();
    return 1;
}

BOOL CBlockScan::CImpl::OnPage(const std::shared_ptr<CFolderRef>& pFolder, const CString& strName, BOOL bLink,
                               const CString& strPath)
{
    if (m_nPass == 0) {
        ++m_nPages;
        return TRUE;
    }
    CScanFrontEnd& fe = m_scan.m_frontEnd;
    if (!fe.ContinueRun())
        return FALSE;
    ++m_nPage;
    m_strPage = strPath;
    DWORD dwError = 0;
    BOOL bRead;
    if (m_nPass == 1) {
        m_run.clear();
        m_runText.clear();
        bRead = ReadLines(
            *pFolder, strName, bLink, [&](const CLine* pLines, size_t n) { Discover(pLines, n); }, dwError);
        EndRun();
    } else {
        m_bundles.clear();
        m_text.clear();
        m_nTextBase = m_nTextEnd = 0;
        m_nOpenRecords = 0;
        m_pageBlocks.clear();
        for (CGroup& g : m_groups)
            g.nResumeLine = 0;
        bRead = ReadLines(
            *pFolder, strName, bLink,
            [&](const CLine* pLines, size_t n) {
                for (size_t i = 0; i < n; ++i)
                    Match(pLines[i]);
            },
            dwError);
        Resolve(true);
        Place();
    }
    if (!bRead && m_nPass == 1) {
        ++m_scan.m_summary.nPagesFailed;
        fe.OnPageFailed(strPath, dwError);
    }
    fe.OnPageDone();
    return TRUE;
}

// Pass 1, the lines of a piece of the page: each seen again joins the
// page's run; any other ends it. Their places in the table are asked for
// first, all at once, so that the memory fetches them side by side.
void CBlockScan::CImpl::Discover(const CLine* pLines, size_t nLines)
{
    m_lineInfo.resize(nLines);
    for (size_t i = 0; i < nLines; ++i) {
        const CLine& line = pLines[i];
        CRunLine& r = m_lineInfo[i];
        size_t b, e;
        TrimBlanks(line.p, line.n, &b, &e);
        r.hash = HashBytes(line.p + b, e - b);
        r.nNumber = line.nNumber;
        r.kind = line.bCut ? KIND_TEXT : KindOf(line.p + b, e - b, r.nameHash);
        if (r.kind != KIND_BLANK && !line.bCut)
            m_table.Prefetch(r.hash);
    }
    for (size_t i = 0; i < nLines; ++i) {
        const CLine& line = pLines[i];
        CRunLine r = m_lineInfo[i];
        if (line.bCut) {
            EndRun();
            continue;
        }
        // A blank line neither starts a run nor ends one.
        if (r.kind == KIND_BLANK) {
            if (m_run.empty())
                continue;
        } else if (!m_table.Touch(r.hash, m_nPage)) {
            EndRun();
            continue;
        }
        if (m_run.size() >= kMaxRunLines || m_runText.size() + line.n > kMaxRunBytes)
            EndRun();
        r.at = m_runText.size();
        r.n = line.n;
        m_runText.append(line.p, line.n);
        m_run.push_back(r);
    }
}

// The blocks of the run that ends: those elements and comments open and
// close in it, or else the whole run from its first line that closes
// nothing to its last that opens nothing.
void CBlockScan::CImpl::EndRun()
{
    if (m_run.size() < 3) {
        m_run.clear();
        m_runText.clear();
        return;
    }
    std::vector<CSpan> spans;
    auto add = [&](size_t a, size_t b) {
        if (spans.size() >= kMaxSpansPerRun || b < a + 2)
            return;
        bool bInner = false;
        for (size_t i = a + 1; i < b && !bInner; ++i)
            bInner = m_run[i].kind != KIND_BLANK;
        if (!bInner)
            return;
        CSpan span;
        span.a = a;
        span.b = b;
        uint64_t h = 0x51ED270B1E5D3C1FULL;
        for (size_t i = a; i <= b; ++i)
            h = Mix(h * 0x100000001B3ULL + m_run[i].hash);
        span.hash = h ? h : 1;
        spans.push_back(span);
    };
    std::vector<std::pair<uint64_t, size_t>> open;
    size_t nComment = (size_t)-1;
    for (size_t i = 0; i < m_run.size(); ++i) {
        const CRunLine& r = m_run[i];
        if (r.kind == KIND_OPEN) {
            open.emplace_back(r.nameHash, i);
        } else if (r.kind == KIND_CLOSE) {
            for (size_t k = open.size(); k > 0; --k) {
                if (open[k - 1].first == r.nameHash) {
                    add(open[k - 1].second, i);
                    open.resize(k - 1);
                    break;
                }
            }
        } else if (r.kind == KIND_COMMENT) {
            if (nComment != (size_t)-1) {
                add(nComment, i);
                nComment = (size_t)-1;
            } else {
                nComment = i;
            }
        }
    }
    // A run of lines that open and close nothing (links, a list of
    // items each on its line): from its first line starting with "<" to
    // its last. One with an element that opens or closes outside it is a
    // piece of something larger, whose edges repeat by chance.
    bool bElements = false;
    for (const CRunLine& r : m_run)
        bElements = bElements || r.kind == KIND_OPEN || r.kind == KIND_CLOSE;
    if (spans.empty() && !bElements) {
        size_t a = m_run.size(), b = 0;
        for (size_t i = 0; i < m_run.size(); ++i) {
            const LineKind k = m_run[i].kind;
            if (k != KIND_TEXT && k != KIND_BLANK) {
                a = std::min(a, i);
                b = i;
            }
        }
        if (a < b)
            add(a, b);
    }
    for (const CSpan& span : spans)
        Count(span);
    m_run.clear();
    m_runText.clear();
}

void CBlockScan::CImpl::Count(const CSpan& span)
{
    auto found = m_spans.find(span.hash);
    if (found == m_spans.end()) {
        if (m_spans.size() >= kMaxSpans && m_nFullPage != m_nPage) {
            // The blocks seen in few pages and kept nowhere are forgotten;
            // when those of this page and the candidates fill the table
            // still, the page's other blocks are not counted.
            for (auto it = m_spans.begin(); it != m_spans.end();)
                it = it->second.nText < 0 && it->second.nLastPage != m_nPage ? m_spans.erase(it)
                                                                             : std::next(it);
            if (m_spans.size() >= kMaxSpans * 3 / 4)
                m_nFullPage = m_nPage;
        }
        if (m_nFullPage == m_nPage) {
            m_scan.m_summary.bTruncated = TRUE;
            return;
        }
        found = m_spans.emplace(span.hash, CSpanEntry()).first;
        found->second.beginHash = m_run[span.a].hash;
        found->second.endHash = m_run[span.b].hash;
    }
    CSpanEntry& e = found->second;
    if (e.nLastPage == m_nPage)
        return;
    e.nLastPage = m_nPage;
    ++e.nSupport;
    if (e.nText >= 0 || e.nSupport < (uint32_t)m_nMinSupport)
        return;
    std::string text;
    for (size_t i = span.a; i <= span.b; ++i) {
        text.append(m_runText, m_run[i].at, m_run[i].n);
        text += '\n';
    }
    if (m_nCandidateBytes + text.size() > kMaxCandidateBytes || m_candidates.size() >= kMaxCandidates) {
        m_scan.m_summary.bTruncated = TRUE;
        return;
    }
    m_nCandidateBytes += text.size();
    CCandidate c;
    c.hash = span.hash;
    c.beginHash = e.beginHash;
    c.endHash = e.endHash;
    c.strText = std::move(text);
    c.strPage = m_strPage;
    c.nLine = m_run[span.a].nNumber;
    c.nLines = (int)(span.b - span.a + 1);
    e.nText = (int)m_candidates.size();
    m_candidates.push_back(std::move(c));
}

// The candidates into groups: those of one first and last line that are
// like the group's most common text are one group.
void CBlockScan::CImpl::Group()
{
    std::vector<const CCandidate*> order;
    for (CCandidate& c : m_candidates) {
        c.nSupport = m_spans[c.hash].nSupport;
        order.push_back(&c);
    }
    std::stable_sort(order.begin(), order.end(), [](const CCandidate* a, const CCandidate* b) {
        return a->nSupport != b->nSupport ? a->nSupport > b->nSupport : a->nLines > b->nLines;
    });
    for (const CCandidate* c : order) {
        CTrigrams grams = GramsOf(c->strText);
        bool bJoined = false;
        // Measured against the first kMaxMeasures groups of its marks that
        // its size allows to be like it.
        int nMeasures = 0;
        for (const CGroup& g : m_groups) {
            if (g.beginHash != c->beginHash || g.endHash != c->endHash)
                continue;
            const long long nSmall = std::min(grams.m_nTotal, g.grams.m_nTotal);
            const long long nLarge = std::max(grams.m_nTotal, g.grams.m_nTotal);
            if (nLarge - nSmall > kNearApart && 2000 * nSmall < kLikeThreshold * (nSmall + nLarge))
                continue;
            if (++nMeasures > kMaxMeasures)
                break;
            bool bLike = false;
            TrigramLikeness(grams, g.grams, &bLike);
            if (bLike) {
                bJoined = true;
                break;
            }
        }
        if (bJoined)
            continue;
        if (m_groups.size() >= (size_t)kMaxGroups) {
            m_scan.m_summary.bTruncated = TRUE;
            break;
        }
        m_groups.emplace_back();
        CGroup& g = m_groups.back();
        g.beginHash = c->beginHash;
        g.endHash = c->endHash;
        g.strText = c->strText;
        g.grams = std::move(grams);
        const std::vector<std::string> lines = Lines(c->strText);
        g.block.strBegin = Trim(lines.front());
        g.block.strEnd = Trim(lines.back());
        for (size_t i = 1; i + 1 < lines.size(); ++i)
            g.nEndInside += Trim(lines[i]) == g.block.strEnd ? 1 : 0;
        const size_t nInner = lines.size() - 2;
        g.nMaxInner = std::max(2 * nInner, nInner + 64);
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            const std::string t = Trim(lines[i]);
            g.nTrigrams += t.empty() ? 0 : (long long)t.size() + 1;
        }
    }
    for (size_t i = 0; i < m_groups.size(); ++i) {
        m_byBegin[m_groups[i].beginHash].push_back((int)i);
        m_byMainDigest.emplace(HashBytes(m_groups[i].strText.data(), m_groups[i].strText.size()), (int)i);
    }
    // What pass 1 kept is no longer needed.
    std::unordered_map<uint64_t, CSpanEntry>().swap(m_spans);
    std::vector<CCandidate>().swap(m_candidates);
    m_table = CLineTable();
}

// Pass 2: the blocks still open that began at the bundle's line are given up.
void CBlockScan::CImpl::GiveUp(CBundle& bundle)
{
    for (CRecord& r : bundle.records) {
        if (r.bOpen) {
            r.bOpen = false;
            r.bDead = true;
        }
    }
    m_nOpenRecords -= bundle.nOpen;
    bundle.nOpen = 0;
}

// Pass 2, a line: it goes into each block open, closes those whose last
// line it is, and opens a block of each group it begins. The lines are
// kept once for all the blocks open, up to kMaxRunBytes from the first
// one's begin line; a block longer than that, or holding a line cut short,
// is given up.
void CBlockScan::CImpl::Match(const CLine& line)
{
    size_t b, e;
    TrimBlanks(line.p, line.n, &b, &e);
    const uint64_t hash = HashBytes(line.p + b, e - b);
    if (line.bCut) {
        for (CBundle& bundle : m_bundles)
            GiveUp(bundle);
        Resolve(false);
    }
    while (!m_bundles.empty() && m_nTextEnd + line.n + 1 - m_bundles.front().nStart > kMaxRunBytes) {
        GiveUp(m_bundles.front());
        Resolve(false);
    }
    auto it = line.bCut || e == b ? m_byBegin.end() : m_byBegin.find(hash);
    const bool bBegins = it != m_byBegin.end();
    // Room for the blocks it opens: those begun first are given up.
    if (bBegins) {
        while (!m_bundles.empty() && m_nOpenRecords + it->second.size() > kMaxOpenRecords) {
            GiveUp(m_bundles.front());
            Resolve(false);
        }
    }
    // The text before the first bundle is no longer needed.
    if (m_bundles.empty()) {
        m_text.clear();
        m_nTextBase = m_nTextEnd;
    } else if (m_bundles.front().nStart - m_nTextBase > m_text.size() / 2) {
        m_text.erase(0, m_bundles.front().nStart - m_nTextBase);
        m_nTextBase = m_bundles.front().nStart;
    }
    if (line.bCut || (m_bundles.empty() && !bBegins)) {
        m_nTextEnd += line.n + 1;
        m_nTextBase = m_nTextEnd;
        return;
    }
    m_text.append(line.p, line.n);
    m_text += '\n';
    m_nTextEnd += line.n + 1;
    for (CBundle& bundle : m_bundles) {
        if (bundle.nOpen == 0)
            continue;
        for (CRecord& r : bundle.records) {
            if (!r.bOpen)
                continue;
            CGroup& g = m_groups[(size_t)r.nGroup];
            if (hash == g.endHash && ++r.nHits > g.nEndInside) {
                r.nLen = m_nTextEnd - bundle.nStart;
                Close(bundle, r, g);
            } else if (bundle.nInner + 1 > g.nMaxInner) {
                r.bOpen = false;
                r.bDead = true;
            }
            if (!r.bOpen) {
                --bundle.nOpen;
                --m_nOpenRecords;
            }
        }
        ++bundle.nInner;
        bundle.nTrigrams += e > b ? (long long)(e - b) + 1 : 0;
    }
    if (bBegins) {
        m_bundles.emplace_back();
        CBundle& bundle = m_bundles.back();
        bundle.nLine = line.nNumber;
        bundle.nStart = m_nTextEnd - line.n - 1;
        bundle.records.resize(it->second.size());
        for (size_t k = 0; k < it->second.size(); ++k)
            bundle.records[k].nGroup = it->second[k];
        bundle.nOpen = bundle.records.size();
        m_nOpenRecords += bundle.nOpen;
    }
    Resolve(false);
}

// A block closed: how like its group it is. The texts of a group's pages
// are mostly the same few: each is measured once, and the most common text
// of a group is known by its digest. One too much larger or smaller than
// the group's text cannot reach the threshold, and is not measured at all.
void CBlockScan::CImpl::Close(CBundle& bundle, CRecord& r, CGroup& g)
{
    r.bOpen = false;
    const char* p = TextOf(bundle);
    if (bundle.nDigestLen != r.nLen) {
        bundle.nDigestLen = r.nLen;
        bundle.digest = HashBytes(p, r.nLen);
        bundle.nExact = -1;
        auto exact = m_byMainDigest.find(bundle.digest);
        if (exact != m_byMainDigest.end()) {
            const std::string& text = m_groups[(size_t)exact->second].strText;
            if (text.size() == r.nLen && std::memcmp(p, text.data(), r.nLen) == 0)
                bundle.nExact = exact->second;
        }
    }
    // Its group's own text: no other group can be liker.
    if (bundle.nExact >= 0) {
        r.bLike = r.nGroup == bundle.nExact;
        r.nScore = r.bLike ? 1000 : -1;
        return;
    }
    const uint64_t digest = bundle.digest;
    const long long nSmall = std::min(bundle.nTrigrams, g.nTrigrams);
    const long long nLarge = std::max(bundle.nTrigrams, g.nTrigrams);
    // Dice is at most 2 * small / (small + large); a margin for the
    // blanks a measure folds.
    const bool bMaybe =
        nLarge - nSmall <= 2 * kNearApart || 2000 * nSmall >= (kLikeThreshold - 50) * (nSmall + nLarge);
    if (!bMaybe) {
        r.bLike = false;
        r.nScore = -1;
        return;
    }
    auto known = g.scores.find(digest);
    if (known != g.scores.end()) {
        r.bLike = known->second >= 0;
        r.nScore = known->second;
        return;
    }
    // The blocks of one line closed at one line hold one text.
    if (digest != m_lastDigest) {
        m_lastGrams = GramsOf(std::string(p, r.nLen));
        m_lastDigest = digest;
    }
    bool bLike = false;
    const int nMeasured = TrigramLikeness(m_lastGrams, g.grams, &bLike);
    const int nScore = bLike ? nMeasured : -1; // -1: like none
    if (g.scores.size() < kMaxVersionDigests)
        g.scores.emplace(digest, nScore);
    r.bLike = nScore >= 0;
    r.nScore = nScore;
}

// Decides the blocks that begin at the first line still open, in page
// order: each goes to the group it is likest, when like any.
void CBlockScan::CImpl::Resolve(bool bAll)
{
    while (!m_bundles.empty()) {
        CBundle& bundle = m_bundles.front();
        if (bundle.nOpen > 0 && !bAll)
            return;
        const CRecord* pBest = nullptr;
        for (const CRecord& r : bundle.records) {
            if (r.bOpen || r.bDead || !r.bLike || m_groups[(size_t)r.nGroup].nResumeLine >= bundle.nLine)
                continue;
            if (!pBest || r.nScore > pBest->nScore)
                pBest = &r;
        }
        if (pBest)
            Take(bundle, *pBest);
        m_bundles.pop_front();
    }
}

// A block of a group in the page: its pages, blocks and versions.
void CBlockScan::CImpl::Take(const CBundle& bundle, const CRecord& r)
{
    CGroup& g = m_groups[(size_t)r.nGroup];
    const char* p = TextOf(bundle);
    long long nLines = 0;
    for (size_t i = 0; i < r.nLen; ++i)
        nLines += p[i] == '\n' ? 1 : 0;
    g.nResumeLine = bundle.nLine + nLines - 1;
    ++g.block.nBlocks;
    m_pageBlocks.push_back(CPageBlock{r.nGroup, bundle.nLine, g.nResumeLine});
    if (g.nLastPage != m_nPage) {
        g.nLastPage = m_nPage;
        ++g.block.nPages;
    }
    const uint64_t digest = HashBytes(p, r.nLen);
    if (g.digests.size() < kMaxVersionDigests)
        g.digests.insert(digest);
    auto v = g.versionIndex.find(digest);
    if (v == g.versionIndex.end() && g.block.versions.size() < (size_t)kMaxVersions) {
        CBlockVersion version;
        version.strText.assign(p, r.nLen);
        version.strPage = m_strPage;
        version.nLine = bundle.nLine;
        version.nDepth = DepthOf(m_strPage, m_walk.Folder());
        v = g.versionIndex.emplace(digest, (int)g.block.versions.size()).first;
        g.block.versions.push_back(std::move(version));
        g.versionLastPage.push_back(0);
    }
    if (v != g.versionIndex.end()) {
        CBlockVersion& version = g.block.versions[(size_t)v->second];
        ++version.nBlocks;
        if (g.versionLastPage[(size_t)v->second] != m_nPage) {
            g.versionLastPage[(size_t)v->second] = m_nPage;
            ++version.nPages;
        }
    }
}

// Where the page's blocks stand: each inside the smallest other block
// around it, if any (page order, then the longer first).
void CBlockScan::CImpl::Place()
{
    std::sort(m_pageBlocks.begin(), m_pageBlocks.end(), [](const CPageBlock& a, const CPageBlock& b) {
        return a.nBegin != b.nBegin ? a.nBegin < b.nBegin : a.nEnd > b.nEnd;
    });
    std::vector<const CPageBlock*> around;
    for (const CPageBlock& block : m_pageBlocks) {
        while (!around.empty() && around.back()->nEnd < block.nEnd)
            around.pop_back();
        CGroup& g = m_groups[(size_t)block.nGroup];
        const CPageBlock* pAround = around.empty() ? nullptr : around.back();
        if (pAround && pAround->nBegin == block.nBegin && pAround->nEnd == block.nEnd)
            pAround = nullptr;
        if (!pAround)
            ++g.nOutermost;
        else if (g.nContainer < 0)
            g.nContainer = pAround->nGroup;
        else if (g.nContainer != pAround->nGroup)
            g.bVaried = true;
        around.push_back(&block);
    }
}

// The groups in as many pages as asked, each with its versions most common
// first, how like the most common each is, a text with {{root}} where the
// versions differ only by it, and the registered script it is like.
void CBlockScan::CImpl::Finish()
{
    std::vector<std::string> registeredText;
    for (const CRunScript& script : m_options.scripts) {
        CString strText;
        registeredText.push_back(ReadScriptText(script.File(), strText) ? strText.str() : std::string());
    }
    std::vector<CSharedBlock>& out = m_scan.m_blocks;
    out.clear();
    for (CGroup& g : m_groups) {
        std::stable_sort(g.block.versions.begin(), g.block.versions.end(),
                         [](const CBlockVersion& a, const CBlockVersion& b) {
                             return a.nPages != b.nPages ? a.nPages > b.nPages : a.nBlocks > b.nBlocks;
                         });
        g.block.nLines = g.block.versions.empty() ? 0 : (int)Lines(g.block.versions[0].strText).size();
    }
    for (CGroup& g : m_groups) {
        CSharedBlock& block = g.block;
        if (block.nPages < std::max(2, m_options.nMinPages) || block.versions.empty())
            continue;
        // Always inside the blocks of one other group that only wraps it
        // (a few lines more), in no more pages than it: a part of that
        // group's block (a list in its menu's <div>).
        if (g.nOutermost == 0 && !g.bVaried && g.nContainer >= 0) {
            const CSharedBlock& around = m_groups[(size_t)g.nContainer].block;
            if (around.nPages >= block.nPages && around.nLines <= block.nLines + kWrapperLines)
                continue;
        }
        block.nVersions = (int)std::max(g.digests.size(), block.versions.size());
        const CBlockVersion& main = block.versions[0];
        const CTrigrams mainGrams = GramsOf(main.strText);
        for (CBlockVersion& v : block.versions)
            v.nLikeness = &v == &main ? 1000 : TrigramLikeness(GramsOf(v.strText), mainGrams, nullptr);
        // One text for every depth.
        for (size_t i = 1; i < block.versions.size() && block.strTemplate.empty(); ++i) {
            const CBlockVersion& v = block.versions[i];
            std::string strTemplate;
            if (v.nDepth == main.nDepth ||
                !RootTemplate(main.strText, main.nDepth, v.strText, v.nDepth, strTemplate))
                continue;
            int nFits = 0;
            for (const CBlockVersion& w : block.versions) {
                const CPageValues values = PageValues(RelPath(w.strPage, m_walk.Folder()));
                nFits +=
                    ExpandPlaceholders(strTemplate.data(), strTemplate.size(), values) == w.strText ? 1 : 0;
            }
            if (nFits >= 2) {
                block.strTemplate = strTemplate;
                block.nTemplateVersions = nFits;
            }
        }
        // Registered: a script of the same first and last line, as like the
        // most common text (expanded for its page) as the update would take it.
        for (size_t i = 0; i < registeredText.size() && block.nRegistered < 0; ++i) {
            const std::string& text = registeredText[i];
            if (text.empty())
                continue;
            const std::string expanded = ExpandPlaceholders(
                text.data(), text.size(), PageValues(RelPath(main.strPage, m_walk.Folder())));
            const std::vector<std::string> lines = Lines(expanded);
            if (lines.size() < 2 || Trim(lines.front()) != block.strBegin ||
                Trim(lines.back()) != block.strEnd)
                continue;
            bool bLike = expanded == main.strText;
            if (!bLike)
                TrigramLikeness(GramsOf(expanded), mainGrams, &bLike);
            if (bLike)
                block.nRegistered = (int)i;
        }
        out.push_back(std::move(block));
    }
    std::stable_sort(out.begin(), out.end(), [](const CSharedBlock& a, const CSharedBlock& b) {
        return a.nPages != b.nPages ? a.nPages > b.nPages : a.nLines > b.nLines;
    });
}

CScanOptions CScanOptions::Of(const CRunOptions& run)
{
    CScanOptions options;
    options.strFolder = run.strFolder;
    options.strExtensions = run.strExtensions;
    options.bSubfolders = run.bSubfolders;
    options.bFollowLinksOut = run.bFollowLinksOut;
    options.scripts = run.scripts;
    return options;
}

CBlockScan::CBlockScan(const CScanOptions& options, CScanFrontEnd& frontEnd)
    : m_options(options), m_frontEnd(frontEnd)
{
}

CBlockScan::~CBlockScan() = default;

int CBlockScan::Run()
{
    m_blocks.clear();
    m_summary = CScanSummary();
    if (m_options.strFolder.IsEmpty() || m_options.strExtensions.IsEmpty())
        return 0;
    try {
        CImpl impl(*this);
        return impl.Run();
    } catch (const std::bad_alloc&) {
        m_blocks.clear();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

BOOL CBlockScan::RootTemplate(const std::string& textA, int nDepthA, const std::string& textB, int nDepthB,
                              std::string& strTemplate)
{
    strTemplate.clear();
    if (nDepthA == nDepthB || nDepthA < 0 || nDepthB < 0)
        return FALSE;
    const bool bSwap = nDepthA > nDepthB;
    const std::string& a = bSwap ? textB : textA;
    const std::string& b = bSwap ? textA : textB;
    const int dA = bSwap ? nDepthB : nDepthA, dB = bSwap ? nDepthA : nDepthB;
    std::string rootA, extra;
    for (int i = 0; i < dA; ++i)
        rootA += "../";
    for (int i = dA; i < dB; ++i)
        extra += "../";
    // Where b holds the extra "../" that a does not, a holds its own root
    // just before: that is a placeholder.
    std::vector<size_t> at; // in a, where a root ends
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        if (b.compare(j, extra.size(), extra) != 0 || i < rootA.size() ||
            a.compare(i - rootA.size(), rootA.size(), rootA) != 0)
            return FALSE;
        at.push_back(i);
        j += extra.size();
    }
    if (at.empty())
        return FALSE;
    size_t from = 0;
    for (size_t end : at) {
        strTemplate += EscapeBraces(a.substr(from, end - rootA.size() - from));
        strTemplate += "{{root}}";
        from = end;
    }
    strTemplate += EscapeBraces(a.substr(from));
    auto expand = [&](int d) {
        CPageValues values;
        for (int k = 0; k < d; ++k)
            values.strRoot += "../";
        return ExpandPlaceholders(strTemplate.data(), strTemplate.size(), values);
    };
    if (expand(dA) != a || expand(dB) != b) {
        strTemplate.clear();
        return FALSE;
    }
    return TRUE;
}

std::string VersionDiff(const std::string& strMain, const std::string& strVersion, int nMaxLines)
{
    const std::string diff = UnifiedDiff("a", strMain, strVersion, 1);
    std::string out;
    int nLines = 0;
    size_t at = 0;
    // The two header lines go.
    for (int k = 0; k < 2 && at != std::string::npos; ++k)
        at = diff.find('\n', at) == std::string::npos ? std::string::npos : diff.find('\n', at) + 1;
    while (at != std::string::npos && at < diff.size() && nLines < nMaxLines) {
        size_t lf = diff.find('\n', at);
        const size_t end = lf == std::string::npos ? diff.size() : lf + 1;
        out.append(diff, at, end - at);
        ++nLines;
        at = lf == std::string::npos ? std::string::npos : lf + 1;
    }
    if (at != std::string::npos && at < diff.size())
        out += "...\n";
    return out;
}

BOOL WriteScriptFile(const char* path, const std::string& strText, BOOL bReplace)
{
    return AfxWriteTextFile(path, strText.data(), strText.size(),
                            bReplace ? TEXT_FILE_REPLACE : TEXT_FILE_CREATE);
}
