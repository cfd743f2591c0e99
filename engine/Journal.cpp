#include "Journal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "Check.h"
#include "DataFolder.h"
#include "File.h"
#include "resource.h"

namespace {
const char kHeader[] = "Mosaiker journal 1";
const char kManifest[] = "manifest";
const char kJournalFolder[] = "journal";
// A line longer than this is damage (a path of MAX_PATH bytes, escaped, and
// the fixed fields fit several times over); it is skipped.
const size_t kMaxLine = 4096;
const size_t kChunk = 64 * 1024;
const int kMaxRunFolders = 10000; // names in the journal folder looked at
const int kMaxNumberTries = 1000;
const int kMaxTempTries = 1000; // as many as a save tries
const int kMaxRunNumber = 999999999;

typedef BYTE Digest[CSha256::kSize];

std::string Hex(const BYTE* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// FALSE for an escape the writer never makes, or a NUL.
BOOL Unescape(const char* p, size_t n, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == 0)
            return FALSE;
        if (p[i] != '\\') {
            out += p[i];
            continue;
        }
        if (++i >= n)
            return FALSE;
        if (p[i] == '\\')
            out += '\\';
        else if (p[i] == 'n')
            out += '\n';
        else if (p[i] == 'r')
            out += '\r';
        else
            return FALSE;
    }
    return TRUE;
}

// Reads the lines of a file through its handle: each line without its "\n";
// a line longer than kMaxLine, or a last one without "\n" (cut short by a
// stop), is passed over.
class CLineReader {
public:
    // nChunk: the bytes read at a time; a reader of the first lines only needs few.
    explicit CLineReader(HANDLE h, size_t nChunk = kChunk) : m_h(h), m_nChunk(nChunk) {}
    BOOL Next(std::string& line)
    {
        for (;;) {
            const char* lf =
                m_pos < m_buf.size()
                    ? static_cast<const char*>(std::memchr(&m_buf[m_pos], '\n', m_buf.size() - m_pos))
                    : nullptr;
            if (lf) {
                size_t end = (size_t)(lf - m_buf.data());
                BOOL bTooLong = m_bSkipping || end - m_pos > kMaxLine;
                line.assign(m_buf, m_pos, end - m_pos);
                m_pos = end + 1;
                m_bSkipping = FALSE;
                if (!bTooLong)
                    return TRUE;
                continue;
            }
            if (m_bEnd)
                return FALSE;
            // Keep the unread part; a part too long already is dropped.
            m_buf.erase(0, m_pos);
            m_pos = 0;
            if (m_buf.size() > kMaxLine) {
                m_buf.clear();
                m_bSkipping = TRUE;
            }
            size_t have = m_buf.size();
            m_buf.resize(have + m_nChunk);
            DWORD nRead = 0;
            if (!ReadFile(m_h, &m_buf[have], (DWORD)m_nChunk, &nRead, nullptr) || nRead == 0) {
                m_bEnd = TRUE;
                nRead = 0;
            }
            m_buf.resize(have + nRead);
        }
    }

private:
    HANDLE m_h;
    size_t m_nChunk;
    std::string m_buf;
    size_t m_pos = 0;
    BOOL m_bEnd = FALSE;
    BOOL m_bSkipping = FALSE;
};

BOOL ParseNumber(const std::string& s, size_t& at, long long& n, int base = 10, size_t maxDigits = 18)
{
    size_t digits = 0;
    n = 0;
    while (at < s.size() && digits < maxDigits && s[at] >= '0' && s[at] < '0' + base) {
        n = n * base + (s[at] - '0');
        ++at;
        ++digits;
    }
    return digits > 0 && (at == s.size() || s[at] == ' ');
}

BOOL ParseDigest(const std::string& s, size_t& at, BYTE* digest)
{
    if (s.size() < at + 2 * CSha256::kSize)
        return FALSE;
    for (size_t i = 0; i < CSha256::kSize; ++i) {
        int hi = HexValue(s[at + 2 * i]), lo = HexValue(s[at + 2 * i + 1]);
        if (hi < 0 || lo < 0)
            return FALSE;
        digest[i] = (BYTE)(hi * 16 + lo);
    }
    at += 2 * CSha256::kSize;
    return at == s.size() || s[at] == ' ';
}

BOOL Expect(const std::string& s, size_t& at, const char* word)
{
    size_t n = std::strlen(word);
    if (s.compare(at, n, word) != 0)
        return FALSE;
    at += n;
    return TRUE;
}

// "page <kept> <mode> <old size> <old> <new size> <new> <path>"
BOOL ParsePage(const std::string& s, CJournalPage& page)
{
    size_t at = 0;
    long long n = 0;
    if (!Expect(s, at, "page ") || !ParseNumber(s, at, n, 10, 9) || n < 1)
        return FALSE;
    page.m_nKept = (int)n;
    if (!Expect(s, at, " ") || !ParseNumber(s, at, n, 8, 6))
        return FALSE;
    // The run replaces no read-only page: a mode without its owner's write bit is damage.
    if (n > 07777 || !(n & 0200))
        return FALSE;
    page.m_dwMode = (DWORD)n;
    if (!Expect(s, at, " ") || !ParseNumber(s, at, page.m_nOldSize) || !Expect(s, at, " ") ||
        !ParseDigest(s, at, page.m_old) || !Expect(s, at, " ") || !ParseNumber(s, at, page.m_nNewSize) ||
        !Expect(s, at, " ") || !ParseDigest(s, at, page.m_new) || !Expect(s, at, " "))
        return FALSE;
    std::string path;
    if (!Unescape(s.data() + at, s.size() - at, path) || path.empty() || path[0] != AFX_PATH_SEP ||
        path.size() >= MAX_PATH)
        return FALSE;
    page.m_strPath = CString(path);
    return TRUE;
}

std::string PageLine(const CJournalPage& page)
{
    char szHead[64];
    std::snprintf(szHead, sizeof szHead, "page %d %04o %lld ", page.m_nKept, (unsigned)page.m_dwMode,
                  page.m_nOldSize);
    return szHead + Hex(page.m_old, CSha256::kSize) + " " + std::to_string(page.m_nNewSize) + " " +
           Hex(page.m_new, CSha256::kSize) + " " + Escape(page.m_strPath.str()) + "\n";
}

BOOL WriteAll(HANDLE h, const std::string& s)
{
    DWORD nWritten = 0;
    return WriteFile(h, s.data(), (DWORD)s.size(), &nWritten, nullptr) && nWritten == s.size();
}

// The SHA-256 and size of a file's bytes; with hCopy every byte also goes there.
BOOL HashFile(const char* path, Digest digest, long long& nSize, HANDLE hCopy = INVALID_HANDLE_VALUE)
{
    HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CSha256 sha;
    nSize = 0;
    std::string buf(kChunk, '\0');
    BOOL bOk = TRUE;
    for (;;) {
        DWORD nRead = 0;
        if (!ReadFile(h, &buf[0], (DWORD)kChunk, &nRead, nullptr)) {
            bOk = FALSE;
            break;
        }
        if (nRead == 0)
            break;
        sha.Add(buf.data(), nRead);
        nSize += nRead;
        if (hCopy != INVALID_HANDLE_VALUE) {
            DWORD nWritten = 0;
            if (!WriteFile(hCopy, buf.data(), nRead, &nWritten, nullptr)) {
                bOk = FALSE;
                break;
            }
        }
    }
    DWORD dwError = GetLastError();
    CloseHandle(h);
    if (bOk && !sha.Final(digest)) {
        bOk = FALSE;
        dwError = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!bOk)
        SetLastError(dwError);
    return bOk;
}

BOOL SameText(const BYTE* a, long long nA, const BYTE* b, long long nB)
{
    return nA == nB && std::memcmp(a, b, CSha256::kSize) == 0;
}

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
        if (nSize == page.m_nNewSize && HashFile(strTemp, digest, nSize) &&
            SameText(digest, nSize, page.m_new, page.m_nNewSize)) {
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
        } else if (!SameText(digest, nSize, page.m_old, page.m_nOldSize)) {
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

// ---- the journal --------------------------------------------------------------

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
        char szCurrent[MAX_PATH];
        DWORD n = GetCurrentDirectory(MAX_PATH, szCurrent);
        if (n > 0 && n < MAX_PATH)
            s = std::string(szCurrent, n) + AFX_PATH_SEP + s;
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
// positive number, nothing else.
std::vector<int> CJournal::RunNumbers() const
{
    std::vector<int> numbers;
    WIN32_FIND_DATA fd;
    HANDLE hFind = FindFirstFile(m_strFolder + "*", &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return numbers;
    int nSeen = 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            fd.dwFileAttributes == INVALID_FILE_ATTRIBUTES)
            continue;
        const char* p = fd.cFileName;
        if (*p < '1' || *p > '9')
            continue;
        long long n = 0;
        size_t i = 0;
        while (p[i] >= '0' && p[i] <= '9' && i < 10)
            n = n * 10 + (p[i++] - '0');
        if (p[i] == 0 && n <= kMaxRunNumber)
            numbers.push_back((int)n);
    } while (++nSeen < kMaxRunFolders && FindNextFile(hFind, &fd));
    FindClose(hFind);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

BOOL CJournal::ReadInfo(int nNumber, CJournalRunInfo& info, BOOL bHeadOnly) const
{
    info = CJournalRunInfo();
    info.m_nNumber = nNumber;
    HANDLE h = CreateFile(RunFolder(nNumber) + kManifest, GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    // A writer or an undo holds its manifest locked.
    if (!LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, nullptr))
        info.m_bBusy = TRUE;
    CLineReader reader(h, bHeadOnly ? 1024 : kChunk);
    std::string line;
    BOOL bOk = reader.Next(line) && line == kHeader;
    long long n = 0;
    size_t at = 0;
    bOk = bOk && reader.Next(line) && Expect(line, at, "started ") && ParseNumber(line, at, n) &&
          at == line.size();
    info.m_tStarted = n;
    at = 0;
    std::string folder;
    bOk = bOk && reader.Next(line) && Expect(line, at, "folder ") &&
          Unescape(line.data() + at, line.size() - at, folder) && !folder.empty();
    info.m_strFolder = CString(folder);
    // The pages are counted; a "closed" line ends the run.
    while (bOk && !bHeadOnly && reader.Next(line)) {
        CJournalPage page;
        if (ParsePage(line, page)) {
            if (info.m_nPages < 0x7fffffff)
                ++info.m_nPages;
            continue;
        }
        at = 0;
        if (Expect(line, at, "closed "))
            info.m_bClosed = TRUE;
    }
    CloseHandle(h);
    return bOk;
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
    pages.clear();
    HANDLE h = CreateFile(RunFolder(nNumber) + kManifest, GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CLineReader reader(h);
    std::string line;
    BOOL bOk = reader.Next(line) && line == kHeader;
    try {
        while (bOk && reader.Next(line)) {
            CJournalPage page;
            if (ParsePage(line, page))
                pages.push_back(page);
        }
    } catch (...) {
        bOk = FALSE;
    }
    CloseHandle(h);
    return bOk;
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

UndoResult CJournal::Undo(int nNumber, std::vector<CUndoPage>& result, CWnd* pProgressWnd) const
{
    result.clear();
    CJournalRunInfo info;
    if (!FindRun(nNumber, info))
        return UNDO_NO_RUN;
    // Held for the whole undo, so that no other undo or retention takes the run meanwhile.
    HANDLE hLock = CreateFile(RunFolder(nNumber) + kManifest, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (hLock == INVALID_HANDLE_VALUE)
        return UNDO_NO_RUN;
    if (!LockFileEx(hLock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, nullptr)) {
        CloseHandle(hLock);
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
            if (j < i && SameText(pages[j].m_old, pages[j].m_nOldSize, pages[i].m_old, pages[i].m_nOldSize) &&
                SameText(digest, nSize, pages[j].m_new, pages[j].m_nNewSize))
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
        if (!HashFile(page.m_strPath, digest, nSize)) {
            DWORD dwError = GetLastError();
            if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND) {
                out.m_outcome = UNDO_LEFT_GONE;
                out.m_strReason = "gone since the update: not restored";
            } else {
                out.m_outcome = UNDO_FAILED;
                out.m_strReason = "cannot be read: " + SystemText(dwError);
            }
        } else if (SameText(digest, nSize, page.m_old, page.m_nOldSize) ||
                   holdsEarlierNewText(i, digest, nSize)) {
            // Never renamed (the run stopped just before, or between two
            // saves of it in a batch), or restored by an earlier try.
            out.m_outcome = UNDO_RESTORED;
        } else if (!SameText(digest, nSize, page.m_new, page.m_nNewSize)) {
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

BOOL CJournal::RemoveRun(int nNumber) const
{
    CString strRun = RunFolder(nNumber);
    // Only the names a run makes: its manifest and its numbered kept files.
    WIN32_FIND_DATA fd;
    HANDLE hFind = FindFirstFile(strRun + "*", &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        std::vector<CString> names;
        do {
            const char* p = fd.cFileName;
            BOOL bNumber = *p >= '0' && *p <= '9';
            for (const char* q = p; bNumber && *q; ++q)
                bNumber = *q >= '0' && *q <= '9';
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                (bNumber || std::strcmp(p, kManifest) == 0))
                names.push_back(p);
        } while (FindNextFile(hFind, &fd));
        FindClose(hFind);
        // The manifest last: a run stopped while being removed still lists what it keeps.
        for (const CString& name : names)
            if (name != kManifest)
                DeleteFile(strRun + name);
        DeleteFile(strRun + kManifest);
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

// ---- one run being written ----------------------------------------------------

CJournalRun::~CJournalRun()
{
    if (IsOpen())
        Close(-1);
}

BOOL CJournalRun::Fail(const CString& strWhat, DWORD dwError)
{
    m_dwError = dwError;
    m_strFailure = strWhat + ": " + SystemText(dwError);
    return FALSE;
}

BOOL CJournalRun::Open(const char* journalFolder, const char* sourceFolder)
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
    for (int nTry = 0; nTry < kMaxNumberTries && nNumber <= kMaxRunNumber; ++nTry, ++nNumber) {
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

    CString strManifest = m_strRun + kManifest;
    m_hManifest = CreateFile(strManifest, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD dwError = GetLastError();
    if (m_hManifest != INVALID_HANDLE_VALUE) {
        char szStarted[32];
        std::snprintf(szStarted, sizeof szStarted, "%lld", (long long)std::time(nullptr));
        std::string head = std::string(kHeader) + "\nstarted " + szStarted + "\nfolder " +
                           Escape(CJournal::AbsolutePath(sourceFolder, TRUE).str()) + "\n";
        m_hFolder = CreateFile(m_strRun.Left(m_strRun.GetLength() - 1), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (!LockFileEx(m_hManifest, LOCKFILE_EXCLUSIVE_LOCK, 0, 0, 0, nullptr) ||
            !WriteAll(m_hManifest, head) || !FlushFileBuffers(m_hManifest) ||
            m_hFolder == INVALID_HANDLE_VALUE || !FlushFileBuffers(m_hFolder)) {
            dwError = GetLastError();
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
    if (page.m_strPath.GetLength() >= MAX_PATH)
        return Fail(page.m_strPath, ERROR_FILENAME_EXCED_RANGE);
    if (item.m_nNewSize < 0)
        return Fail(page.m_strPath, ERROR_NOT_ENOUGH_MEMORY);
    if (!AfxGetFileMode(page.m_strPath, &page.m_dwMode) || !AfxGetFileSize(page.m_strPath, &page.m_nOldSize))
        return Fail(page.m_strPath, GetLastError());
    page.m_nNewSize = item.m_nNewSize;
    std::memcpy(page.m_new, item.m_new, CSha256::kSize);
    // A text of another size is another text; one of the same size is told by its digest.
    BOOL bHashed = FALSE;
    if (page.m_nOldSize == page.m_nNewSize) {
        if (!HashFile(page.m_strPath, page.m_old, page.m_nOldSize))
            return Fail(page.m_strPath, GetLastError());
        bHashed = TRUE;
        if (SameText(page.m_old, page.m_nOldSize, page.m_new, page.m_nNewSize)) {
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
    if (CreateHardLink(strKept, page.m_strPath, nullptr)) {
        if (!bHashed && !HashFile(page.m_strPath, page.m_old, page.m_nOldSize)) {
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
        if (!HashFile(page.m_strPath, page.m_old, page.m_nOldSize, hCopy))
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
    strLine = CString(PageLine(page));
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
            SameText(it->second->m_new, it->second->m_nNewSize, item.m_new, item.m_nNewSize)) {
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
        lines += strLine.str();
    }
    if (lines.empty())
        return bAll;
    // Write-ahead: the lines, and the copies they name, are on the disk
    // before any of the pages is renamed. Copies are synced all at once: one
    // at a time, a site on another file system than the journal's would
    // wait for the disk at every page.
    if (!WriteAll(m_hManifest, lines) || (m_bCopied && !AfxFlushVolume(m_hFolder)) ||
        !FlushFileBuffers(m_hManifest) || !FlushFileBuffers(m_hFolder)) {
        Fail(m_strRun + kManifest, GetLastError());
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
    }
    for (int n : kept)
        m_nKept += n ? 1 : 0;
    return bAll;
}

void CJournalRun::BeforeReplace(CSaveFile* const* files, int nFiles)
{
    std::vector<CItem> items((size_t)nFiles);
    for (int i = 0; i < nFiles; ++i) {
        CItem& item = items[(size_t)i];
        item.m_strPath = files[i]->GetTarget();
        // A text whose digest could not be taken cannot be recorded.
        if (!files[i]->GetDigest(item.m_new, &item.m_nNewSize))
            item.m_nNewSize = -1;
    }
    KeepBatch(items);
    for (int i = 0; i < nFiles; ++i)
        if (!items[(size_t)i].m_bKept)
            files[i]->Withhold(m_dwError ? m_dwError : ERROR_GEN_FAILURE);
}

void CJournalRun::Close(int nKeepRuns)
{
    if (!IsOpen())
        return;
    if (m_nKept > 0 && !m_bBroken) {
        char szLine[64];
        std::snprintf(szLine, sizeof szLine, "closed %lld %d\n", (long long)std::time(nullptr), m_nKept);
        if (WriteAll(m_hManifest, szLine))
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
