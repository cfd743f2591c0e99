#include "PageSink.h"

#include <cstring>

#include "SaveFile.h"

CRTFILE* CPageFile::Open(const char* mode, AFX_FILE_STATE* pState) const
{
    if (m_pFolder)
        return crt_fopenat(*m_pFolder, m_strName, mode, m_bLink, pState);
    CRTFILE* f = crt_fopen(m_strPath, mode);
    if (f && pState && !AfxGetFileState(m_strPath, pState)) {
        crt_fclose(f);
        return nullptr;
    }
    return f;
}

BOOL CPageSink::SetSaveTarget(CSaveFile& file, const CPageFile& page)
{
    if (!(page.m_pFolder ? file.SetFileName(page.m_pFolder, page.m_strName, page.m_bLink)
                         : file.SetFileName(page.m_strPath)))
        return FALSE;
    if (page.m_bState)
        file.SetExpected(page.m_state);
    return TRUE;
}

BOOL CPageSink::Prepare(const CPageFile& page)
{
    CSaveFile probe;
    if (SetSaveTarget(probe, page))
        return TRUE;
    CPageOutcome outcome = OutcomeOf(probe);
    return Refuse(outcome.m_failure, outcome.m_dwError);
}

BOOL CPageSink::Refuse(UpdateFailure failure, DWORD dwError)
{
    m_failure = failure;
    m_dwError = dwError;
    return FALSE;
}

CPageOutcome CPageSink::OutcomeOf(const CSaveFile& file)
{
    CPageOutcome outcome;
    outcome.m_dwError = file.GetSystemError();
    outcome.m_bOwnerLost = file.IsOwnerLost();
    switch (file.GetError()) {
    case SAVE_OK:
        outcome.m_dwError = 0;
        break;
    case SAVE_SYSTEM:
        outcome.m_failure = UPDATE_FAIL_SYSTEM;
        break;
    case SAVE_NO_TEMP_NAME:
        outcome.m_failure = UPDATE_FAIL_NO_DOT;
        break;
    case SAVE_PATH_TOO_LONG:
        outcome.m_failure = UPDATE_FAIL_PATH_TOO_LONG;
        break;
    case SAVE_READ_ONLY:
        outcome.m_failure = UPDATE_FAIL_READ_ONLY;
        break;
    case SAVE_NOT_DURABLE:
        outcome.m_failure = UPDATE_FAIL_NOT_DURABLE;
        break;
    case SAVE_WITHHELD:
        outcome.m_failure = UPDATE_FAIL_NOT_KEPT;
        break;
    case SAVE_CHANGED:
        outcome.m_failure = UPDATE_FAIL_CHANGED;
        break;
    }
    return outcome;
}

CCompareSink::~CCompareSink()
{
    Close();
}

void CCompareSink::Close()
{
    if (m_pPage) {
        crt_fclose(m_pPage);
        m_pPage = nullptr;
    }
}

BOOL CCompareSink::Begin(const CPageFile& page)
{
    Close();
    m_failure = UPDATE_OK;
    m_dwError = 0;
    m_bDiffers = FALSE;
    m_chLast = 0;
    m_pPage = page.Open("rb", nullptr);
    if (!m_pPage)
        return Refuse(UPDATE_FAIL_READ, GetLastError());
    return TRUE;
}

BOOL CCompareSink::Write(const char* data, size_t len)
{
    if (!m_pPage || m_bDiffers)
        return FALSE;
    char bytes[4096], page[4096];
    for (size_t at = 0; at < len;) {
        size_t used = 0;
        at += AfxTextToFileBytes(data + at, len - at, bytes, sizeof bytes, &used, m_lineEnd,
                                 at > 0 ? data[at - 1] : m_chLast);
        if (crt_fread(page, used, m_pPage) != used || std::memcmp(page, bytes, used) != 0) {
            m_bDiffers = TRUE;
            if (crt_ferror(m_pPage))
                Refuse(UPDATE_FAIL_READ, GetLastError());
            return FALSE;
        }
    }
    if (len > 0)
        m_chLast = data[len - 1];
    return TRUE;
}

BOOL CCompareSink::End(BOOL bComplete)
{
    BOOL bSame = FALSE;
    if (bComplete && m_pPage && !m_bDiffers) {
        // Equal so far: the page must end where the new text ends.
        char c;
        m_bDiffers = crt_fread(&c, 1, m_pPage) != 0;
        if (crt_ferror(m_pPage))
            Refuse(UPDATE_FAIL_READ, GetLastError());
        else
            bSame = !m_bDiffers;
    }
    Close();
    return bSame;
}
