// The portable half of CSaveFile: the target and its temporary name, the
// text, and the order of the steps of a commit. The system calls are in
// SaveFile_posix.cpp.
#include "SaveFile.h"

#include <cstring>
#include <new>
#include <vector>

#include "Error.h"
#include "FileFind.h"

namespace {
const size_t kTextPiece = 32 * 1024;
} // namespace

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
    if (m_state == STATE_OPEN || m_state == STATE_FINISHED) {
        CloseTemp();
        RemoveTemp();
        m_state = STATE_NAMED;
    }
}

CString CSaveFile::TempName(int nTry) const
{
    CString s = m_strTempBase + "tmp";
    if (nTry > 0) {
        CString n;
        n.Format("%d", nTry);
        s += n;
    }
    return s;
}

BOOL CSaveFile::SetFileName(const char* path)
{
    Cancel();
    m_state = STATE_NONE;
    m_error = SAVE_OK;
    m_dwError = 0;
    m_strTemp.Empty();
    char szTarget[MAX_PATH];
    BOOL bReadOnly = FALSE;
    if (!path || !AfxResolveLink(path, szTarget, MAX_PATH, &bReadOnly)) {
        return FailSystem(path ? GetLastError() : ERROR_INVALID_PARAMETER);
    }
    m_strTarget = szTarget;
    // The "." must be in the file's own name, so that the temporary file
    // stays in the target's folder.
    int nSep = m_strTarget.ReverseFind(AFX_PATH_SEP);
    int nDot = m_strTarget.ReverseFind('.');
    if (nDot < 0 || nDot < nSep)
        return Fail(SAVE_NO_TEMP_NAME, 0);
    m_strTempBase = m_strTarget.Left(nDot + 1);
    if (TempName(0).GetLength() >= MAX_PATH)
        return Fail(SAVE_PATH_TOO_LONG, ERROR_FILENAME_EXCED_RANGE);
    m_strFolder = nSep < 0 ? CString(".") : nSep == 0 ? CString(AFX_PATH_SEP_STR) : m_strTarget.Left(nSep);
    if (bReadOnly)
        return Fail(SAVE_READ_ONLY, ERROR_ACCESS_DENIED);
    m_state = STATE_NAMED;
    return TRUE;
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
    m_nSize = 0;
    m_chLastText = 0;
    m_bHaveDigest = FALSE;
    m_pSha.reset();
    if (m_bDigest) {
        m_pSha.reset(new (std::nothrow) CSha256);
        if (!m_pSha)
            return FailSystem(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (!CreateTemp())
        return FailSystem(GetLastError());
    m_state = STATE_OPEN;
    return TRUE;
}

// The text-mode rule applied here, so that the bytes can be hashed as they
// go; a piece of up to kTextPiece bytes is one write of the stream.
BOOL CSaveFile::Write(const char* data, size_t len)
{
    if (m_state != STATE_OPEN || !m_pStream)
        return FALSE;
    size_t done = 0;
    do {
        size_t n = len - done < kTextPiece ? len - done : kTextPiece;
        char bytes[2 * kTextPiece];
        size_t used = 0;
        size_t taken = AfxTextToFileBytes(data + done, n, bytes, sizeof bytes, &used, m_lineEnd,
                                          done > 0 ? data[done - 1] : m_chLastText);
        if (!WriteBytes(bytes, used))
            return FALSE;
        done += taken;
    } while (done < len);
    if (len > 0)
        m_chLastText = data[len - 1];
    return TRUE;
}

BOOL CSaveFile::WriteBytes(const char* data, size_t len)
{
    if (m_state != STATE_OPEN || !m_pStream)
        return FALSE;
    if (crt_fwrite(data, len, m_pStream) != len)
        return FailSystem(GetLastError());
    if (m_pSha)
        m_pSha->Add(data, len);
    m_nSize += (long long)len;
    return TRUE;
}

BOOL CSaveFile::Finish()
{
    if (m_state != STATE_OPEN || !m_pStream)
        return FALSE;
    if (crt_fcopymode(m_pStream, m_strTarget) != 0 || (m_bMode && !GiveMode()) || crt_fflush(m_pStream) != 0)
        return FailSystem(GetLastError());
    int nClose = crt_fclose(m_pStream);
    m_pStream = nullptr;
    if (nClose != 0)
        return FailSystem(GetLastError());
    // Without a digest a keeper cannot record the text: it withholds the file.
    if (m_pSha)
        m_bHaveDigest = m_pSha->Final(m_digest);
    m_pSha.reset();
    StartWriting();
    m_state = STATE_FINISHED;
    return TRUE;
}

BOOL CSaveFile::GetDigest(BYTE digest[CSha256::kSize], long long* pnSize) const
{
    if (!m_bHaveDigest || (m_state != STATE_FINISHED && m_state != STATE_COMMITTED))
        return FALSE;
    std::memcpy(digest, m_digest, CSha256::kSize);
    if (pnSize)
        *pnSize = m_nSize;
    return TRUE;
}

void CSaveFile::Withhold(DWORD dwError)
{
    Fail(SAVE_WITHHELD, dwError);
}

BOOL CSaveFile::Commit()
{
    if (!Finish())
        return FALSE;
    CSaveFile* self = this;
    CommitAll(&self, 1);
    return m_error == SAVE_OK;
}

void CSaveFile::CommitAll(CSaveFile* const* files, int nFiles, CSaveKeeper* pKeeper)
{
    // Every new text on disk first: after that, the files can be replaced
    // in any order and each is old or new whatever happens.
    std::vector<CSaveFile*> synced;
    for (int i = 0; i < nFiles; ++i) {
        CSaveFile* f = files[i];
        if (!f || f->m_state != STATE_FINISHED)
            continue;
        if (f->SyncText())
            synced.push_back(f);
        else
            f->FailSystem(GetLastError());
    }
    // The last moment at which the targets still hold their old texts.
    if (pKeeper && !synced.empty())
        pKeeper->BeforeReplace(synced.data(), (int)synced.size());
    std::vector<CSaveFile*> committed;
    std::vector<CString> folders;
    for (CSaveFile* f : synced) {
        if (f->m_state != STATE_FINISHED)
            continue;
        if (!f->GiveName() || !f->CloseTemp() || crt_rename(f->m_strTemp, f->m_strTarget) != 0) {
            f->FailSystem(GetLastError());
            continue;
        }
        f->m_state = STATE_COMMITTED;
        f->m_strTemp.Empty();
        committed.push_back(f);
        BOOL bSeen = FALSE;
        for (const CString& s : folders)
            bSeen = bSeen || s == f->m_strFolder;
        if (!bSeen)
            folders.push_back(f->m_strFolder);
    }
    if (pKeeper && !synced.empty())
        pKeeper->AfterReplace();
    // The renames themselves on disk: each folder once.
    for (const CString& strFolder : folders) {
        DWORD dwError = 0;
        if (SyncFolder(strFolder, &dwError))
            continue;
        for (CSaveFile* f : committed) {
            if (f->m_strFolder == strFolder) {
                f->m_error = SAVE_NOT_DURABLE;
                f->m_dwError = dwError;
            }
        }
    }
}
