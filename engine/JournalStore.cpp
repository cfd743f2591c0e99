// The store of the journal: its folder of runs, their numbers, what their
// manifests say, and their removal.
#include "JournalStore.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "DataFolder.h"
#include "File.h"

namespace {
const char kJournalFolder[] = "journal";
const int kMaxRunFolders = 10000;     // names in the journal folder looked at
const size_t kMaxRunNames = 1u << 24; // names in a run's folder: its kept files and manifest
} // namespace

BOOL CJournal::DefaultFolder(CWinApp* pApp, CString& rFolder, BOOL bCreate)
{
    rFolder.Empty();
    CString strData;
    if (!pApp || !AfxGetDataFolder(pApp->m_pszRegistryKey, pApp->m_pszProfileName, strData, bCreate))
        return FALSE;
    CString strFolder = strData + kJournalFolder;
    if (bCreate && !CreateDirectory(strFolder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return FALSE;
    rFolder = strFolder + AFX_PATH_SEP;
    return TRUE;
}

CString CJournal::AbsolutePath(const char* path, BOOL bFolder)
{
    std::string s = path ? path : "";
    if (s.empty() || s[0] != AFX_PATH_SEP) {
        // The current folder may be longer than MAX_PATH: a page's path
        // within it still fits.
        std::string current(MAX_PATH, '\0');
        DWORD n = GetCurrentDirectory((DWORD)current.size(), &current[0]);
        if (n >= current.size()) {
            current.assign(n, '\0');
            n = GetCurrentDirectory((DWORD)current.size(), &current[0]);
        }
        if (n == 0 || n >= current.size())
            return CString(); // no current folder: no absolute form
        s = current.substr(0, n) + AFX_PATH_SEP + s;
    }
    BOOL bTrailing = bFolder || (!s.empty() && s.back() == AFX_PATH_SEP);
    // The steps, with "." and empty ones dropped and ".." taking one back.
    std::vector<std::string> steps;
    size_t at = 0;
    while (at <= s.size()) {
        size_t sep = s.find(AFX_PATH_SEP, at);
        if (sep == std::string::npos)
            sep = s.size();
        std::string step = s.substr(at, sep - at);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = sep + 1;
    }
    std::string out;
    for (const std::string& step : steps)
        out += AFX_PATH_SEP + step;
    if (out.empty() || bTrailing)
        out += AFX_PATH_SEP;
    return CString(out);
}

CString CJournal::FormatTime(long long tSeconds)
{
    std::time_t t = (std::time_t)tSeconds;
    std::tm tm{};
    char sz[32] = "";
    if (localtime_r(&t, &tm))
        std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M:%S", &tm);
    return sz;
}

CJournal::CJournal(const char* folder) : m_strFolder(folder)
{
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != AFX_PATH_SEP)
        m_strFolder += AFX_PATH_SEP;
}

CString CJournal::RunFolder(int nNumber) const
{
    CString s;
    s.Format("%s%d%c", (LPCTSTR)m_strFolder, nNumber, AFX_PATH_SEP);
    return s;
}

// The numbers of the run folders, lowest first: names that "%d" makes of a
// positive number, nothing else. Listed without the path rule: the data
// folder may lie deep.
std::vector<int> CJournal::RunNumbers() const
{
    std::vector<int> numbers;
    std::vector<CString> names;
    AfxListFolderNames(m_strFolder.Left(m_strFolder.GetLength() - 1), names, kMaxRunFolders);
    for (const CString& name : names) {
        const char* p = name;
        if (*p < '1' || *p > '9')
            continue;
        long long n = 0;
        size_t i = 0;
        while (p[i] >= '0' && p[i] <= '9' && i < 10)
            n = n * 10 + (p[i++] - '0');
        if (p[i] != 0 || n > kMaxRunNumber)
            continue;
        const DWORD dwAttr = GetFileAttributes(m_strFolder + name);
        if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY))
            numbers.push_back((int)n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

BOOL CJournal::ReadRun(int nNumber, CJournalRunInfo& info, BOOL bHeadOnly, std::vector<CJournalPage>* pPages,
                       CString* pDamage) const
{
    info = CJournalRunInfo();
    info.m_nNumber = nNumber;
    if (pPages)
        pPages->clear();
    if (pDamage)
        pDamage->Empty();
    HANDLE h = CreateFile(RunFolder(nNumber) + kManifestName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    // A writer or an undo holds its manifest locked.
    if (!LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, nullptr))
        info.m_bBusy = TRUE;
    CManifestReader reader(h, bHeadOnly ? 1024 : CManifestReader::kChunk);
    std::string line;
    CManifestReader::LineKind kind = CManifestReader::LINE_WHOLE;
    // The bytes since the last sum, when the lines are checked.
    CSha256 sha;
    int nLine = 0;
    auto nextHead = [&]() {
        if (!reader.Next(line, &kind) || kind != CManifestReader::LINE_WHOLE)
            return FALSE;
        ++nLine;
        if (pDamage) {
            sha.Add(line.data(), line.size());
            sha.Add("\n", 1);
        }
        return TRUE;
    };
    BOOL bOk = nextHead() && line == kManifestHeader;
    bOk = bOk && nextHead() && ParseManifestStarted(line, info.m_tStarted);
    bOk = bOk && nextHead() && ParseManifestFolder(line, info.m_strFolder);

    CString strDamage;
    auto damage = [&](const char* pszFormat, long long n) {
        if (strDamage.IsEmpty())
            strDamage.Format(pszFormat, n);
    };
    CManifestOptions options;
    BOOL bMayBeOptions = TRUE; // the line after the folder's
    BOOL bHeadSum = FALSE;     // after the options, the head's sum (and the folder's real path before)
    BOOL bMayBeReal = FALSE;
    BOOL bClosed = FALSE;
    long long nClosedPages = 0;
    int nPages = 0;
    std::vector<size_t> unsummed; // the pages read since the last sum
    try {
        while (bOk && !bHeadOnly && reader.Next(line, &kind)) {
            ++nLine;
            BYTE digest[CSha256::kSize], have[CSha256::kSize];
            const BOOL bWhole = kind == CManifestReader::LINE_WHOLE;
            // The first lines, which say where the run's pages may lie, are
            // trusted only as their own sum says.
            if (bHeadSum) {
                // Cut short by a stop: a run that replaced nothing.
                if (kind == CManifestReader::LINE_CUT_SHORT)
                    break;
                const BOOL bReal = bMayBeReal && bWhole && ParseManifestReal(line, info.m_strRealFolder);
                bMayBeReal = FALSE;
                if (bReal) {
                    if (pDamage) {
                        sha.Add(line.data(), line.size());
                        sha.Add("\n", 1);
                    }
                    continue;
                }
                bHeadSum = FALSE;
                const BOOL bSum = bWhole && ParseManifestSum(line, digest);
                if (pDamage && (!bSum || !sha.Final(have) || std::memcmp(have, digest, sizeof have) != 0)) {
                    info.m_bHeadAsWritten = FALSE;
                    damage("the first lines of its manifest are not as they were written", 0);
                }
                sha = CSha256();
                if (bSum)
                    continue;
            }
            if (kind == CManifestReader::LINE_TOO_LONG) {
                damage("line %lld of its manifest cannot be read", nLine);
                continue;
            }
            // The last line of a stop, or cut from a closed run.
            if (kind == CManifestReader::LINE_CUT_SHORT) {
                if (bClosed)
                    damage("line %lld of its manifest cannot be read", nLine);
                break;
            }
            if (bClosed) {
                damage("line %lld of its manifest comes after its end", nLine);
                continue;
            }
            CJournalPage page;
            long long tClosed = 0;
            const BOOL bOptions = bMayBeOptions && ParseManifestOptions(line, options);
            bMayBeOptions = FALSE;
            if (bOptions) {
                info.m_bFollowLinksOut = options.m_bFollowLinksOut;
                info.m_bSums = options.m_bSums;
                bHeadSum = bMayBeReal = options.m_bSums;
            } else if (ParseManifestPage(line, page)) {
                page.m_nLine = nLine;
                if (nPages < 0x7fffffff)
                    ++nPages;
                if (pPages) {
                    pPages->push_back(page);
                    unsummed.push_back(pPages->size() - 1);
                }
            } else if (options.m_bSums && ParseManifestSum(line, digest)) {
                if (pDamage) {
                    if (!sha.Final(have) || std::memcmp(have, digest, sizeof have) != 0)
                        damage("the lines of its manifest before line %lld are not as they were written",
                               nLine);
                    sha = CSha256();
                }
                unsummed.clear();
                continue;
            } else if (ParseManifestClosed(line, tClosed, nClosedPages)) {
                bClosed = TRUE;
            } else {
                damage("line %lld of its manifest cannot be read", nLine);
            }
            if (pDamage) {
                sha.Add(line.data(), line.size());
                sha.Add("\n", 1);
            }
        }
    } catch (...) {
        bOk = FALSE;
    }
    CloseHandle(h);
    if (reader.Failed())
        bOk = FALSE;
    // Pages after the last sum: of a batch whose writing was stopped (none
    // of its pages was renamed), or, in a run that closed, damage.
    if (options.m_bSums && !unsummed.empty()) {
        for (size_t i : unsummed)
            (*pPages)[i].m_bSummed = FALSE;
        if (bClosed)
            damage("line %lld of its manifest is not as it was written", (*pPages)[unsummed[0]].m_nLine);
    }
    if (bClosed && nClosedPages != nPages) {
        CString strCount;
        strCount.Format("its manifest's last line counts %lld pages, but it lists %d", nClosedPages, nPages);
        if (strDamage.IsEmpty())
            strDamage = strCount;
    }
    info.m_bClosed = bClosed;
    info.m_nPages = nPages;
    if (pDamage)
        *pDamage = strDamage;
    return bOk;
}

BOOL CJournal::ReadInfo(int nNumber, CJournalRunInfo& info, BOOL bHeadOnly) const
{
    return ReadRun(nNumber, info, bHeadOnly, nullptr, nullptr);
}

std::vector<CJournalRunInfo> CJournal::ListRuns() const
{
    std::vector<CJournalRunInfo> runs;
    std::vector<int> numbers = RunNumbers();
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        CJournalRunInfo info;
        if (ReadInfo(*it, info))
            runs.push_back(info);
    }
    return runs;
}

BOOL CJournal::FindRun(int nNumber, CJournalRunInfo& info) const
{
    return nNumber > 0 && nNumber <= kMaxRunNumber && ReadInfo(nNumber, info);
}

BOOL CJournal::FindLastRun(const char* sourceFolder, CJournalRunInfo& info, BOOL bHeadOnly) const
{
    CString strFolder = AbsolutePath(sourceFolder, TRUE);
    std::vector<int> numbers = RunNumbers();
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        if (ReadInfo(*it, info, TRUE) && info.m_strFolder == strFolder)
            return bHeadOnly || ReadInfo(*it, info);
    }
    info = CJournalRunInfo();
    return FALSE;
}

BOOL CJournal::ReadPages(int nNumber, std::vector<CJournalPage>& pages) const
{
    CJournalRunInfo info;
    return ReadRun(nNumber, info, FALSE, &pages, nullptr);
}

BOOL CJournal::ReadManifest(int nNumber, CJournalManifest& manifest) const
{
    return ReadRun(nNumber, manifest.m_info, FALSE, &manifest.m_pages, &manifest.m_strDamage);
}

std::vector<int> CJournal::LaterRunsTouching(int nNumber) const
{
    std::vector<int> later;
    std::vector<CJournalPage> pages;
    if (!ReadPages(nNumber, pages))
        return later;
    std::set<std::string> paths;
    for (const CJournalPage& page : pages)
        paths.insert(page.m_strPath.str());
    for (int n : RunNumbers()) {
        if (n <= nNumber || !ReadPages(n, pages))
            continue;
        for (const CJournalPage& page : pages) {
            if (paths.count(page.m_strPath.str())) {
                later.push_back(n);
                break;
            }
        }
    }
    return later;
}

BOOL CJournal::RemoveRun(int nNumber) const
{
    CString strRun = RunFolder(nNumber);
    // Only the names a run makes: its manifest and its numbered kept files.
    std::vector<CString> names;
    if (AfxListFolderNames(strRun.Left(strRun.GetLength() - 1), names, kMaxRunNames)) {
        // The manifest last: a run stopped while being removed still lists what it keeps.
        for (const CString& name : names) {
            const std::string s = name.str();
            if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos)
                DeleteFile(strRun + name);
        }
        DeleteFile(strRun + kManifestName);
    }
    return RemoveDirectory(strRun.Left(strRun.GetLength() - 1));
}

void CJournal::ApplyRetention(int nKeep) const
{
    if (nKeep < 0)
        return;
    int nKept = 0;
    BOOL bSeenRun = FALSE;
    std::vector<int> numbers = RunNumbers();
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        CJournalRunInfo info;
        BOOL bValid = ReadInfo(*it, info, TRUE);
        if (info.m_bBusy)
            continue;
        // A folder without a manifest of ours below a run is one that never
        // got going; above every run it may be one just starting.
        if (!bValid && !bSeenRun)
            continue;
        bSeenRun = TRUE;
        if (bValid && nKept < nKeep) {
            ++nKept;
            continue;
        }
        RemoveRun(*it);
    }
}
