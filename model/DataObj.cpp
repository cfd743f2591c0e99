#include "DataObj.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Error.h"
#include "Journal.h"
#include "MosaikerDoc.h"
#include "Profile.h"
#include "SiteFile.h"
#include "WindowFrontEnd.h"

IMPLEMENT_DYNCREATE(CDataObj, CCmdTarget)

BEGIN_MESSAGE_MAP(CDataObj, CCmdTarget)
END_MESSAGE_MAP()

CDataObj::CDataObj() = default;

CDataObj::~CDataObj() = default;

CDataObj& CDataObj::operator=(const CDataObj& other)
{
    if (this == &other)
        return *this;
    m_scripts.Copy(other.m_scripts);
    m_strExtensions = other.m_strExtensions;
    m_strFolder = other.m_strFolder;
    m_bIncludeSubfolders = other.m_bIncludeSubfolders;
    m_bKeepLineEnds = other.m_bKeepLineEnds;
    m_bFollowLinksOut = other.m_bFollowLinksOut;
    m_nCount = other.m_nCount;
    m_strSite = other.m_strSite;
    return *this;
}

CRunOptions CDataObj::RunOptions() const
{
    CRunOptions options;
    options.strFolder = m_strFolder;
    options.strExtensions = m_strExtensions;
    options.bSubfolders = m_bIncludeSubfolders;
    for (int i = 0; i < m_scripts.GetSize(); ++i) {
        const CSctipt& entry = m_scripts.GetAt(i);
        options.scripts.push_back(
            CRunScript{entry.m_strPath, entry.m_strName, entry.m_strBeginMark, entry.m_strEndMark});
    }
    options.bKeepLineEnds = m_bKeepLineEnds;
    options.nUnlikeRule = m_nUnlikeRule;
    options.nWorkers = m_nWorkers;
    options.nKeepRuns = m_nKeepRuns;
    options.bFollowLinksOut = m_bFollowLinksOut;
    options.bSiteMemory = !m_strSite.IsEmpty();
    options.nEditedRule = m_nEditedRule;
    return options;
}

int CDataObj::Update(CRunFrontEnd* pFrontEnd)
{
    CWinThread* pThread = AfxGetThread();
    CWnd* pMainWnd = pThread ? pThread->GetMainWnd() : nullptr;
    CMosaikerDoc* pDoc = pMainWnd ? dynamic_cast<CMosaikerDoc*>(pMainWnd->GetActiveDocument()) : nullptr;
    CWindowFrontEnd window(pMainWnd, pDoc, &m_nFileCount);
    m_nFileCount = 0;
    CUpdateRun run(RunOptions(), pFrontEnd ? *pFrontEnd : window);
    const int nResult = run.Run();
    m_summary = run.Summary();
    m_bStopped = m_summary.bStopped;
    m_nFileCount = m_summary.nPages;
    return nResult;
}

namespace {
// "Software\<registry key>\<profile name>", the key of the entry sections.
CString AppKeyPath(CWinApp* pApp)
{
    CString strBase;
    strBase.Format("Software\\%s\\%s", pApp->m_pszRegistryKey ? pApp->m_pszRegistryKey : "",
                   pApp->m_pszProfileName);
    return strBase;
}

// The entry sections that exist with an index from nFrom up to nTo - 1, in
// ascending order. Found by listing the profile's sections, so that the time
// taken follows what is stored and never a stored count, which may be damaged.
std::vector<int> StoredEntrySections(CWinApp* pApp, int nFrom, int nTo)
{
    std::vector<int> sections;
    HKEY hKey = nullptr;
    if (nFrom >= nTo ||
        RegOpenKeyEx(HKEY_CURRENT_USER, AppKeyPath(pApp), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return sections;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        char szName[16]; // the longest index, "2147483647", fits
        DWORD cchName = sizeof(szName);
        LONG lResult = RegEnumKeyEx(hKey, dwIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr);
        if (lResult == ERROR_MORE_DATA)
            continue; // too long to be an index
        if (lResult != ERROR_SUCCESS)
            break;
        // An entry's section is named as "%d" names it: digits, no leading zero.
        if (cchName == 0 || (szName[0] == '0' && cchName > 1))
            continue;
        long long n = 0;
        DWORD i = 0;
        while (i < cchName && szName[i] >= '0' && szName[i] <= '9' && n <= INT_MAX)
            n = n * 10 + (szName[i++] - '0');
        if (i == cchName && n >= nFrom && n < nTo)
            sections.push_back((int)n);
    }
    RegCloseKey(hKey);
    std::sort(sections.begin(), sections.end());
    return sections;
}
} // namespace

int CDataObj::LoadSettings()
{
    CWinApp* pApp = AfxGetApp();
    m_strExtensions = pApp->GetProfileString("Folders", "Data", "html,htm,asp");
    m_strFolder = pApp->GetProfileString("Folders", "Source", "");
    m_nCount = std::max((int)pApp->GetProfileInt("Folders", "Count", 0), 0);
    m_bIncludeSubfolders = (BOOL)pApp->GetProfileInt("Folders", "IncludeSubfolders", 1);
    m_bKeepLineEnds = pApp->GetProfileInt("Settings", "KeepLineEnds", 1) != 0;
    m_bFollowLinksOut = pApp->GetProfileInt("Settings", "FollowLinksOut", 0) != 0;
    // A count out of range is no choice of the user's (0 is: no journal), so
    // it keeps the default rather than turning the journal off or to its most.
    const int nKeepRuns = (int)pApp->GetProfileInt("Settings", "KeepRuns", kDefaultKeepRuns);
    m_nKeepRuns = nKeepRuns >= 0 && nKeepRuns <= (int)CJournal::kMaxKeepRuns ? nKeepRuns : kDefaultKeepRuns;
    return 1;
}

int CDataObj::Load()
{
    LoadSettings();
    CWinApp* pApp = AfxGetApp();
    m_scripts.RemoveAll();
    // Only the entry sections that exist below the count load, in their order:
    // a count above them must neither fill the list with empty entries nor
    // take as long as the count to load.
    for (int i : StoredEntrySections(pApp, 0, m_nCount)) {
        CString strSection;
        strSection.Format("%d", i);
        m_scripts.Add(CSctipt(pApp, strSection));
    }
    m_nCount = m_scripts.GetSize();
    return 1;
}

int CDataObj::Save()
{
    // A site's settings go to its own file, never to the profile.
    if (!m_strSite.IsEmpty()) {
        CString strError;
        if (CSiteFile::Save(m_strSite, *this, FALSE, strError))
            return 1;
        MessageBox(nullptr, strError, "Mosaiker", MB_ICONERROR);
        return 0;
    }
    int n = m_scripts.GetSize();
    CWinApp* pApp = AfxGetApp();
    int nOld = (int)pApp->GetProfileInt("Folders", "Count", 0);
    m_nCount = n;
    pApp->WriteProfileString("Folders", "Data", m_strExtensions);
    pApp->WriteProfileString("Folders", "Source", m_strFolder);
    pApp->WriteProfileInt("Folders", "Count", m_nCount);
    pApp->WriteProfileInt("Folders", "IncludeSubfolders", m_bIncludeSubfolders);
    pApp->WriteProfileInt("Settings", "KeepLineEnds", m_bKeepLineEnds ? 1 : 0);
    pApp->WriteProfileInt("Settings", "FollowLinksOut", m_bFollowLinksOut ? 1 : 0);
    pApp->WriteProfileInt("Settings", "KeepRuns", m_nKeepRuns);
    for (int i = 0; i < n; ++i) {
        CString strSection;
        strSection.Format("%d", i);
        m_scripts.ElementAt(i).SaveSection(pApp, strSection);
    }
    // The stale sections that exist, from the highest down; a damaged old
    // count costs nothing.
    std::vector<int> stale = StoredEntrySections(pApp, n, nOld);
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        CString strKey;
        strKey.Format("%s\\%d", (LPCTSTR)AppKeyPath(pApp), *it);
        HKEY hKey = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
            RegCloseKey(hKey);
            RegDeleteKey(HKEY_CURRENT_USER, strKey);
        }
    }
    return 1;
}

int CDataObj::ReadMarks(LPCTSTR lpszPath, CString& strBeginMark, CString& strEndMark)
{
    char szBegin[256];
    char szEnd[256];
    if (!m_fileUpdater.ReadMarks(lpszPath, szBegin, sizeof(szBegin), szEnd, sizeof(szEnd)))
        return 0;
    strBeginMark = szBegin;
    strEndMark = szEnd;
    return 1;
}

int CDataObj::ReadScriptEntry(LPCTSTR lpszPath, CSctipt& entry)
{
    CString strBegin, strEnd;
    if (!ReadMarks(lpszPath, strBegin, strEnd))
        return 0;
    const char* sep = _mbsrchr(lpszPath, AFX_PATH_SEP);
    CString strFolder = sep ? CString(lpszPath, (int)(sep - lpszPath) + 1) : CString();
    entry = CSctipt(sep ? sep + 1 : lpszPath, strBegin, strEnd, strFolder);
    return 1;
}
