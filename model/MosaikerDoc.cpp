/*
 * Keeps the settings in hand, which come from a site file or from the profile, together with the
 * report of an update run. Opening or closing a site saves changed settings first, while m_data
 * still names where they belong, then reads the new ones, clears the report and updates the views.
 * m_bSettingsChanged carries a pending save from one call to the next, down to the destructor. A
 * page's result enters the report through AddPageResult, which has FillSource build the entry and
 * the report store keep it.
 */
#include "MosaikerDoc.h"

#include <new>

#include "Check.h"
#include "Printable.h"
#include "SiteFile.h"
#include "SiteMemory.h"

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
    // A copy, because a successful Load overwrites m_data, the object this name lives in, and the
    // path is still needed after it.
    const CString strSite = m_data.m_strSite;
    if (!CDocument::OnNewDocument())
        return FALSE;
    if (!strSite.IsEmpty()) {
        CString strError;
        if (CSiteFile::Load(strSite, m_data, strError)) {
            m_strPathName = strSite;
            m_bSettingsChanged = FALSE;
            Retitle();
            return TRUE;
        }
        MessageBox(nullptr, strError, "Mosaiker", MB_OK | MB_ICONERROR);
    }
    // The profile's settings are no site's: they are never saved to one.
    m_data.m_strSite.Empty();
    m_data.Load();
    // Retitles, and also marks the profile's settings as changed, so the next save point writes
    // them even when nobody has edited them.
    SettingsChanged(1);
    return TRUE;
}

BOOL CMosaikerDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    const CString strPath = AfxSiteFullPath(lpszPathName);
    // Read before anything changes: a site file that cannot be read leaves
    // the settings in hand as they are, unsaved changes included.
    CDataObj site;
    CString strError;
    if (!CSiteFile::Load(strPath, site, strError)) {
        MessageBox(nullptr, strError, "Mosaiker", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // With nothing pending no save is tried. A save that fails ends the switch while m_data still
    // holds the old settings.
    if (m_bSettingsChanged && !m_data.Save())
        return FALSE;
    // Read again now that the old settings are saved: they may have been
    // this very site's.
    if (!CSiteFile::Load(strPath, m_data, strError)) {
        MessageBox(nullptr, strError, "Mosaiker", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    m_bSettingsChanged = FALSE;
    ClearReport();
    SetModifiedFlag(FALSE);
    SetPathName(strPath);
    // Has to follow SetPathName, which in MFC also sets a title of its own from the file name.
    Retitle();
    UpdateAllViews(nullptr, 0, nullptr);
    return TRUE;
}

BOOL CMosaikerDoc::CloseSite()
{
    if (m_data.m_strSite.IsEmpty())
        return TRUE;
    if (m_bSettingsChanged && !m_data.Save())
        return FALSE;
    m_bSettingsChanged = FALSE;
    // Emptied between the save and the load: the save above still needs the site's name, and the
    // profile's settings must not be read into an object that names a site.
    m_data.m_strSite.Empty();
    m_strPathName.Empty();
    ClearReport();
    m_data.Load();
    SettingsChanged(1);
    UpdateAllViews(nullptr, 0, nullptr);
    return TRUE;
}

void CMosaikerDoc::SettingsChanged(int page)
{
    // Set for whichever page changed. Only page 1 can alter the caption, which shows the site or
    // the source folder.
    m_bSettingsChanged = TRUE;
    if (page == 1)
        Retitle();
}

void CMosaikerDoc::Retitle()
{
    SetTitle(m_data.m_strSite.IsEmpty() ? m_data.m_strFolder : PrintableText(m_data.m_strSite));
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

// Expects a fresh source: lines, warnings and blocks are added to what it holds, so one used
// before would keep its old entries beside the new.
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
    for (const CEditedBlock& edited : result.m_edited) {
        // Only blocks the run left alone are listed: of three edited blocks with one replaced, the
        // entry gets two.
        if (edited.m_bReplaced)
            continue;
        CReportEdited block;
        block.m_nBeginLine = edited.m_nBeginLine;
        block.m_nEndLine = edited.m_nEndLine;
        block.m_strScript = edited.m_strScript;
        block.m_strScriptFile = edited.m_strScriptFile;
        block.m_strSince = edited.m_strSince;
        block.m_strWritten = CString(AfxDigestHex(edited.m_written).c_str());
        block.m_nWrittenLines = edited.m_written.m_nLines;
        block.m_strCurrent = CString(AfxDigestHex(edited.m_current).c_str());
        block.m_nCurrentLines = edited.m_current.m_nLines;
        source.m_editedBlocks.Add(block);
    }
    source.m_bChanged = result.m_bChanged;
    source.m_strDiff = CString(result.m_strDiff);
    // The lists, the change flag and the diff are filled in before this test, so a failed page
    // carries them too.
    const UpdateFailure failure = result.m_outcome.m_failure;
    if (failure == UPDATE_OK) {
        source.m_nState = result.m_bChanged ? SOURCE_CHANGED : SOURCE_UNCHANGED;
        return;
    }
    source.m_nState = SOURCE_FAILED;
    // With two missing scripts a.js and b.js the loop below turns this text into "<text> a.js,
    // b.js": a blank before the first name, a comma before the next.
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
