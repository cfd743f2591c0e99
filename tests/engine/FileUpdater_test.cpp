// The rewrite of one page: marks, blocks, and what is left on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "Fault.h"
#include "FileUpdater.h"
#include "PagePool.h"
#include "RewriteOne.h"
#include "TestUtil.h"

namespace {

class FileUpdaterTest : public ::testing::Test {
protected:
    // The pages' blocks hold stand-in texts ("old") that look like none of
    // the scripts; these cases are about the rewrite, so they are replaced.
    FileUpdaterTest() { options.bReplaceUnlike = TRUE; }
    void TearDown() override { AfxClearFaults(); }

    // Writes a script file and registers it with the marks the reader finds.
    void AddScript(const std::string& name, const std::string& text)
    {
        WriteFileBytes(dir / name, text);
        char begin[256], end[256];
        ASSERT_EQ(1, updater.ReadMarks((dir / name).c_str(), begin, 256, end, 256)) << name;
        scripts.push_back(CRunScript{dir.path().c_str(), name.c_str(), begin, end});
    }

    // Updates page.html holding pageText; returns the result.
    int Update(const std::string& pageText, const std::string& name = "page.html")
    {
        WriteFileBytes(dir / name, pageText);
        return UpdateAgain(name);
    }
    int UpdateAgain(const std::string& name = "page.html")
    {
        result = RewriteOne(updater, dir.path(), name, scripts, options);
        return result.m_outcome.m_failure == UPDATE_OK ? 1 : 0;
    }
    std::string Page(const std::string& name = "page.html") { return ReadFileBytes(dir / name); }
    std::vector<std::string> Reported()
    {
        std::vector<std::string> out;
        for (const CString& strLine : result.m_lines)
            out.push_back((LPCTSTR)strLine);
        return out;
    }
    std::string Path(const std::string& name) { return dir / name; }
    static void SetOption(BOOL& bOption, BOOL bValue) { bOption = bValue; }

    TempDir dir;
    CFileUpdater updater;
    CRunScripts scripts;
    CRewriteOptions options;
    CPageResult result; // the last page's
};

// Scripts used by the block cases. B's end mark has no line break, so it is
// found anywhere in a line.
const char* kScriptA = "<a>\ncode A\n</a>\n";
const char* kScriptB = "<b>\ncode B\n</b>";

TEST_F(FileUpdaterTest, ReadMarksTakesFirstAndLastMarkLine)
{
    struct Row {
        const char* name;
        const char* text;
        int result;
        const char* begin;
        const char* end;
    } rows[] = {
        {"two marks", "<script>\ncode\n</script>\n", 1, "<script>\n", "</script>\n"},
        {"single mark line", "<script>\ncode\n", 0, "<script>\n", ""},
        {"three mark lines", "<a>\n<b>\n<c>\n", 1, "<a>\n", "<c>\n"},
        {"blanks and tabs before a mark are no part of it", " <x>\n<a>\n\t<y>\n</a>\n", 1, "<x>\n", "</a>\n"},
        {"a byte-order mark before the first", "\xEF\xBB\xBF<a>\ncode\n</a>\n", 1, "<a>\n", "</a>\n"},
        {"last line without break", "<a>\ncode\n</a>", 1, "<a>\n", "</a>"},
        {"no mark", "code\n", 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(Path("s.js"), row.text);
        char begin[256], end[256];
        std::memset(begin, 0xFF, sizeof begin);
        std::memset(end, 0xFF, sizeof end);
        EXPECT_EQ(row.result, updater.ReadMarks(Path("s.js").c_str(), begin, 256, end, 256));
        EXPECT_STREQ(row.begin, begin);
        EXPECT_STREQ(row.end, end);
    }
    char begin[256], end[256];
    EXPECT_EQ(0, updater.ReadMarks(Path("missing.js").c_str(), begin, 256, end, 256));
}

TEST_F(FileUpdaterTest, BlocksAreReplacedByTheirScripts)
{
    AddScript("a.js", kScriptA);
    AddScript("b.js", kScriptB);
    const std::string A = "<a>\r\ncode A\r\n</a>\r\n";
    const std::string B = "<b>\r\ncode B\r\n</b>\r\n";
    const std::string a = Path("a.js"), b = Path("b.js");
    struct Row {
        const char* name;
        std::string page;
        int result;
        std::string expected; // empty: the page keeps its bytes
        std::vector<std::string> reported;
    } rows[] = {
        {"one block, LF page comes back CR LF", "x\n<a>\nold\n</a>\ny\n", 1, "x\r\n" + A + "y\r\n", {a}},
        {"CR LF page", "x\r\n<a>\r\nold\r\n</a>\r\ny\r\n", 1, "x\r\n" + A + "y\r\n", {a}},
        {"indentation before the begin mark stays", "  <a>\n  old\n  </a>\nz\n", 1, "  " + A + "z\r\n", {a}},
        {"text before the begin mark stays", "<td>x</td> <a>\nold\n</a>\n", 1, "<td>x</td> " + A, {a}},
        {"a trailing blank after the begin mark", "<a> \nold\n</a>\n", 1, A, {a}},
        {"text after an end mark without break stays",
         "<b>\nold\n</b> tail\nz\n",
         1,
         "<b>\r\ncode B\r\n</b> tail\r\nz\r\n",
         {b}},
        {"text before an end mark: the block is not replaced by likeness",
         "<b>\nold\nx</b> tail\nz\n",
         1,
         "",
         {"line 1: block unlike b.js left unchanged"}},
        {"an end mark at the page's end", "<a>\nold\n</a>", 1, "<a>\r\ncode A\r\n</a>", {a}},
        {"an end mark with blanks after it at the page's end",
         "<a>\nold\n</a> ",
         1,
         "<a>\r\ncode A\r\n</a> ",
         {a}},
        {"unclosed block", "x\n<a>\nold\n", 1, "", {}},
        {"unclosed block after a complete one", "<a>\n1\n</a>\n<a>\n2\n", 1, A + "<a>\r\n2\r\n", {a}},
        {"another script's end mark closes no block", "<a>\nold\n</b>\nz\n", 1, "", {}},
        {"a block may not take a line with a begin mark", "<a>\n<b>\nold\n</a>\nz\n", 1, "", {}},
        {"two blocks of two scripts", "<b>\n1\n</b>\nmid\n<a>\n2\n</a>\n", 1, B + "mid\r\n" + A, {b, a}},
        {"one script twice", "<a>\n1\n</a>\n<a>\n2\n</a>\n", 1, A + A, {a, a}},
        {"a block closes in a line after its begin mark's", "pre\n</a> <a>\npost\n", 1, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, Update(row.page));
        EXPECT_EQ(row.expected.empty() ? row.page : row.expected, Page());
        EXPECT_EQ(row.reported, Reported());
        EXPECT_EQ("a.js b.js page.html", ListFolder(dir.path()));
    }
}

TEST_F(FileUpdaterTest, SecondUpdateChangesNothing)
{
    AddScript("a.js", "// before the block\n<a>\ncode A\n</a>\n\n// after it\n");
    AddScript("b.js", kScriptB);
    ASSERT_EQ(1, Update("x\n<a>\nold\n</a>\n<b>\nold\n</b>\ny\n"));
    const std::string first = Page();
    EXPECT_EQ("x\r\n<a>\r\ncode A\r\n</a>\r\n<b>\r\ncode B\r\n</b>\r\ny\r\n", first);
    ASSERT_EQ(1, UpdateAgain());
    EXPECT_EQ(first, Page());
}

TEST_F(FileUpdaterTest, LongLinesAreReadInPieces)
{
    AddScript("a.js", kScriptA);
    // The mark ends the last piece of a 304-byte line: found, and the
    // line's bytes before it stay.
    std::string found = std::string(300, 'x') + "<a>\nold\n</a>\n";
    EXPECT_EQ(1, Update(found));
    EXPECT_EQ(std::string(300, 'x') + "<a>\r\ncode A\r\n</a>\r\n", Page());
    // The mark straddles the 255-byte boundary: not found, page untouched.
    std::string split = std::string(253, 'x') + "<a>\nold\n</a>\n";
    EXPECT_EQ(1, Update(split));
    EXPECT_EQ(split, Page());
    // Lines outside blocks keep every byte, NUL and Ctrl+Z included.
    std::string odd = std::string("a\0b\x1a\rc", 7) + std::string(600, 'y') + "\n<a>\n</a>\n";
    EXPECT_EQ(1, Update(odd));
    EXPECT_EQ(std::string("a\0b\x1a\rc", 7) + std::string(600, 'y') + "\r\n<a>\r\ncode A\r\n</a>\r\n",
              Page());
}

TEST_F(FileUpdaterTest, MissingScriptKeepsItsBlock)
{
    AddScript("a.js", kScriptA);
    AddScript("b.js", kScriptB);
    unlink(Path("b.js").c_str());
    EXPECT_EQ(0, Update("<a>\nold\n</a>\n<b>\nkeep\n</b>\n"));
    EXPECT_EQ("<a>\r\ncode A\r\n</a>\r\n<b>\r\nkeep\r\n</b>\r\n", Page());
    EXPECT_EQ(std::vector<std::string>{Path("a.js")}, Reported());
    EXPECT_EQ(UPDATE_FAIL_SCRIPT_MISSING, result.m_outcome.m_failure);

    // A script that lost its end mark counts as missing too; with no block
    // replaceable the page is not rewritten at all.
    WriteFileBytes(Path("a.js"), "<a>\nno end\n");
    const std::string page = "<a>\nold\n</a>\n";
    EXPECT_EQ(0, Update(page));
    EXPECT_EQ(page, Page());
    EXPECT_EQ("a.js page.html", ListFolder(dir.path()));
}

TEST_F(FileUpdaterTest, EmptyMarksAreIgnored)
{
    scripts.push_back(CRunScript{dir.path().c_str(), "e.js", "", ""});
    AddScript("a.js", kScriptA);
    EXPECT_EQ(1, Update("x\n<a>\nold\n</a>\n"));
    EXPECT_EQ("x\r\n<a>\r\ncode A\r\n</a>\r\n", Page());
    EXPECT_EQ(std::vector<std::string>{Path("a.js")}, Reported());
}

TEST_F(FileUpdaterTest, ExistingTemporaryNamesSurvive)
{
    AddScript("a.js", kScriptA);
    WriteFileBytes(Path("page.tmp"), "precious");
    WriteFileBytes(Path("page.tmp1"), "precious too");
    // The temporary file is named when it is complete, or, where the file
    // system has no unnamed files, from the start: the same rule either way.
    for (bool bNamed : {false, true}) {
        SCOPED_TRACE(bNamed ? "named" : "unnamed");
        if (bNamed)
            AfxInjectFault(AFX_FAULT_TMPFILE, 1, EOPNOTSUPP);
        EXPECT_EQ(1, Update("<a>\nold\n</a>\n"));
        EXPECT_EQ("<a>\r\ncode A\r\n</a>\r\n", Page());
        EXPECT_EQ("precious", ReadFileBytes(Path("page.tmp")));
        EXPECT_EQ("precious too", ReadFileBytes(Path("page.tmp1")));
        EXPECT_EQ("a.js page.html page.tmp page.tmp1", ListFolder(dir.path()));
    }
}

TEST_F(FileUpdaterTest, PageWithoutBlockIsReadOnceAndNotTouched)
{
    AddScript("a.js", kScriptA);
    const std::string page = "no block\n<a>\n";
    WriteFileBytes(Path("page.html"), page);
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, Path("page.html").c_str(), times, 0));
    // A read-only page without a block is no failure: nothing had to be written.
    chmod(Path("page.html").c_str(), 0444);
    EXPECT_EQ(1, UpdateAgain());
    struct stat st;
    ASSERT_EQ(0, stat(Path("page.html").c_str(), &st));
    EXPECT_EQ(1000000000, st.st_mtim.tv_sec);
    // A page read is not a page used: its access time stays too.
    EXPECT_EQ(1000000000, st.st_atim.tv_sec);
    EXPECT_EQ(page, Page());
}

// A block goes to the script it is like; one like none of its candidates
// keeps its lines, is counted and named in the report, and the page still
// gets its other blocks. Replacing unlike blocks gives them to the
// candidate they are likest.
TEST_F(FileUpdaterTest, BlocksUnlikeTheirScriptAreLeftAndNamed)
{
    AddScript("a.js", "<s>\nmenu();\nmore();\n</s>\n");
    AddScript("b.js", "<s>\nstats();\n</s>\n");
    const std::string page = "<s>\nstats();\n</s>\n<s>\ntracker();\n</s>\n<s>\nmenu();\nmore(1);\n</s>\n";
    const std::string A = "<s>\r\nmenu();\r\nmore();\r\n</s>\r\n", B = "<s>\r\nstats();\r\n</s>\r\n";
    for (BOOL bReplace : {FALSE, TRUE}) {
        SCOPED_TRACE(bReplace ? "unlike blocks replaced" : "unlike blocks left");
        SetOption(options.bReplaceUnlike, bReplace);
        EXPECT_EQ(1, Update(page));
        if (bReplace) {
            EXPECT_EQ(B + B + A, Page());
            EXPECT_EQ((std::vector<std::string>{Path("b.js"), Path("b.js"), Path("a.js")}), Reported());
            EXPECT_TRUE(result.m_unlike.empty());
        } else {
            EXPECT_EQ(B + "<s>\r\ntracker();\r\n</s>\r\n" + A, Page());
            EXPECT_EQ((std::vector<std::string>{Path("b.js"), "line 4: block unlike b.js left unchanged",
                                                Path("a.js")}),
                      Reported());
            ASSERT_EQ(1u, result.m_unlike.size());
            EXPECT_EQ(4, result.m_unlike[0].m_nBeginLine);
            EXPECT_EQ("b.js", std::string(result.m_unlike[0].m_strLikest));
        }
    }
}

// A script whose text holds another entry's end mark, or its own between its
// marks: its block is found again whole, so the page no longer grows.
TEST_F(FileUpdaterTest, TextsHoldingEndMarksAreFoundAgainWhole)
{
    SetOption(options.bReplaceUnlike, FALSE);
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> scripts;
        std::string page;
        std::string once;
    } rows[] = {
        {"another entry's end mark",
         {{"a.js", "<a>\ncode A\n</a>\n"}, {"m.js", "<m>\nmenu();\n</a>\nstill menu();\n</m>\n"}},
         "<m>\n</m>\n<a>\n</a>\n",
         "<m>\r\nmenu();\r\n</a>\r\nstill menu();\r\n</m>\r\n<a>\r\ncode A\r\n</a>\r\n"},
        // Its copy is found whole; an edited one runs past its own end
        // mark and a begin mark, so it is left.
        {"its own end mark twice",
         {{"t.js", "<script>\nvar x = 1;\n</script>\n<script>\nvar y = 2;\n</script>\n"}},
         "<p>\n<script>\nvar x = 1;\n</script>\n<script>\nvar y = 2;\n</script>\n<p>\n"
         "<script>\nvar x = 0;\n</script>\n<script>\nvar y = 2;\n</script>\n</p>\n",
         "<p>\r\n<script>\r\nvar x = 1;\r\n</script>\r\n<script>\r\nvar y = 2;\r\n</script>\r\n<p>\r\n"
         "<script>\r\nvar x = 0;\r\n</script>\r\n<script>\r\nvar y = 2;\r\n</script>\r\n</p>\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripts.clear();
        for (const auto& script : row.scripts)
            AddScript(script.first, script.second);
        EXPECT_EQ(1, Update(row.page));
        EXPECT_EQ(row.once, Page());
        for (int run = 2; run <= 3; ++run) {
            EXPECT_EQ(1, UpdateAgain());
            EXPECT_EQ(row.once, Page()) << "run " << run;
        }
    }
}

// A line that closes one block and opens the next: the first block ends
// with its end mark, which has no line break, the next begins with its begin
// mark, and what stands between them stays, so the line stays one line and
// the next run finds both blocks in it again (w and a share their marks and
// a line: the blank block goes to the first, its text then to w).
TEST_F(FileUpdaterTest, ALineSharedByTwoBlocksStaysShared)
{
    SetOption(options.bReplaceUnlike, FALSE);
    AddScript("w.js", "<a>\ncode A\ncode W\n</a>\n");
    AddScript("b.js", kScriptB); // its end mark has no line break
    AddScript("a.js", kScriptA);
    struct Row {
        const char* name;
        std::string page;
        std::string once;
    } rows[] = {
        {"both replaced", "<b>\n</b><a>\n</a>\n", "<b>\r\ncode B\r\n</b><a>\r\ncode A\r\ncode W\r\n</a>\r\n"},
        {"the block closing there left", "<b>\nother\n</b> x<a>\n</a>\n",
         "<b>\r\nother\r\n</b> x<a>\r\ncode A\r\ncode W\r\n</a>\r\n"},
        {"the block opening there left", "<b>\n</b> x<a>\nother\n</a>\n",
         "<b>\r\ncode B\r\n</b> x<a>\r\nother\r\n</a>\r\n"},
        {"both left", "<b>\nother\n</b> x<a>\nother\n</a>\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(1, Update(row.page));
        const std::string once = row.once.empty() ? row.page : row.once;
        EXPECT_EQ(once, Page());
        for (int run = 2; run <= 3; ++run) {
            EXPECT_EQ(1, UpdateAgain());
            EXPECT_EQ(once, Page()) << "run " << run;
        }
    }
}

// Each page keeps the line end of its first line break, the script's text
// included; off, pages come back with CR LF.
TEST_F(FileUpdaterTest, PagesKeepTheLineEndOfTheirFirstLineBreak)
{
    AddScript("a.js", kScriptA);
    SetOption(options.bKeepLineEnds, TRUE);
    struct Row {
        const char* name;
        std::string page;
        std::string expected;
    } rows[] = {
        {"LF page", "x\n<a>\nold\n</a>\ny\n", "x\n<a>\ncode A\n</a>\ny\n"},
        {"CR LF page", "x\r\n<a>\r\nold\r\n</a>\r\ny\r\n", "x\r\n<a>\r\ncode A\r\n</a>\r\ny\r\n"},
        {"mixed, LF first", "x\n<a>\r\nold\r\n</a>\ny\r\n", "x\n<a>\ncode A\n</a>\ny\n"},
        {"mixed, CR LF first", "x\r\n<a>\nold\n</a>\r\ny\n", "x\r\n<a>\r\ncode A\r\n</a>\r\ny\r\n"},
        {"lone CRs and CR CR LF in an LF page", "a\rb\n<a>\nold\n</a>\nc\r\r\nd\r",
         "a\rb\n<a>\ncode A\n</a>\nc\r\r\nd\r"},
        {"no break after the last line", "x\n<a>\nold\n</a>\ny", "x\n<a>\ncode A\n</a>\ny"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(1, Update(row.page));
        EXPECT_EQ(row.expected, Page());
    }
    SetOption(options.bKeepLineEnds, FALSE);
    EXPECT_EQ(1, Update("x\n<a>\nold\n</a>\n"));
    EXPECT_EQ("x\r\n<a>\r\ncode A\r\n</a>\r\n", Page());
}

// A page whose new text is its old one, byte for byte, is left as it is
// (bytes and time), even read-only, and still reported with its scripts.
TEST_F(FileUpdaterTest, APageThatWouldGetItsOwnBytesBackIsNotWritten)
{
    AddScript("a.js", kScriptA);
    struct Row {
        const char* name;
        BOOL bKeepLineEnds;
        std::string page;
        bool bWritten;
    } rows[] = {
        {"CR LF page holding the text", FALSE, "x\r\n<a>\r\ncode A\r\n</a>\r\n", false},
        {"LF page holding the text, line ends kept", TRUE, "x\n<a>\ncode A\n</a>\ny", false},
        {"LF page holding the text, CR LF written", FALSE, "x\n<a>\ncode A\n</a>\n", true},
        {"a line end differs past the block", FALSE, "<a>\r\ncode A\r\n</a>\r\ny\n", true},
        {"an empty line after the block", TRUE, "<a>\ncode A\n</a>\n\n", false},
        {"the block holds one line more", TRUE, "<a>\ncode A\n\n</a>\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetOption(options.bKeepLineEnds, row.bKeepLineEnds);
        WriteFileBytes(Path("page.html"), row.page);
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, Path("page.html").c_str(), times, 0));
        EXPECT_EQ(1, UpdateAgain());
        struct stat st;
        ASSERT_EQ(0, stat(Path("page.html").c_str(), &st));
        EXPECT_EQ(row.bWritten, st.st_mtim.tv_sec != 1000000000);
        EXPECT_EQ(row.bWritten, Page() != row.page);
        EXPECT_EQ(std::vector<std::string>{Path("a.js")}, Reported());
        EXPECT_EQ("a.js page.html", ListFolder(dir.path()));
    }
    SetOption(options.bKeepLineEnds, FALSE);
    WriteFileBytes(Path("page.html"), "<a>\r\ncode A\r\n</a>\r\n");
    chmod(Path("page.html").c_str(), 0444);
    EXPECT_EQ(1, UpdateAgain());
    EXPECT_EQ(UPDATE_OK, result.m_outcome.m_failure);
}

TEST_F(FileUpdaterTest, RewriteKeepsPermissionBits)
{
    AddScript("a.js", kScriptA);
    WriteFileBytes(Path("page.html"), "<a>\nold\n</a>\n");
    chmod(Path("page.html").c_str(), 0640);
    EXPECT_EQ(1, UpdateAgain());
    struct stat st;
    ASSERT_EQ(0, stat(Path("page.html").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST_F(FileUpdaterTest, LinkedPageStaysALink)
{
    AddScript("a.js", kScriptA);
    ASSERT_EQ(0, mkdir(Path("real").c_str(), 0755));
    WriteFileBytes(Path("real/page.html"), "<a>\nold\n</a>\n");
    ASSERT_EQ(0, symlink("real/page.html", Path("page.html").c_str()));
    EXPECT_EQ(1, UpdateAgain());
    struct stat st;
    ASSERT_EQ(0, lstat(Path("page.html").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ("<a>\r\ncode A\r\n</a>\r\n", ReadFileBytes(Path("real/page.html")));
    EXPECT_EQ("page.html", ListFolder(Path("real")));
}

// What a rewrite leaves, case by case: the result, the page, and no
// temporary file left behind.
TEST_F(FileUpdaterTest, FailedRewritesLeaveThePageAsItWas)
{
    AddScript("a.js", kScriptA);
    const std::string page = "x\n<a>\nold\n</a>\n";
    // More than a read buffer full: pass 2 reads it from the file again.
    const std::string largePage = std::string(70000, 'x') + "\n<a>\nold\n</a>\n";
    struct Row {
        const char* name;
        AfxFaultOp op;
        int nth;
        int err;
        UpdateFailure failure;
        bool bLarge = false;
    } rows[] = {
        // Opens: the page, the script (to find its text), then the temporary file.
        {"page cannot be opened", AFX_FAULT_OPEN, 1, EACCES, UPDATE_FAIL_SYSTEM},
        {"temporary file cannot be created", AFX_FAULT_OPEN, 3, EACCES, UPDATE_FAIL_SYSTEM},
        {"a write fails", AFX_FAULT_WRITE, 2, ENOSPC, UPDATE_FAIL_SYSTEM},
        {"the flush fails", AFX_FAULT_FLUSH, 1, ENOSPC, UPDATE_FAIL_SYSTEM},
        // Closes: the script once its text is read, then the temporary file.
        {"the close fails", AFX_FAULT_CLOSE, 2, EIO, UPDATE_FAIL_SYSTEM},
        {"the mode change fails", AFX_FAULT_MODE, 1, EPERM, UPDATE_FAIL_SYSTEM},
        {"the sync of the new text fails", AFX_FAULT_SYNC, 1, EIO, UPDATE_FAIL_SYSTEM},
        {"the rename fails", AFX_FAULT_RENAME, 1, EXDEV, UPDATE_FAIL_SYSTEM},
        // Reads of a buffer full: the script (two), the page to its end in
        // pass 1 (two, three for the large page), then the large page again
        // in pass 2 (a page that fits in the buffer is read from it). A page
        // read in part is never taken for all of it.
        {"the page cannot be read", AFX_FAULT_READ, 3, EIO, UPDATE_FAIL_READ},
        {"the page cannot be read again", AFX_FAULT_READ, 6, EIO, UPDATE_FAIL_READ, true},
    };
    for (bool bNamed : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (bNamed ? ", named temporary file" : ""));
            const std::string& text = row.bLarge ? largePage : page;
            WriteFileBytes(Path("page.html"), text);
            AfxClearFaults();
            if (bNamed)
                AfxInjectFault(AFX_FAULT_TMPFILE, 1, EOPNOTSUPP);
            AfxInjectFault(row.op, row.nth, row.err);
            EXPECT_EQ(0, UpdateAgain());
            AfxClearFaults();
            EXPECT_EQ(text, Page());
            EXPECT_EQ("a.js page.html", ListFolder(dir.path()));
            EXPECT_EQ(row.failure, result.m_outcome.m_failure);
            EXPECT_NE(0u, result.m_outcome.m_dwError);
        }
    }
    // Once the page is replaced, a failing sync of its folder is still a
    // failure: the replacement might not survive a power cut.
    WriteFileBytes(Path("page.html"), page);
    AfxInjectFault(AFX_FAULT_SYNC, 2, EIO);
    EXPECT_EQ(0, UpdateAgain());
    EXPECT_EQ("x\r\n<a>\r\ncode A\r\n</a>\r\n", Page());
    EXPECT_EQ("a.js page.html", ListFolder(dir.path()));
    EXPECT_EQ(UPDATE_FAIL_NOT_DURABLE, result.m_outcome.m_failure);
    EXPECT_EQ((DWORD)ERROR_IO_DEVICE, result.m_outcome.m_dwError);
}

// The pages of a run: those written wait for their commit, a batch at a
// time (put in place on the worker's committer while the next is filled);
// each page's result is told in the order queued, and only once the page is
// old or new for good.
TEST_F(FileUpdaterTest, QueuedPagesAreToldInOrderOnceInPlace)
{
    AddScript("a.js", kScriptA);
    const std::string oldPage = "<a>\nold\n</a>\n", newPage = "<a>\r\ncode A\r\n</a>\r\n";
    const char* names[] = {"p1.html", "p2.html", "p3.html", "p4.html", "p5.html"};
    for (const char* name : names)
        WriteFileBytes(Path(name), oldPage);
    chmod(Path("p2.html").c_str(), 0444); // fails at once
    WriteFileBytes(Path("p3.html"), "no block\n");
    CPagePool::CSettings settings;
    settings.scripts = scripts;
    settings.rewrite = options;
    settings.nBatch = 2;
    CPagePool pool(0, settings);
    std::vector<std::string> told; // "page ok text-on-disk"
    auto tell = [&](BOOL bWait) {
        CPageResult done;
        while (pool.TakeDone(done, bWait)) {
            std::string text = ReadFileBytes(Path((LPCTSTR)done.m_strFileName));
            told.push_back(std::string(done.m_strFileName) + " " +
                           (done.m_outcome.m_failure == UPDATE_OK ? "1 " : "0 ") +
                           (text == newPage ? "new" : "old"));
        }
    };
    // The sync of p4's text, the second of its batch, fails: p4 is told
    // failed, and stays old.
    AfxInjectFault(AFX_FAULT_SYNC, 2, EIO);
    std::shared_ptr<CFolderRef> folder = CFolderRef::Open(dir.path().c_str());
    for (const char* name : names) {
        ASSERT_TRUE(pool.Queue(folder, name, FALSE));
        tell(FALSE);
        if (std::string(name) == "p3.html") {
            EXPECT_TRUE(told.empty()) << "p1 waits for its batch, p2 and p3 for p1";
            EXPECT_EQ(oldPage, Page("p1.html"));
            // The waiting page's new text has no name yet.
            EXPECT_EQ("a.js p1.html p2.html p3.html p4.html p5.html", ListFolder(dir.path()));
        }
    }
    // The first batch is put in place beside the rewrites (the pages before
    // it come once it is); p5 waits for a commit of its own.
    EXPECT_LE(told.size(), 4u) << "p5 waits for a commit";
    tell(TRUE);
    EXPECT_EQ((std::vector<std::string>{"p1.html 1 new", "p2.html 0 old", "p3.html 1 old", "p4.html 0 old",
                                        "p5.html 1 new"}),
              told);
    EXPECT_EQ("a.js p1.html p2.html p3.html p4.html p5.html", ListFolder(dir.path()));
}

TEST_F(FileUpdaterTest, ReadOnlyPageIsRefusedBeforeAnythingIsWritten)
{
    AddScript("a.js", kScriptA);
    const std::string page = "<a>\nold\n</a>\n";
    WriteFileBytes(Path("page.html"), page);
    chmod(Path("page.html").c_str(), 0444);
    EXPECT_EQ(0, UpdateAgain());
    EXPECT_EQ(0, UpdateAgain());
    EXPECT_EQ(page, Page());
    EXPECT_EQ("a.js page.html", ListFolder(dir.path()));
    EXPECT_EQ(UPDATE_FAIL_READ_ONLY, result.m_outcome.m_failure);
}

TEST_F(FileUpdaterTest, PathsThatDoNotFitAreRefused)
{
    AddScript("a.js", kScriptA);
    const std::string page = "<a>\nold\n</a>\n";
    // No "." in the file's name for the temporary name.
    EXPECT_EQ(0, Update(page, "page"));
    EXPECT_EQ(page, Page("page"));
    EXPECT_EQ(UPDATE_FAIL_NO_DOT, result.m_outcome.m_failure);
    // A page path of 259 bytes fits, its temporary path does not.
    const std::string sub = std::string(200, 'd');
    ASSERT_EQ(0, mkdir(Path(sub).c_str(), 0755));
    size_t used = Path(sub).size() + 1;
    std::string name = std::string(259 - used - 2, 'f') + ".h";
    ASSERT_EQ(259u, Path(sub + "/" + name).size());
    EXPECT_EQ(0, Update(page, sub + "/" + name));
    EXPECT_EQ(page, Page(sub + "/" + name));
    EXPECT_EQ(UPDATE_FAIL_PATH_TOO_LONG, result.m_outcome.m_failure);
    EXPECT_EQ(name, ListFolder(Path(sub)));
    // A page path of 260 bytes does not fit at all.
    std::string longer = std::string(260 - used - 5, 'g') + ".html";
    EXPECT_EQ(0, Update(page, sub + "/" + longer));
    EXPECT_EQ(page, Page(sub + "/" + longer));
    EXPECT_EQ(UPDATE_FAIL_PATH_TOO_LONG, result.m_outcome.m_failure);
}

} // namespace
