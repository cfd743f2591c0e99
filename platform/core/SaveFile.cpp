// The portable half of CSaveFile: the target and its temporary name, the
// bytes, and the order of the steps of a commit. The system calls are in
// SaveFile_posix.cpp.
#include "SaveFile.h"

#include <cstring>

#include "Error.h"
#include "FileFind.h"

CSaveFile::CSaveFile() = default;

CSaveFile::~CSaveFile()
{
    Cancel();
}

BOOL CSaveFile::Fail(SaveError error, DWORD dwError)
{
    Cancel();
    m_error = error;
    m_dwError = dwError;
    return FALSE;
}

// A name that would not fit is refused as too long, never cut short.
BOOL CSaveFile::FailSystem(DWORD dwError)
{
    return Fail(dwError == ERROR_FILENAME_EXCED_RANGE ? SAVE_PATH_TOO_LONG : SAVE_SYSTEM, dwError);
}

// The temporary file goes, named or not; the target is not touched.
void CSaveFile::Cancel()
{
    if (m_pStream) {
        crt_fclose(m_pStream);
        m_pStream = nullptr;
    }
    if (m_state == STATE_OPEN || m_state == STATE_FINISHED || m_state == STATE_SYNCED) {
        CloseTemp();
        RemoveTemp();
        m_state = STATE_NAMED;
    }
}

namespace {
// A target's path up to and including the last "." of its own name, or
// empty when its name has none.
CString TempBaseOf(const char* target)
{
    CString strTarget(target ? target : "");
    int nSep = strTarget.ReverseFind(AFX_PATH_SEP);
    int nDot = strTarget.ReverseFind('.');
    return nDot < 0 || nDot < nSep ? CString() : strTarget.Left(nDot + 1);
}

// Where "tmp" and the number would pass the path limit, the number takes
// the place of the last letters of "tmp" ("tm1", "t12"), so that a name that
// fits fits still when other saves in the folder hold the first ones.
CString TempNameFrom(const CString& strBase, int nTry)
{
    CString s = strBase + "tmp";
    if (nTry > 0) {
        CString n;
        n.Format("%d", nTry);
        if (s.GetLength() + n.GetLength() >= MAX_PATH && n.GetLength() < 3)
            s = s.Left(s.GetLength() - n.GetLength());
        s += n;
    }
    return s;
}

BOOL IsTempNameFrom(const CString& strBase, const char* path)
{
    const size_t nBase = (size_t)strBase.GetLength();
    if (nBase == 0 || !path || std::strncmp(path, strBase, nBase) != 0 || path[nBase] != 't')
        return FALSE;
    const char* rest = path + nBase;
    // "tmp", "tmpN", "tmN", "tNN": the letters kept, then a number without a leading 0.
    size_t nLetters = 0;
    while (nLetters < 3 && rest[nLetters] == "tmp"[nLetters])
        ++nLetters;
    const char* digits = rest + nLetters;
    const size_t nDigits = std::strspn(digits, "0123456789");
    if (digits[nDigits] != '\0')
        return FALSE;
    if (nDigits == 0)
        return nLetters == 3;
    return digits[0] != '0' && (nLetters == 3 || nLetters + nDigits == 3);
}
} // namespace

CString CSaveFile::TempName(int nTry) const
{
    return TempNameFrom(m_strTempBase, nTry);
}

BOOL CSaveFile::IsTempName(const char* path) const
{
    return IsTempNameFrom(m_strTempBase, path);
}

CString CSaveFile::TempNameOf(const char* target, int nTry)
{
    const CString strBase = TempBaseOf(target);
    return strBase.IsEmpty() ? CString() : TempNameFrom(strBase, nTry);
}

BOOL CSaveFile::IsTempNameOf(const char* target, const char* path)
{
    return IsTempNameFrom(TempBaseOf(target), path);
}

void CSaveFile::Reset()
{
    Cancel();
    m_state = STATE_NONE;
    m_error = SAVE_OK;
    m_dwError = 0;
    m_strTemp.Empty();
    m_pFolder.reset();
    m_bExpected = FALSE;
    m_bOwnerLost = FALSE;
}

// The names of a target: its temporary names beside it, its folder.
BOOL CSaveFile::Name(const CString& strTarget)
{
    m_strTarget = strTarget;
    // The "." must be in the file's own name, so that the temporary file
    // stays in the target's folder.
    int nSep = m_strTarget.ReverseFind(AFX_PATH_SEP);
    m_strTempBase = TempBaseOf(m_strTarget);
    if (m_strTempBase.IsEmpty())
        return Fail(SAVE_NO_TEMP_NAME, 0);
    if (TempName(0).GetLength() >= MAX_PATH)
        return Fail(SAVE_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
    m_strFolder = nSep < 0 ? CString(".") : nSep == 0 ? CString(AFX_PATH_SEP_STR) : m_strTarget.Left(nSep);
    m_nFolderPath = nSep + 1;
    return TRUE;
}

BOOL CSaveFile::SetFileName(const char* path)
{
    Reset();
    char szTarget[MAX_PATH];
    BOOL bReadOnly = FALSE;
    if (!path || !AfxResolveLink(path, szTarget, MAX_PATH, &bReadOnly)) {
        return FailSystem(path ? GetLastError() : ERROR_INVALID_PARAMETER);
    }
    if (!Name(szTarget))
        return FALSE;
    if (bReadOnly)
        return Fail(SAVE_READ_ONLY, ERROR_ACCESS_DENIED);
    m_pFolder = CFolderRef::Open(m_strFolder);
    if (!m_pFolder)
        return FailSystem(GetLastError());
    m_state = STATE_NAMED;
    return TRUE;
}

BOOL CSaveFile::SetFileName(const std::shared_ptr<CFolderRef>& pFolder, const char* name, BOOL bLink,
                            const AFX_FILE_STATE* pRead)
{
    if (!pFolder || !name) {
        Reset();
        return FailSystem(ERROR_INVALID_PARAMETER);
    }
    if (bLink) {
        if (!SetFileName(pFolder->Path() + name))
            return FALSE;
        if (pRead)
            SetExpected(*pRead);
        return TRUE;
    }
    Reset();
    if (!Name(pFolder->Path() + name))
        return FALSE;
    m_pFolder = pFolder;
    if (pRead)
        SetExpected(*pRead);
    if (!CheckTarget())
        return FALSE;
    m_state = STATE_NAMED;
    return TRUE;
}

void CSaveFile::SetExpected(const AFX_FILE_STATE& state)
{
    m_bExpected = TRUE;
    m_expected = state;
}

void CSaveFile::SetMode(DWORD dwMode)
{
    m_bMode = TRUE;
    m_dwMode = dwMode & 07777;
}

BOOL CSaveFile::Open()
{
    if (m_state != STATE_NAMED)
        return m_error == SAVE_OK ? Fail(SAVE_SYSTEM, ERROR_INVALID_HANDLE) : FALSE;
    m_error = SAVE_OK;
    m_dwError = 0;
    m_strTemp.Empty();
    if (!CreateTemp())
        return FailSystem(GetLastError());
    m_state = STATE_OPEN;
    return TRUE;
}

BOOL CSaveFile::WriteBytes(const char* data, size_t len)
{
    if (m_state != STATE_OPEN || !m_pStream)
        return FALSE;
    if (crt_fwrite(data, len, m_pStream) != len)
        return FailSystem(GetLastError());
    return TRUE;
}

BOOL CSaveFile::Finish()
{
    if (m_state != STATE_OPEN || !m_pStream)
        return FALSE;
    if (!CopyMode() || (m_bMode && !GiveMode()) || crt_fflush(m_pStream) != 0)
        return FailSystem(GetLastError());
    int nClose = crt_fclose(m_pStream);
    m_pStream = nullptr;
    if (nClose != 0)
        return FailSystem(GetLastError());
    StartWriting();
    m_state = STATE_FINISHED;
    return TRUE;
}

BOOL CSaveFile::SyncText()
{
    if (m_state != STATE_FINISHED)
        return FALSE;
    if (!SyncTemp())
        return FailSystem(GetLastError());
    m_state = STATE_SYNCED;
    return TRUE;
}

BOOL CSaveFile::Replace()
{
    if (m_state != STATE_SYNCED)
        return FALSE;
    if (!GiveName() || !CloseTemp())
        return FailSystem(GetLastError());
    // Changed since it was read: left as the other program made it.
    if (m_bExpected && !IsAsExpected())
        return m_error == SAVE_OK ? Fail(SAVE_CHANGED, 0) : FALSE;
    if (!RenameOver())
        return FailSystem(GetLastError());
    m_state = STATE_COMMITTED;
    m_strTemp.Empty();
    return TRUE;
}

void CSaveFile::SetNotDurable(DWORD dwError)
{
    if (m_state != STATE_COMMITTED)
        return;
    m_error = SAVE_NOT_DURABLE;
    m_dwError = dwError;
}

void CSaveFile::Withhold(DWORD dwError)
{
    Fail(SAVE_WITHHELD, dwError);
}

BOOL CSaveFile::Commit()
{
    if (!Finish() || !SyncText() || !Replace())
        return FALSE;
    DWORD dwError = 0;
    if (SyncOwnFolder(&dwError))
        return TRUE;
    SetNotDurable(dwError);
    return FALSE;
}
