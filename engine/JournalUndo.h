// What Undo tells of a run and of each of its pages. CJournal::Undo
// (JournalStore.h) is in JournalUndo.cpp with its helpers: the checks of a
// page against the digests of its run's manifest, the restore of a page's
// kept text through a safe save, and the removal of a new text a stopped run
// left beside its page.
#pragma once

#include "Afx.h"

// What undoing did with one page.
enum UndoOutcome {
    UNDO_RESTORED,     // it has the text it had before the run again
    UNDO_LEFT_CHANGED, // its text is not what the run wrote: left as it is
    UNDO_LEFT_GONE,    // it is gone: left so
    UNDO_LEFT_DAMAGED, // its kept text is missing or not what was kept: left as it is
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
    UNDO_PARTLY,     // some page left or failed (see the pages)
    UNDO_NO_RUN,     // no such run (or its manifest cannot be read)
    UNDO_LATER_RUNS, // later runs replaced some of the same pages: undo them first
    UNDO_BUSY,       // the run, or its folder, is being written or undone elsewhere (CJournal::m_strBusy says
                     // which)
};
