// Looking before writing: warnings about the script list itself, and the
// reason of a failed rewrite in words, for the console front end.
#pragma once

#include "Afx.h"
#include "FileUpdater.h"

// One warning: the file it is about, its physical line (0 when the file
// could not be read) and the text.
struct CCheckWarning {
    CString m_strPath;
    int m_nLine = 0;
    CString m_strText;
};
typedef CArray<CCheckWarning, const CCheckWarning&> CCheckWarnings;

// Warns of an entry whose begin mark an earlier entry's mark already takes
// (the earlier one opens the blocks), and of a script whose lines between its
// marks hold some entry's end mark (its block closes early in every page and
// the rest of its text piles up after it at each update). Reads the script
// files; returns the number of warnings added.
int CheckScriptList(const CScriptArray& scripts, CCheckWarnings& warnings);

// The reason of the last failed UpdateFile in words ("read-only", "path too
// long", "no room to write", ...), from its m_failure and m_dwLastError;
// bPageOpened tells a page that could not be read from one that could not be
// written.
CString UpdateFailureText(UpdateFailure failure, DWORD dwError, BOOL bPageOpened);
