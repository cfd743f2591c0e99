// The writer of one run: its folder and manifest, each batch's kept texts
// and manifest lines, its close.
#include "JournalRun.h"

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <system_error>

#include "Check.h"
#include "File.h"
#include "JournalStore.h"

namespace {
const int kMaxNumberTries = 1000;

BOOL WriteAll(HANDLE h, const std::string& s)
{
    DWORD nWritten = 0;
    return WriteFile(h, s.data(), (DWORD)s.size(), &nWritten, nullptr) && nWritten == s.size();
}

} // namespace

CJournalRun::~CJournalRun()
{
    if (IsOpen())
        Close(-1);
    if (m_pruner.joinable())
        m_pruner.join();
}

BOOL CJournalRun::Fail(const CString& strWhat, DWORD dwError)
{
    m_dwError = dwError;
    m_strFailure = strWhat + ": " + SystemText(dwError);
    return FALSE;
}

BOOL CJournalRun::Open(const char* journalFolder, const char* sourceFolder, BOOL bFollowLinksOut)
{
    m_dwError = 0;
    m_strFailure.Empty();
    if (IsOpen())
        return TRUE;
    CJournal journal(journalFolder);
    m_strJournal = journal.Folder();
    CString strFolder = m_strJournal.Left(m_strJournal.GetLength() - 1);
    if (!CreateDirectory(strFolder, nullptr)) {
        DWORD dwError = GetLastError();
        DWORD dwAttr = GetFileAttributes(strFolder);
        if (dwError != ERROR_ALREADY_EXISTS)
            return Fail(strFolder, dwError);
        if (dwAttr == INVALID_FILE_ATTRIBUTES || !(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(strFolder, ERROR_DIRECTORY);
    }

    // The next number after the highest; another run may take it first.
    std::vector<int> numbers = journal.RunNumbers();
    int nNumber = numbers.empty() ? 1 : numbers.back() + 1;
    BOOL bMade = FALSE;
    for (int nTry = 0; nTry < kMaxNumberTries && nNumber <= CJournal::kMaxRunNumber; ++nTry, ++nNumber) {
        CString strRun = journal.RunFolder(nNumber);
        if (CreateDirectory(strRun.Left(strRun.GetLength() - 1), nullptr)) {
            bMade = TRUE;
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return Fail(strFolder, GetLastError());
    }
    if (!bMade)
        return Fail(strFolder, ERROR_ALREADY_EXISTS);
    m_nNumber = nNumber;
    m_strRun = journal.RunFolder(nNumber);

    CString strManifest = m_strRun + kManifestName;
    const CString strSource = CJournal::AbsolutePath(sourceFolder, TRUE);
    DWORD dwError = 0;
    if (strSource.IsEmpty() || strSource.GetLength() >= kMaxJournalPath) {
        dwError = strSource.IsEmpty() ? GetLastError() : (DWORD)ERROR_FILENAME_EXCED_RANGE;
    } else {
        m_hManifest = CreateFile(strManifest, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        dwError = GetLastError();
    }
    if (m_hManifest != INVALID_HANDLE_VALUE) {
        // The first lines with their own sum: they say where Undo may write.
        // Where the folder is on the disk, too: a page reached through a link
        // is recorded by its real path, which Undo then finds inside.
        CString strReal;
        if (AfxGetRealPath(strSource, strReal) && strReal.GetLength() + 1 < kMaxJournalPath)
            strReal = strReal == AFX_PATH_SEP_STR ? strReal : strReal + AFX_PATH_SEP;
        else
            strReal.Empty();
        std::string head = ManifestHead((long long)std::time(nullptr), strSource, strReal, bFollowLinksOut);
        CSha256 sha;
        sha.Add(head.data(), head.size());
        BYTE sum[CSha256::kSize];
        const BOOL bSum = sha.Final(sum);
        if (bSum)
            head += ManifestSumLine(sum);
        m_sum = CSha256();
        m_hFolder = CreateFile(m_strRun.Left(m_strRun.GetLength() - 1), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (!bSum || !LockFileEx(m_hManifest, LOCKFILE_EXCLUSIVE_LOCK, 0, 0, 0, nullptr) ||
            !WriteAll(m_hManifest, head) || !FlushFileBuffers(m_hManifest) ||
            m_hFolder == INVALID_HANDLE_VALUE || !FlushFileBuffers(m_hFolder)) {
            dwError = bSum ? GetLastError() : (DWORD)ERROR_NOT_ENOUGH_MEMORY;
            CloseHandle(m_hManifest);
            m_hManifest = INVALID_HANDLE_VALUE;
        }
    }
    if (m_hManifest == INVALID_HANDLE_VALUE) {
        if (m_hFolder != INVALID_HANDLE_VALUE)
            CloseHandle(m_hFolder);
        m_hFolder = INVALID_HANDLE_VALUE;
        DeleteFile(strManifest);
        RemoveDirectory(m_strRun.Left(m_strRun.GetLength() - 1));
        return Fail(strManifest, dwError);
    }
    return TRUE;
}

// Makes the kept file of one page and its manifest line; an unchanged page
// gives no line. FALSE (nothing left behind) when its old text cannot be kept.
// The old text is read and hashed once: where it is linked, for its digest;
// where it is copied, as it is copied.
BOOL CJournalRun::KeepOne(CItem& item, CString& strLine)
{
    strLine.Empty();
    CJournalPage page;
    page.m_strPath = CJournal::AbsolutePath(item.m_strPath, FALSE);
    if (page.m_strPath.IsEmpty())
        return Fail(item.m_strPath, GetLastError());
    if (page.m_strPath.GetLength() >= kMaxJournalPath)
        return Fail(page.m_strPath, ERROR_FILENAME_EXCED_RANGE);
    if (item.m_nNewSize < 0)
        return Fail(page.m_strPath, ERROR_NOT_ENOUGH_MEMORY);
    // The page's own calls take the path it is saved by, which the path
    // rule accepted; its absolute form may be longer. Through the folder
    // the save holds, they reach the file the save replaces, whatever a
    // path on the way leads to now.
    const CString& strPage = item.m_strPath;
    const CFolderRef* pFolder = item.m_pFolder.get();
    auto hash = [&](HANDLE hCopy) -> BOOL {
        if (!pFolder)
            return HashJournalText(strPage, page.m_old, page.m_nOldSize, hCopy);
        HANDLE h = AfxOpenFileAt(*pFolder, item.m_strName);
        return h != INVALID_HANDLE_VALUE && HashJournalTextOf(h, page.m_old, page.m_nOldSize, hCopy) ? TRUE
                                                                                                     : FALSE;
    };
    if (pFolder && item.m_bState) {
        page.m_dwMode = item.m_state.nMode & 07777;
        page.m_nOldSize = item.m_state.nSize;
    } else if (!AfxGetFileMode(strPage, &page.m_dwMode) || !AfxGetFileSize(strPage, &page.m_nOldSize)) {
        return Fail(page.m_strPath, GetLastError());
    }
    page.m_nNewSize = item.m_nNewSize;
    std::memcpy(page.m_new, item.m_new, CSha256::kSize);
    // A text of another size is another text; one of the same size is told by its digest.
    BOOL bHashed = FALSE;
    // The save took the digest of the bytes it read: the page is not read again.
    if (pFolder && item.m_bOld) {
        std::memcpy(page.m_old, item.m_old, CSha256::kSize);
        page.m_nOldSize = item.m_nOldSize;
        bHashed = TRUE;
    }
    if (page.m_nOldSize == page.m_nNewSize) {
        if (!bHashed && !hash(INVALID_HANDLE_VALUE))
            return Fail(page.m_strPath, GetLastError());
        bHashed = TRUE;
        if (SameJournalText(page.m_old, page.m_nOldSize, page.m_new, page.m_nNewSize)) {
            item.m_bKept = TRUE;
            return TRUE;
        }
    }

    page.m_nKept = ++m_nNext;
    CString strKept;
    strKept.Format("%s%d", (LPCTSTR)m_strRun, page.m_nKept);
    // A link costs no copy; where the system makes none (another file
    // system, a link the system forbids) the old text is copied, and synced
    // with the batch's manifest lines. No room, a read-only disk or a
    // failing one would fail a copy too.
    if (pFolder ? AfxCreateHardLinkAt(strKept, *pFolder, item.m_strName)
                : CreateHardLink(strKept, strPage, nullptr)) {
        if (!bHashed && !hash(INVALID_HANDLE_VALUE)) {
            DWORD dwError = GetLastError();
            DeleteFile(strKept);
            --m_nNext;
            return Fail(page.m_strPath, dwError);
        }
    } else {
        DWORD dwLink = GetLastError();
        if (dwLink == ERROR_DISK_FULL || dwLink == ERROR_HANDLE_DISK_FULL || dwLink == ERROR_WRITE_PROTECT ||
            dwLink == ERROR_IO_DEVICE || dwLink == ERROR_FILE_NOT_FOUND || dwLink == ERROR_PATH_NOT_FOUND) {
            --m_nNext;
            return Fail(strKept, dwLink);
        }
        HANDLE hCopy = CreateFile(strKept, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (hCopy == INVALID_HANDLE_VALUE) {
            --m_nNext;
            return Fail(strKept, GetLastError());
        }
        // The copy is what undo gives back: its digest is the one kept.
        DWORD dwError = 0;
        if (!hash(hCopy))
            dwError = GetLastError();
        if (!CloseHandle(hCopy) && !dwError)
            dwError = GetLastError();
        if (dwError) {
            DeleteFile(strKept);
            --m_nNext;
            return Fail(strKept, dwError);
        }
        m_bCopied = TRUE;
    }
    strLine = CString(ManifestPageLine(page));
    item.m_bKept = TRUE;
    return TRUE;
}

BOOL CJournalRun::KeepBatch(std::vector<CItem>& items)
{
    for (CItem& item : items)
        item.m_bKept = FALSE;
    if (!IsOpen() || m_bBroken) {
        if (m_strFailure.IsEmpty())
            Fail(m_strRun.IsEmpty() ? CString("the journal") : m_strRun, ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::string lines;
    std::vector<int> kept; // the kept file of each item given a line, else 0
    m_bCopied = FALSE;
    // A page met twice in a batch (through a link and under its own name)
    // still holds its old text the second time; the same new text again
    // changes nothing, as if the first had been renamed already.
    std::map<std::string, const CItem*> seen;
    BOOL bAll = TRUE;
    for (CItem& item : items) {
        CString strLine;
        int nBefore = m_nNext;
        std::string strPath = CJournal::AbsolutePath(item.m_strPath, FALSE).str();
        auto it = bAll ? seen.find(strPath) : seen.end();
        if (it != seen.end() &&
            SameJournalText(it->second->m_new, it->second->m_nNewSize, item.m_new, item.m_nNewSize)) {
            item.m_bKept = TRUE;
            kept.push_back(0);
            continue;
        }
        // After a failure the journal no longer covers the run: no later page is kept.
        if (!bAll || !KeepOne(item, strLine)) {
            bAll = FALSE;
            m_bBroken = TRUE;
            kept.push_back(0);
            continue;
        }
        seen[strPath] = &item;
        kept.push_back(m_nNext != nBefore ? m_nNext : 0);
        item.m_nKeptFile = kept.back();
        lines += strLine.str();
    }
    if (lines.empty())
        return bAll;
    // No page of the batch is renamed, and none of its kept files stays.
    auto dropBatch = [&](DWORD dwError) {
        Fail(m_strRun + kManifestName, dwError);
        m_bBroken = TRUE;
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].m_bKept = FALSE;
            if (kept[i]) {
                CString strKept;
                strKept.Format("%s%d", (LPCTSTR)m_strRun, kept[i]);
                DeleteFile(strKept);
            }
        }
        return FALSE;
    };
    // The batch's sum: Undo tells by it that these lines are as written.
    m_sum.Add(lines.data(), lines.size());
    BYTE sum[CSha256::kSize];
    if (!m_sum.Final(sum))
        return dropBatch(ERROR_NOT_ENOUGH_MEMORY);
    m_sum = CSha256();
    lines += ManifestSumLine(sum);
    // Write-ahead: the lines, and the copies they name, are on the disk
    // before any of the pages is renamed. Copies are synced all at once: one
    // at a time, a site on another file system than the journal's would
    // wait for the disk at every page.
    if (!WriteAll(m_hManifest, lines) || (m_bCopied && !AfxFlushVolume(m_hFolder)) ||
        !FlushFileBuffers(m_hManifest) || !FlushFileBuffers(m_hFolder))
        return dropBatch(GetLastError());
    for (int n : kept)
        m_nKept += n ? 1 : 0;
    // This run is kept now: the others beyond it can go. Its own manifest is
    // held locked, so the removal takes it for busy and never touches it.
    if (m_nKept > 0 && m_nKeepRuns > 0 && !m_pruner.joinable()) {
        const CString strJournal = m_strJournal;
        const int nOthers = m_nKeepRuns - 1;
        try {
            m_pruner = std::thread([strJournal, nOthers]() { CJournal(strJournal).ApplyRetention(nOthers); });
        } catch (const std::system_error&) {
            // No thread to be had: Close removes them.
        }
    }
    return bAll;
}

void CJournalRun::BeforeReplace(CSaveItem* const* items, int nItems)
{
    std::vector<CItem> batch((size_t)nItems);
    for (int i = 0; i < nItems; ++i) {
        CItem& item = batch[(size_t)i];
        const CSaveFile& file = *items[i]->m_pFile;
        item.m_strPath = file.GetTarget();
        item.m_pFolder = file.GetFolderRef();
        item.m_strName = file.GetName();
        if (const AFX_FILE_STATE* pState = file.GetExpected()) {
            item.m_bState = TRUE;
            item.m_state = *pState;
        }
        if (items[i]->m_bOldDigest) {
            item.m_bOld = TRUE;
            std::memcpy(item.m_old, items[i]->m_oldDigest, CSha256::kSize);
            item.m_nOldSize = items[i]->m_nOldSize;
        }
        // A text whose digest could not be taken cannot be recorded.
        if (items[i]->m_bDigest) {
            std::memcpy(item.m_new, items[i]->m_digest, CSha256::kSize);
            item.m_nNewSize = items[i]->m_nSize;
        } else {
            item.m_nNewSize = -1;
        }
    }
    KeepBatch(batch);
    for (int i = 0; i < nItems; ++i) {
        if (!batch[(size_t)i].m_bKept)
            items[i]->m_pFile->Withhold(m_dwError ? m_dwError : ERROR_GEN_FAILURE);
        else if (batch[(size_t)i].m_nKeptFile)
            m_keptOf[items[i]->m_pFile] = batch[(size_t)i].m_nKeptFile;
    }
}

void CJournalRun::AfterReplace(CSaveItem* const* items, int nItems)
{
    for (int i = 0; i < nItems; ++i) {
        auto it = m_keptOf.find(items[i]->m_pFile);
        if (it == m_keptOf.end())
            continue;
        if (!items[i]->m_pFile->IsCommitted()) {
            CString strKept;
            strKept.Format("%s%d", (LPCTSTR)m_strRun, it->second);
            DeleteFile(strKept);
        }
        m_keptOf.erase(it);
    }
}

void CJournalRun::Close(int nKeepRuns)
{
    if (m_pruner.joinable())
        m_pruner.join();
    if (!IsOpen())
        return;
    if (m_nKept > 0 && !m_bBroken) {
        if (WriteAll(m_hManifest, ManifestClosedLine((long long)std::time(nullptr), m_nKept)))
            FlushFileBuffers(m_hManifest);
    }
    CloseHandle(m_hManifest);
    m_hManifest = INVALID_HANDLE_VALUE;
    if (m_hFolder != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFolder);
    m_hFolder = INVALID_HANDLE_VALUE;
    CJournal journal(m_strJournal);
    if (m_nKept == 0)
        journal.RemoveRun(m_nNumber);
    else
        journal.ApplyRetention(nKeepRuns);
}
