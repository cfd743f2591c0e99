// The block rules on the shared corpus of real hand-written pages: every
// script registered at once, three updates in a row (in memory), the second
// and third changing nothing, and each known pasted block found as its own.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "BlocksTest.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = MOSAIKER_SOURCE_DIR "/tests/data/corpus/wordsandbuttons/";

typedef std::map<std::string, std::string> Site; // page path under site/ -> bytes

Site ReadSite()
{
    Site site;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kCorpus + "site"))
        if (e.is_regular_file() && e.path().extension() == ".html")
            site[e.path().lexically_relative(kCorpus + "site").string()] = ReadFileBytes(e.path().string());
    return site;
}

std::vector<std::string> ScriptFiles()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus + "scripts"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct RunFigures {
    int pagesChanged = 0;
    int blocksReplaced = 0;
    int blocksUnlike = 0;
};

// What the first run does besides the listed copies.
const int kEditedCopies = 27;
const int kPagesWithEditedCopies = 27;
const int kUnlike = 474;

RunFigures Update(Site& site, const std::vector<TestScript>& scripts, CDigestStore& written,
                  std::map<std::string, CPageBlocks>* pFound = nullptr)
{
    RunFigures figures;
    for (auto& page : site) {
        CPageBlocks found;
        std::string after = Rewrite(page.second, scripts, &written, FALSE, &found);
        for (const CFoundBlock& b : found.m_blocks)
            figures.blocksReplaced += b.m_nOwner >= 0 ? 1 : 0;
        figures.blocksUnlike += found.m_nUnlike;
        if (after != page.second) {
            ++figures.pagesChanged;
            page.second = after;
        }
        if (pFound)
            (*pFound)[page.first] = found;
    }
    return figures;
}

class BlocksCorpusTest : public ::testing::Test {
protected:
    // Three updates of the whole site; the figures of each run.
    std::vector<RunFigures> ThreeRuns(const std::vector<TestScript>& scripts,
                                      std::map<std::string, CPageBlocks>& firstFound)
    {
        Site site = ReadSite();
        EXPECT_EQ(246u, site.size());
        CDigestStore written;
        std::vector<RunFigures> runs;
        runs.push_back(Update(site, scripts, written, &firstFound));
        Site once = site;
        runs.push_back(Update(site, scripts, written));
        runs.push_back(Update(site, scripts, written));
        EXPECT_TRUE(once == site) << "the second or third run changed a page";
        for (size_t i = 0; i < runs.size(); ++i)
            std::cout << "run " << i + 1 << ": " << runs[i].pagesChanged << " pages changed, "
                      << runs[i].blocksReplaced << " blocks replaced, " << runs[i].blocksUnlike
                      << " blocks left unlike\n";
        return runs;
    }
};

// The site's six pasted scripts as they were cut out of its pages, tags
// indented: five of them begin and end with the same lines, which nearly
// every inline script of the site holds too. Every listed copy is a block of
// its own script; the site's other scripts are like none of them.
TEST_F(BlocksCorpusTest, TheSixScriptsAsCutOutThreeTimes)
{
    std::vector<TestScript> scripts;
    std::vector<std::string> names = ScriptFiles();
    for (const std::string& name : names)
        scripts.push_back(MakeScript(name, ReadFileBytes(kCorpus + "scripts/" + name)));
    for (const TestScript& s : scripts)
        ASSERT_TRUE(s.shape.m_bText) << s.path;
    std::map<std::string, CPageBlocks> found;
    std::vector<RunFigures> runs = ThreeRuns(scripts, found);

    int nListed = 0;
    for (const CorpusCopy& copy : CorpusCopies(kCorpus)) {
        SCOPED_TRACE(copy.page + " " + copy.script);
        int nEntry = (int)(std::find(names.begin(), names.end(), copy.script) - names.begin());
        bool bFound = false;
        for (const CFoundBlock& b : found[copy.page].m_blocks)
            bFound = bFound || (b.m_nBeginLine == copy.begin && b.m_nEndLine == copy.end &&
                                b.m_nOwner == nEntry && b.m_nScore == 1000);
        EXPECT_TRUE(bFound) << Describe(found[copy.page], names);
        ++nListed;
    }
    EXPECT_EQ(65, nListed);
    // Besides those, blocks like a script by measure are brought up to
    // date; the likeness of each is shown, and of the likest unlike ones.
    std::vector<std::pair<int, std::string>> scored;
    for (const auto& page : found)
        for (const CFoundBlock& b : page.second.m_blocks)
            if (b.m_nScore < 1000 && b.m_nScore >= 400)
                scored.emplace_back(b.m_nScore, page.first + ":" + std::to_string(b.m_nBeginLine) + " " +
                                                    names[(size_t)b.m_nLikest] +
                                                    (b.m_bUnlike ? " (unlike)" : ""));
    std::sort(scored.rbegin(), scored.rend());
    for (const auto& s : scored)
        std::cout << s.first << " " << s.second << "\n";
    EXPECT_EQ(kEditedCopies, runs[0].blocksReplaced - nListed);
    EXPECT_EQ(kPagesWithEditedCopies, runs[0].pagesChanged);
    EXPECT_EQ(kUnlike, runs[0].blocksUnlike);
    EXPECT_EQ(0, runs[1].pagesChanged);
    EXPECT_EQ(0, runs[2].pagesChanged);
}

// An edit of the one-line script reaches every page that holds a copy of it
// on the first run, with nothing known of texts written before.
TEST_F(BlocksCorpusTest, AnEditedOneLineScriptReachesEveryCopy)
{
    std::string edited = ReadFileBytes(kCorpus + "scripts/colorize-code1.js");
    const std::string from = "innerHTML = colorized(";
    edited.replace(edited.find(from), from.size(), "innerHTML = colorized_code(");
    const std::string inner =
        edited.substr(edited.find('\n') + 1, edited.find('\n', edited.find('\n') + 1) - edited.find('\n'));
    std::vector<TestScript> scripts = {MakeScript("colorize-code1.js", edited)};
    Site site = ReadSite();
    CDigestStore empty;
    int nCopies = 0;
    for (const CorpusCopy& copy : CorpusCopies(kCorpus)) {
        if (copy.script != "colorize-code1.js")
            continue;
        SCOPED_TRACE(copy.page);
        ++nCopies;
        std::istringstream after(Rewrite(site[copy.page], scripts, &empty));
        std::string line;
        for (int n = 0; n <= copy.begin; ++n)
            std::getline(after, line);
        EXPECT_EQ(inner, line + "\n");
    }
    EXPECT_EQ(12, nCopies);
}

} // namespace
