/*
 * Builds a small tree of pages, scripts and settings for a test, runs the program on it in a child
 * process, and hands back its exit status and output. Run and Spawn both get their environment and
 * arguments ready before fork, so that the child only has to change folder, redirect its
 * descriptors and call execve. The constructor makes the folders; Write, CopyTree and StoreProfile
 * fill them and must come before the run that is to see their files. Run collects output through
 * two files in root, or through a pseudo-terminal for stderr, and removes those files before it
 * returns.
 */
#include "Cli_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "DataObj.h"
#include "Profile.h"

extern char** environ;

namespace {
// The strings as the null-ended array that execve takes.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    // The pointers lead into the caller's strings, so that vector must stay alive and unchanged
    // until execve has read them.
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadAll(int fd)
{
    std::string s;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // An error ends the reading as 0 does: on Linux a terminal's master gives EIO, not end of
        // file, once its other end is closed everywhere.
        if (n <= 0)
            break;
        s.append(buf, (size_t)n);
    }
    return s;
}
} // namespace

void CopyTree(const std::string& from, const std::string& to)
{
    // The result is not looked at, so a folder that exists already is copied into.
    mkdir(to.c_str(), 0755);
    DIR* d = opendir(from.c_str());
    // ASSERT_NE returns from this call only; when a subfolder fails, the outer calls go on with
    // their other entries.
    ASSERT_NE(nullptr, d) << from;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        // stat follows links: a link is copied as what it leads to, and a dangling one is skipped.
        if (stat((from + "/" + n).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            CopyTree(from + "/" + n, to + "/" + n);
        else
            WriteFileBytes(to + "/" + n, ReadFileBytes(from + "/" + n));
    }
    closedir(d);
}

void AgeTree(const std::string& folder)
{
    // Access time comes first, then modification time. With AT_SYMLINK_NOFOLLOW a link gets the
    // time itself, not its target.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    for (auto& kv : Snapshot(folder))
        utimensat(AT_FDCWD, (folder + kv.first).c_str(), times, AT_SYMLINK_NOFOLLOW);
}

CliTest::CliTest()
{
    mkdir(ProfileFolder().c_str(), 0700);
    mkdir(DataHome().c_str(), 0700);
    mkdir(Path("site").c_str(), 0755);
    mkdir(Path("scripts").c_str(), 0755);
}

// For "a/b/c.html" the loop makes a, then a/b, and leaves the last part to be written as a file.
void CliTest::Write(const std::string& rel, const std::string& bytes)
{
    // Folders on the way are made as needed.
    for (size_t p = rel.find('/'); p != std::string::npos; p = rel.find('/', p + 1))
        mkdir(Path(rel.substr(0, p)).c_str(), 0755);
    WriteFileBytes(Path(rel), bytes);
}

// The program's environment: the test's own profile and data folders.
std::vector<std::string> CliTest::Environment() const
{
    std::vector<std::string> env;
    // Inherited values are dropped, not just followed by new ones, since with a name given twice
    // it is up to the reader which one counts. The lengths take in the "=", so a longer name that
    // starts with HOME is kept.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
            std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env.push_back(*e);
    env.push_back("HOME=" + ProfileFolder());
    env.push_back("XDG_CONFIG_HOME=" + ProfileFolder());
    env.push_back("XDG_DATA_HOME=" + DataHome());
    return env;
}

std::vector<std::string> CliTest::CommandLine(const std::vector<std::string>& args) const
{
    std::vector<std::string> all = args;
    // Both inserts go to the front, so the program goes in last to be all[0]: program,
    // --replace-unlike, then args.
    if (m_bReplaceUnlike)
        all.insert(all.begin(), "--replace-unlike");
    all.insert(all.begin(), MOSAIKER_UPDATE);
    return all;
}

pid_t CliTest::Spawn(const std::vector<std::string>& args)
{
    // env and all own the bytes that envp and argv point to, so they are named locals and not
    // temporaries.
    std::vector<std::string> env = Environment(), all = CommandLine(args);
    std::vector<char*> envp = Pointers(env), argv = Pointers(all);
    const std::string& program = all[0];
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        // _exit skips the exit handlers and stream buffers copied from the test program, whose
        // pending output would otherwise be written twice. A waiting caller sees 127 when the
        // program could not be started.
        if (chdir(root.path().c_str()) != 0 || null < 0)
            _exit(127);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

CliResult CliTest::Run(const std::vector<std::string>& args, bool onTerminal)
{
    CliResult result;
    std::string outPath = root / ".out", errPath = root / ".err";
    std::vector<std::string> env = Environment(), all = CommandLine(args);
    std::vector<char*> envp = Pointers(env), argv = Pointers(all);
    const std::string& program = all[0];

    // The terminal is opened on both ends before the program starts, so no
    // output can come before the reader is there.
    int master = -1, slave = -1;
    if (onTerminal) {
        // O_NOCTTY keeps the new terminal from becoming the test program's controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(0, grantpt(master));
        EXPECT_EQ(0, unlockpt(master));
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(root.path().c_str()) != 0)
            _exit(127);
        // The child is in root by now, so a relative path in m_strStdoutTo or m_strStderrTo counts
        // from there.
        const std::string& outTo = m_strStdoutTo.empty() ? outPath : m_strStdoutTo;
        const std::string& errTo = m_strStderrTo.empty() ? errPath : m_strStderrTo;
        int out = open(outTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Only stderr goes to the terminal; stdout stays a file, and m_strStderrTo has no effect
        // in that case.
        int err = onTerminal ? slave : open(errTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (master >= 0)
            close(master);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (onTerminal) {
        // Read while the program runs; reading ends when the program, the
        // terminal's last holder, is gone.
        close(slave);
        // Reading has to come before waitpid: a program that fills the terminal's buffer waits for
        // a reader and would not exit.
        result.err = ReadAll(master);
        close(master);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileBytes(outPath);
    if (!onTerminal)
        result.err = ReadFileBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

CliResult CliTest::RunSite(const std::vector<std::string>& scripts, const std::vector<std::string>& more)
{
    std::vector<std::string> args = {"--folder", "site/", "--extensions", "html,htm"};
    for (const std::string& s : scripts) {
        args.push_back("--script");
        args.push_back(s);
    }
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
}

void CliTest::StoreProfile(const std::string& folder, const std::string& extensions, int includeSubfolders,
                           const std::vector<std::string>& scripts, BOOL bKeepLineEnds)
{
    // The folder is set before the application object exists and put back only after the inner
    // block has destroyed that object and the data.
    AfxSetProfileFolder(ProfileFolder().c_str());
    {
        CWinApp app("Mosaiker");
        // This key and the name "Mosaiker" come back as folder names in JournalFolder.
        app.SetRegistryKey("Local AppWizard-Generated Applications");
        CDataObj data;
        data.m_strFolder = folder.c_str();
        data.m_strExtensions = extensions.c_str();
        data.m_bIncludeSubfolders = includeSubfolders;
        data.m_bKeepLineEnds = bKeepLineEnds;
        CFileUpdater reader;
        for (const std::string& rel : scripts) {
            std::string path = Path(rel);
            size_t sep = path.rfind('/');
            char begin[256], end[256];
            // The marks come from the script file itself, so it must be written before this call;
            // a test may delete it afterwards to get a stored script that is missing.
            ASSERT_EQ(1, reader.ReadMarks(path.c_str(), begin, 256, end, 256)) << rel;
            data.m_scripts.Add(
                CSctipt(path.substr(sep + 1).c_str(), begin, end, path.substr(0, sep + 1).c_str()));
        }
        data.Save();
    }
    AfxSetProfileFolder(nullptr);
}
