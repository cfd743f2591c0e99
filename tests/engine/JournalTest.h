// Helpers of the journal's tests: a site of pages with one script, a data
// folder for the journal, a main window that records the progress of an
// undo, and the state of every file of a tree to compare before and after.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "DataObj.h"
#include "Fault.h"
#include "Journal.h"
#include "MosaikerDoc.h"
#include "TestModalUI.h"
#include "TestUtil.h"
#include "resource.h"

// A main window that records the progress messages it receives.
class CProgressWnd : public CWnd {
public:
    CMosaikerDoc* m_pDoc = nullptr;
    std::vector<UINT> messages;
    CDocument* GetActiveDocument() override { return m_pDoc; }
    LRESULT OnStart(WPARAM w, LPARAM);
    LRESULT OnStep(WPARAM, LPARAM) { return Record(WM_PROGRESS_STEP); }
    LRESULT OnEnd(WPARAM, LPARAM) { return Record(WM_PROGRESS_END); }
    LRESULT Record(UINT m);
    int range = -1;
    DECLARE_MESSAGE_MAP()
};

// A file of a tree: its bytes and permission bits; a link: "-> target".
struct JournalFileState {
    std::string bytes;
    unsigned mode = 0;
    bool operator==(const JournalFileState& o) const { return bytes == o.bytes && mode == o.mode; }
};
typedef std::map<std::string, JournalFileState> JournalTree;
JournalTree SnapshotTree(const std::string& folder);

extern const char* const kOld; // a page's block before the update
extern const char* const kNew; // and after: the script's text

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Site() const { return dir / "site/"; }
    std::string JournalFolder() const { return data / "journal/"; }
    void Page(const std::string& rel, const std::string& text = kOld, unsigned mode = 0644);
    std::vector<CJournalRunInfo> Runs() const { return CJournal(JournalFolder().c_str()).ListRuns(); }
    // The outcome of each page, "path-relative-to-site: reason" ("" for restored).
    std::vector<std::string> Outcomes(const std::vector<CUndoPage>& pages) const;
    // The message boxes shown, "caption|text".
    std::vector<std::string> Boxes() const;
    UndoResult Undo(int nNumber, std::vector<CUndoPage>& pages)
    {
        return CJournal(JournalFolder().c_str()).Undo(nNumber, pages, &wnd);
    }

    TempDir dir;
    TempDir data;
    CWinApp app{"MosaikerTest"};
    CProgressWnd wnd;
    CMosaikerDoc doc;
    CDataObj obj;
    CTestModalUI ui;
    CModalUI* previousUI = nullptr;
};
