// The preview of a page: its bytes against what the update would write,
// read through the same streams as the update, so the same faults reach it.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "Fault.h"
#include "FileUpdater.h"
#include "PreviewSink.h"
#include "TestUtil.h"

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(dir / "a.js", "<a>\nnew\n</a>\n");
        scripts.Add(CSctipt("a.js", "<a>\n", "</a>\n", dir.path().c_str()));
        updater.SetPageSink(&sink);
        updater.SetReplaceUnlike(TRUE); // "old" looks like no script
    }
    void TearDown() override
    {
        AfxClearFaults();
        updater.SetPageSink(nullptr);
    }
    int Preview(const std::string& page)
    {
        WriteFileBytes(dir / "p.html", page);
        sink.Reset();
        return updater.UpdateFile(nullptr, (dir / "p.html").c_str(), scripts);
    }

    TempDir dir;
    CFileUpdater updater;
    CPreviewSink sink{false};
    CScriptArray scripts;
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
        EXPECT_EQ(c.changed, sink.m_bChanged);
        EXPECT_EQ(c.page, ReadFileBytes(dir / "p.html"));
        EXPECT_EQ("a.js p.html", ListFolder(dir.path()));
    }
}

// Opens: the page, the script, the page to compare its bytes with the new
// text, then the page again for the preview. Reads: the script (two), the
// page in pass 1 (two), to compare (one: the block differs), then the page
// by the preview (pass 2 reads the small page from the stream's buffer).
TEST_F(PreviewTest, FaultsReachThePreviewsReads)
{
    const std::string page = "<a>\r\nold\r\n</a>\r\n";
    const struct {
        const char* name;
        AfxFaultOp op;
        int nth;
        int err;
        DWORD dwError;
    } cases[] = {
        {"the page cannot be opened to compare", AFX_FAULT_OPEN, 3, EACCES, ERROR_ACCESS_DENIED},
        {"the page cannot be opened for the preview", AFX_FAULT_OPEN, 4, EACCES, ERROR_ACCESS_DENIED},
        {"the page cannot be read to compare", AFX_FAULT_READ, 5, EIO, ERROR_IO_DEVICE},
        {"the page cannot be read for the preview", AFX_FAULT_READ, 6, EIO, ERROR_IO_DEVICE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AfxClearFaults();
        AfxInjectFault(c.op, c.nth, c.err);
        EXPECT_EQ(0, Preview(page));
        EXPECT_EQ(UPDATE_FAIL_READ, updater.m_failure);
        EXPECT_EQ(c.dwError, updater.m_dwLastError);
        EXPECT_EQ(page, ReadFileBytes(dir / "p.html"));
    }
}

} // namespace
