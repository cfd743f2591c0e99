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

    // The stored settings: a site's from its site file again while one is
    // open (the profile's when it cannot be read, with a box), else the
    // profile's.
    BOOL OnNewDocument() override;
    // Opens the site file at lpszPathName (CSiteFile::Load): the settings in
    // hand are saved first, where they belong, then the site's are read and
    // the report cleared. FALSE, with a box naming the file and line, when it
    // cannot be read: the settings stay as they were.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Leaves the site open: its settings saved, the profile's read. FALSE
    // (with a box) when they cannot be saved; nothing then changes.
    BOOL CloseSite();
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

private:
    // The caption names the site file while one is open, else the source folder.
    void Retitle();

    DECLARE_MESSAGE_MAP()
};
