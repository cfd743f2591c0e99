// The command line of mosaiker-update.
#pragma once

#include <string>
#include <vector>

struct CUpdateOptions {
    bool bHelp = false;
    bool bVersion = false;
    bool bFolder = false;
    std::string strFolder;
    bool bExtensions = false;
    std::string strExtensions;
    int nSubfolders = -1; // -1: as stored, 0: --no-subfolders, 1: --subfolders
    std::vector<std::string> scripts;
    bool bQuiet = false;
    bool bCheck = false; // --check, or --diff
    bool bDiff = false;
    bool bWarn = false;
    bool bReplaceUnlike = false;
    int nKeepLineEnds = -1; // -1: as stored, 0: --crlf, 1: --keep-line-ends
    bool bNoJournal = false;
    bool bFollowLinksOut = false;
    bool bHistory = false;
    bool bUndo = false;
    int nUndoRun = 0;    // --undo N; 0 for the last update kept
    int nJobs = 0;       // pages rewritten at once; 0: the machine's default
    std::string strSite; // --site FILE: the site file (or a folder holding one)
    bool bNoSite = false;
    bool bInit = false;
    bool bReplaceEdited = false;
    bool bJson = false;       // --format json
    bool bFindBlocks = false; // --find-blocks
    int nMinPages = 3;        // --min-pages N
    bool bMinPages = false;
    bool bFiles = false;
    std::vector<std::string> files; // --files: the pages of the run ("-": their names on stdin)
};

// Fills options from argv; false with a one-line message on a usage error.
bool ParseOptions(int argc, char** argv, CUpdateOptions& options, std::string& strError);

extern const char* const kUsage;
