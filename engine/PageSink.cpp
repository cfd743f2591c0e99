#include "PageSink.h"

#include "SaveFile.h"

BOOL CPageSink::Prepare(const char* path)
{
    CSaveFile probe;
    if (probe.SetFileName(path))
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
    }
    return outcome;
}
