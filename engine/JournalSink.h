// The disk side of an update run that keeps a journal. Each page's new text
// goes to a new temporary file beside the page (named as the file updater
// names it), its mode and owner those of the page, synced; the page's old
// text is then kept in the journal, and only then is the temporary file
// renamed over the page in one step.
#pragma once

#include "Digest.h"
#include "FileUpdater.h"

class CJournalRun;

// Where a save meets the journal: call it once the page's new text is
// complete and on the disk in its temporary file, just before renaming that
// file over target (the file replaced, links resolved). FALSE: the old text
// could not be kept, and the page must not be replaced (pRun says why).
// Null pRun keeps nothing.
BOOL KeepBeforeReplace(CJournalRun* pRun, const char* target, const BYTE newDigest[CSha256::kSize],
                       long long nNewSize);

class CJournalPageSink : public CPageSink {
public:
    explicit CJournalPageSink(CJournalRun* pRun) : m_pRun(pRun) {}
    ~CJournalPageSink() override;

    BOOL Begin(const char* path) override;
    BOOL Write(const char* data, size_t len) override;
    // Puts the page in place at once; Commit only tells the outcomes.
    BOOL End(BOOL bComplete) override;
    void Commit(std::vector<CPageOutcome>& outcomes) override;

    // The last page was not replaced for want of its journal.
    BOOL m_bJournalFailed = FALSE;

private:
    BOOL Stop(DWORD dwError);

    CJournalRun* m_pRun;
    CRTFILE* m_pOut = nullptr;
    CString m_strTarget;
    CString m_strTemp;
    CSha256 m_sha;
    long long m_nSize = 0;
    int m_nTaken = 0; // pages put in place since the last Commit
};
