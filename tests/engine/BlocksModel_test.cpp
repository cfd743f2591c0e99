// The finder on random pages, compared with the block rules written out as
// plainly as they read: for each line, its candidates, each candidate's
// block found by looking ahead, its likeness worked out from the lines.
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "BlocksTest.h"

namespace {

typedef std::vector<std::string> Lines;

// What the reference knows of one registered script: marks to look for, and line contents to judge
// likeness by, where the finder is given digests of the earlier texts.
struct RefEntry {
    std::string begin, end;
    bool usable = false;
    bool text = false;
    // Inner lines of the script's own text that hold its end mark; a block closes only at hit k +
    // 1, so a text with an end mark inside isn't cut short.
    int k = 0;
    std::set<std::string> lines;
    // Order, repeats and indentation count here, unlike in the trimmed set above.
    std::vector<Lines> written;
};

// A mark that ends in a line break must end the piece; one without may stand anywhere. So "<a>\n"
// is found in "</b> <a>\n" but not in "<a> x\n", while "</b>" is found in both "</b> <a>\n" and
// "x</b></s3>\n". An empty mark would match every piece, so callers rule it out first.
bool Found(const std::string& mark, const std::string& piece)
{
    if (!mark.empty() && mark.back() == '\n')
        return piece.size() >= mark.size() &&
               piece.compare(piece.size() - mark.size(), mark.size(), mark) == 0;
    return piece.find(mark) != std::string::npos;
}

std::string Bare(const std::string& piece)
{
    return !piece.empty() && piece.back() == '\n' ? piece.substr(0, piece.size() - 1) : piece;
}

// Strips only spaces and tabs around the line, after its line break; a blank line gives "", which
// the likeness sets leave out.
std::string Trim(const std::string& piece)
{
    std::string s = Bare(piece);
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

struct Piece {
    std::string text;
    crt_fpos_t pos;
    int line;
};

std::vector<Piece> Read(const std::string& bytes)
{
    std::vector<Piece> pieces;
    CMemoryLineSource source(bytes);
    const char* p = nullptr;
    size_t len = 0;
    crt_fpos_t pos = 0;
    int line = 1;
    while (source.Next(&p, &len, &pos)) {
        // The number grows only after a line break, so the two pieces of a 300-byte line share one
        // line number.
        pieces.push_back(Piece{std::string(p, len), pos, line});
        if (p[len - 1] == '\n')
            ++line;
    }
    return pieces;
}

// The inner lines of a script text, from its first and last piece that
// start with "<".
Lines InnerLines(const std::string& text)
{
    std::vector<Piece> pieces = Read(text);
    int first = -1, last = -1;
    // The first "<" piece sets first and each later one overwrites last. In the pool's "two",
    // first is 0 and last is 5, so the inner lines include a whole "</script>", "<script>" pair.
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].text[0] == '<')
            (first < 0 ? first : last) = (int)i;
    // With fewer than two "<" pieces last stays -1 and the result is empty.
    Lines lines;
    for (int i = first + 1; i < last; ++i)
        lines.push_back(pieces[(size_t)i].text);
    return lines;
}

// Reads m_bText from the shape, so the test must clear that flag before calling this. Without a
// text, k stays 0 and lines stays empty, but the earlier texts are still taken.
RefEntry Entry(const TestScript& s, const std::vector<std::string>& earlier)
{
    RefEntry e;
    e.begin = (LPCTSTR)s.shape.m_strBeginMark;
    e.end = (LPCTSTR)s.shape.m_strEndMark;
    e.usable = !e.begin.empty() && !e.end.empty();
    e.text = s.shape.m_bText;
    if (e.text) {
        for (const std::string& l : InnerLines(s.text)) {
            if (!e.end.empty() && Found(e.end, l))
                ++e.k;
            if (!Trim(l).empty())
                e.lines.insert(Trim(l));
        }
    }
    for (const std::string& t : earlier) {
        Lines bare;
        for (const std::string& l : InnerLines(t))
            bare.push_back(Bare(l));
        e.written.push_back(bare);
    }
    return e;
}

// Judges the pieces from "from" up to but not including "to", the lines between the marks. The
// tests run from weakest need to strongest: blank inner lines fit any script, an exact earlier
// text fits even a script without a text, and only then are lines compared.
bool Like(const RefEntry& e, const std::vector<Piece>& pieces, size_t from, size_t to)
{
    bool blank = true;
    Lines bare;
    std::set<std::string> set;
    for (size_t i = from; i < to; ++i) {
        blank = blank && Trim(pieces[i].text).empty();
        bare.push_back(Bare(pieces[i].text));
        if (!Trim(pieces[i].text).empty())
            set.insert(Trim(pieces[i].text));
    }
    if (blank)
        return true;
    for (const Lines& w : e.written)
        if (w == bare)
            return true;
    if (!e.text)
        return false;
    int shared = 0;
    for (const std::string& l : set)
        shared += e.lines.count(l) ? 1 : 0;
    // At least half of the distinct lines on each side must be shared. For "menu" with its two
    // lines, a block of "menu();" and "text 1" passes with 2 >= 2; one more distinct foreign line
    // gives 2 >= 3 and fails.
    return 2 * shared >= (int)set.size() && 2 * shared >= (int)e.lines.size();
}

// Walks the pieces by index and records blocks and events in page order. The entries' order is
// their priority, both for choosing an owner and for what may begin on a closing line.
CPageBlocks Reference(const std::string& page, const std::vector<RefEntry>& entries, bool replaceUnlike)
{
    CPageBlocks out;
    std::vector<Piece> pieces = Read(page);
    // The piece that closed the last block is looked at again as a possible beginning, but only
    // for entries from start on; SIZE_MAX means there is no such piece yet.
    size_t resume = SIZE_MAX;
    int start = 0;
    for (size_t i = 0; i < pieces.size();) {
        std::vector<int> cands;
        for (int e = i == resume ? start : 0; e < (int)entries.size(); ++e)
            if (entries[(size_t)e].usable && Found(entries[(size_t)e].begin, pieces[i].text))
                cands.push_back(e);
        if (cands.empty()) {
            ++i;
            continue;
        }
        // first is the earliest candidate whose end is found, owner the earliest whose block is
        // also like it; a later candidate can thus win over one that closes but is unlike.
        int owner = -1, first = -1;
        size_t ownerClose = 0, firstClose = 0;
        for (int c : cands) {
            const RefEntry& e = entries[(size_t)c];
            int hits = 0;
            // Zero can stand for "not found" because the search starts at i + 1, which is at least
            // 1.
            size_t close = 0;
            // Each candidate counts its own end marks to the end of the page, so two candidates on
            // one line may close at different places.
            for (size_t t = i + 1; t < pieces.size() && !close; ++t)
                if (Found(e.end, pieces[t].text) && ++hits == (e.text ? e.k : 0) + 1)
                    close = t;
            if (!close)
                continue;
            if (first < 0) {
                first = c;
                firstClose = close;
            }
            if (Like(e, pieces, i + 1, close)) {
                owner = c;
                ownerClose = close;
                break;
            }
        }
        // One event is enough for the line, whatever the number of candidates; it names the first
        // of them. The search then goes on with the very next piece, so later lines can still
        // begin blocks.
        if (first < 0) {
            out.m_events.push_back(CBlockEvent{BLOCK_EVENT_UNCLOSED, pieces[i].line, cands[0], 0, -1});
            ++i;
            continue;
        }
        int closer = owner >= 0 ? owner : first;
        size_t close = owner >= 0 ? ownerClose : firstClose;
        CFoundBlock b;
        b.m_posBegin = pieces[i].pos;
        b.m_posEnd = pieces[close].pos;
        b.m_nBeginLine = pieces[i].line;
        b.m_nEndLine = pieces[close].line;
        b.m_nFirstCloser = first;
        b.m_bUnlike = owner < 0;
        // With replaceUnlike an unlike block is owned by its first closer, yet it keeps its unlike
        // flag and is still counted and reported.
        b.m_nOwner = owner >= 0 || replaceUnlike ? closer : -1;
        out.m_blocks.push_back(b);
        // This event must come before the ignored ones of the same block, since the comparison
        // covers the order of events.
        if (owner < 0) {
            ++out.m_nUnlike;
            out.m_events.push_back(CBlockEvent{BLOCK_EVENT_UNLIKE, pieces[i].line, first, 0, -1});
        }
        // A begin mark that is also a line of the owner's own text is expected there and not
        // reported, such as the second "<script>" inside "two".
        auto ignored = [&](size_t t, int e) {
            if (b.m_nOwner >= 0 && entries[(size_t)b.m_nOwner].text &&
                entries[(size_t)b.m_nOwner].lines.count(Trim(pieces[t].text)))
                return;
            out.m_events.push_back(
                CBlockEvent{BLOCK_EVENT_BEGIN_IGNORED, pieces[t].line, e, pieces[i].line, closer});
        };
        for (size_t t = i + 1; t <= close; ++t) {
            // Inside the block every entry's begin is ignored. On the closing piece only entries
            // up to the closer are, because the later ones get their turn to begin a block there.
            for (int e = 0; e < (t < close ? (int)entries.size() : closer + 1); ++e) {
                const RefEntry& r = entries[(size_t)e];
                if (!r.usable || !Found(r.begin, pieces[t].text))
                    continue;
                // With equal marks, as in "m", the closing line also reads as a begin of the same
                // script; it is the end and not an ignored begin.
                if (t == close && e == closer && r.begin == r.end)
                    continue;
                ignored(t, e);
            }
        }
        // The loop still moves on: close is greater than i, and a reread piece that begins nothing
        // is passed by the increment above.
        resume = close;
        start = closer + 1;
        i = close;
    }
    return out;
}

struct PoolScript {
    const char* name;
    std::string file;
    const char* begin; // marks given, or null to read them
    const char* end;
    // The test clears the shape's text flag for such a script. Its marks stay, so its blocks are
    // still found, but only blank or earlier-written ones are like it.
    bool gone;
    std::vector<std::string> earlier; // texts written from it before
};

std::vector<PoolScript> Pool()
{
    // Several scripts share the begin line "<script>" and differ in end or content, so the order
    // of entries and likeness decide. "s3" and "b" end without a line break, which lets their end
    // marks match in mid-line, and "noend" has an empty end mark and is never a candidate.
    return {
        {"menu",
         "<script>\nmenu();\nnav();\n</script>\n",
         nullptr,
         nullptr,
         false,
         {"<script>\nmenu(0);\n</script>\n"}},
        {"track", "<script>\ntrack();\n</script>\n", nullptr, nullptr, false, {}},
        {"two",
         "<script>\nslides();\n</script>\n<script>\nnext();\n</script>\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"s3", "<script>\nx();\n</s3>", nullptr, nullptr, false, {}},
        {"a", "<a>\ncode A\n</b>\n</a>\n", nullptr, nullptr, false, {"<a>\nold A\n</a>\n", "<a>\n\n</a>\n"}},
        {"b", "<b>\ncode B\n</b>", nullptr, nullptr, false, {}},
        {"m", "<!--m-->\nm();\n<!--m-->\n", nullptr, nullptr, false, {}},
        {"noend", "<a>\ncode A\n</a>\n", "<a>\n", "", false, {}},
        {"gone",
         "<script>\ngone();\n</script>\n",
         nullptr,
         nullptr,
         true,
         {"<script>\ngone();\n</script>\n"}},
        {"long", "<script>\n" + std::string(300, 'L') + "\n</script>\n", nullptr, nullptr, false, {}},
    };
}

// Returns one random chunk of a page. Some chunks lack a final line break, such as the whole text
// of "b", so the next chunk may continue their line.
std::string RandomLines(std::mt19937& rng, const std::vector<PoolScript>& pool)
{
    auto pick = [&](size_t n) { return (size_t)(rng() % n); };
    const PoolScript& s = pool[pick(pool.size())];
    std::vector<Piece> pieces = Read(s.file);
    switch (pick(14)) {
    case 0:
    case 1:
        return s.file; // a whole text
    case 2:
        return s.earlier.empty() ? s.file : s.earlier[pick(s.earlier.size())];
    case 3:
    case 4:
        return std::string(pick(3) == 0 ? "\t" : "") + pieces[0].text; // a begin line
    case 5:
    case 6:
        return std::string(pick(3) == 0 ? "  " : "") + Bare(pieces.back().text) + "\n"; // an end line
    case 7:
        return pieces[pick(pieces.size())].text + (pieces.back().text.back() == '\n' ? "" : "\n");
    case 8: {
        // Lines with two marks: "</b> <a>\n" can close "b" and begin "a", while in "<!--m--><a>\n"
        // the mark of "m" isn't found, as its line break doesn't follow.
        const char* two[] = {"</b> <a>\n", "</s3><script>\n", "x</b></s3>\n", "<!--m--><a>\n"};
        return two[pick(4)];
    }
    case 9:
        // Pieces hold at most 255 bytes. With 246 x's the mark just fits in the first piece, with
        // 255 it is whole in the second, and with 247 to 254 it is split and found in neither.
        return std::string(200 + pick(100), 'x') + "<script>\n"; // long, the mark maybe split
    case 10:
        // The length is given because the text holds a zero byte, which would otherwise end it
        // after "z".
        return std::string("z\0y\n", 4);
    case 11:
        return pick(2) ? "\n" : "  \t\n";
    default:
        return "text " + std::to_string(pick(5)) + "\n";
    }
}

TEST(BlocksModelTest, RandomPagesFindTheBlocksTheRulesSay)
{
    // The fixed seed lets a failing round be repeated.
    std::mt19937 rng(20261223);
    std::vector<PoolScript> pool = Pool();
    int nBlocks = 0, nUnlike = 0, nIgnored = 0, nUnclosed = 0, nWaited = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        // A few scripts of the pool in some order.
        std::vector<size_t> order(pool.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        // Two to six different scripts are registered, but the page below draws on the whole pool,
        // so it also holds marks and texts of unregistered ones.
        order.resize(2 + rng() % 5);
        std::vector<TestScript> scripts;
        std::vector<RefEntry> entries;
        std::vector<std::string> names;
        CDigestStore written;
        for (size_t i : order) {
            const PoolScript& p = pool[i];
            TestScript s = MakeScript(p.name, p.file, p.begin, p.end);
            if (p.gone)
                s.shape.m_bText = FALSE;
            // The finder gets the earlier texts as digests under the script's name; the reference
            // gets the same texts as lines.
            for (const std::string& t : p.earlier)
                written.Add(p.name, MakeScript(p.name, t).shape.m_digest);
            entries.push_back(Entry(s, p.earlier));
            scripts.push_back(s);
            names.push_back(p.name);
        }
        std::string page;
        for (int n = 1 + (int)(rng() % 30); n > 0; --n)
            page += RandomLines(rng, pool);
        // CR LF reads as the same pieces but shifts the byte offsets, which the comparison below
        // includes.
        if (rng() % 3 == 0) {
            std::string crlf;
            for (char c : page)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            page = crlf;
        }
        bool replace = rng() % 4 == 0;
        CPageBlocks found = Find(page, scripts, &written, replace);
        CPageBlocks expected = Reference(page, entries, replace);
        ASSERT_EQ(Describe(expected, names, true), Describe(found, names, true)) << "page:\n" << page;
        nBlocks += (int)found.m_blocks.size();
        nUnlike += found.m_nUnlike;
        for (const CBlockEvent& e : found.m_events) {
            nIgnored += e.m_kind == BLOCK_EVENT_BEGIN_IGNORED;
            nUnclosed += e.m_kind == BLOCK_EVENT_UNCLOSED;
        }
        // Counts blocks whose owner isn't the first candidate that closed, the case where likeness
        // overrules the order.
        for (const CFoundBlock& b : found.m_blocks)
            nWaited += b.m_nFirstCloser >= 0 && b.m_nOwner >= 0 && b.m_nFirstCloser != b.m_nOwner;
    }
    // The pages really held every kind of case.
    EXPECT_GT(nBlocks, 600);
    EXPECT_GT(nUnlike, 100);
    EXPECT_GT(nIgnored, 100);
    EXPECT_GT(nUnclosed, 100);
    EXPECT_GT(nWaited, 20);
}

} // namespace
