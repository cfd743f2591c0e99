// Undo: each page of a run given back the text it had before the run, when
// it still holds the text the run wrote and lies inside the folder the run
// walked, from the kept text in the run's folder, checked against the
// digests of its manifest; and what stopped runs left beside their pages.
#include "JournalStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Check.h"
#include "File.h"
#include "FolderLock.h"
#include "SaveFile.h"
#include "resource.h"

namespace {
const size_t kChunk = 64 * 1024;
// The names of one folder looked at for what a stopped run left there.
const size_t kMaxNamesListed = 1000000;

typedef BYTE Digest[CSha256::kSize];

// path lies below folder (with its separator), component by component: both
// are plain absolute paths, so no ".." step can lead back out.
BOOL Below(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// Where a run's pages may lie: inside the folder it walked, as its manifest
// names it or as the file system knew it (a page reached through a link is
// recorded by its real path), or anywhere when the run followed links out
// of its folder. A manifest written before sums does not say where the
// folder was: its real path now stands in.
struct CWalkedFolder {
    std::string m_strFolder; // the manifest's, with its separator
    std::string m_strReal;   // its real path, with its separator
    BOOL m_bLinksOut = FALSE;

    explicit CWalkedFolder(const CJournalRunInfo& info)
        : m_strFolder(info.m_strFolder.str()), m_strReal(info.m_strFolder.str()),
          m_bLinksOut(info.m_bFollowLinksOut)
    {
        CString strReal;
        if (info.m_bSums) {
            if (!info.m_strRealFolder.IsEmpty())
                m_strReal = info.m_strRealFolder.str();
        } else if (AfxGetRealPath(info.m_strFolder, strReal) &&
                   IsPlainAbsolutePath(strReal.str() + AFX_PATH_SEP, TRUE)) {
            m_strReal = strReal.str() + AFX_PATH_SEP;
        }
    }
    // A path as recorded (plain and absolute, as the manifest's parser takes them).
    BOOL Holds(const std::string& path) const
    {
        return m_bLinksOut || Below(path, m_strFolder) || Below(path, m_strReal);
    }
    // A page's real path now: a link or a folder swapped in since the run
    // must not lead Undo out of the folder.
    BOOL HoldsReal(const std::string& real) const
    {
        return m_bLinksOut || Below(real, m_strReal) || Below(real, m_strFolder);
    }
    // The real path of a folder of pages: the walked folder or one below it.
    BOOL HoldsRealFolder(const std::string& real) const
    {
        const std::string folder = real == AFX_PATH_SEP_STR ? real : real + AFX_PATH_SEP;
        return m_bLinksOut || folder == m_strReal || folder == m_strFolder || HoldsReal(folder);
    }
};

std::string FolderOf(const std::string& path)
{
    const size_t sep = path.rfind(AFX_PATH_SEP);
    return sep == 0 ? std::string(AFX_PATH_SEP_STR) : path.substr(0, sep);
}

// path is a file of its own, not a link.
BOOL IsPlainFile(const char* path)
{
    std::string buf(kMaxJournalPath + 1, '\0');
    DWORD n = AfxResolveLink(path, &buf[0], (DWORD)buf.size());
    return n > 0 && std::strcmp(buf.c_str(), path) == 0 &&
           (GetFileAttributes(path) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// The bytes at path are exactly the new text recorded for page.
BOOL HoldsNewText(const char* path, const CJournalPage& page)
{
    long long nSize = 0;
    Digest digest;
    return AfxGetFileSize(path, &nSize) && nSize == page.m_nNewSize && HashJournalText(path, digest, nSize) &&
           SameJournalText(digest, nSize, page.m_new, page.m_nNewSize);
}

BOOL SameFile(const char* a, const char* b)
{
    AFX_FILE_ID idA, idB;
    return AfxGetFileId(a, &idA) && AfxGetFileId(b, &idB) && idA == idB;
}

// What stopped runs left beside pages of theirs, under a temporary name of
// the page: a save killed between naming its new text and renaming it over
// the page leaves that text, exactly the new text the manifest records; an
// undo killed before its rename leaves a second name of the page's kept
// text (strRun: the run's folder, for those). Nothing else is removed. Each
// page's folder is listed once; with several workers the names need not
// follow each other ("tmp", "tmp2").
void RemoveLeftTextsOf(const std::vector<CJournalPage>& pages, const CWalkedFolder& walked,
                       const CString& strRun, std::vector<CLeftText>& removed)
{
    // By folder, then by the name up to its last "." that a temporary name
    // keeps; a page the run replaced is never taken for one ("a.tmp" beside "a.html").
    std::map<std::string, std::map<std::string, std::vector<const CJournalPage*>>> byFolder;
    std::set<std::string> recorded;
    for (const CJournalPage& page : pages) {
        const std::string path = page.m_strPath.str();
        recorded.insert(path);
        const size_t sep = path.rfind(AFX_PATH_SEP), dot = path.rfind('.');
        if (!walked.Holds(path) || dot == std::string::npos || dot < sep)
            continue;
        byFolder[FolderOf(path)][path.substr(sep + 1, dot - sep)].push_back(&page);
    }
    for (const auto& folder : byFolder) {
        CString strReal;
        if (!AfxGetRealPath(folder.first.c_str(), strReal) || !walked.HoldsRealFolder(strReal.str()))
            continue;
        std::vector<CString> names;
        if (!AfxListFolderNames(folder.first.c_str(), names, kMaxNamesListed))
            continue;
        const std::string strPrefix =
            folder.first == AFX_PATH_SEP_STR ? folder.first : folder.first + AFX_PATH_SEP;
        for (const CString& name : names) {
            const std::string strName = name.str();
            const size_t dot = strName.rfind('.');
            auto it = dot == std::string::npos ? folder.second.end()
                                               : folder.second.find(strName.substr(0, dot + 1));
            if (it == folder.second.end())
                continue;
            const std::string path = strPrefix + strName;
            if (recorded.count(path))
                continue;
            for (const CJournalPage* pPage : it->second) {
                if (!CSaveFile::IsTempNameOf(pPage->m_strPath, path.c_str()) || !IsPlainFile(path.c_str()))
                    continue;
                CString strKept;
                if (!strRun.IsEmpty())
                    strKept.Format("%s%d", (LPCTSTR)strRun, pPage->m_nKept);
                if ((HoldsNewText(path.c_str(), *pPage) ||
                     (!strKept.IsEmpty() && SameFile(path.c_str(), strKept))) &&
                    DeleteFile(path.c_str())) {
                    removed.push_back(CLeftText{pPage->m_strPath, CString(path)});
                    break;
                }
            }
        }
    }
}

enum RestoreResult {
    RESTORE_OK,
    RESTORE_KEPT_MISSING,
    RESTORE_KEPT_DAMAGED,
    RESTORE_READ_ONLY,
    RESTORE_FAILED,
    RESTORE_NOT_DURABLE
};

// The safe save of a page that undo gives back its old text: the kept bytes
// as they are, checked against the kept text's size and digest as they are
// copied, with the page's owner and the recorded permission bits. On any
// failure the page stays as it was.
RestoreResult CopyPageText(const CJournalPage& page, const CString& strPage, const CString& strKept,
                           DWORD& dwError)
{
    dwError = 0;
    CRTFILE* pIn = crt_fopen(strKept, "rb");
    if (!pIn) {
        dwError = GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? RESTORE_KEPT_MISSING
                                                                                  : RESTORE_FAILED;
    }
    CSaveFile save;
    save.SetMode(page.m_dwMode & 0777);
    if (!save.SetFileName(strPage) || !save.Open()) {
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

// The page (strPage: its real path) given back its kept text: where the
// kept file is on the page's file system, that file itself is put in the
// page's place, which needs no room on the disk (it is still the old page's
// own file, with its mode and owner); elsewhere a copy of it.
RestoreResult RestorePageText(const CJournalPage& page, const CString& strPage, const CString& strKept,
                              DWORD& dwError)
{
    dwError = 0;
    switch (CSaveFile::ReplaceWithLink(strPage, strKept, page.m_old, page.m_nOldSize, page.m_dwMode & 0777,
                                       &dwError)) {
    case CSaveFile::LINK_REPLACED:
        return RESTORE_OK;
    case CSaveFile::LINK_NOT_DURABLE:
        return RESTORE_NOT_DURABLE;
    case CSaveFile::LINK_SOURCE_MISSING:
        return RESTORE_KEPT_MISSING;
    case CSaveFile::LINK_OTHER_TEXT:
        return RESTORE_KEPT_DAMAGED;
    case CSaveFile::LINK_READ_ONLY:
        return RESTORE_READ_ONLY;
    case CSaveFile::LINK_FAILED:
        return RESTORE_FAILED;
    case CSaveFile::LINK_NO_LINK:
        break;
    }
    return CopyPageText(page, strPage, strKept, dwError);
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

CString Count(int n, const char* pszOne, const char* pszMany)
{
    CString s;
    s.Format("%d %s", n, n == 1 ? pszOne : pszMany);
    return s;
}
} // namespace

void CJournal::RemoveLeftTexts(const char* sourceFolder, std::vector<CLeftText>& removed) const
{
    const CString strFolder = AbsolutePath(sourceFolder, TRUE);
    for (int n : RunNumbers()) {
        CJournalRunInfo info;
        if (!ReadInfo(n, info, TRUE) || info.m_bBusy || info.m_strFolder != strFolder)
            continue;
        CJournalManifest manifest;
        if (!ReadManifest(n, manifest) || manifest.m_info.m_bClosed || manifest.m_info.m_bBusy ||
            !manifest.m_info.m_bHeadAsWritten)
            continue;
        RemoveLeftTextsOf(manifest.m_pages, CWalkedFolder(manifest.m_info), CString(), removed);
    }
}

UndoResult CJournal::Undo(int nNumber, std::vector<CUndoPage>& result, CWnd* pProgressWnd) const
{
    result.clear();
    m_strKept.Empty();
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
    CJournalManifest manifest;
    if (!ReadManifest(nNumber, manifest)) {
        CloseHandle(hLock);
        return UNDO_NO_RUN;
    }
    if (!LaterRunsTouching(nNumber).empty()) {
        CloseHandle(hLock);
        return UNDO_LATER_RUNS;
    }
    // Its first lines damaged, its folder is not known: no page is touched.
    if (!manifest.m_info.m_bHeadAsWritten) {
        CloseHandle(hLock);
        m_strKept = manifest.m_strDamage;
        return UNDO_PARTLY;
    }
    const std::vector<CJournalPage>& pages = manifest.m_pages;
    const CWalkedFolder walked(manifest.m_info);
    const CString strRun = RunFolder(nNumber);
    // What this run, and any other of the folder that was stopped, left
    // beside the pages goes first.
    std::vector<CLeftText> left;
    RemoveLeftTextsOf(pages, walked, strRun, left);
    RemoveLeftTexts(manifest.m_info.m_strFolder, left);

    result.resize(pages.size());
    Send(pProgressWnd, WM_PROGRESS_START, (WPARAM)pages.size());
    BOOL bAllRestored = TRUE;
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
        CString strReal;
        if (!walked.Holds(page.m_strPath.str())) {
            out.m_outcome = UNDO_LEFT_OUTSIDE;
            out.m_strReason = "outside the folder the update walked: left as it is";
        } else if (!HashJournalText(page.m_strPath, digest, nSize)) {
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
        } else if (!AfxGetRealPath(page.m_strPath, strReal)) {
            out.m_outcome = UNDO_FAILED;
            out.m_strReason = "cannot be read: " + SystemText(GetLastError());
        } else if (!walked.HoldsReal(strReal.str())) {
            out.m_outcome = UNDO_LEFT_OUTSIDE;
            out.m_strReason = "leads outside the folder the update walked: left as it is";
        } else if (IsReadOnly(strReal)) {
            out.m_outcome = UNDO_FAILED;
            out.m_strReason = "read-only: not restored";
        } else {
            CString strKept;
            strKept.Format("%s%d", (LPCTSTR)strRun, page.m_nKept);
            DWORD dwError = 0;
            switch (RestorePageText(page, strReal, strKept, dwError)) {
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
            case RESTORE_READ_ONLY:
                out.m_outcome = UNDO_FAILED;
                out.m_strReason = "read-only: not restored";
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
        bAllRestored = bAllRestored && out.m_outcome == UNDO_RESTORED;
        Send(pProgressWnd, WM_PROGRESS_STEP, 0);
    }
    Send(pProgressWnd, WM_PROGRESS_END, 0);

    // The run goes only when nothing of it is left to undo: a page the user
    // changed or removed since is his; one that failed, or whose kept text
    // or path is not as written, keeps its old text in the journal.
    std::vector<CString> why;
    if (!manifest.m_strDamage.IsEmpty())
        why.push_back(manifest.m_strDamage);
    int nNotRestored = 0, nCutNotRestored = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const UndoOutcome outcome = result[i].m_outcome;
        if (outcome == UNDO_FAILED || outcome == UNDO_LEFT_DAMAGED || outcome == UNDO_LEFT_OUTSIDE)
            ++nNotRestored;
        // A line no sum covers, of a batch a stop cut off, is trusted only
        // while its page still holds its old text: none of that batch was renamed.
        else if (!pages[i].m_bSummed && outcome != UNDO_RESTORED)
            ++nCutNotRestored;
    }
    if (nNotRestored > 0)
        why.push_back(Count(nNotRestored, "page", "pages") + " could not be restored");
    if (nCutNotRestored > 0)
        why.push_back("the last lines of its manifest were cut short, and " +
                      Count(nCutNotRestored, "of their pages is", "of their pages are") + " not as before");
    // An old text the manifest does not name (its line damaged or cut) goes
    // only where another name holds it still: the page itself, never renamed.
    std::set<int> named;
    for (const CJournalPage& page : pages)
        named.insert(page.m_nKept);
    std::vector<CString> names;
    if (AfxListFolderNames(strRun.Left(strRun.GetLength() - 1), names, kMaxNamesListed)) {
        for (const CString& name : names) {
            const std::string s = name.str();
            if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos ||
                named.count(std::atoi(s.c_str())))
                continue;
            DWORD nLinks = 0;
            if (!AfxGetLinkCount(strRun + name, &nLinks) || nLinks < 2) {
                why.push_back("its folder in the journal holds an old text its manifest does not name (" +
                              name + ")");
                break;
            }
        }
    } else {
        why.push_back("its folder in the journal cannot be listed: " + SystemText(GetLastError()));
    }
    CloseHandle(hLock);
    for (size_t i = 0; i < why.size(); ++i)
        m_strKept += (i ? "; " : "") + why[i];
    if (why.empty())
        RemoveRun(nNumber);
    // The manifest holds the pages in the order their batches were put in
    // place, which workers make vary from run to run: told by path, the
    // pages of a folder come together and an undo says the same each time.
    std::stable_sort(result.begin(), result.end(), [](const CUndoPage& a, const CUndoPage& b) {
        return std::strcmp(a.m_strPath, b.m_strPath) < 0;
    });
    return bAllRestored && why.empty() ? UNDO_DONE : UNDO_PARTLY;
}
