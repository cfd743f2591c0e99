// The update run: a counting walk, then (when it asks) a checking walk, then
// the processing walk of the source folder, told to a front end.
#include "UpdateRun.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Check.h"
#include "DigestStore.h"
#include "FolderLock.h"
#include "Journal.h"
#include "PagePool.h"
#include "SaveBatch.h"
#include "SiteMemory.h"
#include "SiteWalk.h"

namespace {
// A folder typed without its trailing separator is walked as if it had one.
CString WalkFolder(const CString& strFolder)
{
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
        return strFolder + AFX_PATH_SEP;
    return strFolder;
}

// Pages written to disk wait for this many to be committed with one wait
// for the disk (fewer where the process may open few files); their results,
// steps and messages follow in walk order. On the benchmark's 20,000 pages,
// syncing each page on its own takes about three times as long as the same
// I/O without syncs; 256 at a time costs little more than the disk writing
// the pages, and larger batches gain nothing measurable.
const int kPagesPerCommit = 256;

// The question names this many of the blocks, then how many more there are.
const size_t kFirstUnlike = 5;

CString FileNameOf(const CString& strPath)
{
    const char* pSep = _mbsrchr(strPath, AFX_PATH_SEP);
    return pSep ? CString(pSep + 1) : strPath;
}

CString JournalFailure(const char* pszWhat, const CString& strReason)
{
    return CString(pszWhat) + "\n\n" + strReason +
           "\n\nTo update without Undo, keep the last 0 updates for Undo on the Source page of "
           "Options > Properties, or run mosaiker-update with --no-journal.";
}
} // namespace

void CRunFrontEnd::ShowError(const CString& strText)
{
    MessageBeep(0xFFFFFFFF);
    MessageBox(nullptr, strText, "Mosaiker", MB_ICONERROR);
}

const char* const CUpdateRun::kJournalRefused =
    "No page was changed: the update keeps a journal for Undo, and it cannot be written.";
const char* const CUpdateRun::kLeftTextRemoved = "a new text left by a stopped update was removed: %s";

const char* const CUpdateRun::kJournalStopped =
    "The update stopped changing pages: its journal for Undo could not be written. The pages changed "
    "before can be undone; the others are as they were.";

CUpdateRun::CUpdateRun(const CRunOptions& options, CRunFrontEnd& frontEnd)
    : m_options(options), m_frontEnd(frontEnd)
{
}

CUpdateRun::~CUpdateRun() = default;

int CUpdateRun::Run()
{
    m_summary = CRunSummary();
    if (m_options.scripts.empty() || m_options.strFolder.IsEmpty() || m_options.strExtensions.IsEmpty())
        return 0;
    const CString strFolder = WalkFolder(m_options.strFolder);

    // The journal is opened before anything changes: a run that cannot keep
    // one changes nothing. A run that replaces no page leaves none; a
    // preview writes none. The disk sink shows it each batch of pages just
    // before their renames.
    // One update or Undo of a folder at a time: a second would rewrite the
    // pages the first rewrites, and its journal would not be the truth.
    CFolderLock lock;
    if (!m_options.pPreview && !lock.Take(strFolder)) {
        m_frontEnd.ShowError(lock.m_strFailure);
        return 0;
    }
    CJournalRun journal;
    const BOOL bJournal = !m_options.pPreview && m_options.nKeepRuns > 0;
    if (bJournal) {
        CString strJournal;
        if (!CJournal::DefaultFolder(AfxGetApp(), strJournal, TRUE)) {
            m_frontEnd.ShowError(
                JournalFailure(kJournalRefused, "There is no data folder for it, or it cannot be made."));
            return 0;
        }
        if (!journal.Open(strJournal, strFolder, m_options.bFollowLinksOut)) {
            m_frontEnd.ShowError(JournalFailure(kJournalRefused, journal.m_strFailure));
            return 0;
        }
        journal.SetKeepRuns(m_options.nKeepRuns);
    }
    // What stopped updates of the folder left, before any page is written.
    m_leftNotes.clear();
    if (!m_options.pPreview)
        RemoveLeftTexts(strFolder);
    m_pKeeper = bJournal ? &journal : nullptr;
    int nResult = Walks(strFolder);
    m_pKeeper = nullptr;
    TellLeftNotes();
    if (bJournal) {
        const BOOL bBroken = journal.IsBroken();
        const CString strReason = journal.m_strFailure;
        journal.Close(m_options.nKeepRuns);
        if (bBroken)
            m_frontEnd.ShowError(JournalFailure(kJournalStopped, strReason));
    }
    m_frontEnd.OnRunEnd(m_summary);
    return nResult;
}

// Once stopped, a run stays stopped: the walk only unwinds.
BOOL CUpdateRun::Stopping()
{
    if (!m_summary.bStopped && !m_frontEnd.ContinueRun())
        m_summary.bStopped = TRUE;
    return m_summary.bStopped;
}

int CUpdateRun::Walks(const CString& strFolder)
{
    m_frontEnd.OnRunStart();
    m_strTime = AfxSiteTime((long long)time(nullptr));
    m_onlyFolders.clear();
    if (m_options.pOnly)
        for (const std::string& strPage : *m_options.pOnly)
            for (size_t at = strPage.find('/', strFolder.GetLength()); at != std::string::npos;
                 at = strPage.find('/', at + 1))
                m_onlyFolders.insert(strPage.substr(0, at + 1));
    m_nCount = 0;
    m_walked.clear();
    m_pagesWalked.clear();
    m_multiNamed.clear();
    m_countFailures.clear();
    m_strRealRoot.Empty();
    if (AfxGetRealPath(strFolder, m_strRealRoot))
        m_strRealRoot = WalkFolder(m_strRealRoot);
    // A folder that cannot be listed stops nothing: the walks that write
    // name it where they meet it.
    Walk(strFolder, TRUE);
    if (m_summary.bStopped)
        return 0;
    if (m_nCount == 0) {
        for (const auto& failure : m_countFailures) {
            ++m_summary.nFoldersFailed;
            m_frontEnd.OnFolderFailed(failure.first, failure.second);
        }
        return m_countFailures.empty() ? 1 : 0;
    }

    // The digests of the texts written before, read once; the texts this
    // run puts in place are saved once at its end. A site keeps them in its
    // own memory, with the texts last written into its pages' blocks.
    CDigestStore digests;
    CString strDigests;
    DWORD dwStoreError = 0;
    CSiteMemory memory;
    if (m_options.bSiteMemory) {
        if (!LoadMemory(memory, digests, strFolder))
            return 0;
        m_pMemory = &memory;
    } else if (CDigestStore::DefaultPath(AfxGetApp(), strDigests, FALSE) && !digests.Load(strDigests)) {
        dwStoreError = GetLastError();
    }
    m_pDigests = &digests;

    const int nWorkers = m_options.nWorkers > 0 ? m_options.nWorkers : CPagePool::DefaultWorkers();
    CPagePool::CSettings settings;
    settings.scripts = m_options.scripts;
    settings.rewrite.bKeepLineEnds = m_options.bKeepLineEnds;
    settings.rewrite.pDigests = &digests;
    settings.rewrite.pMemory = m_pMemory;
    settings.rewrite.bReplaceEdited = m_options.nEditedRule == RUN_UNLIKE_REPLACE;
    settings.rewrite.strRoot = strFolder;
    settings.pPreview = m_options.pPreview;
    settings.pKeeper = m_pKeeper;
    // Each worker commits its own batches, as large as the run's while the
    // files the process may keep open for them allow: two a worker, the one
    // being put in place and the one being filled.
    settings.nBatch =
        std::max(1, std::min(kPagesPerCommit, CSaveBatch::GetWaitLimit() / (2 * std::max(1, nWorkers))));
    const int nThreads = nWorkers <= 1 ? 0 : nWorkers;

    BOOL bReplaceUnlike = m_options.nUnlikeRule == RUN_UNLIKE_REPLACE;
    const BOOL bAskEdited = m_pMemory && m_options.nEditedRule == RUN_UNLIKE_ASK;
    if (m_options.nUnlikeRule == RUN_UNLIKE_ASK || bAskEdited) {
        // The checking walk: before anything is written, the blocks that
        // would be left or replaced against their look.
        m_frontEnd.OnProgressStart(m_nCount);
        settings.rewrite.bLookOnly = TRUE;
        m_pPool.reset(new CPagePool(nThreads, settings));
        m_bLook = TRUE;
        m_walked.clear();
        m_pagesWalked.clear();
        Walk(strFolder, FALSE);
        Tell(TRUE);
        m_bLook = FALSE;
        m_pPool.reset();
        settings.rewrite.bLookOnly = FALSE;
        // Stopped while looking: nothing was written, nothing is asked.
        if (m_summary.bStopped) {
            m_frontEnd.OnProgressEnd();
            m_pDigests = nullptr;
            m_pMemory = nullptr;
            return 0;
        }
        if (m_summary.nUnlikeBlocks > 0 && m_options.nUnlikeRule == RUN_UNLIKE_ASK) {
            const int nAnswer = m_frontEnd.AskUnlike(UnlikeQuestion(strFolder));
            if (nAnswer != IDYES && nAnswer != IDNO) {
                m_frontEnd.OnProgressEnd();
                m_pDigests = nullptr;
                m_pMemory = nullptr;
                return 0;
            }
            bReplaceUnlike = nAnswer == IDYES;
        }
        if (m_summary.nEditedBlocks > 0 && bAskEdited) {
            const int nAnswer = m_frontEnd.AskEdited(EditedQuestion(strFolder));
            if (nAnswer != IDYES && nAnswer != IDNO) {
                m_frontEnd.OnProgressEnd();
                m_pDigests = nullptr;
                m_pMemory = nullptr;
                return 0;
            }
            settings.rewrite.bReplaceEdited = nAnswer == IDYES;
        }
        m_summary = CRunSummary();
        m_firstUnlike.clear();
        m_firstEdited.clear();
    }

    if (!strDigests.IsEmpty())
        TellStore(digests, strDigests, dwStoreError);
    settings.rewrite.bReplaceUnlike = bReplaceUnlike;
    m_frontEnd.OnProgressStart(m_nCount);
    m_pPool.reset(new CPagePool(nThreads, settings));
    m_walked.clear();
    m_pagesWalked.clear();
    m_nWalkResult = 1;
    const int nResult = Walk(strFolder, FALSE);
    Tell(TRUE);
    m_pPool.reset();
    m_pDigests = nullptr;
    m_pMemory = nullptr;
    CString strKept;
    if (m_options.bSiteMemory) {
        // A run over some pages, or one that did not see every folder,
        // forgets no page it did not see.
        const BOOL bAll = !m_options.pOnly && !m_summary.bStopped && m_summary.nFoldersFailed == 0;
        if (!m_options.pPreview && !memory.Save(digests, m_strTime, bAll)) {
            ++m_summary.nWarnings;
            m_frontEnd.OnStoreWarning(memory.Folder() + CSiteMemory::kFolderName,
                                      memory.m_strError + ": what this run wrote is not remembered");
        } else if (!memory.TextsKept().IsEmpty()) {
            ++m_summary.nWarnings;
            m_frontEnd.OnStoreWarning(memory.Folder() + CSiteMemory::kFolderName + AFX_PATH_SEP +
                                          CSiteMemory::kTextsFolder,
                                      "texts found damaged were kept as " + memory.TextsKept() +
                                          ", and written anew where a record names them");
        }
    } else if (digests.IsChanged() && CDigestStore::DefaultPath(AfxGetApp(), strDigests, TRUE) &&
               digests.Save(strDigests, &strKept) && !strKept.IsEmpty()) {
        ++m_summary.nWarnings;
        m_frontEnd.OnStoreWarning(strDigests, "damaged while the run went: kept as " + FileNameOf(strKept) +
                                                  ", and written anew with what could be read");
    }
    m_frontEnd.OnProgressEnd();
    return nResult && m_nWalkResult && !m_summary.bStopped ? 1 : 0;
}

BOOL CUpdateRun::LoadMemory(CSiteMemory& memory, CDigestStore& digests, const CString& strFolder)
{
    if (!memory.Load(strFolder)) {
        m_frontEnd.ShowError(memory.m_strError +
                             "\n\nNo page was written: what the site remembers of the texts "
                             "written into its pages is not known.");
        return FALSE;
    }
    if (memory.DamagedLines() > 0) {
        // Every damaged record is named; an update keeps them beside and
        // writes nothing on a memory it could not read whole.
        for (const CSiteMemory::CDamage& damage : memory.Damage()) {
            CString strWhere;
            strWhere.Format("%s:%d", (LPCTSTR)damage.m_strFile, damage.m_nLine);
            ++m_summary.nWarnings;
            m_frontEnd.OnStoreWarning(strWhere, "damaged record");
        }
        CString strText;
        strText.Format("The site's memory holds %d damaged record%s", memory.DamagedLines(),
                       memory.DamagedLines() == 1 ? "" : "s");
        if (!m_options.pPreview) {
            CString strKept;
            if (memory.KeepDamaged(strKept))
                strText += " (kept as " + strKept +
                           "; the records that could be read are written anew). No page "
                           "was written: look at them, then run again.";
            else
                strText += ": " + memory.m_strError + ". No page was written.";
            m_frontEnd.ShowError(strText);
            return FALSE;
        }
    }
    memory.FillStore(digests);
    return TRUE;
}

void CUpdateRun::TellStore(CDigestStore& digests, const CString& strPath, DWORD dwLoadError)
{
    CString strText;
    if (digests.Unreadable()) {
        strText = "cannot be read (" + SystemText(dwLoadError) +
                  "): the texts written before are not known to this run, and it is left as it is";
    } else if (digests.DamagedLine() > 0) {
        strText.Format("damaged at line %d", digests.DamagedLine());
        CString strKept;
        if (m_options.pPreview)
            strText +=
                ": the digests that could be read are used; an update keeps it beside and writes it anew";
        else if (digests.KeepDamaged(strPath, strKept))
            strText += ": kept as " + FileNameOf(strKept) + "; the digests that could be read are used";
        else
            strText += ", and it cannot be kept beside (" + SystemText(GetLastError()) +
                       "): it is left as it is; the digests that could be read are used";
    } else {
        return;
    }
    ++m_summary.nWarnings;
    m_frontEnd.OnStoreWarning(strPath, strText);
}

void CUpdateRun::Tell(BOOL bWait)
{
    CPageResult result;
    while (m_pPool && m_pPool->TakeDone(result, bWait)) {
        if (!m_bLook) {
            ++m_summary.nPages;
            if (result.m_outcome.m_failure != UPDATE_OK) {
                ++m_summary.nFailed;
                m_nWalkResult = 0;
            }
            if (result.m_bChanged)
                ++m_summary.nChanged;
            for (const CReportWarning& warning : result.m_warnings)
                m_summary.nWarnings += warning.m_bUnlike ? 0 : 1;
            // Texts put in place are remembered (a page not put in place
            // kept none), under the lock the workers look them up with.
            if (m_pDigests && !result.m_written.empty()) {
                std::lock_guard<std::mutex> lock(m_pPool->RunLock());
                for (const auto& written : result.m_written)
                    m_pDigests->Add(written.first, written.second);
            }
            // The workers read only what the memory loaded: no lock.
            if (m_pMemory) {
                m_pMemory->SeePage(result.Path());
                if (result.m_bBlocks)
                    m_pMemory->SetPage(result.Path(), result.m_blocks, m_strTime);
            }
        }
        if (!m_bLook && !m_leftNotes.empty())
            AddLeftNotes(result);
        BOOL bEdited = FALSE;
        for (const CEditedBlock& edited : result.m_edited) {
            if (edited.m_bReplaced)
                continue;
            ++m_summary.nEditedBlocks;
            bEdited = TRUE;
            if (m_firstEdited.size() < kFirstUnlike)
                m_firstEdited.push_back(CUnlikeSeen{result.Path(), edited.m_nBeginLine, edited.m_strScript});
        }
        m_summary.nEditedPages += bEdited ? 1 : 0;
        if (!result.m_unlike.empty()) {
            m_summary.nUnlikeBlocks += (int)result.m_unlike.size();
            ++m_summary.nUnlikePages;
            for (const CReportUnlike& unlike : result.m_unlike)
                if (m_firstUnlike.size() < kFirstUnlike)
                    m_firstUnlike.push_back(
                        CUnlikeSeen{result.Path(), unlike.m_nBeginLine, unlike.m_strLikest});
        }
        m_frontEnd.OnPageDone(result, m_bLook);
    }
}

int CUpdateRun::Walk(const CString& strFolder, BOOL bCount)
{
    return WalkIn(nullptr, CString(), FALSE, strFolder, bCount);
}

void CUpdateRun::FolderFailed(const CString& strPath, DWORD dwError, BOOL bCount)
{
    // Named by the walk that writes (the files before it told first, so
    // what is shown keeps walk order), and left out.
    if (bCount) {
        m_countFailures.emplace_back(strPath, dwError);
    } else if (!m_bLook) {
        Tell(TRUE);
        ++m_summary.nFoldersFailed;
        m_frontEnd.OnFolderFailed(strPath, dwError);
    }
}

int CUpdateRun::WalkIn(const std::shared_ptr<CFolderRef>& pParent, const CString& strName, BOOL bLink,
                       const CString& strPath, BOOL bCount)
{
    if (Stopping())
        return 1;
    // A path that would not fit in MAX_PATH fails to open, never cut short.
    std::shared_ptr<CFolderRef> pFolder =
        pParent ? CFolderRef::OpenIn(pParent, strName, bLink) : CFolderRef::Open(strPath);
    if (!pFolder) {
        FolderFailed(strPath, GetLastError(), bCount);
        return 0;
    }
    // Where the link leads is told by the folder opened, not by its path again.
    if (bLink && LeadsOut(*pFolder)) {
        if (!bCount && !m_bLook) {
            Tell(TRUE);
            ++m_summary.nLinksOut;
            m_frontEnd.OnLinkOut(strPath);
        }
        return 1;
    }
    const char* folder = strPath;
    m_strWalking = strPath;
    m_walkingId = pFolder->Id();
    // Each real folder is walked once per walk, wherever links lead: links
    // between sibling folders would otherwise walk them round and round, and
    // a page reached by two paths would be updated twice. Both walks decide
    // alike, so the count matches the files processed.
    auto walked = m_walked.emplace(pFolder->Id(), strPath);
    if (!walked.second) {
        // Told by the walk that writes alone, as everything it leaves out:
        // told by the checking walk too, it was shown twice.
        if (!bCount && !m_bLook) {
            // The pages before it are told first, so what is shown keeps walk order.
            Tell(TRUE);
            m_frontEnd.OnFolderSkipped(folder, walked.first->second);
        }
        return 1;
    }

    WIN32_FIND_DATA fd;
    // The counting walk looks at every entry; the later walks take a plain
    // file for a page of one name, as the counting walk found, and look
    // again only at the pages it found with several.
    HANDLE hFind = AfxFindFirstIn(*pFolder, &fd, !bCount);
    if (hFind == INVALID_HANDLE_VALUE) {
        FolderFailed(strPath, GetLastError(), bCount);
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
            if (!bCount && !m_bLook && m_options.bSubfolders) {
                CString strSub = CString(folder) + fd.cFileName + AFX_PATH_SEP;
                AFX_FILE_ID target;
                auto it = AfxGetFileId(strSub, &target) ? m_walked.find(target) : m_walked.end();
                Tell(TRUE);
                m_frontEnd.OnFolderSkipped(strSub, it != m_walked.end() ? (LPCTSTR)it->second : nullptr);
            }
            continue;
        }
        if (dwAttr & FILE_ATTRIBUTE_DIRECTORY) {
            // A link is looked at when the walk comes to it, after the files.
            if (_mbscmp(fd.cFileName, ".") != 0 && _mbscmp(fd.cFileName, "..") != 0 && m_options.bSubfolders)
                subfolders.Add(fd.afxLink ? CString(fd.cFileName) + AFX_PATH_SEP : CString(fd.cFileName));
            continue;
        }
        if (!(dwAttr & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)))
            continue;
        if (!IsPageName(fd.cFileName, m_options.strExtensions))
            continue;
        if (m_options.pOnly && !m_options.pOnly->count((CString(folder) + fd.cFileName).str()))
            continue;
        if (fd.afxLink && LeadsOut(CString(folder) + fd.cFileName)) {
            if (!bCount && !m_bLook) {
                Tell(TRUE);
                ++m_summary.nLinksOut;
                m_frontEnd.OnLinkOut(CString(folder) + fd.cFileName);
            }
            continue;
        }
        if (bCount && (fd.afxNames > 1 || fd.afxLink)) {
            // A page with several names, and the page a link leads to: the
            // walks that write look at them again, to meet each once.
            m_multiNamed.emplace(pFolder->Id(), std::string(fd.cFileName));
            CString strReal;
            AFX_FILE_ID folderId;
            if (fd.afxLink && AfxGetRealPath(CString(folder) + fd.cFileName, strReal)) {
                const int nSep = strReal.ReverseFind(AFX_PATH_SEP);
                if (nSep >= 0 &&
                    AfxGetFileId(nSep == 0 ? CString(AFX_PATH_SEP_STR) : strReal.Left(nSep), &folderId))
                    m_multiNamed.emplace(folderId, strReal.Mid(nSep + 1).str());
            }
        } else if (!bCount && fd.afxNames == 0 &&
                   m_multiNamed.count({pFolder->Id(), std::string(fd.cFileName)})) {
            AFX_FILE_STATE state;
            if (AfxGetFileStateAt(*pFolder, fd.cFileName, FALSE, &state)) {
                fd.afxId = state.id;
                fd.afxNames = state.nLinks;
            }
        }
        // A page reached by a second path (a link to it, another name of
        // it) is the same file: both walks leave it out alike.
        CString strUpdatedAs;
        if (WalkedAlready(fd, strUpdatedAs)) {
            if (!bCount && !m_bLook) {
                Tell(TRUE);
                m_frontEnd.OnPageSkipped(CString(folder) + fd.cFileName, strUpdatedAs);
            }
            continue;
        }
        // Only a page with more than one name can be met again: the walk
        // remembers those alone, so that its memory does not grow with the
        // tree. A plain page is met again only through a link to it, which
        // looks at the folder it lies in.
        if (fd.afxLink || fd.afxNames > 1)
            m_pagesWalked.emplace(fd.afxId, CString(folder) + fd.cFileName);
        if (bCount) {
            ++m_nCount;
            continue;
        }
        if (Stopping())
            break;
        // A path that would not fit in MAX_PATH is refused by the file updater.
        while (!m_pPool->Queue(pFolder, fd.cFileName, fd.afxLink)) {
            Tell(FALSE);
            m_pPool->WaitForRoomOrDone();
        }
        Tell(FALSE);
    } while (FindNextFile(hFind, &fd));
    FindClose(hFind);

    for (int i = 0; i < subfolders.GetSize(); ++i) {
        CString strSub = subfolders.GetAt(i);
        const BOOL bSubLink = strSub[strSub.GetLength() - 1] == AFX_PATH_SEP;
        if (bSubLink)
            strSub = strSub.Left(strSub.GetLength() - 1);
        if (m_options.pOnly && !m_onlyFolders.count((CString(folder) + strSub + AFX_PATH_SEP).str()))
            continue;
        if (!WalkIn(pFolder, strSub, bSubLink, CString(folder) + strSub + AFX_PATH_SEP, bCount))
            nResult = 0;
    }
    return nResult;
}

void CUpdateRun::RemoveLeftTexts(const CString& strFolder)
{
    CString strJournal;
    if (!CJournal::DefaultFolder(AfxGetApp(), strJournal, FALSE))
        return;
    std::vector<CLeftText> removed;
    CJournal(strJournal).RemoveLeftTexts(strFolder, removed);
    for (const CLeftText& left : removed) {
        CLeftNote note;
        if (!AfxGetRealPath(left.m_strPage, note.strPage))
            note.strPage = left.m_strPage;
        const int nSep = left.m_strRemoved.ReverseFind(AFX_PATH_SEP);
        note.strLine.Format(kLeftTextRemoved, (LPCTSTR)left.m_strRemoved.Mid(nSep + 1));
        m_leftNotes.push_back(note);
    }
}

// A page of the writing walk gets the lines of what was removed beside it.
void CUpdateRun::AddLeftNotes(CPageResult& result)
{
    CString strReal;
    if (!AfxGetRealPath(result.Path(), strReal))
        return;
    for (CLeftNote& note : m_leftNotes) {
        if (!note.bTold && note.strPage == strReal) {
            result.m_lines.push_back(note.strLine);
            note.bTold = TRUE;
        }
    }
}

void CUpdateRun::TellLeftNotes()
{
    for (CLeftNote& note : m_leftNotes) {
        if (note.bTold)
            continue;
        CPageResult result;
        const int nSep = note.strPage.ReverseFind(AFX_PATH_SEP);
        result.m_strFolder = note.strPage.Left(nSep + 1);
        result.m_strFileName = note.strPage.Mid(nSep + 1);
        result.m_lines.push_back(note.strLine);
        // Several removed beside one page: one entry.
        for (CLeftNote& other : m_leftNotes) {
            if (&other != &note && !other.bTold && other.strPage == note.strPage) {
                result.m_lines.push_back(other.strLine);
                other.bTold = TRUE;
            }
        }
        note.bTold = TRUE;
        m_frontEnd.OnPageNote(result);
    }
    m_leftNotes.clear();
}

BOOL CUpdateRun::WalkedAlready(const WIN32_FIND_DATA& fd, CString& strUpdatedAs) const
{
    auto page = m_pagesWalked.find(fd.afxId);
    if (page != m_pagesWalked.end()) {
        strUpdatedAs = page->second;
        return TRUE;
    }
    if (!fd.afxLink)
        return FALSE;
    // A link to a plain page of a folder walked already, whose own name the
    // walk took: that page was updated there.
    CString strReal;
    if (!AfxGetRealPath(m_strWalking + fd.cFileName, strReal))
        return FALSE;
    const int nSep = strReal.ReverseFind(AFX_PATH_SEP);
    const CString strName = strReal.Mid(nSep + 1);
    AFX_FILE_ID folderId;
    if (nSep < 0 || !IsPageName(strName, m_options.strExtensions) ||
        !AfxGetFileId(nSep == 0 ? CString(AFX_PATH_SEP_STR) : strReal.Left(nSep), &folderId))
        return FALSE;
    auto folder = m_walked.find(folderId);
    if (folder == m_walked.end())
        return FALSE;
    // A folder's pages come before its subfolders, in the order of their
    // names: of the folder being walked, only a name before this one is done.
    if (folderId == m_walkingId && std::strcmp(strName, fd.cFileName) >= 0)
        return FALSE;
    strUpdatedAs = folder->second + strName;
    return TRUE;
}

BOOL CUpdateRun::IsOutside(CString strReal) const
{
    if (m_options.bFollowLinksOut || m_strRealRoot.IsEmpty())
        return FALSE;
    strReal = WalkFolder(strReal);
    return strReal.Left(m_strRealRoot.GetLength()) != m_strRealRoot;
}

BOOL CUpdateRun::LeadsOut(const CString& strPath) const
{
    CString strReal;
    // Gone: the walk finds out.
    return AfxGetRealPath(strPath, strReal) && IsOutside(strReal);
}

BOOL CUpdateRun::LeadsOut(const CFolderRef& folder) const
{
    CString strReal;
    return folder.GetRealPath(strReal) && IsOutside(strReal);
}

// The question of a checking walk that found blocks unlike their scripts:
// how many, the first of them (page within the source folder, line, the
// script each is most like) and how many more.
CString CUpdateRun::UnlikeQuestion(const CString& strFolder) const
{
    CString strText;
    strText.Format(AfxTranslate("Messages", "%d blocks in %d pages do not look like the script that would "
                                            "replace them."),
                   m_summary.nUnlikeBlocks, m_summary.nUnlikePages);
    strText += "\n";
    for (const CUnlikeSeen& seen : m_firstUnlike) {
        CString strPath = seen.strPath;
        if (strPath.Left(strFolder.GetLength()) == strFolder)
            strPath = strPath.Mid(strFolder.GetLength());
        CString strLine;
        strLine.Format(AfxTranslate("Messages", "%s:%d, most like %s"), (LPCTSTR)strPath, seen.nLine,
                       (LPCTSTR)seen.strLikest);
        strText += "\n" + strLine;
    }
    const int nMore = m_summary.nUnlikeBlocks - (int)m_firstUnlike.size();
    if (nMore > 0) {
        CString strMore;
        strMore.Format(AfxTranslate("Messages", "and %d more"), nMore);
        strText += "\n" + strMore;
    }
    return strText + "\n\n" + AfxTranslate("Messages", "Replace them too?");
}

// The question of a checking walk that found blocks edited by hand since
// they were written, as the one for unlike blocks.
CString CUpdateRun::EditedQuestion(const CString& strFolder) const
{
    CString strText;
    strText.Format(AfxTranslate("Messages", "%d blocks in %d pages were edited by hand since Mosaiker wrote "
                                            "them."),
                   m_summary.nEditedBlocks, m_summary.nEditedPages);
    strText += "\n";
    for (const CUnlikeSeen& seen : m_firstEdited) {
        CString strPath = seen.strPath;
        if (strPath.Left(strFolder.GetLength()) == strFolder)
            strPath = strPath.Mid(strFolder.GetLength());
        CString strLine;
        strLine.Format(AfxTranslate("Messages", "%s:%d, block of %s"), (LPCTSTR)strPath, seen.nLine,
                       (LPCTSTR)seen.strLikest);
        strText += "\n" + strLine;
    }
    const int nMore = m_summary.nEditedBlocks - (int)m_firstEdited.size();
    if (nMore > 0) {
        CString strMore;
        strMore.Format(AfxTranslate("Messages", "and %d more"), nMore);
        strText += "\n" + strMore;
    }
    return strText + "\n\n" + AfxTranslate("Messages", "Replace them with their scripts' text?");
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
