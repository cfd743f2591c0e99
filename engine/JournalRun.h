// The writer of one run of the journal (JournalStore.h has its layout):
// the run's folder and manifest made before the first page is replaced, the
// old text of each page of a batch linked or copied into the folder and the
// batch's manifest lines written and synced together before any of them is
// renamed, so that a run stopped at any point still lists every page it
// replaced; at the end the "closed" line and the runs' retention.
#pragma once

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Afx.h"
#include "Digest.h"
#include "SaveBatch.h"

// One run being written. Open it before the first page is replaced; as the
// keeper of the run's saves it is shown each batch of pages just before
// their renames (KeepBatch does the same for pages named by path);
// Close at the end.
class CJournalRun : public CSaveKeeper {
public:
    CJournalRun() = default;
    ~CJournalRun() override;
    CJournalRun(const CJournalRun&) = delete;
    CJournalRun& operator=(const CJournalRun&) = delete;

    // Makes the journal folder if needed and the run's folder and manifest,
    // written and synced; bFollowLinksOut: the run follows links out of the
    // source folder (Undo then takes pages outside it). FALSE with the
    // reason in m_strFailure (and the system's code in m_dwError): then no
    // page may be replaced.
    BOOL Open(const char* journalFolder, const char* sourceFolder, BOOL bFollowLinksOut = FALSE);
    BOOL IsOpen() const { return m_hManifest != INVALID_HANDLE_VALUE; }

    // Pages about to be replaced, each by a text of m_nNewSize bytes whose
    // SHA-256 is m_new. Keeps each one's old text (a hard link to the file,
    // a copy where no link can be made), appends their manifest lines and
    // their sum and syncs the manifest and the run's folder once. A path
    // is used as given for the page's own calls and recorded absolute: a
    // page the path rule accepts is kept whatever the length of its
    // absolute path, up to the system's (kMaxJournalPath). Each item's m_bKept
    // tells whether it may be renamed now; a page whose text does not change
    // is not kept (m_bKept all the same). FALSE when some may not: after a
    // failure no later page is kept, as the journal no longer covers the run.
    struct CItem {
        CString m_strPath;
        // Where the save reaches the page, when it holds its folder open:
        // the journal's calls on the page go through it too, and take the
        // page's mode and size from what it was when read.
        std::shared_ptr<CFolderRef> m_pFolder;
        CString m_strName;
        BOOL m_bState = FALSE;
        AFX_FILE_STATE m_state;
        // The page's old text as the save read it, when it took its digest.
        BOOL m_bOld = FALSE;
        BYTE m_old[CSha256::kSize] = {};
        long long m_nOldSize = 0;
        BYTE m_new[CSha256::kSize] = {};
        long long m_nNewSize = 0;
        BOOL m_bKept = FALSE;
        int m_nKeptFile = 0; // the number of its kept file, 0 for none
    };
    BOOL KeepBatch(std::vector<CItem>& items);
    // The pages of a batch of saves, their new texts on disk: one KeepBatch
    // with each new text's digest and size; a page that could not be kept (or
    // whose digest was not taken) is withheld with the journal's code.
    void BeforeReplace(CSaveItem* const* items, int nItems) override;
    // A page of the batch that was not replaced after all (another program
    // changed it meanwhile) keeps no kept file: its old text is its own.
    void AfterReplace(CSaveItem* const* items, int nItems) override;

    // The runs the journal keeps, this one among them: once this run keeps
    // a page, the oldest others beyond them are removed on a thread of their
    // own while the run goes on, so that the wait for their removal hides
    // under the run's (the runs of other folders included, as Close does).
    void SetKeepRuns(int nKeepRuns) { m_nKeepRuns = nKeepRuns; }

    // A run that kept nothing is removed; one that kept pages gets its
    // "closed" line (not after a failed KeepBatch: it then reads as stopped in
    // the middle), and then the oldest runs beyond nKeepRuns are removed (a
    // negative nKeepRuns removes none).
    void Close(int nKeepRuns);

    // A KeepBatch failed: every later one fails too.
    BOOL IsBroken() const { return m_bBroken; }

    DWORD m_dwError = 0;
    CString m_strFailure;

private:
    BOOL Fail(const CString& strWhat, DWORD dwError);
    BOOL KeepOne(CItem& item, CString& strLine);

    CString m_strJournal;
    CString m_strRun; // the run's folder, with its separator
    int m_nNumber = 0;
    HANDLE m_hManifest = INVALID_HANDLE_VALUE;
    HANDLE m_hFolder = INVALID_HANDLE_VALUE;
    int m_nKeepRuns = 0; // 0: the runs beyond are removed only by Close
    std::thread m_pruner;
    int m_nNext = 0; // the number of the last kept file made
    int m_nKept = 0;
    BOOL m_bBroken = FALSE;
    BOOL m_bCopied = FALSE; // the batch being kept has copies to sync
    // The kept files of the batches shown and not yet renamed, by their saves.
    std::map<const CSaveFile*, int> m_keptOf;
    CSha256 m_sum; // the manifest's bytes since its last sum
};
