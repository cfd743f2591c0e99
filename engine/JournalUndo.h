// What Undo tells of a run and of each of its pages. CJournal::Undo
// (JournalStore.h) is in JournalUndo.cpp with its helpers: the checks of a
// page against its run's manifest (the folder the run walked, the digests),
// the restore of a page's kept text (the kept file itself put back where it
// is on the page's file system, else a copy through a safe save), and the
// removal of what a stopped update or undo left beside the pages.
#pragma once

#include "Afx.h"

// What undoing did with one page.
enum UndoOutcome {
    UNDO_RESTORED,     // it has the text it had before the run again
    UNDO_LEFT_CHANGED, // its text is not what the run wrote: left as it is
    UNDO_LEFT_GONE,    // it is gone: left so
    UNDO_LEFT_DAMAGED, // its kept text is missing or not what was kept: left as it is
    UNDO_LEFT_OUTSIDE, // its path is outside the folder the run walked, or leads out of it: left as it is
    UNDO_FAILED,       // it could not be restored (read-only, a system error); may be tried again
};

struct CUndoPage {
    CString m_strPath;
    UndoOutcome m_outcome = UNDO_RESTORED;
    CString m_strReason; // in words, for every outcome but UNDO_RESTORED
};

// The result of an undo as a whole.
enum UndoResult {
    UNDO_DONE,       // every page restored; the run is removed
    UNDO_PARTLY,     // some page left or failed (see the pages), or the run is kept (CJournal::m_strKept says
                     // why)
    UNDO_NO_RUN,     // no such run (or its manifest cannot be read)
    UNDO_LATER_RUNS, // later runs replaced some of the same pages: undo them first
    UNDO_BUSY,       // the run, or its folder, is being written or undone elsewhere (CJournal::m_strBusy says
                     // which)
};

// A file a stopped update left beside a page it recorded, removed: its new
// text under a temporary name.
struct CLeftText {
    CString m_strPage;    // the page, as its run recorded it
    CString m_strRemoved; // the file removed
};
