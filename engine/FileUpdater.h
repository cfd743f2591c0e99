// CFileUpdater: reads the marks of a script file and rewrites one page so
// that each marked block holds the current text of its script file.
#pragma once

#include "Afx.h"
#include "Sctipt.h"

class CMosaikerDoc;

typedef CArray<CSctipt, const CSctipt&> CScriptArray;

// One block found in a page, in file order.
struct CBlock {
    crt_fpos_t m_posBegin = 0; // just after the line that holds the begin mark
    crt_fpos_t m_posEnd = 0;   // just after the line that holds the end mark
    CString m_strScript;       // full path of the script that replaces the block
    // The script's text (see CFileUpdater::ReadScriptText) in the page's
    // list of texts, or -1 when the script cannot give it.
    int m_nText = -1;
};

// Why the last UpdateFile returned 0, for callers that report failures.
enum UpdateFailure {
    UPDATE_OK = 0,
    UPDATE_FAIL_SYSTEM,         // a system call failed: see m_dwLastError
    UPDATE_FAIL_NO_DOT,         // the path has no "." for the temporary name
    UPDATE_FAIL_PATH_TOO_LONG,  // a path would not fit in MAX_PATH
    UPDATE_FAIL_READ_ONLY,      // the page is read-only
    UPDATE_FAIL_SCRIPT_MISSING, // some block's script could not be read
};

// Where a rewrite sends the new text of a page. The default writes the
// temporary file and replaces the page; a preview compares or collects.
class CPageSink {
public:
    virtual ~CPageSink() = default;
    // Called once a page with blocks will be rewritten; FALSE stops it.
    virtual BOOL Begin(const char* path) = 0;
    // The next piece of the new page's text, as written to a text stream
    // (each "\n" becomes CR LF in the file). FALSE stops the rewrite.
    virtual BOOL Write(const char* data, size_t len) = 0;
    virtual BOOL End(BOOL bComplete) = 0;
};

// Watches pass 1 of UpdateFile, the search for blocks, so that a caller can
// warn of a page whose marks do not pair up as the user meant. Lines are
// physical lines counted from 1; entries are indices into the script list.
// An observer changes nothing of the rewrite.
class CPageObserver {
public:
    virtual ~CPageObserver() = default;
    // The page was opened for reading; pass 1 starts.
    virtual void OnPageOpened(const char* path) {}
    // A complete block, opened by nOpener's begin mark and closed by nCloser's end mark.
    virtual void OnBlock(const char* path, int nBeginLine, int nEndLine, int nOpener, int nCloser) {}
    // Closed by another entry's end mark, the opener's own not being in that line.
    virtual void OnClosedByOtherEnd(const char* path, int nLine, int nCloser, int nBeginLine, int nOpener) {}
    // A begin mark of nEntry in a line of the block that nOpener opened in an
    // earlier line; the run ignores it.
    virtual void OnBeginInsideBlock(const char* path, int nLine, int nEntry, int nBeginLine, int nOpener) {}
    // A begin mark with no end mark after it: the block is left as it is.
    virtual void OnUnclosedBlock(const char* path, int nBeginLine, int nOpener) {}
};

class CFileUpdater {
public:
    CFileUpdater();
    virtual ~CFileUpdater();
    CFileUpdater(const CFileUpdater&) = delete;
    CFileUpdater& operator=(const CFileUpdater&) = delete;

    int CloseAll();
    int ReadMarks(const char* path, char* beginMark, unsigned beginSize, char* endMark, unsigned endSize);
    int FileExists(const char* path);
    // Rewrites the page at path from scripts; the document (may be null)
    // receives the path of every script inserted.
    int UpdateFile(CMosaikerDoc* document, const char* path, const CScriptArray& scripts);
    int CopyScript(const char* path);

    // A preview: the page's new text goes to pSink instead of the disk
    // (null restores the rewrite). Nothing is written or reported.
    void SetPreviewSink(CPageSink* pSink) { m_pPreview = pSink; }
    // Null (the default) watches nothing.
    void SetPageObserver(CPageObserver* pObserver) { m_pObserver = pObserver; }

    UpdateFailure m_failure = UPDATE_OK;
    DWORD m_dwLastError = 0;

    CRTFILE* m_pInFile = nullptr;
    CRTFILE* m_pOutFile = nullptr;
    CRTFILE* m_pScriptFile = nullptr;
    char m_szLine[256];
    char m_szScriptLine[256];

private:
    int Fail(UpdateFailure failure, DWORD dwError = 0);
    BOOL WriteOut(const char* data, size_t len);
    BOOL ReadScriptText(const char* path, CString& strText);

    CPageSink* m_pPreview = nullptr;
    CPageObserver* m_pObserver = nullptr;
};
