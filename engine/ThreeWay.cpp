#include "ThreeWay.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "ScriptTexts.h"

namespace {
// For each line of base, the line of other that is the same in their
// longest common subsequence, or -1.
std::vector<int> Match(const std::vector<std::string>& base, const std::vector<std::string>& other)
{
    std::vector<int> match(base.size(), -1);
    // The same lines at both ends are matched as they are; the table is
    // made for what lies between.
    size_t nHead = 0;
    while (nHead < base.size() && nHead < other.size() && base[nHead] == other[nHead]) {
        match[nHead] = (int)nHead;
        ++nHead;
    }
    size_t nTail = 0;
    while (nTail < base.size() - nHead && nTail < other.size() - nHead &&
           base[base.size() - 1 - nTail] == other[other.size() - 1 - nTail]) {
        match[base.size() - 1 - nTail] = (int)(other.size() - 1 - nTail);
        ++nTail;
    }
    const size_t n = base.size() - nHead - nTail, m = other.size() - nHead - nTail;
    if (n == 0 || m == 0 || (unsigned long long)n * m > (unsigned long long)kMaxCompared)
        return match;
    // lengths[i][j]: the longest common subsequence of the middles from i and j on.
    std::vector<uint32_t> lengths((n + 1) * (m + 1), 0);
    auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lengths[at(i, j)] = base[nHead + i] == other[nHead + j]
                                    ? lengths[at(i + 1, j + 1)] + 1
                                    : std::max(lengths[at(i + 1, j)], lengths[at(i, j + 1)]);
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (base[nHead + i] == other[nHead + j]) {
            match[nHead + i] = (int)(nHead + j);
            ++i;
            ++j;
        } else if (lengths[at(i + 1, j)] >= lengths[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

// For each line of base from i on, the first line of other matched at or
// after it (other.size() when none is).
std::vector<int> NextMatched(const std::vector<int>& match, int nOther)
{
    std::vector<int> next(match.size() + 1, nOther);
    for (size_t i = match.size(); i-- > 0;)
        next[i] = match[i] >= 0 ? match[i] : next[i + 1];
    return next;
}
} // namespace

std::vector<CThreeWayRow> AfxAlignThree(const std::vector<std::string>& base,
                                        const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    const std::vector<int> matchA = Match(base, a), matchB = Match(base, b);
    const std::vector<int> nextA = NextMatched(matchA, (int)a.size()),
                           nextB = NextMatched(matchB, (int)b.size());
    std::vector<CThreeWayRow> rows;
    int ia = 0, ib = 0;
    // The lines of a and b before ea and eb not shown yet, on rows of their own.
    auto added = [&](int ea, int eb) {
        while (ia < ea || ib < eb) {
            CThreeWayRow row;
            row.nA = ia < ea ? ia++ : -1;
            row.nB = ib < eb ? ib++ : -1;
            rows.push_back(row);
        }
    };
    for (size_t i = 0; i < base.size(); ++i) {
        // Lines added before this one's match; an unmatched line of the base
        // takes a line the other put there in its stead on its row.
        added(matchA[i] >= 0 ? matchA[i] : ia, matchB[i] >= 0 ? matchB[i] : ib);
        CThreeWayRow row;
        row.nBase = (int)i;
        if (matchA[i] >= 0) {
            row.nA = ia++;
            row.bASame = true;
        } else if (ia < nextA[i]) {
            row.nA = ia++;
        }
        if (matchB[i] >= 0) {
            row.nB = ib++;
            row.bBSame = true;
        } else if (ib < nextB[i]) {
            row.nB = ib++;
        }
        rows.push_back(row);
    }
    added((int)a.size(), (int)b.size());
    return rows;
}

BOOL AfxReadBlockLines(const char* path, int nBegin, int nEnd, std::vector<std::string>& inner,
                       std::string* pBeginLine, std::string* pEndLine)
{
    inner.clear();
    if (nBegin < 1 || nEnd <= nBegin)
        return FALSE;
    std::ifstream page(path, std::ios::binary);
    if (!page)
        return FALSE;
    std::string line;
    int n = 0;
    while (n < nEnd && std::getline(page, line)) {
        ++n;
        if (n < nBegin)
            continue;
        if (n < nEnd && page.eof())
            return FALSE; // the block's end line is missing
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (n == nBegin && pBeginLine)
            *pBeginLine = line;
        else if (n == nEnd && pEndLine)
            *pEndLine = line;
        else if (n > nBegin && n < nEnd)
            inner.push_back(line);
    }
    return n == nEnd && !page.bad();
}

BOOL AfxReadScriptLines(const char* path, std::vector<std::string>& inner)
{
    inner.clear();
    CString strText;
    if (!ReadScriptText(path, strText))
        return FALSE;
    // Its first line holds the begin mark, its last the end mark.
    const std::string text = strText.str();
    const size_t nFirst = text.find('\n');
    const size_t nLast = text.rfind('\n');
    if (nFirst == std::string::npos || nLast == nFirst)
        return TRUE;
    inner = AfxTextLines(text.substr(nFirst + 1, nLast - nFirst));
    return TRUE;
}
