// The rewrite of random pages compared with a small in-memory model of the
// same rules: pieces of at most 255 bytes, marks found per piece with the
// state carried from entry to entry, several boundaries on one piece, each
// block replaced by its script's marked text, CR LF line ends written.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "FileUpdater.h"
#include "TestUtil.h"

namespace {

struct ModelScript {
    std::string text;  // the file's bytes (LF line ends)
    std::string begin; // marks as the reader finds them
    std::string end;
    std::string path;
};

// Text mode: CR LF reads as "\n"; then pieces of at most 255 bytes that end
// after a "\n".
std::vector<std::string> Pieces(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : text) {
        cur += c;
        if (c == '\n' || cur.size() == 255) {
            pieces.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty())
        pieces.push_back(cur);
    return pieces;
}

std::string MarkedText(const ModelScript& s)
{
    std::vector<std::string> pieces = Pieces(s.text);
    int first = -1, last = -1;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i][0] == '<') {
            if (first < 0)
                first = (int)i;
            else
                last = (int)i;
        }
    size_t endPiece = (size_t)last;
    while (pieces[endPiece].back() != '\n' && endPiece + 1 < pieces.size())
        ++endPiece;
    std::string out;
    for (size_t i = (size_t)first; i <= endPiece; ++i)
        out += pieces[i];
    if (out.back() != '\n')
        out += '\n';
    return out;
}

std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The expected page, or "" when the page keeps its bytes.
std::string Model(const std::string& page, const std::vector<ModelScript>& scripts, int* pBlocks)
{
    std::vector<std::string> pieces = Pieces(page);
    struct Block {
        size_t begin, end;
        int script;
    };
    std::vector<Block> blocks;
    bool inside = false;
    Block pending{0, 0, 0};
    for (size_t p = 0; p < pieces.size(); ++p) {
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (!inside) {
                if (pieces[p].find(scripts[i].begin) != std::string::npos) {
                    pending = Block{p, 0, (int)i};
                    inside = true;
                }
            } else if (pieces[p].find(scripts[i].end) != std::string::npos) {
                pending.end = p;
                blocks.push_back(pending);
                inside = false;
            }
        }
    }
    *pBlocks = (int)blocks.size();
    if (blocks.empty())
        return "";
    std::string out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        bool covered = false;
        std::vector<int> ending;
        for (const Block& block : blocks) {
            if (p >= block.begin && p <= block.end)
                covered = true;
            if (block.end == p)
                ending.push_back(block.script);
        }
        if (!covered)
            out += pieces[p];
        for (int s : ending)
            out += MarkedText(scripts[(size_t)s]);
    }
    return CrLf(out);
}

std::string RandomLine(std::mt19937& rng, const std::vector<ModelScript>& scripts)
{
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    const ModelScript& s = scripts[(size_t)pick((int)scripts.size())];
    std::string noBreakBegin = s.begin.substr(0, s.begin.size() - 1);
    std::string noBreakEnd = s.end.back() == '\n' ? s.end.substr(0, s.end.size() - 1) : s.end;
    std::string eol = pick(3) == 0 ? "\r\n" : "\n";
    switch (pick(12)) {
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
        // Two boundaries on one line: the first script's end closes a block
        // and a later entry's begin opens the next; the last script's end
        // closes a block that an earlier entry opened on the same line.
        const ModelScript& closer = scripts[pick(2) ? 0 : scripts.size() - 1];
        return closer.end + noBreakBegin + eol;
    }
    case 7:
        return std::string("a\0b\x1a\rc", 7) + eol;
    case 8:
        return eol;
    default:
        return "text " + std::to_string(pick(100)) + eol;
    }
}

TEST(FileUpdaterModelTest, RandomPagesComeOutAsTheModelSays)
{
    TempDir dir;
    std::mt19937 rng(20261222);
    CFileUpdater updater;
    // Marks that are no substring of one another. The first and the last
    // script's end marks have no line break, so they are found anywhere in
    // a piece.
    std::vector<ModelScript> scripts = {
        {"<script id=\"c\">\ncode c\n</script c>", "", "", ""},
        {"// head\n<script id=\"a\">\ncode a\n</script a>\ntrailer\n", "", "", ""},
        {"<script id=\"b\">\n" + std::string(300, 'b') + "\n</script b>\n", "", "", ""},
        {"<script id=\"d\">\ncode d\n</script d>", "", "", ""},
    };
    CScriptArray entries;
    for (size_t i = 0; i < scripts.size(); ++i) {
        std::string name = "s" + std::to_string(i) + ".js";
        WriteFileBytes(dir / name, scripts[i].text);
        char begin[256], end[256];
        ASSERT_EQ(1, updater.ReadMarks((dir / name).c_str(), begin, 256, end, 256));
        scripts[i].begin = begin;
        scripts[i].end = end;
        scripts[i].path = dir / name;
        entries.Add(CSctipt(name.c_str(), begin, end, dir.path().c_str()));
    }
    int nWithBlocks = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::string page;
        int nLines = 1 + (int)(rng() % 40);
        for (int i = 0; i < nLines; ++i)
            page += RandomLine(rng, scripts);
        if (rng() % 4 == 0 && page.back() == '\n')
            page.pop_back(); // a last line without a break
        int nBlocks = 0;
        std::string expected = Model(page, scripts, &nBlocks);
        std::string path = dir / "page.html";
        WriteFileBytes(path, page);
        ASSERT_EQ(1, updater.UpdateFile(nullptr, path.c_str(), entries));
        ASSERT_EQ(expected.empty() ? page : expected, ReadFileBytes(path)) << "page: " << page;
        if (nBlocks)
            ++nWithBlocks;
    }
    EXPECT_GT(nWithBlocks, 100); // the pages really held blocks
}

} // namespace
