/*
 * Compares a page's old bytes with its new text while both arrive and settles whether the page
 * would change. Old and Write each add to the buffer of their own side. Without a diff, Match then
 * drops what the sides share, so only the surplus of one side stays in memory; with a diff both
 * sides are kept whole until End. Begin clears the state of the page before, and End gives the
 * verdict.
 */
#include "PreviewSink.h"

#include <algorithm>
#include <cstring>

#include "UnifiedDiff.h"

// A diff needs both texts whole, so bDiff overrides bStopAtDifference.
CPreviewSink::CPreviewSink(bool bDiff, bool bStopAtDifference)
    : m_bDiff(bDiff), m_bStopAtDifference(bStopAtDifference && !bDiff)
{
}

void CPreviewSink::Forget()
{
    // The swap with an empty temporary gives the memory back, which clear() need not do.
    std::string().swap(m_strOld);
    std::string().swap(m_strNew);
}

BOOL CPreviewSink::Begin(const CPageFile& page)
{
    Forget();
    m_bChanged = m_bDiffers = false;
    m_chLast = 0;
    m_strDiff.clear();
    m_strPath = page.m_strPath;
    return TRUE;
}

// Without a diff, the start the two sides share is dropped as it comes; the
// first byte they differ in decides, and nothing more is kept.
void CPreviewSink::Match()
{
    if (m_bDiff || m_bDiffers)
        return;
    const size_t n = std::min(m_strOld.size(), m_strNew.size());
    if (std::memcmp(m_strOld.data(), m_strNew.data(), n) != 0) {
        m_bDiffers = true;
        Forget();
        return;
    }
    m_strOld.erase(0, n);
    m_strNew.erase(0, n);
}

void CPreviewSink::Old(const char* bytes, size_t len)
{
    if (m_bDiffers)
        return;
    m_strOld.append(bytes, len);
    Match();
}

BOOL CPreviewSink::Write(const char* data, size_t len)
{
    char bytes[4096];
    // Once a difference is found the rest of the text is not even converted.
    for (size_t at = 0; at < len && !m_bDiffers;) {
        size_t used = 0;
        at += AfxTextToFileBytes(data + at, len - at, bytes, sizeof bytes, &used, m_lineEnd,
                                 at > 0 ? data[at - 1] : m_chLast);
        m_strNew.append(bytes, used);
        Match();
    }
    if (len > 0)
        m_chLast = data[len - 1];
    return m_bStopAtDifference && m_bDiffers ? FALSE : TRUE;
}

BOOL CPreviewSink::End(BOOL bComplete)
{
    // A page broken off is not counted as taken, so Commit adds no outcome for it.
    if (!bComplete) {
        Forget();
        return FALSE;
    }
    if (m_bDiff) {
        m_bChanged = m_strOld != m_strNew;
        if (m_bChanged)
            m_strDiff = UnifiedDiff(m_strPath, m_strOld, m_strNew);
    } else {
        // A leftover on one side is a difference too: old "abc" against new "ab" leaves "c" in
        // m_strOld.
        m_bChanged = m_bDiffers || !m_strOld.empty() || !m_strNew.empty();
    }
    Forget();
    ++m_nTaken;
    return TRUE;
}

std::string CPreviewSink::TakeDiff()
{
    std::string strDiff;
    strDiff.swap(m_strDiff);
    return strDiff;
}

// Nothing to put in place: a page taken is done.
void CPreviewSink::Commit(std::vector<CPageOutcome>& outcomes)
{
    outcomes.resize(outcomes.size() + (size_t)m_nTaken);
    m_nTaken = 0;
}
