// The update run on the shared corpus of real hand-written pages, through
// the file updater and the disk: every script registered at once, three
// updates in a row, the second and third changing no byte and writing no
// page; the first run's figures are those of the block rules applied in
// memory (BlocksCorpus_test.cpp).
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

#include "BlocksTest.h"
#include "DataFolder.h"
#include "DataObj.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = MOSAIKER_SOURCE_DIR "/tests/data/corpus/wordsandbuttons/";

struct PageState {
    std::string bytes;
    long long mtimeNs = 0;
};
typedef std::map<std::string, PageState> SiteState;

SiteState Snapshot(const std::string& site)
{
    SiteState state;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(site)) {
        if (!e.is_regular_file())
            continue;
        struct stat st;
        stat(e.path().c_str(), &st);
        state[e.path().string()] = {ReadFileBytes(e.path().string()),
                                    (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return state;
}

// What the first run of the six scripts does: the pages with edited copies,
// and the site's other inline scripts.
const int kPagesChanged = 27;
const int kUnlike = 474;

class UpdateCorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pages are copied without their modes: the corpus may be read-only.
        fs::copy(kCorpus + "site", dir / "site", fs::copy_options::recursive);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir / "site"))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
        for (const fs::directory_entry& e : fs::directory_iterator(kCorpus + "scripts"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        AfxSetDataFolder((dir / "data").c_str());
        data.m_strFolder = (dir / "site/").c_str();
        data.m_strExtensions = "html";
        data.m_bIncludeSubfolders = 1;
        data.m_nUnlikeRule = CDataObj::UNLIKE_LEAVE;
    }
    void TearDown() override { AfxSetDataFolder(nullptr); }

    // Registers the script file as the Scripts page would; FALSE when its
    // marks cannot be read.
    BOOL Register(const std::string& path)
    {
        CSctipt entry;
        if (!data.ReadScriptEntry(path.c_str(), entry))
            return FALSE;
        data.m_scripts.Add(entry);
        return TRUE;
    }

    struct Figures {
        int pagesChanged = 0;
        int blocksUnlike = 0;
    };
    // Three updates; the figures of the first. The second and third change
    // no page's bytes or time.
    Figures ThreeRuns()
    {
        Figures first;
        SiteState before = Snapshot(dir / "site");
        EXPECT_EQ(246u, before.size());
        data.Update();
        first.blocksUnlike = data.m_summary.nUnlikeBlocks;
        SiteState once = Snapshot(dir / "site");
        for (const auto& page : once)
            first.pagesChanged += page.second.bytes != before[page.first].bytes;
        for (int run = 2; run <= 3; ++run) {
            data.Update();
            SiteState now = Snapshot(dir / "site");
            int nChanged = 0, nWritten = 0;
            for (const auto& page : now) {
                nChanged += page.second.bytes != once[page.first].bytes;
                nWritten += page.second.mtimeNs != once[page.first].mtimeNs;
            }
            EXPECT_EQ(0, nChanged) << "run " << run;
            EXPECT_EQ(0, nWritten) << "run " << run;
            EXPECT_EQ(first.blocksUnlike, data.m_summary.nUnlikeBlocks) << "run " << run;
        }
        std::cout << "first run: " << first.pagesChanged << " pages changed, " << first.blocksUnlike
                  << " blocks left unlike\n";
        return first;
    }

    TempDir dir;
    CWinApp app{"MosaikerCorpusTest"};
    CDataObj data;
    std::vector<std::string> names;
};

// The six pasted scripts as they were cut out of the pages, tags indented,
// five of them beginning and ending with the lines nearly every inline script
// of the site has: each block goes to the script it is like, the rest are
// left; every page keeps its line ends.
TEST_F(UpdateCorpusTest, TheSixScriptsAsCutOutThreeTimes)
{
    for (const std::string& name : names)
        ASSERT_TRUE(Register(kCorpus + "scripts/" + name)) << name;
    Figures first = ThreeRuns();
    EXPECT_EQ(kPagesChanged, first.pagesChanged);
    EXPECT_EQ(kUnlike, first.blocksUnlike);
}

} // namespace
