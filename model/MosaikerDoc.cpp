#include "MosaikerDoc.h"

#include <new>

#include "Check.h"

IMPLEMENT_DYNCREATE(CMosaikerDoc, CDocument)

BEGIN_MESSAGE_MAP(CMosaikerDoc, CDocument)
END_MESSAGE_MAP()

CMosaikerDoc::CMosaikerDoc() = default;

CMosaikerDoc::~CMosaikerDoc()
{
    ClearReport();
    if (m_bSettingsChanged) {
        m_data.Save();
        m_bSettingsChanged = FALSE;
    }
}

BOOL CMosaikerDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_data.Load();
    SettingsChanged(1);
    return TRUE;
}

void CMosaikerDoc::SettingsChanged(int page)
{
    m_bSettingsChanged = TRUE;
    if (page == 1)
        SetTitle(m_data.m_strFolder);
}

void CMosaikerDoc::ClearReport()
{
    m_report.Clear();
}

BOOL CMosaikerDoc::AddSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName)
{
    return m_report.Add(CSource(lpszFolder, lpszFileName));
}

BOOL CMosaikerDoc::AddScriptToLastSource(LPCTSTR lpszScriptPath)
{
    return m_report.AddScriptToLast(lpszScriptPath);
}

BOOL CMosaikerDoc::AddPageResult(const CPageResult& result)
{
    CSource source;
    FillSource(source, result);
    return m_report.Add(source);
}

void CMosaikerDoc::FillSource(CSource& source, const CPageResult& result)
{
    source.m_strFolder = result.m_strFolder;
    source.m_strFileName = result.m_strFileName;
    for (const CString& strLine : result.m_lines)
        source.m_scriptPaths.Add(strLine);
    // Blocks left unlike are listed among the scripts, not as warnings.
    for (const CReportWarning& warning : result.m_warnings)
        if (!warning.m_bUnlike)
            source.m_warnings.Add(warning);
    for (const CReportUnlike& unlike : result.m_unlike)
        source.m_unlikeBlocks.Add(unlike);
    source.m_nUnlike = (int)result.m_unlike.size();
    source.m_bChanged = result.m_bChanged;
    source.m_strDiff = CString(result.m_strDiff);
    const UpdateFailure failure = result.m_outcome.m_failure;
    if (failure == UPDATE_OK) {
        source.m_nState = result.m_bChanged ? SOURCE_CHANGED : SOURCE_UNCHANGED;
        return;
    }
    source.m_nState = SOURCE_FAILED;
    source.m_strFailure = UpdateFailureText(failure, result.m_outcome.m_dwError, result.m_bOpened);
    // Name the scripts that could not give their text, each once.
    if (failure == UPDATE_FAIL_SCRIPT_MISSING)
        for (size_t i = 0; i < result.m_missing.size(); ++i)
            source.m_strFailure += (i == 0 ? " " : ", ") + result.m_missing[i];
}

CReportMetrics CMosaikerDoc::GetReportMetrics() const
{
    return m_report.GetMetrics();
}
