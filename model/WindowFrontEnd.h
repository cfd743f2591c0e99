// CWindowFrontEnd: a run as the window shows it: the main frame's progress
// bar through its progress messages, the report in the document, the
// question in a message box.
#pragma once

#include "Afx.h"
#include "UpdateRun.h"

class CMosaikerDoc;

class CWindowFrontEnd : public CRunFrontEnd {
public:
    // Either may be null: no progress is sent, no report kept. pFileCount
    // (may be null) counts the pages of each walk as they are done, as the
    // settings object's file counter does.
    CWindowFrontEnd(CWnd* pMainWnd, CMosaikerDoc* pDoc, int* pFileCount = nullptr)
        : m_pMainWnd(pMainWnd), m_pDoc(pDoc), m_pFileCount(pFileCount)
    {
    }

    void OnRunStart() override;
    void OnProgressStart(int nPages) override;
    // A page of the writing walk gets its report entry, then the step.
    void OnPageDone(const CPageResult& result, BOOL bLook) override;
    void OnProgressEnd() override;
    int AskUnlike(const CString& strQuestion) override;
    // As the unlike question: No is the default.
    int AskEdited(const CString& strQuestion) override;
    // The system's box, as it always was, and the folder in the report.
    void OnFolderFailed(const char* folder, DWORD dwError) override;
    // The link in the report, with a warning under it.
    void OnLinkOut(const char* path) override;
    void OnPageNote(const CPageResult& note) override;
    // The store's path in the report as a line of its own, with the warning
    // under it.
    void OnStoreWarning(const char* path, const CString& strText) override;
    void OnRunEnd(const CRunSummary& summary) override { m_summary = summary; }

    CRunSummary m_summary; // the last run's

protected:
    CWnd* m_pMainWnd;
    CMosaikerDoc* m_pDoc;
    int* m_pFileCount;
};
