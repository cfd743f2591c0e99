// CSource: one report entry, one per file the update run processed.
#pragma once

#include "Afx.h"

class CSource : public CCmdTarget {
    DECLARE_DYNCREATE(CSource)
public:
    CSource();
    CSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName);
    ~CSource() override;

    CString m_strFolder;   // the folder as the run passed it
    CString m_strFileName; // the name without any folder
    // One per replaced block, in file order, and among them a line for
    // each block left because it looks like none of its scripts.
    CStringArray m_scriptPaths;

    DECLARE_MESSAGE_MAP()
};

// Line count and the longest texts of the report, in bytes.
struct CReportMetrics {
    int m_nLines = 0;
    int m_nMaxFolder = 0;
    int m_nMaxFileName = 0;
    int m_nMaxScriptPath = 0;
};
