// Random trees of pages and scripts through the whole update: whatever the
// scripts and whatever is done with blocks unlike them, no page text is
// lost, an exact copy of a script keeps that script's text, and a second run
// changes nothing.
//
// Each tree has a few scripts that share begin marks and differ in their end
// marks, some indented, some with their end mark as their last bytes, some
// with two elements; its pages are page-text lines and blocks (exact copies,
// edited copies, copies made for another folder depth, unrelated bodies,
// empty blocks) with text before and
// after their marks, LF, CR LF or mixed line ends, now and then no last line
// break or a byte-order mark. Some scripts hold placeholders ({{root}},
// {{page}}, {{path}}, the escape, other names, one not closed), and an exact
// copy in a page is then the text expanded for that page, in folders one and
// three deep, with blanks and non-ASCII in their names. make fuzz runs as many trees as FUZZ_TREES says
// from FUZZ_SEED; a failing tree is kept under fuzz-failures/ in the build
// folder with its scripts and its pages before and after.
#include <filesystem>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "Placeholders.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

const char* const kBegins[] = {"<script type=\"text/javascript\">", "<script language=\"JavaScript\">",
                               "<!-- menu -->"};
// The last two are found anywhere in a line when a script ends with one of
// them and no line break: neither is a part of another end mark.
const char* const kEnds[] = {"</script>", "</script><!-- stats -->", "<!-- /menu -->"};

// Lines of a script's text with placeholders, as a site's scripts hold them.
const char* const kPlaceholderLines[] = {
    "document.write('<a href=\"{{root}}index.html\">home</a>');",
    "var here = \"{{page}}\", at = \"{{path}}\";",
    "x = '{{{{root}}' + {{other}};",
    "y = '{{root';",
};

// The folders of a tree's pages.
const char* const kFolders[] = {"", "sub/", "sub/deep er/caf\xC3\xA9/"};

std::string Expanded(const std::string& text, const std::string& rel)
{
    return ExpandPlaceholders(text.data(), text.size(), PageValues(rel));
}

// A script as the tree has it: its file, and what an update writes of it.
struct GenScript {
    std::string name;
    std::string file;
    std::string begin, end;         // its marks' texts
    std::string indent;             // before each of its lines in the file
    std::vector<std::string> inner; // the lines between its marks, as written
    std::string text;               // from its begin mark to the end of its end mark
    bool twoElements = false;       // its text holds its own marks once more
};

// A piece of a page before the update: page text that must stay, or a block.
struct Segment {
    std::string bytes; // "\n" line ends
    bool keep = true;
};

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    int Pick(int n) { return (int)(m_rng() % (unsigned)n); }
    bool Chance(int percent) { return Pick(100) < percent; }

    std::string CodeLine()
    {
        static const char* const names[] = {"menu", "stats", "track", "slide",
                                            "next", "show",  "init",  "plot"};
        std::string name = names[Pick(8)];
        switch (Pick(5)) {
        case 0:
            return "var " + name + std::to_string(Pick(10)) + " = " + std::to_string(Pick(1000)) + ";";
        case 1:
            return "// " + name + " the " + names[Pick(8)];
        case 2:
            return std::string(Pick(2) ? "  " : "\t") + name + "(\"" + names[Pick(8)] + "\");";
        default:
            return name + "." + names[Pick(8)] + "(" + std::to_string(Pick(100)) + ");";
        }
    }

    std::string TextLine()
    {
        static const char* const words[] = {"apple", "river", "stone", "cloud",
                                            "lamp",  "paper", "tree",  "glass"};
        std::string w =
            std::string(words[Pick(8)]) + " " + words[Pick(8)] + " " + std::to_string(Pick(100000));
        switch (Pick(8)) {
        case 0:
            return "<div class=\"" + std::string(words[Pick(8)]) + "\">" + w;
        case 1:
            return "";
        case 2:
            return "<td>" + w + "</td>";
        case 3:
            // Page text that ends with an end mark, as real pages have it.
            return "<script src=\"" + std::string(words[Pick(8)]) + ".js\"></script>";
        default:
            return "<p>" + w + "</p>";
        }
    }

    GenScript Script(int n)
    {
        GenScript s;
        s.name = "s" + std::to_string(n) + ".js";
        // Most share the first begin mark.
        s.begin = kBegins[Chance(60) ? 0 : Pick(3)];
        const int nEnd = Pick(3);
        s.end = kEnds[nEnd];
        const bool bNoBreak = nEnd > 0 && Chance(30);
        s.indent = Chance(30) ? (Pick(2) ? "\t" : "    ") : "";
        s.twoElements = Chance(10);
        // Two empty elements in one script would make a blank block and
        // such a copy after it one another's copy the other way round.
        auto body = [&]() {
            std::vector<std::string> lines;
            for (int i = Pick(4) + (Chance(10) && !s.twoElements ? 0 : 1); i > 0; --i)
                lines.push_back(s.indent + CodeLine());
            return lines;
        };
        s.inner = body();
        if (Chance(35))
            s.inner.insert(s.inner.begin() + Pick((int)s.inner.size() + 1),
                           s.indent + kPlaceholderLines[Pick(4)]);
        if (s.twoElements) {
            s.inner.push_back(s.indent + s.end);
            s.inner.push_back(s.indent + s.begin);
            for (const std::string& l : body())
                s.inner.push_back(l);
        }
        s.text = s.begin + "\n";
        for (const std::string& l : s.inner)
            s.text += l + "\n";
        s.text += s.indent + s.end;
        if (Chance(20))
            s.file += "// " + s.name + ", shared\n";
        s.file +=
            s.indent + s.text.substr(0, s.text.size() - s.indent.size() - s.end.size()) + s.indent + s.end;
        if (!bNoBreak) {
            s.file += Chance(20) ? " \n" : "\n";
            if (Chance(20))
                s.file += "// end of " + s.name + "\n";
        }
        return s;
    }

    // The lines between the marks of a block: the script's, edited, or
    // others; for a script with two elements only its code lines change.
    std::vector<std::string> Edited(const GenScript& s)
    {
        std::vector<std::string> lines = s.inner;
        std::vector<size_t> code;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find('<') == std::string::npos)
                code.push_back(i);
        switch (code.empty() ? 1 : Pick(3)) {
        case 0: {
            std::string& l = lines[code[(size_t)Pick((int)code.size())]];
            l[(size_t)Pick((int)l.size())] = "xyz0"[Pick(4)];
            break;
        }
        case 1:
            lines.insert(lines.begin() + (code.empty() ? 0 : (long)code[(size_t)Pick((int)code.size())]),
                         s.indent + CodeLine());
            break;
        default:
            if (code.size() >= 2)
                lines.erase(lines.begin() + (long)code[(size_t)Pick((int)code.size())]);
            break;
        }
        return lines;
    }

    // One page at rel: its segments in order.
    std::vector<Segment> Page(const std::vector<GenScript>& scripts, const std::string& rel)
    {
        std::vector<Segment> segs;
        auto keep = [&](const std::string& bytes) {
            if (!segs.empty() && segs.back().keep)
                segs.back().bytes += bytes;
            else
                segs.push_back(Segment{bytes, true});
        };
        for (int n = 1 + Pick(10); n > 0; --n) {
            if (Chance(40)) {
                keep(TextLine() + "\n");
                continue;
            }
            const GenScript& s = scripts[(size_t)Pick((int)scripts.size())];
            const int nKind = Pick(100);
            std::string block;
            if (nKind < 35) {
                block = Expanded(s.text, rel);
            } else if (nKind < 45) {
                block = Expanded(s.text, std::string(kFolders[Pick(3)]) + "x.html");
            } else {
                std::vector<std::string> lines;
                if (nKind < 60)
                    lines = Edited(s);
                else if (nKind < 80)
                    for (int i = Pick(5); i > 0; --i)
                        lines.push_back(CodeLine());
                else if (Chance(30))
                    lines.push_back(Chance(50) ? "" : "  ");
                block = s.begin + (Chance(15) ? " " : "") + "\n";
                for (const std::string& l : lines)
                    block += l + "\n";
                // Text before the end mark is the block's own.
                block += (Chance(30) ? s.indent : Chance(10) ? "x(); " : "") + s.end;
            }
            static const char* const before[] = {"", "", "  ", "\t", "<td>cell</td> "};
            keep(before[Pick(5)]);
            // After an end mark found anywhere, any text; after one that
            // ends its line, blanks, or now and then text, which hides it:
            // the block is then not closed there, so even an exact copy may
            // change, and what follows must stay all the same.
            const bool bAnywhere = s.file.size() >= s.end.size() &&
                                   s.file.compare(s.file.size() - s.end.size(), s.end.size(), s.end) == 0;
            const bool bTail = Chance(bAnywhere ? 40 : 5);
            segs.push_back(Segment{block, nKind < 35 && (bAnywhere || !bTail)});
            keep(std::string(bTail ? " <b>tail</b>" : Chance(20) ? " \t" : "") + "\n");
        }
        return segs;
    }

    // The page's bytes: its line ends, a byte-order mark, no last line break.
    std::string Bytes(const std::vector<Segment>& segs)
    {
        std::string text;
        for (const Segment& s : segs)
            text += s.bytes;
        const int nMode = Pick(3); // LF, CR LF, mixed
        std::string out = Chance(10) ? "\xEF\xBB\xBF" : "";
        for (char c : text) {
            if (c == '\n' && (nMode == 1 || (nMode == 2 && Chance(50))))
                out += '\r';
            out += c;
        }
        if (Chance(20) && !out.empty() && out.back() == '\n') {
            out.pop_back();
            if (!out.empty() && out.back() == '\r')
                out.pop_back();
        }
        return out;
    }

private:
    std::mt19937 m_rng;
};

std::string Lf(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out += bytes[i];
    return out;
}

// The page text kept in order: each run of kept segments is found after
// the one before it, the first at the start, the last at the end (a page
// without its last line break may have lost only that break, as it was).
bool Kept(const std::vector<Segment>& segs, const std::string& before, const std::string& after,
          std::string& why)
{
    std::string out = Lf(after);
    size_t pos = 0;
    const bool bBom = Lf(before).compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bBom) {
        if (out.compare(0, 3, "\xEF\xBB\xBF") != 0) {
            why = "the byte-order mark is gone";
            return false;
        }
        pos = 3;
    }
    // The page as made, against its bytes: whether its last line break was left out.
    std::string made;
    for (const Segment& s : segs)
        made += s.bytes;
    const bool bNoBreak = Lf(before).size() - (bBom ? 3 : 0) + 1 == made.size();
    for (size_t i = 0; i < segs.size(); ++i) {
        if (!segs[i].keep)
            continue;
        std::string run = segs[i].bytes;
        if (i + 1 == segs.size() && bNoBreak && !run.empty() && run.back() == '\n')
            run.pop_back();
        size_t at = out.find(run, pos);
        if (i == 0 && at != pos)
            at = std::string::npos;
        if (i + 1 == segs.size())
            at = out.size() >= pos + run.size() && out.compare(out.size() - run.size(), run.size(), run) == 0
                     ? out.size() - run.size()
                     : std::string::npos;
        if (at == std::string::npos) {
            why = "page text lost: \"" + run + "\"";
            return false;
        }
        pos = at + run.size();
    }
    return true;
}

class PageTextPropertyTest : public ::testing::Test {
protected:
    static unsigned long Env(const char* name, unsigned long fallback)
    {
        const char* p = std::getenv(name);
        return p && *p ? std::strtoul(p, nullptr, 10) : fallback;
    }
};

TEST_F(PageTextPropertyTest, NoPageTextIsLostAndASecondRunChangesNothing)
{
    const int nTrees = (int)Env("FUZZ_TREES", 300);
    const unsigned seed = (unsigned)Env("FUZZ_SEED", 20270102);
    std::cout << "trees " << nTrees << " from seed " << seed << "\n";
    CWinApp app("MosaikerPropertyTest");
    int nFailed = 0, nBlocks = 0, nPagesChanged = 0;
    for (int t = 0; t < nTrees && nFailed < 10; ++t) {
        const unsigned treeSeed = seed + (unsigned)t;
        Generator gen(treeSeed);
        TempDir dir;
        AfxSetDataFolder((dir / "data").c_str());
        CDataObj data;
        data.m_strFolder = (dir / "site/").c_str();
        data.m_strExtensions = "html";
        data.m_bIncludeSubfolders = 1;
        data.m_nKeepRuns = 0;
        data.m_nUnlikeRule = gen.Chance(50) ? CDataObj::UNLIKE_REPLACE : CDataObj::UNLIKE_LEAVE;
        const int nWorkers = gen.Chance(50) ? 1 : 4;
        data.m_nWorkers = nWorkers;

        std::vector<GenScript> scripts;
        fs::create_directories(dir / "scripts");
        for (int i = 0, n = 2 + gen.Pick(4); i < n; ++i) {
            scripts.push_back(gen.Script(i));
            WriteFileBytes(dir / ("scripts/" + scripts.back().name), scripts.back().file);
            CSctipt entry;
            ASSERT_TRUE(data.ReadScriptEntry((dir / ("scripts/" + scripts.back().name)).c_str(), entry))
                << scripts.back().file;
            data.m_scripts.Add(entry);
        }
        struct PageCase {
            std::string rel;
            std::vector<Segment> segs;
            std::string before;
        };
        std::vector<PageCase> pages;
        for (int i = 0, n = 1 + gen.Pick(4); i < n; ++i) {
            PageCase p;
            p.rel = std::string(kFolders[i % 3]) + "p" + std::to_string(i) + ".html";
            p.segs = gen.Page(scripts, p.rel);
            p.before = gen.Bytes(p.segs);
            fs::create_directories(fs::path(dir / ("site/" + p.rel)).parent_path());
            WriteFileBytes(dir / ("site/" + p.rel), p.before);
            pages.push_back(p);
            for (const Segment& s : p.segs)
                nBlocks += s.keep ? 0 : 1;
        }

        std::string why;
        data.Update();
        std::map<std::string, std::string> once;
        for (const PageCase& p : pages) {
            once[p.rel] = ReadFileBytes(dir / ("site/" + p.rel));
            nPagesChanged += once[p.rel] != p.before;
            if (why.empty() && !Kept(p.segs, p.before, once[p.rel], why))
                why = p.rel + ": " + why;
        }
        data.Update();
        for (const PageCase& p : pages)
            if (why.empty() && ReadFileBytes(dir / ("site/" + p.rel)) != once[p.rel])
                why = p.rel + ": the second run changed it";
        AfxSetDataFolder(nullptr);
        if (why.empty())
            continue;

        // Kept for a look: the scripts, each page before and after the first run.
        ++nFailed;
        std::string keep =
            std::string(MOSAIKER_BINARY_DIR) + "/fuzz-failures/tree-" + std::to_string(treeSeed);
        fs::remove_all(keep);
        fs::create_directories(keep);
        fs::copy(dir / "scripts", keep + "/scripts", fs::copy_options::recursive);
        for (const PageCase& p : pages) {
            fs::create_directories(fs::path(keep + "/before/" + p.rel).parent_path());
            fs::create_directories(fs::path(keep + "/after/" + p.rel).parent_path());
            WriteFileBytes(keep + "/before/" + p.rel, p.before);
            WriteFileBytes(keep + "/after/" + p.rel, once[p.rel]);
        }
        WriteFileBytes(
            keep + "/run.txt", std::string("unlike blocks ") +
                                   (data.m_nUnlikeRule == CDataObj::UNLIKE_REPLACE ? "replaced" : "left") +
                                   ", " + std::to_string(nWorkers) + " workers, scripts in list order:" +
                                   [&] {
                                       std::string names;
                                       for (const GenScript& s : scripts)
                                           names += " " + s.name;
                                       return names;
                                   }() +
                                   "\n" + why + "\n");
        ADD_FAILURE() << "tree " << treeSeed << ": " << why << " (kept in " << keep << ")";
    }
    std::cout << nBlocks << " blocks, " << nPagesChanged << " pages changed by the first run\n";
    // The trees did hold blocks that changed.
    EXPECT_GT(nPagesChanged, nTrees / 4);
}

} // namespace
