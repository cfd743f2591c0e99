// Find Shared Blocks in the console (mosaiker-update --find-blocks): the
// scan with the progress bar on stderr, then each group of blocks on
// stdout, as text or as one JSON document (README.md gives its schema).
#pragma once

#include "Afx.h"

class CConsoleWnd;
class CDataObj;

// Scans the source folder of data for blocks in at least nMinPages pages,
// marking those its scripts hold; strSite names the site file, if any. The
// exit status: 0 once the tree was read, 1 when some folder or page could
// not be read (each is named) or the scan could not be made.
int FindSharedBlocks(const CDataObj& data, int nMinPages, const CString& strSite, bool bJson,
                     CConsoleWnd* pWnd);
