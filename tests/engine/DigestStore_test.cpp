// The store of the digests of the texts written: what it keeps, the file it
// keeps them in, and that a damaged file or a failed save loses nothing else.
#include <cerrno>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DigestStore.h"
#include "Fault.h"
#include "TestUtil.h"

namespace {

// n is both the first byte and the line count, so a test can tell digests apart by the count
// alone. The last byte is set as well, so that the file's text shows both ends of the digest in
// their places.
CTextDigest Digest(int n)
{
    CTextDigest d;
    d.m_bytes[0] = (BYTE)n;
    d.m_bytes[31] = 0xab;
    d.m_nLines = n;
    return d;
}

// The line counts of a script's digests, oldest first; empty when the store does not know the
// script, for which Find gives null.
std::vector<int> Kept(const CDigestStore& store, const char* script)
{
    std::vector<int> out;
    if (const std::vector<CTextDigest>* p = store.Find(script))
        for (const CTextDigest& d : *p)
            out.push_back(d.m_nLines);
    return out;
}

class DigestStoreTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves a test early, so a fault still waiting cannot hit the next
    // test.
    void TearDown() override { AfxClearFaults(); }
    std::string File() const { return dir / "script-digests.txt"; }
    TempDir dir;
};

TEST_F(DigestStoreTest, KeepsTheLast16TextsOfEachScript)
{
    CDigestStore store;
    // Only 16 are kept, so 1 to 4 drop out and 5 to 20 stay. Adding 10 again moves it to the end
    // without a second copy, and so pushes nothing out.
    for (int i = 1; i <= 20; ++i)
        store.Add("/site/menu.js", Digest(i));
    // Written again, an older text becomes the newest.
    store.Add("/site/menu.js", Digest(10));
    // A path with blanks: it is the last field of its line, so the blanks need no quoting.
    store.Add("/my site/a b.js", Digest(7));
    const std::vector<int> menu = {5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 10};
    EXPECT_EQ(menu, Kept(store, "/site/menu.js"));
    EXPECT_EQ(nullptr, store.Find("/site/other.js"));

    ASSERT_TRUE(store.Save(File().c_str()));
    std::string text = ReadFileBytes(File());
    // Scripts are written in the order of their paths and not as they were added, and each one's
    // digests oldest first, so that a Load gets the same order back.
    EXPECT_EQ(
        0u, text.find("Mosaiker script digests 1\r\n"
                      "07000000000000000000000000000000000000000000000000000000000000ab 7 /my site/a b.js\r\n"
                      "05000000000000000000000000000000000000000000000000000000000000ab 5 /site/menu.js\r\n"))
        << text;
    CDigestStore loaded;
    EXPECT_TRUE(loaded.Load(File().c_str()));
    EXPECT_EQ(menu, Kept(loaded, "/site/menu.js"));
    EXPECT_EQ(std::vector<int>{7}, Kept(loaded, "/my site/a b.js"));
    // Kept compares line counts only; this compares a whole digest after the way through the file.
    EXPECT_TRUE(loaded.Find("/site/menu.js")->back() == Digest(10));
}

TEST_F(DigestStoreTest, ADamagedOrForeignFileReadsAsEmpty)
{
    const std::string kHeader = "Mosaiker script digests 1\n";
    // 62 zeros and "ab" are the 64 hex digits of a 32-byte digest; the damaged rows vary one field
    // of this line at a time.
    const std::string kGood = std::string(62, '0') + "ab 3 /s.js\n";
    struct Row {
        const char* name;
        std::string text;
        bool ok;
    } rows[] = {
        {"a good file", kHeader + kGood, true},
        {"a good file with CR LF lines",
         "Mosaiker script digests 1\r\n" + std::string(62, '0') + "ab 3 /s.js\r\n", true},
        {"empty", "", false},
        {"another program's file", "[General]\nkey=value\n", false},
        {"another version", "Mosaiker script digests 2\n" + kGood, false},
        {"a digest too short", kHeader + std::string(60, '0') + "ab 3 /s.js\n", false},
        {"not hex", kHeader + std::string(62, 'g') + "ab 3 /s.js\n", false},
        {"no line count", kHeader + std::string(62, '0') + "ab /s.js\n", false},
        {"a line count too large", kHeader + std::string(62, '0') + "ab 99999999999 /s.js\n", false},
        {"no path", kHeader + std::string(62, '0') + "ab 3 \n", false},
        {"cut short", kHeader + kGood + std::string(62, '0') + "ab 3 /t", false},
        {"a line far too long", kHeader + std::string(62, '0') + "ab 3 /" + std::string(5000, 'x') + "\n",
         false},
        {"binary", kHeader + std::string("\0\xff\x01\n", 4), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(File(), row.text);
        CDigestStore store;
        store.Add("/s.js", Digest(1)); // what a Load replaces
        EXPECT_EQ(row.ok, (bool)store.Load(File().c_str()));
        // A refused file leaves the store empty: neither the digest added before the Load nor the
        // good lines ahead of the damage stay. In "cut short" the line for /s.js is whole and is
        // dropped all the same.
        EXPECT_EQ(row.ok ? std::vector<int>{3} : std::vector<int>{}, Kept(store, "/s.js"));
    }
    CDigestStore store;
    // Neither a path with no file nor a folder's path can be read, and both give FALSE, not an
    // empty success.
    EXPECT_FALSE(store.Load((dir / "missing.txt").c_str()));
    EXPECT_FALSE(store.Load(dir.path().c_str()));
}

TEST_F(DigestStoreTest, SavingKeepsWhatAnotherRunSavedMeanwhile)
{
    CDigestStore window, console;
    // There is no file yet, so both stores start empty and the result does not matter.
    window.Load(File().c_str());
    console.Load(File().c_str());
    window.Add("/a.js", Digest(1));
    console.Add("/b.js", Digest(2));
    console.Add("/a.js", Digest(3));
    ASSERT_TRUE(window.Save(File().c_str()));
    // The console loaded before the window saved, so its Save has to read the file again and put
    // its own additions after what is there: /a.js gets 1 from the file, then 3.
    ASSERT_TRUE(console.Save(File().c_str()));
    CDigestStore loaded;
    ASSERT_TRUE(loaded.Load(File().c_str()));
    EXPECT_EQ((std::vector<int>{1, 3}), Kept(loaded, "/a.js"));
    EXPECT_EQ(std::vector<int>{2}, Kept(loaded, "/b.js"));
    // The temporary file of a save must be gone once the save is done.
    EXPECT_EQ("script-digests.txt", ListFolder(dir.path()));
}

// A run adds a digest for every page it writes; what it saves is as if each
// addition were replayed onto the file, the texts written again moving last.
TEST_F(DigestStoreTest, ARunOfManyPagesSavesTheNewestTextsInTheOrderLastWritten)
{
    CDigestStore other, run;
    other.Load(File().c_str());
    run.Load(File().c_str());
    other.Add("/a.js", Digest(100));
    ASSERT_TRUE(other.Save(File().c_str()));
    // Three digests over and over, as when many pages get the same few texts. They must not fill
    // the 16 places with copies.
    for (int page = 0; page < 1000; ++page)
        run.Add("/a.js", Digest(1 + page % 3));
    for (int n = 4; n <= 20; ++n)
        run.Add("/a.js", Digest(n));
    // Moves 6 behind 20. The order is then 100, the digests 1 to 3, 4, 5, 7 to 20, 6: 21 in all,
    // of which the first five drop out, the other run's 100 among them.
    run.Add("/a.js", Digest(6));
    ASSERT_TRUE(run.Save(File().c_str()));
    CDigestStore loaded;
    ASSERT_TRUE(loaded.Load(File().c_str()));
    EXPECT_EQ((std::vector<int>{5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 6}),
              Kept(loaded, "/a.js"));
}

TEST_F(DigestStoreTest, ASaveThatFailsLeavesTheFileAsItWas)
{
    CDigestStore first;
    first.Add("/a.js", Digest(1));
    ASSERT_TRUE(first.Save(File().c_str()));
    const std::string before = ReadFileBytes(File());
    struct Row {
        AfxFaultOp op;
        int err;
    } rows[] = {{AFX_FAULT_OPEN, EACCES},
                {AFX_FAULT_WRITE, ENOSPC},
                {AFX_FAULT_FLUSH, EIO},
                {AFX_FAULT_RENAME, EXDEV}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        CDigestStore store;
        // Loaded before the fault is set, since this Load opens the file too and would use up one
        // of the counted opens.
        store.Load(File().c_str());
        store.Add("/b.js", Digest(2));
        // The first open reads the file as it is now; the second makes the
        // temporary file.
        AfxInjectFault(row.op, row.op == AFX_FAULT_OPEN ? 2 : 1, row.err);
        EXPECT_FALSE(store.Save(File().c_str()));
        // Cleared before the checks, which read files themselves.
        AfxClearFaults();
        EXPECT_EQ(before, ReadFileBytes(File()));
        // A failed save has to remove its temporary file as well, at whichever step it stopped.
        EXPECT_EQ("script-digests.txt", ListFolder(dir.path()));
    }
    // A temporary file left behind by a run that died is not in the way.
    WriteFileBytes(File() + ".tmp", "left over");
    CDigestStore store;
    store.Add("/b.js", Digest(2));
    EXPECT_TRUE(store.Save(File().c_str()));
    // The old file is neither used nor removed, so a save must make its temporary file under a
    // name not yet taken.
    EXPECT_EQ("left over", ReadFileBytes(File() + ".tmp"));
    CDigestStore loaded;
    ASSERT_TRUE(loaded.Load(File().c_str()));
    EXPECT_EQ(std::vector<int>{2}, Kept(loaded, "/b.js"));
}

TEST_F(DigestStoreTest, NothingAddedWritesNothing)
{
    CDigestStore store;
    store.Load(File().c_str());
    // With nothing to add a save succeeds without creating a file.
    EXPECT_TRUE(store.Save(File().c_str()));
    EXPECT_EQ("", ListFolder(dir.path()));
}

TEST_F(DigestStoreTest, TheFileIsInTheDataFolderOfTheProfile)
{
    CWinApp app("Mosaiker");
    app.SetRegistryKey("Local AppWizard-Generated Applications");
    AfxSetDataFolder((dir / "data").c_str());
    CString strPath;
    // TRUE asks for the folder to be made: "data" does not exist before this call and is listed
    // after it.
    EXPECT_TRUE(CDigestStore::DefaultPath(&app, strPath, TRUE));
    // The folder is set for the whole process and not for app, so it is taken back before anything
    // is checked.
    AfxSetDataFolder(nullptr);
    EXPECT_EQ(dir / "data/script-digests.txt", std::string(strPath));
    EXPECT_EQ("data", ListFolder(dir.path()));
    EXPECT_FALSE(CDigestStore::DefaultPath(nullptr, strPath, FALSE));
}

} // namespace
