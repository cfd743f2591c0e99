// The disk sink: the text of a page turned into its bytes as its line ends
// say, those bytes' digest and size shown to the keeper before the renames,
// and the outcome of each page of a batch.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Error.h"
#include "SaveSink.h"
#include "TestUtil.h"

namespace {

// Records what it is shown: each target's text then, and whether the digest
// and size it got are those of want (the bytes the page is to hold).
struct RecordingKeeper : CSaveKeeper {
    std::vector<std::string> wants; // by the order of the pages shown
    std::vector<std::string> seen;
    int nWithhold = -1; // the page withheld, -1 for none
    void BeforeReplace(CSaveItem* const* items, int nItems) override
    {
        for (int i = 0; i < nItems; ++i) {
            const std::string& want = wants.at(seen.size());
            CSha256 sha;
            sha.Add(want.data(), want.size());
            BYTE digest[CSha256::kSize];
            EXPECT_TRUE(sha.Final(digest));
            bool bSame = items[i]->m_bDigest && items[i]->m_nSize == (long long)want.size() &&
                         std::memcmp(items[i]->m_digest, digest, sizeof digest) == 0;
            seen.push_back(ReadFileBytes(items[i]->m_pFile->GetTarget().str()) + (bSame ? "" : " (digest?)"));
            if (i == nWithhold)
                items[i]->m_pFile->Withhold(ERROR_DISK_FULL);
        }
    }
};

class SaveSinkTest : public ::testing::Test {
protected:
    // Gives the page at path its text in pieces, with the line end given.
    void Give(const std::string& path, AfxLineEnd lineEnd, const std::vector<std::string>& pieces,
              BOOL bComplete = TRUE)
    {
        WriteFileBytes(path, "old\n");
        CPageFile page;
        page.m_strPath = path.c_str();
        ASSERT_TRUE(sink.Prepare(page));
        sink.m_lineEnd = lineEnd;
        ASSERT_TRUE(sink.Begin(page));
        for (const std::string& piece : pieces)
            ASSERT_TRUE(sink.Write(piece.data(), piece.size()));
        EXPECT_EQ(bComplete, sink.End(bComplete));
    }

    TempDir dir;
    CSaveSink sink;
    RecordingKeeper keeper;
};

// One batch of pages, one after another through the same sink: each "\n"
// becomes CR LF unless the page keeps LF, where a CR of the text before it
// (in the same write, the write before, or the piece before within a long
// write) makes it CR LF all the same; another page's last byte counts for
// nothing.
TEST_F(SaveSinkTest, TheTextBecomesThePagesBytesAndTheKeeperGetsTheirDigest)
{
    const std::string longRun(32 * 1024 - 1, 'x');
    const struct {
        const char* name;
        AfxLineEnd lineEnd;
        std::vector<std::string> pieces;
        std::string bytes;
    } rows[] = {
        {"CR LF unless set", AFX_LINE_END_CRLF, {"new\n", "text"}, "new\r\ntext"},
        {"LF kept", AFX_LINE_END_LF, {"a\nb\n"}, "a\nb\n"},
        {"a CR before LF in the write before", AFX_LINE_END_LF, {"a\r", "\nb\r"}, "a\r\r\nb\r"},
        {"LF after another page's CR", AFX_LINE_END_LF, {"\nz"}, "\nz"},
        {"a CR before LF in the piece before", AFX_LINE_END_LF, {longRun + "\r\ny"}, longRun + "\r\r\ny"},
        {"empty", AFX_LINE_END_CRLF, {}, ""},
    };
    sink.SetKeeper(&keeper);
    std::vector<std::string> olds;
    int i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Give(dir / ("page" + std::to_string(i++) + ".html"), row.lineEnd, row.pieces);
        keeper.wants.push_back(row.bytes);
        olds.push_back("old\n");
    }
    std::vector<CPageOutcome> outcomes;
    sink.Commit(outcomes);
    EXPECT_EQ(olds, keeper.seen) << "each page still old, its digest and size those of its new bytes";
    ASSERT_EQ(sizeof rows / sizeof rows[0], outcomes.size());
    i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UPDATE_OK, outcomes[(size_t)i].m_failure);
        EXPECT_EQ(row.bytes, ReadFileBytes(dir / ("page" + std::to_string(i++) + ".html")));
    }
}

// A page the keeper withholds stays old and fails as not kept; one whose
// text was not complete is dropped before the batch; the others land.
TEST_F(SaveSinkTest, APageWithheldOrIncompleteStaysAsItWas)
{
    sink.SetKeeper(&keeper);
    keeper.nWithhold = 1;
    Give(dir / "a.html", AFX_LINE_END_CRLF, {"new a\n"});
    Give(dir / "b.html", AFX_LINE_END_CRLF, {"new b\n"});
    Give(dir / "c.html", AFX_LINE_END_CRLF, {"half of c"}, FALSE);
    Give(dir / "d.html", AFX_LINE_END_CRLF, {"new d\n"});
    keeper.wants = {"new a\r\n", "new b\r\n", "new d\r\n"};
    std::vector<CPageOutcome> outcomes;
    sink.Commit(outcomes);
    EXPECT_EQ((std::vector<std::string>{"old\n", "old\n", "old\n"}), keeper.seen);
    ASSERT_EQ(3u, outcomes.size());
    EXPECT_EQ(UPDATE_OK, outcomes[0].m_failure);
    EXPECT_EQ(UPDATE_FAIL_NOT_KEPT, outcomes[1].m_failure);
    EXPECT_EQ((DWORD)ERROR_DISK_FULL, outcomes[1].m_dwError);
    EXPECT_EQ(UPDATE_OK, outcomes[2].m_failure);
    EXPECT_EQ("new a\r\n", ReadFileBytes(dir / "a.html"));
    EXPECT_EQ("old\n", ReadFileBytes(dir / "b.html"));
    EXPECT_EQ("old\n", ReadFileBytes(dir / "c.html"));
    EXPECT_EQ("new d\r\n", ReadFileBytes(dir / "d.html"));
    EXPECT_EQ("a.html b.html c.html d.html", ListFolder(dir.path()));

    // The batch is spent: the next Commit has nothing to put in place.
    outcomes.clear();
    sink.Commit(outcomes);
    EXPECT_TRUE(outcomes.empty());
}

} // namespace
