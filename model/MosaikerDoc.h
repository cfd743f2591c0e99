// CMosaikerDoc: the settings object and the report of the last update run.
#pragma once

#include "Afx.h"
#include "DataObj.h"
#include "PageResult.h"
#include "ReportStore.h"
#include "Source.h"

class CMosaikerDoc : public CDocument {
    DECLARE_DYNCREATE(CMosaikerDoc)
public:
    CMosaikerDoc();
    ~CMosaikerDoc() override;

    BOOL OnNewDocument() override;
    // page 1: the Source page (retitles), 2: the Scripts page.
    void SettingsChanged(int page);

    // The report.
    void ClearReport();
    BOOL AddSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName);
    BOOL AddScriptToLastSource(LPCTSTR lpszScriptPath);
    // The page's report entry, made from what became of it: the one place
    // that turns a run's result into what the report shows.
    BOOL AddPageResult(const CPageResult& result);
    // The same entry, made into source (a new one) without keeping it.
    static void FillSource(CSource& source, const CPageResult& result);
    CReportMetrics GetReportMetrics() const;

    CDataObj m_data;
    // Kept compactly: a report of many pages costs tens of bytes a page.
    CReportStore m_report;
    BOOL m_bSettingsChanged = FALSE;

    DECLARE_MESSAGE_MAP()
};
