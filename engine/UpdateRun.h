// CUpdateRun: one update (or a look at one) from its options to the report
// of each page: the walks of the source folder, the pool that rewrites the
// pages, the journal for Undo and the digests of the texts written. It tells
// a front end (the window's or the console's) everything in walk order.
//
//   CDataObj::Update / the console -> CUpdateRun::Run -> Walk -> CPagePool::Queue
//     -> a worker's CFileUpdater::Rewrite -> its sink -> CSaveFile, the journal
//   CPagePool::TakeDone -> CUpdateRun::Tell -> CRunFrontEnd::OnPageDone
//     -> CMosaikerDoc::AddPageResult (the page's report entry)
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Afx.h"
#include "FileFind.h"
#include "PageResult.h"

class CPageSink;
class CDigestStore;
class CSiteMemory;
class CPagePool;
class CSaveKeeper;

// What a run does with blocks like none of their candidates: after a
// checking walk it asks whether to replace them too (the window's way), or
// it leaves them, or it gives each to the candidate it is most like.
enum RunUnlikeRule { RUN_UNLIKE_ASK, RUN_UNLIKE_LEAVE, RUN_UNLIKE_REPLACE };

struct CRunOptions {
    CString strFolder; // as typed: walked with a trailing separator
    CString strExtensions;
    BOOL bSubfolders = TRUE;
    CRunScripts scripts;
    BOOL bKeepLineEnds = TRUE;
    int nUnlikeRule = RUN_UNLIKE_ASK;
    // Threads that rewrite pages: 0 the default (CPagePool::DefaultWorkers),
    // 1 one page after another on the run's thread.
    int nWorkers = 0;
    // Updates the journal keeps for Undo; 0 keeps none.
    int nKeepRuns = 10;
    // A link whose target lies outside the source folder is followed;
    // otherwise such a page or folder is left out and named.
    BOOL bFollowLinksOut = FALSE;
    // A look instead of an update: every page's new text goes to it, on the
    // run's thread, and nothing is written (no page, journal or digest).
    CPageSink* pPreview = nullptr;
    // The source folder is a site with a site file: its memory, in
    // ".mosaiker" beside the file, holds the digests of the texts written
    // (in place of the data folder's store) and the text last written into
    // each block, which guards the blocks edited by hand since.
    BOOL bSiteMemory = FALSE;
    // What a run does with blocks edited by hand since they were written
    // (RunUnlikeRule: ask after the checking walk, leave, or replace).
    int nEditedRule = RUN_UNLIKE_LEAVE;
    // Only these pages (paths as the walk forms them: the folder as typed,
    // then the path within it) are updated; null for every page.
    std::shared_ptr<const std::set<std::string>> pOnly;
};

// What a run did, as the status bar and the console's exit status tell it.
struct CRunSummary {
    int nPages = 0;   // pages told by the writing walk
    int nChanged = 0; // rewritten, or in a preview would be
    int nFailed = 0;
    int nWarnings = 0;
    int nUnlikeBlocks = 0; // left because they look like none of their scripts
    int nUnlikePages = 0;
    int nEditedBlocks = 0; // left because they were edited by hand since written
    int nEditedPages = 0;
    int nFoldersFailed = 0; // that could not be listed
    int nLinksOut = 0;      // left out: they lead outside the source folder
    BOOL bStopped = FALSE;
};

// The side of a run that the user sees. Everything comes on the run's thread,
// in walk order.
class CRunFrontEnd {
public:
    virtual ~CRunFrontEnd() = default;
    // The run was not refused: its report starts afresh.
    virtual void OnRunStart() {}
    // A walk over nPages pages starts: the checking walk, then the writing one.
    virtual void OnProgressStart(int nPages) {}
    // A page of the walk is old or new for good (bLook: the checking walk's,
    // whose pages come again in the walk that writes: what a page says is
    // shown from that one, so that it is shown once).
    virtual void OnPageDone(const CPageResult& result, BOOL bLook) {}
    // The last walk is over, or the run stopped after the checking walk.
    virtual void OnProgressEnd() {}
    // What the walk leaves out is told once, by the walk that writes:
    // folder (with its separator) leads to the folder walked as walkedAs,
    // or (walkedAs null) to one that holds the source folder: left out.
    virtual void OnFolderSkipped(const char* folder, const char* walkedAs) {}
    // path leads to the page updated already as updatedAs: left out.
    virtual void OnPageSkipped(const char* path, const char* updatedAs) {}
    // path (a page, or a folder with its separator) is a link that leads
    // outside the source folder: left out, neither read nor written.
    virtual void OnLinkOut(const char* path) {}
    // folder (with its separator) cannot be listed, for the system's reason
    // dwError: its pages are left out, the rest of the tree is updated.
    virtual void OnFolderFailed(const char* folder, DWORD dwError) {}
    // A report entry of a page the writing walk did not tell, with a line
    // of the run's own under it (a new text a stopped update left beside
    // it, removed); a page the walk tells has such lines in its result.
    virtual void OnPageNote(const CPageResult& note) {}
    // A file of the run's own at path (the digest store) is damaged or
    // cannot be read; strText says what the run did about it. Told before
    // the walk that writes, or at the run's end for damage met then.
    virtual void OnStoreWarning(const char* path, const CString& strText) {}
    // Blocks unlike their script were found by the checking walk: IDYES
    // replaces them too, IDNO leaves them, IDCANCEL writes nothing.
    virtual int AskUnlike(const CString& strQuestion) { return IDNO; }
    // Blocks edited by hand since they were written were found by the
    // checking walk: IDYES replaces them too, IDNO leaves them, IDCANCEL
    // writes nothing.
    virtual int AskEdited(const CString& strQuestion) { return IDNO; }
    // What stops the run, or stops it writing (the journal, a lock held by
    // another run), in a box captioned "Mosaiker" unless the front end says
    // it otherwise.
    virtual void ShowError(const CString& strText);
    // Asked before each folder and page: FALSE stops the run between pages.
    virtual BOOL ContinueRun() { return TRUE; }
    virtual void OnRunEnd(const CRunSummary& summary) {}
};

class CUpdateRun {
public:
    CUpdateRun(const CRunOptions& options, CRunFrontEnd& frontEnd);
    ~CUpdateRun();
    CUpdateRun(const CUpdateRun&) = delete;
    CUpdateRun& operator=(const CUpdateRun&) = delete;

    // 1 when the run completed without failure or found nothing to do, 0
    // when it was refused (no script, folder or extension list), stopped, or
    // a folder or page failed.
    int Run();
    const CRunSummary& Summary() const { return m_summary; }

    // The first lines of the boxes that say the journal cannot be written:
    // before the run (nothing changed) and during it.
    static const char* const kJournalRefused;
    static const char* const kJournalStopped;
    // The line under a page beside which a stopped update had left its new
    // text, removed by this run ("%s": the file's name).
    static const char* const kLeftTextRemoved;

private:
    struct CUnlikeSeen {
        CString strPath;
        int nLine = 0;
        CString strLikest;
    };
    int Walks(const CString& strFolder);
    // What became of a digest store that did not load whole: a look names
    // it, an update keeps a damaged one beside and writes it anew first.
    void TellStore(CDigestStore& digests, const CString& strPath, DWORD dwLoadError);
    // Walks the source folder: with bCount only counts the matching pages.
    int Walk(const CString& strFolder, BOOL bCount);
    // Walks the folder at strPath, the subfolder name of pParent (or, with
    // no parent, the folder the user named), opened once and listed, read
    // and written through that descriptor: a link only where it was one
    // when listed (bLink).
    int WalkIn(const std::shared_ptr<CFolderRef>& pParent, const CString& strName, BOOL bLink,
               const CString& strPath, BOOL bCount);
    // A folder that cannot be opened or listed: named by the walk that writes.
    void FolderFailed(const CString& strPath, DWORD dwError, BOOL bCount);
    BOOL Stopping();
    // Tells the pages done, in walk order (bWait: every one in flight).
    void Tell(BOOL bWait);
    CString UnlikeQuestion(const CString& strFolder) const;
    CString EditedQuestion(const CString& strFolder) const;
    // The site's memory for the run: FALSE (told) when the run must write nothing.
    BOOL LoadMemory(CSiteMemory& memory, CDigestStore& digests, const CString& strFolder);

    CRunOptions m_options;
    CRunFrontEnd& m_frontEnd;
    CRunSummary m_summary;
    CDigestStore* m_pDigests = nullptr;
    CSaveKeeper* m_pKeeper = nullptr; // the run's journal, while the walks go
    std::unique_ptr<CPagePool> m_pPool;
    BOOL m_bLook = FALSE; // the walk under way is the checking walk
    int m_nCount = 0;     // matching pages the counting walk found
    int m_nWalkResult = 1;
    std::vector<CUnlikeSeen> m_firstUnlike;
    std::vector<CUnlikeSeen> m_firstEdited;
    CSiteMemory* m_pMemory = nullptr; // with a site file, while the walks go
    std::string m_strTime;            // when the run started, as the memory writes it
    // The folders that hold the pages of pOnly (as walked, with their
    // separator): the others are not entered.
    std::set<std::string> m_onlyFolders;
    // Whether the link at path (an entry of the walk) leads outside the
    // source folder, and the user did not allow it.
    BOOL LeadsOut(const CString& strPath) const;
    BOOL LeadsOut(const CFolderRef& folder) const;
    BOOL IsOutside(CString strReal) const;
    CString m_strRealRoot; // the source folder's real path, with its separator
    // The folders the counting walk could not list: told when it found no page.
    std::vector<std::pair<CString, DWORD>> m_countFailures;
    // What stopped updates of the folder left beside its pages, removed
    // before the walks: each told under its page when the writing walk
    // tells that page, the rest at the end in entries of their own.
    struct CLeftNote {
        CString strPage; // the page's real path (or as recorded, when it is gone)
        CString strLine;
        BOOL bTold = FALSE;
    };
    std::vector<CLeftNote> m_leftNotes;
    void RemoveLeftTexts(const CString& strFolder);
    void AddLeftNotes(CPageResult& result);
    void TellLeftNotes();
    // The folders and the pages of the walk under way, by identity, each
    // with the path it was walked as: each real one is walked once.
    std::map<AFX_FILE_ID, CString> m_walked;
    // Pages with more than one name (or reached by a link) only.
    std::map<AFX_FILE_ID, CString> m_pagesWalked;
    // The pages with more than one name, as the counting walk found them:
    // the folder and the name.
    std::set<std::pair<AFX_FILE_ID, std::string>> m_multiNamed;
    CString m_strWalking; // the folder whose entries the walk looks at
    AFX_FILE_ID m_walkingId = {0, 0};
    // Whether the page entry fd of m_strWalking was updated already by
    // another path, which strUpdatedAs then names.
    BOOL WalkedAlready(const WIN32_FIND_DATA& fd, CString& strUpdatedAs) const;
};

// Shows the system's text for an error code in a box captioned "Error:".
void ShowSystemError(DWORD code, const char* context);
