// Saves committed as a batch: every text synced before the first rename,
// each folder synced once after the renames, and a keeper shown the batch,
// each file with its new text's digest and size, while every target still
// holds its old text.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Error.h"
#include "Fault.h"
#include "SaveBatch.h"
#include "TestUtil.h"

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SaveBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxClearFaults();
        WriteFileBytes(Path("page.html"), "old\n");
    }
    void TearDown() override { AfxClearFaults(); }
    std::string Path(const std::string& name) const { return dir / name; }
    // A save of path holding bytes, opened and written (and finished with bFinish).
    static std::unique_ptr<CSaveFile> Written(const std::string& path, const std::string& bytes,
                                              bool bFinish = true)
    {
        std::unique_ptr<CSaveFile> pFile(new CSaveFile);
        EXPECT_TRUE(pFile->SetFileName(path.c_str()));
        EXPECT_TRUE(pFile->Open());
        EXPECT_TRUE(pFile->WriteBytes(bytes.data(), bytes.size()));
        if (bFinish) {
            EXPECT_TRUE(pFile->Finish());
        }
        return pFile;
    }

    TempDir dir;
};

// Several files committed together: every text is synced before the first
// rename, and each folder is synced once after the renames.
TEST_F(SaveBatchTest, CommitAllSyncsEveryTextThenEachFolderOnce)
{
    mkdir(Path("b").c_str(), 0755);
    const std::string paths[] = {Path("page.html"), Path("b/one.html"), Path("two.htm")};
    // Syncs: the three texts, then the folders in the order of their first file.
    const struct {
        const char* name;
        int nth;
        SaveError errors[3];
        const char* texts[3];
    } cases[] = {
        {"second text", 2, {SAVE_OK, SAVE_SYSTEM, SAVE_OK}, {"new\r\n", "old\n", "new\r\n"}},
        {"first folder", 4, {SAVE_NOT_DURABLE, SAVE_OK, SAVE_NOT_DURABLE}, {"new\r\n", "new\r\n", "new\r\n"}},
        {"second folder", 5, {SAVE_OK, SAVE_NOT_DURABLE, SAVE_OK}, {"new\r\n", "new\r\n", "new\r\n"}},
        {"none left", 6, {SAVE_OK, SAVE_OK, SAVE_OK}, {"new\r\n", "new\r\n", "new\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& p : paths)
            WriteFileBytes(p, "old\n");
        CSaveBatch batch;
        for (const std::string& p : paths)
            batch.Add(Written(p, "new\r\n"), nullptr, 5);
        AfxClearFaults();
        AfxInjectFault(AFX_FAULT_SYNC, c.nth, EIO);
        batch.CommitAll();
        ASSERT_EQ(3, batch.GetCount());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.errors[i], batch.GetFile(i).GetError()) << paths[i];
            EXPECT_EQ(c.texts[i], ReadFileBytes(paths[i])) << paths[i];
        }
        EXPECT_EQ("b page.html two.htm", ListFolder(dir.path()));
        EXPECT_EQ("one.html", ListFolder(Path("b")));
    }
}

// A keeper is shown a batch when every new text is on disk and every target
// still holds its old one, each file with the digest and size it was added
// with, and told again once they are renamed; a file it withholds leaves its
// target as it was, and one never finished is neither shown nor renamed.
TEST_F(SaveBatchTest, AKeeperSeesTheBatchBeforeTheRenamesAndMayWithholdAFile)
{
    struct Keeper : CSaveKeeper {
        std::vector<std::string> seen; // each target's text then, its digest's first byte and its size
        void BeforeReplace(CSaveItem* const* items, int nItems) override
        {
            for (int i = 0; i < nItems; ++i) {
                const CSaveItem& item = *items[i];
                seen.push_back(ReadFileBytes(item.m_pFile->GetTarget().str()) + "|" +
                               (item.m_bDigest ? std::to_string(item.m_digest[0]) : "none") + "|" +
                               std::to_string(item.m_nSize));
            }
            items[1]->m_pFile->Withhold(ERROR_DISK_FULL);
        }
        void AfterReplace(CSaveItem* const*, int) override { after.push_back(ReadFileBytes(target)); }
        std::string target;
        std::vector<std::string> after; // the first target's text once the renames are done
    } keeper;
    keeper.target = Path("page.html");
    WriteFileBytes(Path("b.html"), "old b\n");
    WriteFileBytes(Path("c.html"), "old c\n");
    WriteFileBytes(Path("d.html"), "old d\n");
    const std::string bytes("\0\r\n\n\x1a", 5);
    BYTE digests[3][CSha256::kSize] = {{7}, {8}, {9}};
    CSaveBatch batch;
    batch.Add(Written(Path("page.html"), "new\r\n"), digests[0], 5);
    batch.Add(Written(Path("b.html"), "new b\r\n"), digests[1], 7);
    // Bytes as they are, with permission bits of their own.
    std::unique_ptr<CSaveFile> pC = Written(Path("c.html"), bytes, false);
    pC->SetMode(0604);
    ASSERT_TRUE(pC->Finish());
    batch.Add(std::move(pC), nullptr, 5);
    batch.Add(Written(Path("d.html"), "unfinished\r\n", false), digests[2], 12);
    batch.CommitAll(&keeper);

    EXPECT_EQ((std::vector<std::string>{"old\n|7|5", "old b\n|8|7", "old c\n|none|5"}), keeper.seen);
    EXPECT_EQ((std::vector<std::string>{"new\r\n"}), keeper.after) << "told once, after the renames";
    EXPECT_EQ(SAVE_OK, batch.GetFile(0).GetError());
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ(SAVE_WITHHELD, batch.GetFile(1).GetError());
    EXPECT_EQ((DWORD)ERROR_DISK_FULL, batch.GetFile(1).GetSystemError());
    EXPECT_EQ("old b\n", ReadFileBytes(Path("b.html")));
    EXPECT_EQ(bytes, ReadFileBytes(Path("c.html")));
    EXPECT_EQ(0604u, ModeOf(Path("c.html")));
    EXPECT_FALSE(batch.GetFile(3).IsCommitted());
    EXPECT_EQ("old d\n", ReadFileBytes(Path("d.html")));
    batch.Clear();
    EXPECT_EQ(0, batch.GetCount());
    EXPECT_EQ("b.html c.html d.html page.html", ListFolder(dir.path())) << "no temporary file left";
}

} // namespace
