// The safe save: the target untouched until one rename puts the whole new
// text in its place, nothing left beside it, whatever fails or is killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Error.h"
#include "Fault.h"
#include "SaveFile.h"
#include "TestUtil.h"

namespace {

// Whether the folder's file system makes unnamed temporary files.
bool HasUnnamedFiles(const std::string& folder)
{
#ifdef O_TMPFILE
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
#else
    return false;
#endif
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxClearFaults();
        WriteFileBytes(Path("page.html"), "old\n");
        chmod(Path("page.html").c_str(), 0640);
    }
    void TearDown() override { AfxClearFaults(); }
    std::string Path(const std::string& name) const { return dir / name; }
    // Makes the saves of this test use named temporary files, as on a file
    // system without unnamed ones.
    void WithoutUnnamedFiles() { AfxInjectFault(AFX_FAULT_TMPFILE, 1, EOPNOTSUPP); }

    TempDir dir;
};

TEST_F(SaveFileTest, CommitPutsTheWholeTextInPlaceWithTheTargetsMode)
{
    if (!HasUnnamedFiles(dir.path()))
        GTEST_SKIP() << "the test folder's file system has no unnamed temporary files";
    CSaveFile file;
    ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.Write("new\n", 4));
    EXPECT_TRUE(file.Write("text", 4));
    // While the text is written it has no name at all, and the page is as it was.
    EXPECT_EQ("page.html", ListFolder(dir.path()));
    EXPECT_EQ("old\n", ReadFileBytes(Path("page.html")));
    EXPECT_TRUE(file.Commit());
    EXPECT_TRUE(file.IsCommitted());
    EXPECT_EQ(SAVE_OK, file.GetError());
    EXPECT_EQ("new\r\ntext", ReadFileBytes(Path("page.html")));
    EXPECT_EQ(0640u, ModeOf(Path("page.html")));
    EXPECT_EQ("page.html", ListFolder(dir.path()));
}

// On a file system without unnamed files the temporary file is named from the
// start, by the rule of the first free name, owner-only until the commit.
TEST_F(SaveFileTest, NamedTemporaryFileTakesTheFirstFreeName)
{
    WriteFileBytes(Path("page.tmp"), "precious");
    WithoutUnnamedFiles();
    {
        CSaveFile file;
        ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("new\n", 4));
        EXPECT_EQ("page.html page.tmp page.tmp1", ListFolder(dir.path()));
        EXPECT_EQ(0600u, ModeOf(Path("page.tmp1")));
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ("precious", ReadFileBytes(Path("page.tmp")));
    EXPECT_EQ("page.html page.tmp", ListFolder(dir.path()));
    // Given up without a commit, the named file goes with its object.
    {
        CSaveFile file;
        ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
        WithoutUnnamedFiles();
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("dropped\n", 8));
        EXPECT_EQ("page.html page.tmp page.tmp1", ListFolder(dir.path()));
    }
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ("page.html page.tmp", ListFolder(dir.path()));
    // Any other failure to make an unnamed file is a failure, not a reason
    // to fall back.
    CSaveFile file;
    ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
    AfxInjectFault(AFX_FAULT_TMPFILE, 1, EACCES);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(SAVE_SYSTEM, file.GetError());
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, file.GetSystemError());
    EXPECT_EQ("page.html page.tmp", ListFolder(dir.path()));
}

TEST_F(SaveFileTest, TargetsThatCannotBeReplacedAreRefusedBeforeAnythingIsMade)
{
    WriteFileBytes(Path("ro.html"), "x");
    chmod(Path("ro.html").c_str(), 0444);
    WriteFileBytes(Path("page"), "x");
    mkdir(Path("d.d").c_str(), 0755);
    WriteFileBytes(Path("d.d/page"), "x");
    const std::string sub = Path(std::string(200, 's'));
    mkdir(sub.c_str(), 0755);
    const std::string longName = sub + "/" + std::string(259 - sub.size() - 3, 'f') + ".h";
    ASSERT_EQ(259u, longName.size());
    WriteFileBytes(longName, "x");
    const struct {
        const char* name;
        std::string path;
        SaveError error;
        DWORD dwError;
    } cases[] = {
        {"read-only", Path("ro.html"), SAVE_READ_ONLY, ERROR_ACCESS_DENIED},
        {"no dot", Path("page"), SAVE_NO_TEMP_NAME, 0},
        {"dot only in a folder's name", Path("d.d/page"), SAVE_NO_TEMP_NAME, 0},
        {"temporary path too long", longName, SAVE_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE},
        {"missing", Path("gone.html"), SAVE_SYSTEM, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSaveFile file;
        EXPECT_FALSE(file.SetFileName(c.path.c_str()));
        EXPECT_EQ(c.error, file.GetError());
        EXPECT_EQ(c.dwError, file.GetSystemError());
        EXPECT_FALSE(file.Open());
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(c.error, file.GetError()) << "the first failure is kept";
    }
    EXPECT_EQ("d.d page page.html ro.html " + std::string(200, 's'), ListFolder(dir.path()));
    EXPECT_EQ("x", ReadFileBytes(Path("ro.html")));
}

// Each step of a commit that fails leaves the target as it was and no
// temporary file, named or not; once the rename is done, a failing sync of
// the folder says so but the target is replaced.
TEST_F(SaveFileTest, FailuresLeaveTheTargetAndNothingElse)
{
    const struct {
        const char* name;
        AfxFaultOp op;
        int nth;
        int err;
        DWORD dwError;
    } cases[] = {
        {"temporary file cannot be made", AFX_FAULT_OPEN, 1, ENOSPC, ERROR_DISK_FULL},
        {"a write fails", AFX_FAULT_WRITE, 2, EIO, ERROR_IO_DEVICE},
        {"the mode change fails", AFX_FAULT_MODE, 1, EPERM, ERROR_ACCESS_DENIED},
        {"the flush fails", AFX_FAULT_FLUSH, 1, ENOSPC, ERROR_DISK_FULL},
        {"the close fails", AFX_FAULT_CLOSE, 1, EIO, ERROR_IO_DEVICE},
        {"the sync of the text fails", AFX_FAULT_SYNC, 1, EIO, ERROR_IO_DEVICE},
        {"the rename fails", AFX_FAULT_RENAME, 1, EXDEV, ERROR_NOT_SAME_DEVICE},
    };
    for (bool bNamed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bNamed ? ", named" : ", unnamed"));
            AfxClearFaults();
            if (bNamed)
                WithoutUnnamedFiles();
            AfxInjectFault(c.op, c.nth, c.err);
            CSaveFile file;
            ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
            if (!(file.Open() && file.Write("new\n", 4) && file.Write("more\n", 5))) {
                EXPECT_FALSE(file.Write("x", 1)) << "a failure sticks";
            }
            EXPECT_FALSE(file.Commit());
            EXPECT_FALSE(file.IsCommitted());
            EXPECT_EQ(SAVE_SYSTEM, file.GetError());
            EXPECT_EQ(c.dwError, file.GetSystemError());
            EXPECT_EQ("old\n", ReadFileBytes(Path("page.html")));
            EXPECT_EQ(0640u, ModeOf(Path("page.html")));
            EXPECT_EQ("page.html", ListFolder(dir.path()));
        }
    }
    AfxClearFaults();
    AfxInjectFault(AFX_FAULT_SYNC, 2, EIO);
    CSaveFile file;
    ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.Write("new\n", 4));
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(file.IsCommitted());
    EXPECT_EQ(SAVE_NOT_DURABLE, file.GetError());
    EXPECT_EQ((DWORD)ERROR_IO_DEVICE, file.GetSystemError());
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ("page.html", ListFolder(dir.path()));
}

// Several files committed together: every text is synced before the first
// rename, and each folder is synced once after the renames.
TEST_F(SaveFileTest, CommitAllSyncsEveryTextThenEachFolderOnce)
{
    mkdir(Path("b").c_str(), 0755);
    const std::string paths[] = {Path("page.html"), Path("b/one.html"), Path("two.htm")};
    for (const std::string& p : paths)
        WriteFileBytes(p, "old\n");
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
        CSaveFile files[3];
        CSaveFile* list[3];
        for (int i = 0; i < 3; ++i) {
            list[i] = &files[i];
            ASSERT_TRUE(files[i].SetFileName(paths[i].c_str()));
            ASSERT_TRUE(files[i].Open());
            ASSERT_TRUE(files[i].Write("new\n", 4));
            ASSERT_TRUE(files[i].Finish());
        }
        AfxClearFaults();
        AfxInjectFault(AFX_FAULT_SYNC, c.nth, EIO);
        CSaveFile::CommitAll(list, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.errors[i], files[i].GetError()) << paths[i];
            EXPECT_EQ(c.texts[i], ReadFileBytes(paths[i])) << paths[i];
        }
        EXPECT_EQ("b page.html two.htm", ListFolder(dir.path()));
        EXPECT_EQ("one.html", ListFolder(Path("b")));
    }
}

// A keeper is shown a batch when every new text is on disk and every target
// still holds its old one, and told again once they are renamed; a file it
// withholds leaves its target as it was.
// The digest is of the bytes in the file (CR LF where "\n" was written).
TEST_F(SaveFileTest, AKeeperSeesTheBatchBeforeTheRenamesAndMayWithholdAFile)
{
    struct Keeper : CSaveKeeper {
        std::vector<std::string> seen; // each target's text then
        void BeforeReplace(CSaveFile* const* files, int nFiles) override
        {
            for (int i = 0; i < nFiles; ++i)
                seen.push_back(ReadFileBytes(files[i]->GetTarget().str()));
            files[1]->Withhold(ERROR_DISK_FULL);
        }
        void AfterReplace() override { after.push_back(ReadFileBytes(target)); }
        std::string target;
        std::vector<std::string> after; // the first target's text once the renames are done
    } keeper;
    keeper.target = Path("page.html");
    WriteFileBytes(Path("b.html"), "old b\n");
    WriteFileBytes(Path("c.html"), "old c\n");
    CSaveFile files[3];
    CSaveFile* list[3] = {&files[0], &files[1], &files[2]};
    const std::string bytes("\0\r\n\n\x1a", 5);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(files[i].SetFileName(Path(i == 0 ? "page.html" : i == 1 ? "b.html" : "c.html").c_str()));
        files[i].SetDigest(TRUE);
        ASSERT_TRUE(files[i].Open());
    }
    ASSERT_TRUE(files[0].Write("new\n", 4));
    ASSERT_TRUE(files[1].Write("new b\n", 6));
    // Bytes as they are, with permission bits of their own.
    files[2].SetMode(0604);
    ASSERT_TRUE(files[2].WriteBytes(bytes.data(), bytes.size()));
    BYTE digest[CSha256::kSize];
    EXPECT_FALSE(files[0].GetDigest(digest, nullptr)) << "not before Finish";
    for (CSaveFile& f : files)
        ASSERT_TRUE(f.Finish());
    CSaveFile::CommitAll(list, 3, &keeper);

    EXPECT_EQ((std::vector<std::string>{"old\n", "old b\n", "old c\n"}), keeper.seen);
    EXPECT_EQ((std::vector<std::string>{"new\r\n"}), keeper.after) << "told once, after the renames";
    EXPECT_EQ(SAVE_OK, files[0].GetError());
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ(SAVE_WITHHELD, files[1].GetError());
    EXPECT_EQ((DWORD)ERROR_DISK_FULL, files[1].GetSystemError());
    EXPECT_EQ("old b\n", ReadFileBytes(Path("b.html")));
    EXPECT_EQ(bytes, ReadFileBytes(Path("c.html")));
    EXPECT_EQ(0604u, ModeOf(Path("c.html")));
    EXPECT_EQ("b.html c.html page.html", ListFolder(dir.path()));

    long long nSize = 0;
    ASSERT_TRUE(files[0].GetDigest(digest, &nSize));
    EXPECT_EQ(5, nSize);
    CSha256 sha;
    sha.Add("new\r\n", 5);
    BYTE expected[CSha256::kSize];
    ASSERT_TRUE(sha.Final(expected));
    EXPECT_EQ(0, std::memcmp(expected, digest, sizeof digest));
}

// A process killed while it writes the new text leaves nothing beside the page.
TEST_F(SaveFileTest, KilledWriterLeavesNothingBehind)
{
    if (!HasUnnamedFiles(dir.path()))
        GTEST_SKIP() << "the test folder's file system has no unnamed temporary files";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CSaveFile file;
        if (file.SetFileName(Path("page.html").c_str()) && file.Open()) {
            std::string big(200 * 1024, 'n');
            file.Write(big.data(), big.size());
        }
        kill(getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGKILL, WTERMSIG(status));
    EXPECT_EQ("old\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ("page.html", ListFolder(dir.path()));
}

} // namespace
