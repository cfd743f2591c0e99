// The safe save of one file: the target untouched until one rename puts the
// whole new text in its place, nothing left beside it, whatever fails or is
// killed. The bytes go in as they are (the writer turns text into them).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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
    EXPECT_TRUE(file.WriteBytes("new\r\n", 5));
    EXPECT_TRUE(file.WriteBytes("text", 4));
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
        EXPECT_TRUE(file.WriteBytes("new\r\n", 5));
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
        EXPECT_TRUE(file.WriteBytes("dropped\r\n", 9));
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

// Two pages of one folder with one stem, saved at once near the path limit:
// the second's name is as long as the first's, so both are written, as they
// are one after the other.
TEST_F(SaveFileTest, SavesOfOneStemNearThePathLimitBothFit)
{
    const std::string sub = Path(std::string(200, 's'));
    mkdir(sub.c_str(), 0755);
    const std::string stem = sub + "/" + std::string(259 - sub.size() - 5, 'f') + ".";
    ASSERT_EQ(259u, (stem + "tmp").size());
    WriteFileBytes(stem + "htm", "old");
    WriteFileBytes(stem + "js", "old");
    CSaveFile first, second;
    ASSERT_TRUE(first.SetFileName((stem + "htm").c_str()));
    ASSERT_TRUE(second.SetFileName((stem + "js").c_str()));
    for (CSaveFile* f : {&first, &second}) {
        WithoutUnnamedFiles();
        ASSERT_TRUE(f->Open());
        EXPECT_TRUE(f->WriteBytes("new", 3));
    }
    const std::string f = std::string(33, 'f');
    EXPECT_EQ(f + ".htm " + f + ".js " + f + ".tm1 " + f + ".tmp", ListFolder(sub));
    EXPECT_TRUE(first.Commit());
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ("new", ReadFileBytes(stem + "htm"));
    EXPECT_EQ("new", ReadFileBytes(stem + "js"));
    // The names a save may take are known to it, and no others.
    for (const char* name : {"tmp", "tmp1", "tmp12", "tm1", "t12"})
        EXPECT_TRUE(first.IsTempName((stem + name).c_str())) << name;
    for (const char* name : {"htm", "tmp0", "tm", "tm12", "t1", "tmpx", "tmp1x", "t012"})
        EXPECT_FALSE(first.IsTempName((stem + name).c_str())) << name;
}

// The new text gets the target's owner and group where the process may give
// them; where it may not (another user's page it may write), the page is
// saved all the same and the save says the owner was lost.
TEST_F(SaveFileTest, TheOwnerIsKeptOrItsLossIsTold)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file another owner takes root";
    ASSERT_EQ(0, chown(Path("page.html").c_str(), 4242, 4343));
    {
        CSaveFile file;
        ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Commit());
        EXPECT_FALSE(file.IsOwnerLost());
    }
    struct stat st;
    ASSERT_EQ(0, stat(Path("page.html").c_str(), &st));
    EXPECT_EQ(4242u, st.st_uid);
    EXPECT_EQ(4343u, st.st_gid);
    EXPECT_EQ(0640u, st.st_mode & 07777);

    // Another user who may write the page and its folder.
    ASSERT_EQ(0, chmod(Path("page.html").c_str(), 0666));
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0777));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(4545) != 0 || setuid(4545) != 0)
            _exit(2);
        CSaveFile file;
        if (!file.SetFileName(Path("page.html").c_str()) || !file.Open() || !file.WriteBytes("mine", 4) ||
            !file.Commit())
            _exit(3);
        _exit(file.IsOwnerLost() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    ASSERT_EQ(0, stat(Path("page.html").c_str(), &st));
    EXPECT_EQ(4545u, st.st_uid);
    EXPECT_EQ("mine", ReadFileBytes(Path("page.html")));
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
        EXPECT_FALSE(file.WriteBytes("x", 1));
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
            if (!(file.Open() && file.WriteBytes("new\r\n", 5) && file.WriteBytes("more\r\n", 6))) {
                EXPECT_FALSE(file.WriteBytes("x", 1)) << "a failure sticks";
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
    EXPECT_TRUE(file.WriteBytes("new\r\n", 5));
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(file.IsCommitted());
    EXPECT_EQ(SAVE_NOT_DURABLE, file.GetError());
    EXPECT_EQ((DWORD)ERROR_IO_DEVICE, file.GetSystemError());
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ("page.html", ListFolder(dir.path()));
}

// A commit in steps (as a batch takes it): a step out of turn does nothing,
// so that no rename comes before its text is on disk.
TEST_F(SaveFileTest, TheStepsOfACommitTakeTheirTurn)
{
    CSaveFile file;
    ASSERT_TRUE(file.SetFileName(Path("page.html").c_str()));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.WriteBytes("new\r\n", 5));
    EXPECT_FALSE(file.SyncText()) << "not before Finish";
    ASSERT_TRUE(file.Finish());
    EXPECT_FALSE(file.WriteBytes("x", 1)) << "not after Finish";
    EXPECT_FALSE(file.Replace()) << "not before SyncText";
    EXPECT_EQ("old\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ(SAVE_OK, file.GetError());
    ASSERT_TRUE(file.SyncText());
    ASSERT_TRUE(file.Replace());
    EXPECT_TRUE(file.IsCommitted());
    EXPECT_EQ("new\r\n", ReadFileBytes(Path("page.html")));
    EXPECT_EQ("page.html", ListFolder(dir.path()));
    DWORD dwError = 0;
    EXPECT_TRUE(CSaveFile::SyncFolder(file.GetFolder(), &dwError));
    EXPECT_EQ(CString(dir.path().substr(0, dir.path().size() - 1).c_str()), file.GetFolder());
    file.SetNotDurable(ERROR_IO_DEVICE);
    EXPECT_EQ(SAVE_NOT_DURABLE, file.GetError());
    EXPECT_EQ((DWORD)ERROR_IO_DEVICE, file.GetSystemError());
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
            file.WriteBytes(big.data(), big.size());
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
