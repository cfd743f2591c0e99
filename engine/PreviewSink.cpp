/*
 * Takes a page's new text without saving it and works out whether the page would change. With
 * m_bDiff, Begin reads the whole page, Write gathers the new file bytes, and End compares the two
 * and builds the diff; otherwise the page stays open and Write compares it piece by piece.
 * m_bChanged and m_strDiff outlive End, until the next Begin or Reset.
 */
#include "PreviewSink.h"

#include <cstring>

#include "UnifiedDiff.h"

CPreviewSink::CPreviewSink(bool bDiff) : m_bDiff(bDiff)
{
}

CPreviewSink::~CPreviewSink()
{
    Close();
}

void CPreviewSink::Reset()
{
    // m_nTaken is kept: pages already taken still need their outcomes from Commit.
    Close();
    m_bChanged = false;
    m_strDiff.clear();
}

void CPreviewSink::Close()
{
    if (m_pPage) {
        crt_fclose(m_pPage);
        m_pPage = nullptr;
    }
    m_strOld.clear();
    m_strOld.shrink_to_fit();
    m_strNew.clear();
    m_strNew.shrink_to_fit();
}

BOOL CPreviewSink::Begin(const char* path)
{
    Close();
    m_bChanged = m_bDiffers = false;
    m_chLast = 0;
    m_strDiff.clear();
    m_strPath = path;
    m_pPage = crt_fopen(path, "rb");
    if (!m_pPage)
        return Refuse(UPDATE_FAIL_READ, GetLastError());
    if (m_bDiff) {
        char buf[65536];
        while (size_t n = crt_fread(buf, sizeof buf, m_pPage))
            m_strOld.append(buf, n);
        bool bError = crt_ferror(m_pPage) != 0;
        // Fetched before crt_fclose, which could change the last error.
        DWORD dwError = GetLastError();
        crt_fclose(m_pPage);
        m_pPage = nullptr;
        if (bError)
            return Refuse(UPDATE_FAIL_READ, dwError);
    }
    return TRUE;
}

// The page's next bytes against the bytes the new text becomes.
void CPreviewSink::Compare(const char* bytes, size_t len)
{
    char page[4096];
    if (crt_fread(page, len, m_pPage) != len || std::memcmp(page, bytes, len) != 0)
        m_bDiffers = true;
}

BOOL CPreviewSink::Write(const char* data, size_t len)
{
    char bytes[4096];
    // Without a diff the first difference ends the comparing, but Write still returns TRUE, so the
    // caller can go on to End.
    for (size_t at = 0; at < len && (m_bDiff || !m_bDiffers);) {
        size_t used = 0;
        at += AfxTextToFileBytes(data + at, len - at, bytes, sizeof bytes, &used, m_lineEnd,
                                 at > 0 ? data[at - 1] : m_chLast);
        if (m_bDiff)
            m_strNew.append(bytes, used);
        else
            Compare(bytes, used);
    }
    if (len > 0)
        m_chLast = data[len - 1];
    return TRUE;
}

BOOL CPreviewSink::End(BOOL bComplete)
{
    if (!bComplete) {
        Close();
        return FALSE;
    }
    BOOL bOk = TRUE;
    if (m_bDiff) {
        m_bChanged = m_strOld != m_strNew;
        if (m_bChanged)
            m_strDiff = UnifiedDiff(m_strPath, m_strOld, m_strNew);
    } else {
        // Equal so far: the page must end where the new text ends.
        char c;
        // After a difference no further byte is read, but crt_ferror still shows an error met in
        // Compare, and the page is then not taken.
        m_bChanged = m_bDiffers || crt_fread(&c, 1, m_pPage) != 0;
        if (crt_ferror(m_pPage))
            bOk = Refuse(UPDATE_FAIL_READ, GetLastError());
    }
    Close();
    if (bOk)
        ++m_nTaken;
    return bOk;
}

// Nothing to put in place: a page taken is done.
void CPreviewSink::Commit(std::vector<CPageOutcome>& outcomes)
{
    // The new elements are default outcomes, UPDATE_OK with code 0; a page that End refused gets
    // none.
    outcomes.resize(outcomes.size() + (size_t)m_nTaken);
    m_nTaken = 0;
}
