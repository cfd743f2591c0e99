// The update run: a counting walk, then a processing walk of the source
// folder, feeding the main window's progress bar and the document's report.
#include <cstring>

#include "DataObj.h"
#include "DigestStore.h"
#include "Journal.h"
#include "MosaikerDoc.h"
#include "resource.h"

namespace {
// A folder typed without its trailing separator is walked as if it had one.
CString WalkFolder(const CString& strFolder)
{
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
        return strFolder + AFX_PATH_SEP;
    return strFolder;
}

void Send(CWnd* pMainWnd, UINT message, WPARAM wParam)
{
    if (pMainWnd)
        pMainWnd->SendMessage(message, wParam, 0);
}

// The processing walk's files, told in walk order once each is old or new
// for good: a progress step and a count for each, and whether any failed.
class CWalkSteps : public CPageDoneListener {
public:
    CWalkSteps(CWnd* pMainWnd, int& nFileCount) : m_pMainWnd(pMainWnd), m_nFileCount(nFileCount) {}
    void OnPageDone(int nResult) override
    {
        if (!nResult && !m_bLookOnly)
            m_nResult = 0;
        Send(m_pMainWnd, WM_PROGRESS_STEP, 0);
        ++m_nFileCount;
    }
    int m_nResult = 1;
    BOOL m_bLookOnly = FALSE; // results of a checking walk do not count

private:
    CWnd* m_pMainWnd;
    int& m_nFileCount;
};

// Pages written to disk wait for this many to be committed with one wait
// for the disk (fewer where the process may open few files); their results,
// steps and messages follow in walk order. On the benchmark's 20,000 pages,
// syncing each page on its own takes about three times as long as the same
// I/O without syncs; 256 at a time costs little more than the disk writing
// the pages, and larger batches gain nothing measurable.
const int kPagesPerCommit = 256;

void ShowJournalFailure(const char* pszWhat, const CString& strReason)
{
    CString strText = CString(pszWhat) + "\n\n" + strReason +
                      "\n\nTo update without Undo, keep the last 0 updates for Undo on the Source page of "
                      "Options > Properties, or run mosaiker-update with --no-journal.";
    MessageBeep(0xFFFFFFFF);
    MessageBox(nullptr, strText, "Mosaiker", MB_ICONERROR);
}
} // namespace

// The run's settings on the file updater for its walks, taken back at its end.
class CDataObj::CRunSetup {
public:
    CRunSetup(CFileUpdater& updater, CDigestStore* pStore, BOOL bKeepLineEnds) : m_updater(updater)
    {
        m_updater.SetDigestStore(pStore);
        m_updater.SetKeepLineEnds(bKeepLineEnds);
        m_updater.KeepScripts(TRUE);
    }
    ~CRunSetup()
    {
        m_updater.SetLookOnly(FALSE);
        m_updater.SetReplaceUnlike(FALSE);
        m_updater.KeepScripts(FALSE);
        m_updater.SetKeepLineEnds(FALSE);
        m_updater.SetDigestStore(nullptr);
    }

private:
    CFileUpdater& m_updater;
};

int CDataObj::Update()
{
    CWinThread* pThread = AfxGetThread();
    CWnd* pMainWnd = pThread ? pThread->GetMainWnd() : nullptr;
    CMosaikerDoc* document = m_pReportDoc ? m_pReportDoc
                             : pMainWnd   ? dynamic_cast<CMosaikerDoc*>(pMainWnd->GetActiveDocument())
                                          : nullptr;

    m_bStopped = FALSE;
    if (m_scripts.GetSize() == 0 || m_strFolder.IsEmpty() || m_strExtensions.IsEmpty())
        return 0;
    CString strFolder = WalkFolder(m_strFolder);

    // The journal is opened before anything changes: a run that cannot keep
    // one changes nothing. A run that replaces no page leaves none; a
    // preview writes none. The disk sink shows it each batch of pages just
    // before their renames.
    CJournalRun journal;
    BOOL bJournal = m_fileUpdater.IsSavingToDisk() && m_nKeepRuns > 0;
    if (bJournal) {
        CString strJournal;
        if (!CJournal::DefaultFolder(AfxGetApp(), strJournal, TRUE)) {
            ShowJournalFailure(kJournalRefused, "There is no data folder for it, or it cannot be made.");
            return 0;
        }
        if (!journal.Open(strJournal, strFolder)) {
            ShowJournalFailure(kJournalRefused, journal.m_strFailure);
            return 0;
        }
        m_fileUpdater.SetSaveKeeper(&journal);
    }
    int nResult = UpdateWalks(pMainWnd, document, strFolder);
    if (bJournal) {
        m_fileUpdater.SetSaveKeeper(nullptr);
        BOOL bBroken = journal.IsBroken();
        CString strReason = journal.m_strFailure;
        journal.Close(m_nKeepRuns);
        if (bBroken)
            ShowJournalFailure(kJournalStopped, strReason);
    }
    return nResult;
}

const char* const CDataObj::kJournalRefused =
    "No page was changed: the update keeps a journal for Undo, and it cannot be written.";
const char* const CDataObj::kJournalStopped =
    "The update stopped changing pages: its journal for Undo could not be written. The pages changed "
    "before can be undone; the others are as they were.";

int CDataObj::UpdateWalks(CWnd* pMainWnd, CMosaikerDoc* document, const CString& strFolder)
{
    m_nFileCount = 0;
    if (document)
        document->ClearReport();
    if (!UpdateFolder(pMainWnd, document, strFolder, 1) || m_bStopped)
        return 0;
    if (m_nFileCount == 0)
        return 1;

    // The digests of the texts written before, read once; the texts this
    // run puts in place are saved once at its end.
    CDigestStore digests;
    CString strDigests;
    if (CDigestStore::DefaultPath(AfxGetApp(), strDigests, FALSE))
        digests.Load(strDigests);
    CRunSetup setup(m_fileUpdater, &digests, m_bKeepLineEnds);
    m_fileUpdater.m_nUnlikeBlocks = 0;
    m_fileUpdater.m_nUnlikePages = 0;
    m_fileUpdater.m_firstUnlike.clear();

    int nCount = m_nFileCount;
    BOOL bReplaceUnlike = m_nUnlikeRule == UNLIKE_REPLACE;
    if (m_nUnlikeRule == UNLIKE_ASK) {
        // The checking walk: before anything is written, the blocks that
        // would be left or replaced against their look.
        m_nFileCount = 0;
        Send(pMainWnd, WM_PROGRESS_START, (WPARAM)nCount);
        CWalkSteps steps(pMainWnd, m_nFileCount);
        steps.m_bLookOnly = TRUE;
        m_fileUpdater.SetPageDoneListener(&steps);
        m_fileUpdater.SetLookOnly(TRUE);
        CWalkObserver* pWalkObserver = m_pWalkObserver;
        m_pWalkObserver = nullptr;
        m_fileUpdater.StartWorkers();
        UpdateFolder(pMainWnd, nullptr, strFolder, 0);
        m_fileUpdater.StopWorkers();
        m_pWalkObserver = pWalkObserver;
        m_fileUpdater.SetLookOnly(FALSE);
        m_fileUpdater.SetPageDoneListener(nullptr);
        // Stopped while looking: nothing was written, nothing is asked.
        if (m_bStopped) {
            m_nFileCount = 0;
            Send(pMainWnd, WM_PROGRESS_END, 0);
            return 0;
        }
        if (m_fileUpdater.m_nUnlikeBlocks > 0) {
            // No is the default: a block replaced against its look may hold
            // a page's own text.
            int nAnswer = MessageBox(pMainWnd ? pMainWnd->m_hWnd : nullptr, UnlikeQuestion(strFolder),
                                     "Mosaiker", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
            if (nAnswer != IDYES && nAnswer != IDNO) {
                m_nFileCount = 0;
                Send(pMainWnd, WM_PROGRESS_END, 0);
                return 0;
            }
            bReplaceUnlike = nAnswer == IDYES;
        }
        m_fileUpdater.m_nUnlikeBlocks = 0;
        m_fileUpdater.m_nUnlikePages = 0;
        m_fileUpdater.m_firstUnlike.clear();
    }
    m_fileUpdater.SetReplaceUnlike(bReplaceUnlike);

    m_nFileCount = 0;
    Send(pMainWnd, WM_PROGRESS_START, (WPARAM)nCount);
    CWalkSteps steps(pMainWnd, m_nFileCount);
    m_fileUpdater.SetPageDoneListener(&steps);
    m_fileUpdater.SetCommitBatch(kPagesPerCommit);
    m_fileUpdater.StartWorkers();
    int nResult = UpdateFolder(pMainWnd, document, strFolder, 0);
    m_fileUpdater.StopWorkers();
    m_fileUpdater.SetCommitBatch(1);
    m_fileUpdater.SetPageDoneListener(nullptr);
    if (digests.IsChanged() && CDigestStore::DefaultPath(AfxGetApp(), strDigests, TRUE))
        digests.Save(strDigests);
    Send(pMainWnd, WM_PROGRESS_END, 0);
    return nResult && steps.m_nResult && !m_bStopped ? 1 : 0;
}

// The question of a checking walk that found blocks unlike their scripts:
// how many, the first of them (page within the source folder, line, the
// script each is most like) and how many more.
CString CDataObj::UnlikeQuestion(const CString& strFolder) const
{
    CString strText;
    strText.Format(AfxTranslate("Messages", "%d blocks in %d pages do not look like the script that would "
                                            "replace them."),
                   m_fileUpdater.m_nUnlikeBlocks, m_fileUpdater.m_nUnlikePages);
    strText += "\n";
    for (const CFileUpdater::CUnlikeSeen& seen : m_fileUpdater.m_firstUnlike) {
        CString strPath = seen.strPath;
        if (strPath.Left(strFolder.GetLength()) == strFolder)
            strPath = strPath.Mid(strFolder.GetLength());
        CString strLine;
        strLine.Format(AfxTranslate("Messages", "%s:%d, most like %s"), (LPCTSTR)strPath, seen.nLine,
                       (LPCTSTR)seen.strLikest);
        strText += "\n" + strLine;
    }
    const int nMore = m_fileUpdater.m_nUnlikeBlocks - (int)m_fileUpdater.m_firstUnlike.size();
    if (nMore > 0) {
        CString strMore;
        strMore.Format(AfxTranslate("Messages", "and %d more"), nMore);
        strText += "\n" + strMore;
    }
    return strText + "\n\n" + AfxTranslate("Messages", "Replace them too?");
}

// Once stopped, a run stays stopped: the walk only unwinds.
BOOL CDataObj::Stopping()
{
    if (!m_bStopped && m_pRunControl && !m_pRunControl->ContinueRun())
        m_bStopped = TRUE;
    return m_bStopped;
}

int CDataObj::UpdateFolder(CWnd* pMainWnd, CMosaikerDoc* document, const char* folder, int countOnly)
{
    // Each real folder is walked once per walk, wherever links lead: links
    // between sibling folders would otherwise walk them round and round, and
    // a page reached by two paths would be updated twice. Both walks decide
    // alike, so the count matches the files processed.
    if (m_nWalkDepth == 0) {
        m_walked.clear();
        m_pagesWalked.clear();
    }
    if (Stopping())
        return 1;
    AFX_FILE_ID id;
    if (AfxGetFileId(folder, &id)) {
        auto walked = m_walked.emplace(id, CString(folder));
        if (!walked.second) {
            if (!countOnly && m_pWalkObserver) {
                // The pages before it are told first, so what is shown keeps walk order.
                m_fileUpdater.CommitQueued();
                m_pWalkObserver->OnFolderSkipped(folder, walked.first->second);
            }
            return 1;
        }
    }
    // A folder that cannot be found is left to the listing, which tells why.
    struct Depth {
        int& n;
        explicit Depth(int& r) : n(r) { ++n; }
        ~Depth() { --n; }
    } depth(m_nWalkDepth);

    WIN32_FIND_DATA fd;
    CString strPattern = CString(folder) + "*";
    // A pattern that would not fit in MAX_PATH fails to list, never cut short.
    HANDLE hFind = FindFirstFile(strPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE) {
        // The files before it are done first, so what is shown keeps walk order.
        DWORD dwError = GetLastError();
        m_fileUpdater.CommitQueued();
        ShowSystemError(dwError, "FindFirstFile");
        return 0;
    }

    int nResult = 1;
    CStringArray subfolders;
    do {
        DWORD dwAttr = fd.dwFileAttributes;
        if (dwAttr == INVALID_FILE_ATTRIBUTES)
            continue;
        if (dwAttr == FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link to this folder or one that holds it: never entered.
            if (!countOnly && m_pWalkObserver && m_bIncludeSubfolders) {
                CString strSub = CString(folder) + fd.cFileName + AFX_PATH_SEP;
                AFX_FILE_ID target;
                auto it = AfxGetFileId(strSub, &target) ? m_walked.find(target) : m_walked.end();
                m_fileUpdater.CommitQueued();
                m_pWalkObserver->OnFolderSkipped(strSub,
                                                 it != m_walked.end() ? (LPCTSTR)it->second : nullptr);
            }
            continue;
        }
        if (dwAttr & FILE_ATTRIBUTE_DIRECTORY) {
            if (_mbscmp(fd.cFileName, ".") != 0 && _mbscmp(fd.cFileName, "..") != 0 && m_bIncludeSubfolders)
                subfolders.Add(fd.cFileName);
            continue;
        }
        if (!(dwAttr & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)))
            continue;
        const char* pDot = _mbsrchr(fd.cFileName, '.');
        if (!pDot)
            continue;
        if (!_mbsstr(m_strExtensions, pDot + 1))
            continue;
        // A page reached by a second path (a link to it, another name of
        // it) is the same file: both walks leave it out alike.
        if (fd.dwFileAttributes != FILE_ATTRIBUTE_REPARSE_POINT) {
            auto page = m_pagesWalked.emplace(fd.afxId, CString());
            if (!page.second) {
                if (!countOnly && m_pWalkObserver) {
                    m_fileUpdater.CommitQueued();
                    m_pWalkObserver->OnPageSkipped(CString(folder) + fd.cFileName, page.first->second);
                }
                continue;
            }
            page.first->second = CString(folder) + fd.cFileName;
        }
        if (countOnly)
            ++m_nFileCount;
        else if (Stopping())
            break;
        else
            UpdateFile(document, folder, fd.cFileName);
    } while (FindNextFile(hFind, &fd));
    FindClose(hFind);

    for (int i = 0; i < subfolders.GetSize(); ++i) {
        CString strSub = CString(folder) + subfolders.GetAt(i) + AFX_PATH_SEP;
        if (!UpdateFolder(pMainWnd, document, strSub, countOnly))
            nResult = 0;
    }
    return nResult;
}

void CDataObj::UpdateFile(CMosaikerDoc* document, const char* folder, const char* fileName)
{
    // A path that would not fit in MAX_PATH keeps its report entry; the file
    // updater refuses it.
    CString strPath = CString(folder) + fileName;
    if (document)
        document->AddSource(folder, fileName);
    m_fileUpdater.QueueFile(document, strPath, m_scripts);
}

void ShowSystemError(DWORD code, const char* context)
{
    char* pszSystem = nullptr;
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
                  LANG_USER_DEFAULT, reinterpret_cast<LPTSTR>(&pszSystem), 0, nullptr);
    CString strText = pszSystem ? pszSystem : "";
    CString strLine;
    strLine.Format("HRESULT = %#8.8x\n", (unsigned)code);
    strText += strLine;
    strLine.Format("Facility = %d, Severity = %d, Scode = %d\n", (int)((code >> 16) & 0x1FFF),
                   (int)((code >> 31) & 1), (int)(code & 0xFFFF));
    strText += strLine;
    if (context && *context)
        strText += context;
    MessageBeep(0xFFFFFFFF);
    MessageBox(nullptr, strText, AfxTranslate("Messages", "Error:"), MB_ICONERROR);
    if (pszSystem)
        LocalFree(pszSystem);
}
