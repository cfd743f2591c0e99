// The three texts of a block edited by hand, as the Preview shows them side
// by side: the text last written there (the site's memory keeps it), the
// one the page holds now and the one its script holds now, each as its inner
// lines (those between the block's mark lines, without their line ends), and
// the rows that line them up against the first.
#pragma once

#include <string>
#include <vector>

#include "Afx.h"

// One row of the three texts: the line of each shown there (-1 for none),
// and whether the second's and the third's is the base's line unchanged.
struct CThreeWayRow {
    int nBase = -1;
    int nA = -1;
    int nB = -1;
    bool bASame = false;
    bool bBSame = false;
};

// Lines a and b up against base: the lines each keeps of it on the base's
// row (their longest common subsequence), a line put in place of one of the
// base's on that line's row, the lines added on rows of their own. Texts
// too long to be compared in little memory (more than kMaxCompared lines
// against each other) are shown line by line, unaligned.
enum { kMaxCompared = 1000000 }; // lines of one text times lines of the other
std::vector<CThreeWayRow> AfxAlignThree(const std::vector<std::string>& base,
                                        const std::vector<std::string>& a, const std::vector<std::string>& b);

// The inner lines of the block from line nBegin to line nEnd (counted from
// 1) of the page at path, as the file updater reads them (a CR LF ends a
// line as an LF does), and when asked its mark lines the same way. FALSE
// when the page cannot be read or is shorter.
BOOL AfxReadBlockLines(const char* path, int nBegin, int nEnd, std::vector<std::string>& inner,
                       std::string* pBeginLine = nullptr, std::string* pEndLine = nullptr);
// The inner lines of a script's text as ReadScriptText gives it. FALSE when
// the script cannot be read or has no two mark lines.
BOOL AfxReadScriptLines(const char* path, std::vector<std::string>& inner);
