/*
 * Opens a page for reading and aims a save at it, through the folder the walk holds open when
 * there is one and by the full path otherwise. The state noted when the page was read goes along
 * to the save as what it must still find. The default Prepare goes no further than this aiming,
 * and a save's error is turned into the failure a rewrite reports.
 */
#include "PageSink.h"

#include <cstring>

#include "SaveFile.h"

CRTFILE* CPageFile::Open(const char* mode, AFX_FILE_STATE* pState) const
{
    if (m_pFolder)
        return crt_fopenat(*m_pFolder, m_strName, mode, m_bLink, pState);
    CRTFILE* f = crt_fopen(m_strPath, mode);
    if (f && pState && !AfxGetFileState(m_strPath, pState)) {
        // A caller that asked for the state never gets a stream without it: the open then fails as
        // a whole.
        crt_fclose(f);
        return nullptr;
    }
    return f;
}

BOOL CPageSink::SetSaveTarget(CSaveFile& file, const CPageFile& page)
{
    const AFX_FILE_STATE* pRead = page.m_bState ? &page.m_state : nullptr;
    if (page.m_pFolder)
        return file.SetFileName(page.m_pFolder, page.m_strName, page.m_bLink, pRead);
    if (!file.SetFileName(page.m_strPath))
        return FALSE;
    if (pRead)
        file.SetExpected(*pRead);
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
        // A success reports no code, whatever GetSystemError gave; m_bOwnerLost stays set, since
        // it goes with a page that is in place.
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
