// Undo: each page of a run given back the text it had before the run, when
// it still holds the text the run wrote, from the kept text in the run's
// folder, checked against the digests of its manifest.
#include "JournalStore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Check.h"
#include "File.h"
#include "FolderLock.h"
#include "SaveFile.h"
#include "resource.h"

namespace {
const size_t kChunk = 64 * 1024;
const int kMaxTempTries = 1000; // as many as a save tries

typedef BYTE Digest[CSha256::kSize];

// A run killed between naming a page's new text and renaming it over the
// page leaves that file beside the page, under the first temporary name that
// was free, holding exactly the text the manifest records as the page's new
// one. Removed once the page has its old text again; nothing else is.
void RemoveLeftNewText(const CJournalPage& page)
{
    CSaveFile save;
    if (!save.SetFileName(page.m_strPath))
        return;
    for (int nTry = 0; nTry < kMaxTempTries; ++nTry) {
        CString strTemp = save.TempName(nTry);
        long long nSize = 0;
        // None of the run's beyond the first free name.
        if (!AfxGetFileSize(strTemp, &nSize))
            return;
        Digest digest;
        if (nSize == page.m_nNewSize && HashJournalText(strTemp, digest, nSize) &&
            SameJournalText(digest, nSize, page.m_new, page.m_nNewSize)) {
            DeleteFile(strTemp);
            return;
        }
    }
}

enum RestoreResult {
    RESTORE_OK,
    RESTORE_KEPT_MISSING,
    RESTORE_KEPT_DAMAGED,
    RESTORE_FAILED,
    RESTORE_NOT_DURABLE
};

// The safe save of a page that undo gives back its old text: the kept bytes
// as they are, checked against the kept text's size and digest as they are
// copied, with the page's owner and the recorded mode. On any failure the
// page stays as it was.
RestoreResult RestorePageText(const CJournalPage& page, const CString& strKept, DWORD& dwError)
{
    dwError = 0;
    CRTFILE* pIn = crt_fopen(strKept, "rb");
    if (!pIn) {
        dwError = GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? RESTORE_KEPT_MISSING
                                                                                  : RESTORE_FAILED;
    }
    CSaveFile save;
    save.SetMode(page.m_dwMode);
    if (!save.SetFileName(page.m_strPath) || !save.Open()) {
        crt_fclose(pIn);
        dwError = save.GetSystemError();
        return RESTORE_FAILED;
    }
    RestoreResult result = RESTORE_OK;
    CSha256 sha;
    long long nSize = 0;
    std::string buf(kChunk, '\0');
    for (;;) {
        size_t nRead = crt_fread(&buf[0], kChunk, pIn);
        if (nRead == 0)
            break;
        sha.Add(buf.data(), nRead);
        nSize += (long long)nRead;
        // A kept file longer than its record is not the text kept.
        if (nSize > page.m_nOldSize) {
            result = RESTORE_KEPT_DAMAGED;
            break;
        }
        if (!save.WriteBytes(buf.data(), nRead)) {
            result = RESTORE_FAILED;
            dwError = save.GetSystemError();
            break;
        }
    }
    if (result == RESTORE_OK && crt_ferror(pIn)) {
        result = RESTORE_FAILED;
        dwError = GetLastError();
    }
    crt_fclose(pIn);
    if (result == RESTORE_OK) {
        Digest digest;
        if (!sha.Final(digest)) {
            result = RESTORE_FAILED;
            dwError = ERROR_NOT_ENOUGH_MEMORY;
        } else if (!SameJournalText(digest, nSize, page.m_old, page.m_nOldSize)) {
            result = RESTORE_KEPT_DAMAGED;
        }
    }
    if (result != RESTORE_OK)
        return result; // the save's destructor drops the temporary file
    if (!save.Commit()) {
        dwError = save.GetSystemError();
        return save.GetError() == SAVE_NOT_DURABLE ? RESTORE_NOT_DURABLE : RESTORE_FAILED;
    }
    return RESTORE_OK;
}

BOOL IsReadOnly(const char* path)
{
    DWORD dwAttr = GetFileAttributes(path);
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY);
}

void Send(CWnd* pWnd, UINT message, WPARAM wParam)
{
    if (pWnd)
        pWnd->SendMessage(message, wParam, 0);
}
} // namespace

UndoResult CJournal::Undo(int nNumber, std::vector<CUndoPage>& result, CWnd* pProgressWnd) const
{
    result.clear();
    CJournalRunInfo info;
    if (!FindRun(nNumber, info))
        return UNDO_NO_RUN;
    // Not while an update or another Undo of the folder goes on: the pages
    // it restores would be rewritten under it.
    CFolderLock folderLock;
    if (!folderLock.Take(info.m_strFolder)) {
        m_strBusy = folderLock.m_strFailure;
        return UNDO_BUSY;
    }
    // Held for the whole undo, so that no other undo or retention takes the run meanwhile.
    HANDLE hLock = CreateFile(RunFolder(nNumber) + kManifestName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (hLock == INVALID_HANDLE_VALUE)
        return UNDO_NO_RUN;
    if (!LockFileEx(hLock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, nullptr)) {
        CloseHandle(hLock);
        m_strBusy.Format("Update %d is being written or undone by another run.", nNumber);
        return UNDO_BUSY;
    }
    std::vector<CJournalPage> pages;
    if (!ReadPages(nNumber, pages)) {
        CloseHandle(hLock);
        return UNDO_NO_RUN;
    }
    if (!LaterRunsTouching(nNumber).empty()) {
        CloseHandle(hLock);
        return UNDO_LATER_RUNS;
    }

    result.resize(pages.size());
    Send(pProgressWnd, WM_PROGRESS_START, (WPARAM)pages.size());
    BOOL bMayRetry = FALSE, bAllRestored = TRUE;
    // Two saves of one page in a batch, with other new texts, both kept its
    // old text; a run stopped between their renames left the first one's.
    std::map<std::string, std::vector<size_t>> linesOf;
    for (size_t i = 0; i < pages.size(); ++i)
        linesOf[pages[i].m_strPath.str()].push_back(i);
    auto holdsEarlierNewText = [&](size_t i, const Digest digest, long long nSize) {
        for (size_t j : linesOf[pages[i].m_strPath.str()])
            if (j < i &&
                SameJournalText(pages[j].m_old, pages[j].m_nOldSize, pages[i].m_old, pages[i].m_nOldSize) &&
                SameJournalText(digest, nSize, pages[j].m_new, pages[j].m_nNewSize))
                return TRUE;
        return FALSE;
    };
    // The last page replaced first: a page replaced twice in the run goes
    // back through its texts in turn.
    for (size_t i = pages.size(); i-- > 0;) {
        const CJournalPage& page = pages[i];
        CUndoPage& out = result[i];
        out.m_strPath = page.m_strPath;
        Digest digest;
        long long nSize = 0;
        if (!HashJournalText(page.m_strPath, digest, nSize)) {
            DWORD dwError = GetLastError();
            if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND) {
                out.m_outcome = UNDO_LEFT_GONE;
                out.m_strReason = "gone since the update: not restored";
            } else {
                out.m_outcome = UNDO_FAILED;
                out.m_strReason = "cannot be read: " + SystemText(dwError);
            }
        } else if (SameJournalText(digest, nSize, page.m_old, page.m_nOldSize) ||
                   holdsEarlierNewText(i, digest, nSize)) {
            // Never renamed (the run stopped just before, or between two
            // saves of it in a batch), or restored by an earlier try.
            out.m_outcome = UNDO_RESTORED;
        } else if (!SameJournalText(digest, nSize, page.m_new, page.m_nNewSize)) {
            out.m_outcome = UNDO_LEFT_CHANGED;
            out.m_strReason = "changed since the update: left as it is";
        } else if (IsReadOnly(page.m_strPath)) {
            out.m_outcome = UNDO_FAILED;
            out.m_strReason = "read-only: not restored";
        } else {
            CString strKept;
            strKept.Format("%s%d", (LPCTSTR)RunFolder(nNumber), page.m_nKept);
            DWORD dwError = 0;
            switch (RestorePageText(page, strKept, dwError)) {
            case RESTORE_OK:
                out.m_outcome = UNDO_RESTORED;
                break;
            case RESTORE_KEPT_MISSING:
                out.m_outcome = UNDO_LEFT_DAMAGED;
                out.m_strReason = "its old text is missing from the journal: left as it is";
                break;
            case RESTORE_KEPT_DAMAGED:
                out.m_outcome = UNDO_LEFT_DAMAGED;
                out.m_strReason = "its old text in the journal is damaged: left as it is";
                break;
            case RESTORE_NOT_DURABLE:
                // Tried again, it counts as restored.
                out.m_outcome = UNDO_FAILED;
                out.m_strReason = "restored, but its folder could not be synced: " + SystemText(dwError);
                break;
            case RESTORE_FAILED:
                out.m_outcome = UNDO_FAILED;
                out.m_strReason = (dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL)
                                      ? CString("no room to write: not restored")
                                      : "cannot be written: " + SystemText(dwError);
                break;
            }
        }
        if (!info.m_bClosed && out.m_outcome == UNDO_RESTORED)
            RemoveLeftNewText(page);
        bMayRetry = bMayRetry || out.m_outcome == UNDO_FAILED;
        bAllRestored = bAllRestored && out.m_outcome == UNDO_RESTORED;
        Send(pProgressWnd, WM_PROGRESS_STEP, 0);
    }
    Send(pProgressWnd, WM_PROGRESS_END, 0);
    CloseHandle(hLock);
    if (!bMayRetry)
        RemoveRun(nNumber);
    // The manifest holds the pages in the order their batches were put in
    // place, which workers make vary from run to run: told by path, the
    // pages of a folder come together and an undo says the same each time.
    std::stable_sort(result.begin(), result.end(), [](const CUndoPage& a, const CUndoPage& b) {
        return std::strcmp(a.m_strPath, b.m_strPath) < 0;
    });
    return bAllRestored ? UNDO_DONE : UNDO_PARTLY;
}
