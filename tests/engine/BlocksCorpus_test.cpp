// The block rules on the shared corpus of real hand-written pages: every
// script registered at once, three updates in a row (in memory), the second
// and third changing nothing, and each known pasted block found as its own.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "BlocksTest.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = MOSAIKER_SOURCE_DIR "/../shared/corpus/wordsandbuttons/";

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
    void SetUp() override
    {
        if (!fs::is_directory(kCorpus + "site"))
            GTEST_SKIP() << "no shared corpus at " << kCorpus;
    }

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

TEST_F(BlocksCorpusTest, EveryScriptWithMarksThreeTimes)
{
    std::vector<TestScript> scripts;
    for (const std::string& name : ScriptFiles()) {
        TestScript s = MakeScript(name, ReadFileBytes(kCorpus + "scripts/" + name));
        if (!s.shape.m_strBeginMark.IsEmpty() && !s.shape.m_strEndMark.IsEmpty())
            scripts.push_back(s);
    }
    ASSERT_EQ(1u, scripts.size()); // only mesh-distance-fn.js has its tags at the margin
    std::map<std::string, CPageBlocks> found;
    std::vector<RunFigures> runs = ThreeRuns(scripts, found);
    EXPECT_EQ(5, runs[0].pagesChanged);
    EXPECT_EQ(5, runs[0].blocksReplaced);
    EXPECT_EQ(0, runs[0].blocksUnlike);
    EXPECT_EQ(0, runs[1].pagesChanged);
    EXPECT_EQ(0, runs[2].pagesChanged);
}

// The site's six pasted scripts, their tag lines moved to the margin so they
// have marks: five of them begin and end with the same lines, which every
// inline script of the site holds too. Each block goes to the script it is
// like; the other scripts of the pages are left as they are.
TEST_F(BlocksCorpusTest, FlushLeftCopiesOfTheSixScriptsThreeTimes)
{
    std::vector<TestScript> scripts;
    std::vector<std::string> names = ScriptFiles();
    for (const std::string& name : names)
        scripts.push_back(MakeScript(name, FlushLeft(ReadFileBytes(kCorpus + "scripts/" + name))));
    std::map<std::string, CPageBlocks> found;
    std::vector<RunFigures> runs = ThreeRuns(scripts, found);

    // Every occurrence the corpus lists is a block of its own script.
    std::ifstream tsv(kCorpus + "BLOCKS.tsv");
    std::string line;
    std::getline(tsv, line);
    int nListed = 0;
    while (std::getline(tsv, line)) {
        std::istringstream row(line);
        std::string page, script, begin, end;
        std::getline(row, page, '\t');
        std::getline(row, script, '\t');
        std::getline(row, begin, '\t');
        std::getline(row, end, '\t');
        SCOPED_TRACE(page + " " + script);
        int nEntry = (int)(std::find(names.begin(), names.end(), script) - names.begin());
        bool bFound = false;
        for (const CFoundBlock& b : found[page].m_blocks)
            bFound = bFound || (b.m_nBeginLine == std::stoi(begin) && b.m_nEndLine == std::stoi(end) &&
                                b.m_nOwner == nEntry);
        EXPECT_TRUE(bFound) << Describe(found[page], names);
        ++nListed;
    }
    EXPECT_EQ(65, nListed);
    // Besides those: edited and longer copies of the same code, small blocks
    // that hold a small script's line among others, and empty script
    // elements, which any candidate fills, so the first in the list does.
    EXPECT_EQ(82, runs[0].pagesChanged);
    EXPECT_EQ(94, runs[0].blocksReplaced);
    EXPECT_EQ(470, runs[0].blocksUnlike);
    EXPECT_EQ(0, runs[1].pagesChanged);
    EXPECT_EQ(0, runs[2].pagesChanged);
}

} // namespace
