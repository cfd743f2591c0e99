// The rewrite of random pages compared with the block finder's rules
// applied in memory (BlocksTest.h): pieces of at most 255 bytes, each block
// closed by its own end mark and given to the script it is like, lines
// shared by two blocks, CR LF line ends written. Every page is updated three
// times: the second and third runs change no byte.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "BlocksTest.h"
#include "FileUpdater.h"
#include "TestUtil.h"

namespace {

std::string RandomLine(std::mt19937& rng, const std::vector<TestScript>& scripts)
{
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    const TestScript& s = scripts[(size_t)pick((int)scripts.size())];
    std::string begin = (LPCTSTR)s.shape.m_strBeginMark, end = (LPCTSTR)s.shape.m_strEndMark;
    std::string noBreakBegin = begin.substr(0, begin.size() - 1);
    std::string noBreakEnd = end.back() == '\n' ? end.substr(0, end.size() - 1) : end;
    std::string eol = pick(3) == 0 ? "\r\n" : "\n";
    switch (pick(13)) {
    case 0:
    case 1:
        return std::string(pick(3) == 0 ? "  " : "") + noBreakBegin + eol;
    case 2:
    case 3:
        return std::string(pick(3) == 0 ? "\t" : "") + noBreakEnd + eol;
    case 4:
        return noBreakBegin + " " + eol; // a trailing blank hides the mark
    case 5:
        return std::string((size_t)(200 + pick(400)), 'x') + noBreakBegin + eol; // a long line
    case 6: {
        // Two boundaries on one line: an end mark without a line break,
        // then a begin mark.
        const TestScript& closer = scripts[pick(2) ? 0 : scripts.size() - 1];
        return (LPCTSTR)closer.shape.m_strEndMark + noBreakBegin + eol;
    }
    case 7:
        return std::string("a\0b\x1a\rc", 7) + eol;
    case 8:
        return eol;
    case 9: // a line of some script's text
        return s.text.substr(s.text.find('\n') + 1,
                             s.text.find('\n', s.text.find('\n') + 1) - s.text.find('\n'));
    default:
        return "text " + std::to_string(pick(100)) + eol;
    }
}

TEST(FileUpdaterModelTest, RandomPagesComeOutAsTheRulesSayAndStay)
{
    TempDir dir;
    std::mt19937 rng(20261222);
    CFileUpdater updater;
    // The first and the last script's end marks have no line break, so they
    // are found anywhere in a piece; c's text holds its own end mark, e's
    // another's, b's a line longer than a piece.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"c.js", "<script id=\"c\">\ncode c\n</c>\nmore c\n</script c>"},
        {"a.js", "// head\n<script id=\"a\">\ncode a\n</script a>\ntrailer\n"},
        {"b.js", "<script id=\"b\">\n" + std::string(300, 'b') + "\n</script b>\n"},
        {"e.js", "<script id=\"e\">\ncode e\n</script a>\n</script e>\n"},
        {"d.js", "<script id=\"d\">\ncode d\n</script d>"},
    };
    std::vector<TestScript> scripts;
    CScriptArray entries;
    for (const auto& f : files) {
        WriteFileBytes(dir / f.first, f.second);
        char begin[256], end[256];
        ASSERT_EQ(1, updater.ReadMarks((dir / f.first).c_str(), begin, 256, end, 256));
        scripts.push_back(MakeScript(dir / f.first, f.second));
        entries.Add(CSctipt(f.first.c_str(), begin, end, dir.path().c_str()));
    }
    int nReplaced = 0, nUnlike = 0, nCaught = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const BOOL bReplaceUnlike = round % 2;
        updater.SetReplaceUnlike(bReplaceUnlike);
        std::string page;
        int nLines = 1 + (int)(rng() % 40);
        for (int i = 0; i < nLines; ++i)
            page += RandomLine(rng, scripts);
        if (rng() % 4 == 0 && page.back() == '\n')
            page.pop_back(); // a last line without a break
        CPageBlocks found;
        std::string expected = Rewrite(page, scripts, nullptr, bReplaceUnlike, &found);
        for (const CFoundBlock& b : found.m_blocks)
            nReplaced += b.m_nOwner >= 0 ? 1 : 0;
        nUnlike += found.m_nUnlike;
        std::string path = dir / "page.html";
        WriteFileBytes(path, page);
        ASSERT_EQ(1, updater.UpdateFile(nullptr, path.c_str(), entries));
        ASSERT_EQ(expected, ReadFileBytes(path)) << "page: " << page;
        // A begin mark left unclosed may be closed by a text written after
        // it that holds its end mark (as e's holds a's): the block it then
        // opens may be like its script, and the page changes once more.
        bool bCaught = false;
        for (const CBlockEvent& e : found.m_events) {
            if (e.m_kind != BLOCK_EVENT_UNCLOSED)
                continue;
            std::string end = (LPCTSTR)scripts[(size_t)e.m_nEntry].shape.m_strEndMark;
            for (const CFoundBlock& b : found.m_blocks)
                bCaught = bCaught || (b.m_nBeginLine > e.m_nLine && b.m_nOwner >= 0 &&
                                      scripts[(size_t)b.m_nOwner].text.find(end) != std::string::npos);
        }
        if (bCaught) {
            ++nCaught;
            continue;
        }
        for (int run = 2; run <= 3; ++run) {
            ASSERT_EQ(1, updater.UpdateFile(nullptr, path.c_str(), entries));
            ASSERT_EQ(expected, ReadFileBytes(path)) << "run " << run << ", page: " << page;
        }
    }
    EXPECT_GT(nReplaced, 200); // the pages really held blocks of both kinds
    EXPECT_GT(nUnlike, 100);
    EXPECT_LT(nCaught, 100) << "too few pages updated three times";
}

} // namespace
