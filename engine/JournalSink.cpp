#include "JournalSink.h"

#include <cstring>

#include "File.h"
#include "Journal.h"

namespace {
const int kMaxTempTries = 1000;
} // namespace

BOOL KeepBeforeReplace(CJournalRun* pRun, const char* target, const BYTE newDigest[CSha256::kSize],
                       long long nNewSize)
{
    return !pRun || pRun->Keep(target, newDigest, nNewSize);
}

CJournalPageSink::~CJournalPageSink()
{
    Stop(0);
}

// Drops the temporary file of a page that is not to be replaced.
BOOL CJournalPageSink::Stop(DWORD dwError)
{
    if (dwError && !m_dwError)
        Refuse(UPDATE_FAIL_SYSTEM, dwError);
    if (m_pOut) {
        crt_fclose(m_pOut);
        m_pOut = nullptr;
    }
    if (!m_strTemp.IsEmpty()) {
        crt_remove(m_strTemp);
        m_strTemp.Empty();
    }
    return FALSE;
}

BOOL CJournalPageSink::Begin(const char* path)
{
    Stop(0);
    m_failure = UPDATE_OK;
    m_dwError = 0;
    m_bJournalFailed = FALSE;
    m_sha = CSha256();
    m_nSize = 0;
    // Once the journal failed it covers no more of the run: no later page is replaced.
    if (m_pRun && m_pRun->IsBroken()) {
        m_bJournalFailed = TRUE;
        return Stop(m_pRun->m_dwError ? m_pRun->m_dwError : ERROR_GEN_FAILURE);
    }
    // A page that is a link is updated through it, its temporary file beside
    // the file it leads to.
    char szTarget[MAX_PATH];
    if (!AfxResolveLink(path, szTarget, MAX_PATH))
        return Stop(GetLastError());
    m_strTarget = szTarget;
    int nDot = m_strTarget.ReverseFind('.');
    if (nDot < 0 || nDot < m_strTarget.ReverseFind(AFX_PATH_SEP))
        return Stop(ERROR_INVALID_NAME);
    CString strBase = m_strTarget.Left(nDot + 1) + "tmp";
    for (int nTry = 0; nTry < kMaxTempTries && !m_pOut; ++nTry) {
        CString strTemp = strBase;
        if (nTry > 0) {
            CString n;
            n.Format("%d", nTry);
            strTemp += n;
        }
        if (strTemp.GetLength() >= MAX_PATH)
            return Stop(ERROR_FILENAME_EXCED_RANGE);
        m_pOut = crt_fopen(strTemp, "wxt");
        if (m_pOut)
            m_strTemp = strTemp;
        else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return m_pOut ? TRUE : Stop(GetLastError());
}

BOOL CJournalPageSink::Write(const char* data, size_t len)
{
    if (!m_pOut)
        return FALSE;
    if (crt_fwrite(data, len, m_pOut) != len)
        return Stop(GetLastError());
    // The digest is of the file's bytes: each "\n" is CR LF there.
    const char* p = data;
    const char* end = data + len;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', (size_t)(end - p)));
        const char* stop = lf ? lf : end;
        m_sha.Add(p, (size_t)(stop - p));
        m_nSize += stop - p;
        if (!lf)
            break;
        m_sha.Add("\r\n", 2);
        m_nSize += 2;
        p = lf + 1;
    }
    return TRUE;
}

BOOL CJournalPageSink::End(BOOL bComplete)
{
    if (!m_pOut)
        return FALSE;
    if (!bComplete)
        return Stop(0);
    if (crt_fcopymode(m_pOut, m_strTarget) != 0 || crt_fflush(m_pOut) != 0)
        return Stop(GetLastError());
    int nClose = crt_fclose(m_pOut);
    m_pOut = nullptr;
    if (nClose != 0)
        return Stop(GetLastError());
    // The new text is on the disk before the journal says the page holds it.
    HANDLE hTemp = CreateFile(m_strTemp, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hTemp == INVALID_HANDLE_VALUE)
        return Stop(GetLastError());
    BOOL bSynced = FlushFileBuffers(hTemp);
    DWORD dwError = GetLastError();
    CloseHandle(hTemp);
    if (!bSynced)
        return Stop(dwError);
    BYTE digest[CSha256::kSize];
    if (!m_sha.Final(digest))
        return Stop(ERROR_NOT_ENOUGH_MEMORY);

    // The journal's call site: the page's old text is kept before the rename.
    if (!KeepBeforeReplace(m_pRun, m_strTarget, digest, m_nSize)) {
        m_bJournalFailed = TRUE;
        return Stop(m_pRun->m_dwError ? m_pRun->m_dwError : ERROR_GEN_FAILURE);
    }
    if (crt_rename(m_strTemp, m_strTarget) != 0)
        return Stop(GetLastError());
    m_strTemp.Empty();
    ++m_nTaken;
    return TRUE;
}

void CJournalPageSink::Commit(std::vector<CPageOutcome>& outcomes)
{
    outcomes.resize(outcomes.size() + (size_t)m_nTaken);
    m_nTaken = 0;
}
