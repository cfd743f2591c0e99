#include "UnifiedDiff.h"

#include <climits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Printable.h"

namespace {
typedef std::vector<std::string_view> Lines;

// Each line with its "\n"; a last line without one stands as it is.
Lines SplitLines(const std::string& text)
{
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.emplace_back(text.data() + start, end - start);
        start = end;
    }
    return lines;
}

// Shortest edit script by Myers' method in linear space: each call finds the
// middle snake and divides there. a and b are line ids; the flags mark the
// lines that are not kept.
class CEditScript {
public:
    CEditScript(const std::vector<int>& a, const std::vector<int>& b, std::vector<char>& aChanged,
                std::vector<char>& bChanged)
        : m_a(a), m_b(b), m_aChanged(aChanged), m_bChanged(bChanged)
    {
    }

    void Compare(int a0, int a1, int b0, int b1)
    {
        while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0]) {
            ++a0;
            ++b0;
        }
        while (a0 < a1 && b0 < b1 && m_a[a1 - 1] == m_b[b1 - 1]) {
            --a1;
            --b1;
        }
        if (a0 == a1 || b0 == b1) {
            for (int i = a0; i < a1; ++i)
                m_aChanged[i] = 1;
            for (int j = b0; j < b1; ++j)
                m_bChanged[j] = 1;
            return;
        }
        int x = 0, y = 0;
        MiddleSnake(a0, a1, b0, b1, x, y);
        Compare(a0, x, b0, y);
        Compare(x, a1, y, b1);
    }

private:
    // Runs the forward search from (a0, b0) and the backward search from
    // (a1, b1), one edit further each round, until they overlap on a
    // diagonal (k = x - y); (x, y) is then a point on a shortest path
    // strictly inside the rectangle. Within a round the diagonals are tried from the
    // highest down, and a tie goes to the deletion, as diff -u does it.
    void MiddleSnake(int a0, int a1, int b0, int b1, int& xOut, int& yOut)
    {
        const int dmin = a0 - b1, dmax = a1 - b0;
        const int fmid = a0 - b0, bmid = a1 - b1;
        const bool odd = ((fmid - bmid) & 1) != 0;
        // Diagonals run from dmin - 1 to dmax + 1.
        const int offset = -dmin + 1;
        std::vector<int> fd((size_t)(dmax - dmin + 3), -1), bd((size_t)(dmax - dmin + 3), INT_MAX);
        auto F = [&](int k) -> int& { return fd[(size_t)(k + offset)]; };
        auto B = [&](int k) -> int& { return bd[(size_t)(k + offset)]; };
        F(fmid) = a0;
        B(bmid) = a1;
        int fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        for (;;) {
            if (fmin > dmin)
                F(--fmin - 1) = -1;
            else
                ++fmin;
            if (fmax < dmax)
                F(++fmax + 1) = -1;
            else
                --fmax;
            for (int k = fmax; k >= fmin; k -= 2) {
                int tlo = F(k - 1), thi = F(k + 1);
                int x = tlo >= thi ? tlo + 1 : thi;
                int y = x - k;
                while (x < a1 && y < b1 && m_a[x] == m_b[y]) {
                    ++x;
                    ++y;
                }
                F(k) = x;
                if (odd && bmin <= k && k <= bmax && B(k) <= x) {
                    xOut = x;
                    yOut = y;
                    return;
                }
            }
            if (bmin > dmin)
                B(--bmin - 1) = INT_MAX;
            else
                ++bmin;
            if (bmax < dmax)
                B(++bmax + 1) = INT_MAX;
            else
                --bmax;
            for (int k = bmax; k >= bmin; k -= 2) {
                int tlo = B(k - 1), thi = B(k + 1);
                int x = tlo < thi ? tlo : thi - 1;
                int y = x - k;
                while (x > a0 && y > b0 && m_a[x - 1] == m_b[y - 1]) {
                    --x;
                    --y;
                }
                B(k) = x;
                if (!odd && fmin <= k && k <= fmax && x <= F(k)) {
                    xOut = x;
                    yOut = y;
                    return;
                }
            }
        }
    }

    const std::vector<int>& m_a;
    const std::vector<int>& m_b;
    std::vector<char>& m_aChanged;
    std::vector<char>& m_bChanged;
};

// Flags of one side with a clear flag before its first line and after its
// last, so a walk may look one line past either end.
class CFlags {
public:
    explicit CFlags(const std::vector<char>& flags) : m_flags(flags.size() + 2, 0)
    {
        for (size_t i = 0; i < flags.size(); ++i)
            m_flags[i + 1] = flags[i];
    }
    char& operator[](int i) { return m_flags[(size_t)(i + 1)]; }
    void CopyTo(std::vector<char>& flags) const
    {
        for (size_t i = 0; i < flags.size(); ++i)
            flags[i] = m_flags[i + 1];
    }

private:
    std::vector<char> m_flags;
};

// Among the shortest edit scripts, the one diff -u shows: each run of changed
// lines slides back while the line before it equals its last line, merging
// with the run before; then forward while its first line equals the line
// after it, merging with the run after; then back again to the last place
// where it lines up with a run of changes on the other side.
void ShiftRuns(const std::vector<int>& ids, CFlags& changed, CFlags& other)
{
    const int n = (int)ids.size();
    int i = 0, j = 0; // j: the line of the other side that matches line i
    for (;;) {
        while (i < n && !changed[i]) {
            while (other[j])
                ++j;
            ++j;
            ++i;
        }
        if (i == n)
            break;
        int start = i;
        while (changed[i])
            ++i;
        while (other[j])
            ++j;
        int runLength = 0, corresponding = n;
        do {
            runLength = i - start;
            while (start > 0 && ids[start - 1] == ids[i - 1]) {
                changed[--start] = 1;
                changed[--i] = 0;
                while (changed[start - 1])
                    --start;
                --j;
                while (other[j])
                    --j;
            }
            corresponding = other[j - 1] ? i : n;
            while (i != n && ids[start] == ids[i]) {
                changed[start++] = 0;
                changed[i++] = 1;
                while (changed[i])
                    ++i;
                ++j;
                while (other[j]) {
                    ++j;
                    corresponding = i;
                }
            }
        } while (runLength != i - start);
        while (corresponding < i) {
            changed[--start] = 1;
            changed[--i] = 0;
            --j;
            while (other[j])
                --j;
        }
    }
}

// Marks the lines of each side that the shortest edit script does not keep.
// A line that occurs nowhere on the other side can never be kept, so such
// lines are marked first and left out of the search: a page whose every
// line end changes costs no more than one pass.
void MarkChanges(const Lines& a, const Lines& b, std::vector<char>& aChanged, std::vector<char>& bChanged)
{
    aChanged.assign(a.size(), 0);
    bChanged.assign(b.size(), 0);
    std::unordered_map<std::string_view, int> ids;
    std::vector<int> aCount, bCount;
    std::vector<int> aId(a.size()), bId(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        auto it = ids.emplace(a[i], (int)ids.size()).first;
        aId[i] = it->second;
        if ((size_t)it->second >= aCount.size()) {
            aCount.resize(it->second + 1, 0);
            bCount.resize(it->second + 1, 0);
        }
        ++aCount[it->second];
    }
    for (size_t j = 0; j < b.size(); ++j) {
        auto it = ids.emplace(b[j], (int)ids.size()).first;
        bId[j] = it->second;
        if ((size_t)it->second >= bCount.size()) {
            aCount.resize(it->second + 1, 0);
            bCount.resize(it->second + 1, 0);
        }
        ++bCount[it->second];
    }
    std::vector<int> aKept, bKept, aIndex, bIndex;
    for (size_t i = 0; i < a.size(); ++i) {
        if (bCount[aId[i]] == 0) {
            aChanged[i] = 1;
        } else {
            aKept.push_back(aId[i]);
            aIndex.push_back((int)i);
        }
    }
    for (size_t j = 0; j < b.size(); ++j) {
        if (aCount[bId[j]] == 0) {
            bChanged[j] = 1;
        } else {
            bKept.push_back(bId[j]);
            bIndex.push_back((int)j);
        }
    }
    std::vector<char> aKeptChanged(aKept.size(), 0), bKeptChanged(bKept.size(), 0);
    CEditScript script(aKept, bKept, aKeptChanged, bKeptChanged);
    script.Compare(0, (int)aKept.size(), 0, (int)bKept.size());
    for (size_t i = 0; i < aKept.size(); ++i)
        if (aKeptChanged[i])
            aChanged[aIndex[i]] = 1;
    for (size_t j = 0; j < bKept.size(); ++j)
        if (bKeptChanged[j])
            bChanged[bIndex[j]] = 1;

    CFlags aFlags(aChanged), bFlags(bChanged);
    ShiftRuns(aId, aFlags, bFlags);
    ShiftRuns(bId, bFlags, aFlags);
    aFlags.CopyTo(aChanged);
    bFlags.CopyTo(bChanged);
}

// One run of changed lines: del lines of a from i, ins lines of b from j.
struct CChange {
    int i, del, j, ins;
};

// As diff -u numbers a range: an empty one by the line before it.
std::string Range(int start, int count)
{
    if (count == 0)
        return std::to_string(start) + ",0";
    if (count == 1)
        return std::to_string(start + 1);
    return std::to_string(start + 1) + "," + std::to_string(count);
}

void PutLine(std::string& out, char prefix, std::string_view line)
{
    out += prefix;
    out.append(line.data(), line.size());
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}
} // namespace

std::string UnifiedDiff(const std::string& path, const std::string& oldText, const std::string& newText,
                        int nContext)
{
    std::string out;
    if (oldText == newText)
        return out;
    Lines a = SplitLines(oldText), b = SplitLines(newText);
    std::vector<char> aChanged, bChanged;
    MarkChanges(a, b, aChanged, bChanged);

    std::vector<CChange> changes;
    int i = 0, j = 0;
    const int n = (int)a.size(), m = (int)b.size();
    while (i < n || j < m) {
        if (i < n && j < m && !aChanged[i] && !bChanged[j]) {
            ++i;
            ++j;
            continue;
        }
        CChange c{i, 0, j, 0};
        while (i < n && aChanged[i]) {
            ++i;
            ++c.del;
        }
        while (j < m && bChanged[j]) {
            ++j;
            ++c.ins;
        }
        changes.push_back(c);
    }

    // A name with a line break in it would end the header line: it is
    // quoted and escaped, as diff -u writes it and patch reads it back.
    const std::string name = DiffHeaderName(path);
    out += "--- " + name + "\n+++ " + name + "\n";
    size_t first = 0;
    while (first < changes.size()) {
        // Changes closer than twice the context share one hunk.
        size_t last = first;
        while (last + 1 < changes.size() &&
               changes[last + 1].i - (changes[last].i + changes[last].del) <= 2 * nContext)
            ++last;
        const CChange& cf = changes[first];
        const CChange& cl = changes[last];
        int aStart = cf.i - nContext < 0 ? 0 : cf.i - nContext;
        int aEnd = cl.i + cl.del + nContext > n ? n : cl.i + cl.del + nContext;
        int bStart = cf.j - (cf.i - aStart);
        int bEnd = cl.j + cl.ins + (aEnd - (cl.i + cl.del));
        out += "@@ -" + Range(aStart, aEnd - aStart) + " +" + Range(bStart, bEnd - bStart) + " @@\n";
        int x = aStart;
        for (size_t k = first; k <= last; ++k) {
            const CChange& c = changes[k];
            for (; x < c.i; ++x)
                PutLine(out, ' ', a[x]);
            for (int d = 0; d < c.del; ++d)
                PutLine(out, '-', a[c.i + d]);
            for (int e = 0; e < c.ins; ++e)
                PutLine(out, '+', b[c.j + e]);
            x = c.i + c.del;
        }
        for (; x < aEnd; ++x)
            PutLine(out, ' ', a[x]);
        first = last + 1;
    }
    return out;
}
