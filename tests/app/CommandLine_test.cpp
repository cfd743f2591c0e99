// The window program's own options: what each command line prints, where,
// and whether the window is to start.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "CommandLine.h"

namespace {

// All a stream got, read back from the temporary file behind it.
std::string Contents(std::FILE* f)
{
    std::string s;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    return s;
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args; // after the program's name
    int status;
    std::string outStart; // what stdout begins with ("" : stdout stays empty)
    std::string err;      // stderr, whole
};

const std::string kUsageError = " (see mosaiker --help)\n";

const CommandLineCase kCases[] = {
    // The window starts, the options of Qt and a file name left to them.
    {"nothing", {}, kStartWindow, "", ""},
    {"a file name", {"page.html"}, kStartWindow, "", ""},
    {"Qt's options",
     {"-platform", "offscreen", "-style=fusion", "--reverse", "-qwindowtitle", "x"},
     kStartWindow,
     "",
     ""},
    {"a version option after the end of options", {"--", "--version"}, kStartWindow, "", ""},
    // Help and version on stdout, and the program ends.
    {"-h", {"-h"}, 0, "Usage: mosaiker [options]\n", ""},
    {"--help", {"--help"}, 0, "Usage: mosaiker [options]\n", ""},
    {"-v", {"-v"}, 0, "mosaiker " MOSAIKER_VERSION "\n", ""},
    {"--version with Qt's options",
     {"-platform", "xcb", "--version"},
     0,
     "mosaiker " MOSAIKER_VERSION "\n",
     ""},
    {"help before version", {"--version", "--help"}, 0, "Usage: mosaiker [options]\n", ""},
    // Usage errors on stderr, exit status 2, nothing on stdout.
    {"an unknown option", {"--bogus"}, 2, "", "mosaiker: Unknown option 'bogus'." + kUsageError},
    {"an unknown short option", {"-x", "--help"}, 2, "", "mosaiker: Unknown option 'x'." + kUsageError},
    {"a Qt option without its value",
     {"-style"},
     2,
     "",
     "mosaiker: Missing value after '-style'." + kUsageError},
    {"a value given to a flag",
     {"--version=2"},
     2,
     "",
     "mosaiker: Unexpected value after '--version'." + kUsageError},
};

TEST(CommandLineTest, EachCommandLinePrintsAndEndsOrStartsTheWindow)
{
    for (const CommandLineCase& row : kCases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> store = {"mosaiker"};
        store.insert(store.end(), row.args.begin(), row.args.end());
        std::vector<char*> argv;
        for (std::string& s : store)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);

        EXPECT_EQ(HandleCommandLine((int)store.size(), argv.data(), out, err), row.status);
        std::string outText = Contents(out);
        if (row.outStart.empty())
            EXPECT_EQ(outText, "");
        else
            EXPECT_EQ(outText.substr(0, row.outStart.size()), row.outStart) << outText;
        EXPECT_EQ(Contents(err), row.err);
        std::fclose(out);
        std::fclose(err);
    }
}

TEST(CommandLineTest, HelpListsTheOwnOptionsAndNoneOfQts)
{
    char name[] = "mosaiker", help[] = "--help";
    char* argv[] = {name, help, nullptr};
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    ASSERT_EQ(HandleCommandLine(2, argv, out, stderr), 0);
    std::string text = Contents(out);
    std::fclose(out);
    EXPECT_NE(text.find("\n  -h, --help "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  -v, --version "), std::string::npos) << text;
    EXPECT_EQ(text.find("--platform"), std::string::npos) << text;
    EXPECT_EQ(text.find("--help-all"), std::string::npos) << text;
    EXPECT_EQ(text.find("<executable_name>"), std::string::npos) << text;
}

} // namespace

namespace {
// Without a display the program says in one line what to do instead, and
// ends with status 1: no abort, no advice to reinstall.
TEST(NoDisplayTest, TheProgramSaysWhatToRunInsteadAndEndsWithOne)
{
    struct Case {
        const char* name;
        const char* display; // null: none set
    } cases[] = {{"no display set", nullptr}, {"a display that is not there", ":987"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (c.display)
            env.insert("DISPLAY", c.display);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MOSAIKER_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        std::string err = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(
            err, "mosaiker: cannot open a window: no display could be reached. Run mosaiker-update to update "
                 "from the console, or mosaiker -platform offscreen to run without a screen.\n");
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}
} // namespace
