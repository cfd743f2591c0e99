#include "RunRecord.h"

#include "Check.h"
#include "MosaikerDoc.h"
#include "PreviewSink.h"

CRunRecord::CRunRecord(CMosaikerDoc* pDoc, const CScriptArray& scripts, const CFileUpdater& updater,
                       CPreviewSink* pPreview)
    : m_pDoc(pDoc), m_scripts(scripts), m_updater(updater), m_pPreview(pPreview)
{
}

CString CRunRecord::Name(int nEntry) const
{
    if (nEntry < 0 || nEntry >= m_scripts.GetSize())
        return "?";
    return m_scripts.GetAt(nEntry).m_strName;
}

void CRunRecord::Warn(const char* path, int nLine, const CString& strText)
{
    if (!m_pages.empty())
        m_pages.back().warnings.push_back(CReportWarning{nLine, strText});
    OnWarning(path, nLine, strText);
}

void CRunRecord::OnPageStart(const char*)
{
    m_pages.emplace_back();
}

void CRunRecord::OnPageOpened(const char*)
{
    if (!m_pages.empty())
        m_pages.back().bOpened = true;
}

void CRunRecord::OnBlock(const char*, int, int, int nOpener, int)
{
    if (!m_pages.empty())
        m_pages.back().openers.push_back(nOpener);
}

void CRunRecord::OnClosedByOtherEnd(const char* path, int nEndLine, int nCloser, int nBeginLine, int nOpener)
{
    CString strText;
    strText.Format("the block of %s opened at line %d is closed by the end mark of %s",
                   (LPCTSTR)Name(nOpener), nBeginLine, (LPCTSTR)Name(nCloser));
    Warn(path, nEndLine, strText);
}

void CRunRecord::OnBeginInsideBlock(const char* path, int nLine, int nEntry, int nBeginLine, int nOpener)
{
    CString strText;
    strText.Format("begin mark of %s inside the block of %s opened at line %d; it is ignored",
                   (LPCTSTR)Name(nEntry), (LPCTSTR)Name(nOpener), nBeginLine);
    Warn(path, nLine, strText);
}

void CRunRecord::OnUnclosedBlock(const char* path, int nBeginLine, int nOpener)
{
    Warn(path, nBeginLine,
         "begin mark of " + Name(nOpener) + " with no end mark after it; the block is left as it is");
}

CSource* CRunRecord::PageDone()
{
    CSource* pSource = Record();
    // A page without a block never reached the sink: what it holds is another page's.
    if (m_pPreview)
        m_pPreview->Reset();
    return pSource;
}

CSource* CRunRecord::Record()
{
    int nIndex = m_nDone++;
    CPageSeen seen;
    if (!m_pages.empty()) {
        seen = std::move(m_pages.front());
        m_pages.pop_front();
    }
    CSource* pSource = m_pDoc && nIndex < m_pDoc->m_sources.GetSize()
                           ? static_cast<CSource*>(m_pDoc->m_sources.GetAt(nIndex))
                           : nullptr;
    m_nWarnings += (int)seen.warnings.size();
    UpdateFailure failure = m_updater.m_failure;
    if (failure != UPDATE_OK)
        ++m_nFailed;
    if (!pSource)
        return nullptr;
    for (const CReportWarning& warning : seen.warnings)
        pSource->m_warnings.Add(warning);
    // A page whose missing script kept its block still had the others
    // replaced; so had one whose folder alone could not be synced.
    bool bReplaced =
        failure == UPDATE_OK || failure == UPDATE_FAIL_SCRIPT_MISSING || failure == UPDATE_FAIL_NOT_DURABLE;
    pSource->m_bChanged =
        m_pPreview ? m_pPreview->m_bChanged : bReplaced && pSource->m_scriptPaths.GetSize() > 0;
    if (pSource->m_bChanged)
        ++m_nChanged;
    if (m_pPreview)
        pSource->m_strDiff = std::move(m_pPreview->m_strDiff);
    if (failure == UPDATE_OK) {
        pSource->m_nState = pSource->m_bChanged ? SOURCE_CHANGED : SOURCE_UNCHANGED;
        return pSource;
    }
    pSource->m_nState = SOURCE_FAILED;
    pSource->m_strFailure = UpdateFailureText(failure, m_updater.m_dwLastError, seen.bOpened);
    if (failure == UPDATE_FAIL_SCRIPT_MISSING) {
        // Name the scripts that could not give their text, each once.
        CStringArray missing;
        for (int nEntry : seen.openers) {
            if (nEntry < 0 || nEntry >= m_scripts.GetSize())
                continue;
            const CSctipt& entry = m_scripts.GetAt(nEntry);
            CString strScript = entry.m_strPath + entry.m_strName;
            bool bListed = false;
            for (int i = 0; i < missing.GetSize(); ++i)
                bListed = bListed || missing.GetAt(i) == strScript;
            char szBegin[256], szEnd[256];
            if (!bListed && !m_marksReader.ReadMarks(strScript, szBegin, 256, szEnd, 256))
                missing.Add(strScript);
        }
        for (int i = 0; i < missing.GetSize(); ++i)
            pSource->m_strFailure += (i == 0 ? " " : ", ") + missing.GetAt(i);
    }
    return pSource;
}
