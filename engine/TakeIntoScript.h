// Take into the script: the text a page's block was edited to by hand
// becomes its script's new text. The script file keeps every byte outside
// its text's inner lines (what stands before its begin mark line and from
// its end mark line on, the mark lines themselves, its line ends), is saved
// as an update saves a page (its old text in the journal, so that Undo gives
// it back; the safe save) and only if it is still as it was read; the site's
// memory is told the script's old text, so that pages holding it are still
// known as written from it and take the new one.
#pragma once

#include "Afx.h"
#include "Blocks.h"

struct CTakeBlock {
    CString strSiteFolder; // the site's folder (its site file's), with its separator
    BOOL bFollowLinksOut = FALSE;
    int nKeepRuns = 0;  // runs the journal keeps for Undo (0: none is written)
    CString strPage;    // the page's path
    int nBeginLine = 0; // the block's mark lines, from 1
    int nEndLine = 0;
    CTextDigest current; // the text the block held when it was looked at
    CString strScript;   // the script file of the block's entry
};

// FALSE, with strError saying why and nothing written, when the page's
// block is no longer that text, the script cannot be read or holds no two
// mark lines, leads outside the site through a link the site does not
// follow, changed meanwhile, or the site's memory cannot be read whole;
// FALSE with strError saying so when the script was written but the memory
// could not be told.
// *pNote (may be null) says what else the memory met: texts of it found
// damaged and kept beside.
BOOL AfxTakeIntoScript(const CTakeBlock& take, CString& strError, CString* pNote = nullptr);
