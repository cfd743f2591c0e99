// The preview of a page: its bytes against what the update would write, in
// one pass over the page, read through the same streams as the update, so
// the same faults reach it.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "Fault.h"
#include "FileUpdater.h"
#include "PreviewSink.h"
#include "RewriteOne.h"
#include "TestUtil.h"

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(dir / "a.js", "<a>\nnew\n</a>\n");
        scripts.push_back(CRunScript{dir.path().c_str(), "a.js", "<a>\n", "</a>\n"});
        options.bReplaceUnlike = TRUE; // "old" looks like no script
    }
    void TearDown() override { AfxClearFaults(); }
    int Preview(const std::string& page)
    {
        WriteFileBytes(dir / "p.html", page);
        result = RewriteOne(updater, dir.path(), "p.html", scripts, options, &sink);
        return result.m_outcome.m_failure == UPDATE_OK ? 1 : 0;
    }

    TempDir dir;
    CFileUpdater updater;
    CPreviewSink sink{false};
    CRunScripts scripts;
    CRewriteOptions options;
    CPageResult result;
};

TEST_F(PreviewTest, ChangedWhenTheBytesWouldDiffer)
{
    const std::string block = "<a>\r\nnew\r\n</a>\r\n";
    const std::string lines = [] {
        std::string s;
        for (int i = 0; i < 500; ++i)
            s += "line " + std::to_string(i) + "\r\n";
        return s;
    }();
    const struct {
        const char* name;
        std::string page;
        bool changed;
    } cases[] = {
        {"as the update writes it", lines + block + lines, false},
        {"lone CR and Ctrl+Z, kept as they are", lines + block + "a\rb\x1a\r\nc\r", false},
        {"LF line ends", "<a>\nnew\n</a>\n", true},
        {"an old block", lines + "<a>\r\nold\r\n</a>\r\n" + lines, true},
        {"one LF line far into the page", lines + block + lines + "x\n" + lines, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, Preview(c.page));
        EXPECT_EQ(c.changed, (bool)result.m_bChanged);
        EXPECT_EQ(c.page, ReadFileBytes(dir / "p.html"));
        EXPECT_EQ("a.js p.html", ListFolder(dir.path()));
    }
}

// Opens: the page, then the script; nothing more. Reads: the script (two),
// the page in pass 1 (two), then pass 2 from the stream's buffer.
TEST_F(PreviewTest, FaultsReachThePreviewsReadsAndThePageIsOpenedOnce)
{
    const std::string page = "<a>\r\nold\r\n</a>\r\n";
    const struct {
        const char* name;
        AfxFaultOp op;
        int nth;
        int err;
        UpdateFailure failure;
        DWORD dwError;
    } cases[] = {
        {"the page cannot be opened", AFX_FAULT_OPEN, 1, EACCES, UPDATE_FAIL_SYSTEM, ERROR_ACCESS_DENIED},
        {"the page cannot be read", AFX_FAULT_READ, 3, EIO, UPDATE_FAIL_READ, ERROR_IO_DEVICE},
        {"no third open", AFX_FAULT_OPEN, 3, EACCES, UPDATE_OK, 0},
        {"no fifth read", AFX_FAULT_READ, 5, EIO, UPDATE_OK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AfxClearFaults();
        AfxInjectFault(c.op, c.nth, c.err);
        EXPECT_EQ(c.failure == UPDATE_OK ? 1 : 0, Preview(page));
        EXPECT_EQ(c.failure, result.m_outcome.m_failure);
        EXPECT_EQ(c.dwError, result.m_outcome.m_dwError);
        EXPECT_EQ(c.failure == UPDATE_OK, (bool)result.m_bChanged);
        EXPECT_EQ(page, ReadFileBytes(dir / "p.html"));
    }
}

} // namespace
