// Where a rewrite sends the new text of a page, and why a page failed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Afx.h"
#include "FolderRef.h"

class CSaveFile;

// Why a page's rewrite failed, for callers that report failures.
enum UpdateFailure {
    UPDATE_OK = 0,
    UPDATE_FAIL_SYSTEM,         // a system call failed: see the error code
    UPDATE_FAIL_READ,           // the page could not be read to its end: see the error code
    UPDATE_FAIL_NO_DOT,         // the path has no "." for the temporary name
    UPDATE_FAIL_PATH_TOO_LONG,  // a path would not fit in MAX_PATH
    UPDATE_FAIL_READ_ONLY,      // the page is read-only
    UPDATE_FAIL_SCRIPT_MISSING, // some block's script could not be read
    UPDATE_FAIL_NOT_DURABLE,    // replaced, but its folder could not be synced
    UPDATE_FAIL_NOT_KEPT,       // not replaced: its old text could not be kept for
                                // Undo (see the error code)
    UPDATE_FAIL_LIST,           // a folder that cannot be listed (see the error code)
    UPDATE_FAIL_CHANGED,        // not replaced: another program changed the page
                                // after it was read
};

// What became of one page: UPDATE_OK, or why it failed with the system's code.
struct CPageOutcome {
    UpdateFailure m_failure = UPDATE_OK;
    DWORD m_dwError = 0;
    // Put in place, but its owner or group could not be kept.
    BOOL m_bOwnerLost = FALSE;
};

// The page a rewrite reads and replaces: through its folder as the walk
// holds it open (or, without one, by its path), by its name there.
struct CPageFile {
    std::shared_ptr<CFolderRef> m_pFolder; // null: reached by m_strPath
    CString m_strName;
    CString m_strPath;
    BOOL m_bLink = FALSE; // a link when listed, which is followed
    // What it was when it was read, which it must still be when it is replaced.
    BOOL m_bState = FALSE;
    AFX_FILE_STATE m_state;

    // Opens it for reading ("rt" or "rb"); *pState (may be null) gets what it is.
    CRTFILE* Open(const char* mode, AFX_FILE_STATE* pState) const;
};

// Takes the new text of pages: to disk (CSaveSink), or a preview that
// compares or collects it. Each page goes through Prepare, Begin, Write...
// and End; the pages End took are put in place by Commit, in the order
// taken. A sink may gather several pages before a Commit (GetCommitBatch),
// so that a caller learns a page's outcome only then.
class CPageSink {
public:
    virtual ~CPageSink() = default;
    // A page with blocks is about to be rewritten. FALSE refuses it before
    // its scripts are read, with m_failure saying why. The default refuses
    // what a save to disk would refuse, so that a preview refuses it too.
    virtual BOOL Prepare(const CPageFile& page);
    // The new text follows, its line breaks to be written as m_lineEnd says;
    // FALSE when it cannot be taken.
    virtual BOOL Begin(const CPageFile& page) = 0;
    // The next piece of the new text, as a text stream takes it (each "\n"
    // becomes CR LF in the file, or LF: see AfxTextToFileBytes). FALSE stops
    // the rewrite.
    virtual BOOL Write(const char* data, size_t len) = 0;
    // bComplete: the whole text was given, and TRUE takes the page for the
    // next Commit. Otherwise, or on FALSE, the page stays as it was.
    virtual BOOL End(BOOL bComplete) = 0;
    // Puts every page taken since the last Commit in place, in the order
    // taken, appending the outcome of each to outcomes.
    virtual void Commit(std::vector<CPageOutcome>& outcomes) = 0;
    // How many taken pages the sink gathers before its Commit is due.
    virtual int GetCommitBatch() const { return 1; }
    // TRUE when a page that Commit puts in place holds its new text on disk
    // (so that what was written into it may be remembered), FALSE for a
    // preview.
    virtual BOOL WritesPages() const { return FALSE; }
    // A sink that wants them gets the page's own bytes, as they are in the
    // file, beside its new text (between Begin and End, in order), so that
    // a look reads each page once.
    virtual BOOL WantsOld() const { return FALSE; }
    virtual void Old(const char* bytes, size_t len) {}
    // After End, for a preview: whether the page's bytes would change, and
    // the difference when it keeps one (empty otherwise).
    virtual BOOL WouldChange() const { return FALSE; }
    virtual std::string TakeDiff() { return std::string(); }

    // The line end of the page that Begin starts, set before it.
    AfxLineEnd m_lineEnd = AFX_LINE_END_CRLF;
    // Why the last call that returned FALSE failed.
    UpdateFailure m_failure = UPDATE_OK;
    DWORD m_dwError = 0;

protected:
    BOOL Refuse(UpdateFailure failure, DWORD dwError);
    // The save of page: through its folder where the walk holds it, with
    // what it was when read.
    static BOOL SetSaveTarget(CSaveFile& file, const CPageFile& page);
    // The failure of a save, in the rewrite's terms.
    static CPageOutcome OutcomeOf(const CSaveFile& file);
};
