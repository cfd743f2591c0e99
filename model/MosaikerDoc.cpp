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
    if (m_sources.GetSize() == 0)
        return;
    for (int i = m_sources.GetSize() - 1; i >= 0; --i)
        delete m_sources.GetAt(i);
    m_sources.SetSize(0);
}

BOOL CMosaikerDoc::AddSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName)
{
    CSource* pSource = new (std::nothrow) CSource(lpszFolder, lpszFileName);
    if (!pSource)
        return FALSE;
    m_sources.SetAtGrow(m_sources.GetSize(), pSource);
    return TRUE;
}

BOOL CMosaikerDoc::AddScriptToLastSource(LPCTSTR lpszScriptPath)
{
    if (m_sources.GetSize() == 0)
        return FALSE;
    CSource* pSource = static_cast<CSource*>(m_sources.GetAt(m_sources.GetSize() - 1));
    if (!pSource)
        return FALSE;
    pSource->m_scriptPaths.SetAtGrow(pSource->m_scriptPaths.GetSize(), lpszScriptPath);
    return TRUE;
}

CSource* CMosaikerDoc::AddPageResult(const CPageResult& result)
{
    if (!AddSource(result.m_strFolder, result.m_strFileName))
        return nullptr;
    CSource* pSource = static_cast<CSource*>(m_sources.GetAt(m_sources.GetSize() - 1));
    FillSource(*pSource, result);
    return pSource;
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
    // Counted from the lines the view draws, so that the two always agree.
    CReportMetrics metrics;
    for (const CReportLine& line : GetReportLines(m_sources)) {
        ++metrics.m_nLines;
        int n = line.m_strText.GetLength();
        int& nMax = line.m_nKind == REPORT_FOLDER ? metrics.m_nMaxFolder
                    : line.m_nKind == REPORT_FILE ? metrics.m_nMaxFileName
                                                  : metrics.m_nMaxScriptPath;
        if (n > nMax)
            nMax = n;
    }
    return metrics;
}
