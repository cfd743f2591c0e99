/*
 * Collects what is seen of each page while a run walks on, and turns it into the page's report
 * entry when the page is done. OnPageStart adds a record at the back of a queue, and the callbacks
 * that follow fill that newest one. PageDone takes the oldest from the front and joins it with the
 * updater's result and the preview's difference. The entry is found by counting, so pages must be
 * told done in the order of the report.
 */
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
    // An index outside the script list gives "?", so a message can still be made.
    if (nEntry < 0 || nEntry >= m_scripts.GetSize())
        return "?";
    return m_scripts.GetAt(nEntry).m_strName;
}

void CRunRecord::Warn(const char* path, int nLine, const CString& strText)
{
    if (!m_pages.empty())
        m_pages.back().warnings.push_back(CReportWarning{nLine, strText});
    // The warning is passed on even when no page is started to keep it.
    OnWarning(path, nLine, strText, FALSE);
}

void CRunRecord::Restart()
{
    // The counters go back to 0 together with the queue, since m_nDone is also the index of the
    // next report entry.
    m_nDone = m_nChanged = m_nFailed = m_nWarnings = m_nUnlike = 0;
    m_pages.clear();
    if (m_pPreview)
        m_pPreview->Reset();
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

void CRunRecord::OnPageBlocks(const char* path, const CPageBlocks& found)
{
    if (m_pages.empty())
        return;
    CPageSeen& page = m_pages.back();
    // A script that owns several blocks is listed once for each of them; Record sorts out the
    // repeats.
    for (const CFoundBlock& b : found.m_blocks)
        if (b.m_nOwner >= 0)
            page.owners.push_back(b.m_nOwner);
    for (const CBlockEvent& e : found.m_events) {
        CString strText;
        switch (e.m_kind) {
        case BLOCK_EVENT_UNLIKE:
            // Named only when the block is left, not when it is replaced all the same.
            for (const CFoundBlock& b : found.m_blocks) {
                // The event tells only its line and entry; the block that begins on that line
                // gives the end line and the score.
                if (b.m_bUnlike && b.m_nOwner < 0 && b.m_nBeginLine == e.m_nLine) {
                    page.unlike.push_back(
                        CReportUnlike{b.m_nBeginLine, b.m_nEndLine, Name(e.m_nEntry), b.m_nScore});
                    // This goes past Warn on purpose: the block is counted in m_nUnlike and not in
                    // m_nWarnings as well.
                    OnWarning(path, e.m_nLine, "block unlike " + Name(e.m_nEntry) + " left unchanged", TRUE);
                    break;
                }
            }
            break;
        case BLOCK_EVENT_UNCLOSED:
            Warn(path, e.m_nLine,
                 "begin mark of " + Name(e.m_nEntry) +
                     " with no end mark of its own before the next block; the block is left as it is");
            break;
        case BLOCK_EVENT_BEGIN_IGNORED:
            strText.Format("begin mark of %s inside the block of %s opened at line %d; it is ignored",
                           (LPCTSTR)Name(e.m_nEntry), (LPCTSTR)Name(e.m_nBlockEntry), e.m_nBlockLine);
            Warn(path, e.m_nLine, strText);
            break;
        }
    }
}

CSource* CRunRecord::PageDone()
{
    // Record must come before the reset, because it takes the verdict and the difference out of
    // the sink.
    CSource* pSource = Record();
    // A page without a block never reached the sink: what it holds is another page's.
    if (m_pPreview)
        m_pPreview->Reset();
    return pSource;
}

CSource* CRunRecord::Record()
{
    CPageSeen seen;
    if (!m_pages.empty()) {
        // The front is the page started first: with A and B started, the first call takes A and
        // leaves B for the next.
        seen = std::move(m_pages.front());
        m_pages.pop_front();
    }
    // A page without an entry is a checking walk's: it counts for nothing.
    CSource* pSource = m_pDoc && m_nDone < m_pDoc->m_sources.GetSize()
                           ? static_cast<CSource*>(m_pDoc->m_sources.GetAt(m_nDone))
                           : nullptr;
    // The page has left the queue by now, so the queue stays in step though no counter moves.
    if (!pSource)
        return nullptr;
    ++m_nDone;
    m_nWarnings += (int)seen.warnings.size();
    m_nUnlike += (int)seen.unlike.size();
    UpdateFailure failure = m_updater.m_failure;
    if (failure != UPDATE_OK)
        ++m_nFailed;
    for (const CReportWarning& warning : seen.warnings)
        pSource->m_warnings.Add(warning);
    pSource->m_nUnlike = (int)seen.unlike.size();
    for (const CReportUnlike& unlike : seen.unlike)
        pSource->m_unlikeBlocks.Add(unlike);
    // A preview writes nothing, so its verdict stands in for the updater's written flag.
    pSource->m_bChanged = m_pPreview ? m_pPreview->m_bChanged : m_updater.m_bWritten;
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
        for (int nEntry : seen.owners) {
            if (nEntry < 0 || nEntry >= m_scripts.GetSize())
                continue;
            const CSctipt& entry = m_scripts.GetAt(nEntry);
            CString strScript = entry.m_strPath + entry.m_strName;
            bool bListed = false;
            for (int i = 0; i < missing.GetSize(); ++i)
                bListed = bListed || missing.GetAt(i) == strScript;
            char szBegin[256], szEnd[256];
            // Each script is tried again here, so one that can be read by now is not named, and
            // the list may stay empty.
            if (!bListed && !m_marksReader.ReadMarks(strScript, szBegin, 256, szEnd, 256))
                missing.Add(strScript);
        }
        // For scripts a and b this adds " a, b" after the failure's words.
        for (int i = 0; i < missing.GetSize(); ++i)
            pSource->m_strFailure += (i == 0 ? " " : ", ") + missing.GetAt(i);
    }
    return pSource;
}
