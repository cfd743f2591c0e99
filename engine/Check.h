// Looking before writing: the reason of a failed rewrite in words, for the
// console front end.
#pragma once

#include "Afx.h"
#include "FileUpdater.h"

// The reason of the last failed UpdateFile in words ("read-only", "path too
// long", "no room to write", ...), from its m_failure and m_dwLastError;
// bPageOpened tells a page that could not be read from one that could not be
// written.
CString UpdateFailureText(UpdateFailure failure, DWORD dwError, BOOL bPageOpened);

// The system's text for dwError, without its line break ("error N" when the
// system has none).
CString SystemText(DWORD dwError);
