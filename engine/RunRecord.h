// CRunRecord: what became of each page of a run, written into the page's
// report entry once the page is old or new for good: changed or unchanged,
// why it failed (in words, the same in the window and the console), the
// warnings of its marks and, in a preview, its difference.
#pragma once

#include <deque>
#include <vector>

#include "FileUpdater.h"
#include "Source.h"

class CMosaikerDoc;
class CPreviewSink;

// Pages are told done in the order they started, possibly some pages later
// (when the disk commits several at once), so the record keeps what it saw
// of each page until then.
class CRunRecord : public CPageObserver {
public:
    // pDoc's report holds the run's entries; updater is the run's file
    // updater; pPreview (may be null) the sink of a preview.
    CRunRecord(CMosaikerDoc* pDoc, const CScriptArray& scripts, const CFileUpdater& updater,
               CPreviewSink* pPreview);

    void OnPageStart(const char* path) override;
    void OnPageOpened(const char* path) override;
    void OnPageBlocks(const char* path, const CPageBlocks& found) override;

    // A walk of the run starts (its progress start): what an earlier walk of
    // the same run saw, a checking walk's, is forgotten.
    void Restart();

    // The next page of a walk is old or new for good (its progress step):
    // its entry, the n-th of the report, gets what became of it, and the
    // preview sink forgets it. The entry, or null for a page that has none
    // (a checking walk's).
    CSource* PageDone();

    int m_nDone = 0;
    int m_nChanged = 0; // rewritten, or in a preview would be
    int m_nFailed = 0;
    int m_nWarnings = 0;
    int m_nUnlike = 0; // blocks left because they look like none of their scripts

protected:
    // Each warning as it is found, before its page is done; bUnlike for a
    // block left unlike, which the report names among the scripts.
    virtual void OnWarning(const char* path, int nLine, const CString& strText, BOOL bUnlike) {}

private:
    struct CPageSeen {
        bool bOpened = false;
        std::vector<int> owners; // the entry of each block that has one, in page order
        std::vector<CReportWarning> warnings;
        std::vector<CReportUnlike> unlike;
    };
    void Warn(const char* path, int nLine, const CString& strText);
    CSource* Record();
    CString Name(int nEntry) const;

    CMosaikerDoc* m_pDoc;
    const CScriptArray& m_scripts;
    const CFileUpdater& m_updater;
    CPreviewSink* m_pPreview;
    CFileUpdater m_marksReader; // tells which scripts of a failed page cannot be read
    std::deque<CPageSeen> m_pages;
};
