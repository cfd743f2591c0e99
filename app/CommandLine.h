// The window program's own options, read before anything needs a screen:
// -h/--help and -v/--version answer and end the program, an unknown option
// is a usage error. Qt's own options (-platform, -style, ...) are left to Qt,
// and a file name is left to the platform's command-line processing.
#pragma once

#include <cstdio>

// HandleCommandLine's result when the program is to start its window.
const int kStartWindow = -1;

// kStartWindow, or the exit status after the text is written: 0 after the help
// or the version on pOut, 2 after a usage error on pErr.
int HandleCommandLine(int argc, char** argv, std::FILE* pOut, std::FILE* pErr);
