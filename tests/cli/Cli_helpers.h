// Running mosaiker-update as a user does: the built program in a folder of
// the test's own, with a profile location of its own.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Afx.h"
#include "TestUtil.h"

// The program under test; the build names it (see cli/CMakeLists.txt).
#ifndef MOSAIKER_UPDATE
#define MOSAIKER_UPDATE MOSAIKER_BINARY_DIR "/cli/mosaiker-update"
#endif

struct CliResult {
    int status = -1; // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Copies a tree without its modes (every copy writable by its owner).
void CopyTree(const std::string& from, const std::string& to);
// Sets every file's modification time to a fixed past moment, so that a
// rewrite shows even within one second.
void AgeTree(const std::string& folder);

class CliTest : public ::testing::Test {
protected:
    CliTest();

    // Runs the program in root with args; stderr is a file unless onTerminal,
    // when it is a pseudo-terminal.
    CliResult Run(const std::vector<std::string>& args, bool onTerminal = false);
    // Starts the program in root with args and its output to /dev/null; the
    // caller waits for it.
    pid_t Spawn(const std::vector<std::string>& args);
    // A run over site/ with the given scripts (paths relative to root).
    CliResult RunSite(const std::vector<std::string>& scripts, const std::vector<std::string>& more = {});

    std::string Path(const std::string& rel) const { return root / rel; }
    void Write(const std::string& rel, const std::string& bytes);
    std::string Read(const std::string& rel) const { return ReadFileBytes(Path(rel)); }

    // Stores settings in the test's profile, as the window program saves them.
    void StoreProfile(const std::string& folder, const std::string& extensions, int includeSubfolders,
                      const std::vector<std::string>& scripts, BOOL bKeepLineEnds = TRUE);
    std::string ProfileFolder() const { return root / "config"; }
    // The fixtures' blocks hold a stand-in text ("old") that looks like none
    // of their scripts; cases about other things let RunSite replace them.
    bool m_bReplaceUnlike = true;
    // Where stdout or stderr go instead of the files the result reads (such
    // as /dev/full, which fails every write); empty for those files.
    std::string m_strStdoutTo, m_strStderrTo;
    // Where the data folder goes (XDG_DATA_HOME), apart from the profile.
    std::string DataHome() const { return root / "data"; }
    // The journal folder of the program's data folder, with its separator.
    std::string JournalFolder() const
    {
        return DataHome() + "/Local AppWizard-Generated Applications/Mosaiker/journal/";
    }

    TempDir root;

private:
    std::vector<std::string> Environment() const;
    // The program and its arguments, with --replace-unlike first when the case lets it.
    std::vector<std::string> CommandLine(const std::vector<std::string>& args) const;
};
