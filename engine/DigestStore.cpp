#include "DigestStore.h"

#include <cstring>
#include <new>

#include "DataFolder.h"
#include "File.h"

namespace {
const char kHeader[] = "Mosaiker script digests 1\n";
const char kFileName[] = "script-digests.txt";
// A file larger than this is no store of ours, and a line longer than the
// buffer is damage: reading stays short whatever the file holds.
const long long kMaxFileBytes = 16 * 1024 * 1024;
const int kLineSize = 1024;
const int kMaxTempTries = 100;
// ".damaged", then ".damaged1" up to this: a folder that holds them all is
// no place to keep one more.
const int kMaxDamagedNames = 1000;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "<64 hex digits> <inner lines> <script path>\n"; FALSE when the line is
// not of that form.
BOOL ParseLine(const char* p, size_t len, std::string& strScript, CTextDigest& digest)
{
    // The last line needs its line break too: a file cut off in the middle of a line is refused,
    // not read with a shortened path.
    if (len == 0 || p[len - 1] != '\n')
        return FALSE;
    --len;
    const size_t nHex = 2 * CSha256::kSize;
    if (len < nHex + 3 || p[nHex] != ' ')
        return FALSE;
    for (size_t i = 0; i < CSha256::kSize; ++i) {
        // Two digits make a byte, the high one first: "a7" gives 10 * 16 + 7 = 167.
        int hi = HexValue(p[2 * i]), lo = HexValue(p[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return FALSE;
        digest.m_bytes[i] = (BYTE)(hi * 16 + lo);
    }
    size_t at = nHex + 1;
    long long nLines = 0;
    size_t nDigits = 0;
    // Ten digits at most keep the sum far inside a long long. 2147483648 is then refused by the
    // range test, and an eleventh digit by the test for the space.
    while (at < len && p[at] >= '0' && p[at] <= '9' && nDigits < 10) {
        nLines = nLines * 10 + (p[at] - '0');
        ++at;
        ++nDigits;
    }
    if (nDigits == 0 || nLines > 0x7fffffff || at >= len || p[at] != ' ')
        return FALSE;
    ++at;
    // The path is the whole rest of the line, so it may hold spaces.
    if (at >= len || std::memchr(p + at, '\0', len - at) || std::memchr(p + at, '\r', len - at))
        return FALSE;
    digest.m_nLines = (int)nLines;
    strScript.assign(p + at, len - at);
    return TRUE;
}

bool IsStorable(const std::string& strScript)
{
    // The length 3 puts the NUL into the set; without it the string would end before that
    // character.
    return !strScript.empty() && strScript.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string Format(const std::map<std::string, std::vector<CTextDigest>>& digests)
{
    std::string text = kHeader;
    for (const auto& entry : digests) {
        if (!IsStorable(entry.first))
            continue;
        for (const CTextDigest& d : entry.second) {
            text += AfxHexDigits(d.m_bytes, sizeof d.m_bytes);
            text += ' ';
            text += std::to_string(d.m_nLines);
            text += ' ';
            text += entry.first;
            text += '\n';
        }
    }
    return text;
}

// Writes the file anew without a moment in which it is half written: a new
// temporary file beside it, every write checked, then renamed over it.
BOOL WriteFileSafely(const char* path, const std::string& text)
{
    CString strTemp;
    CRTFILE* pFile = nullptr;
    for (int nTry = 0; nTry < kMaxTempTries && !pFile; ++nTry) {
        strTemp = CString(path) + ".tmp";
        if (nTry > 0) {
            CString strNumber;
            strNumber.Format("%d", nTry);
            strTemp += strNumber;
        }
        pFile = crt_fopen(strTemp, "wxt");
        if (!pFile && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!pFile)
        return FALSE;
    BOOL bOk = crt_fwrite(text.data(), text.size(), pFile) == text.size();
    bOk = crt_fflush(pFile) == 0 && bOk;
    bOk = crt_fclose(pFile) == 0 && bOk;
    bOk = bOk && crt_rename(strTemp, path) == 0;
    if (!bOk) {
        DWORD dwError = GetLastError();
        crt_remove(strTemp);
        SetLastError(dwError);
    }
    return bOk;
}
// A byte copy of path at strCopy, a name that must be new, where the system
// makes no link. FALSE (no copy left) on any failure; ERROR_FILE_EXISTS when
// the name is taken.
BOOL CopyAside(const char* path, const CString& strCopy)
{
    HANDLE hFrom = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFrom == INVALID_HANDLE_VALUE)
        return FALSE;
    HANDLE hTo = CreateFile(strCopy, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (hTo == INVALID_HANDLE_VALUE) {
        DWORD dwError = GetLastError();
        CloseHandle(hFrom);
        SetLastError(dwError);
        return FALSE;
    }
    BOOL bOk = TRUE;
    char buf[64 * 1024];
    for (;;) {
        DWORD nRead = 0;
        if (!ReadFile(hFrom, buf, sizeof buf, &nRead, nullptr)) {
            bOk = FALSE;
            break;
        }
        if (nRead == 0)
            break;
        DWORD nWritten = 0;
        if (!WriteFile(hTo, buf, nRead, &nWritten, nullptr)) {
            bOk = FALSE;
            break;
        }
    }
    DWORD dwError = bOk ? 0 : GetLastError();
    bOk = FlushFileBuffers(hTo) && bOk;
    if (!bOk && !dwError)
        dwError = GetLastError();
    bOk = CloseHandle(hTo) && bOk;
    if (!bOk && !dwError)
        dwError = GetLastError();
    CloseHandle(hFrom);
    if (!bOk) {
        DeleteFile(strCopy);
        SetLastError(dwError);
    }
    return bOk;
}

// Gives the file at path a second name beside it that no file had: a link
// where the system makes one, else a copy. An earlier kept file is never
// touched.
BOOL KeepBeside(const char* path, CString& strKept)
{
    for (int n = 0; n < kMaxDamagedNames; ++n) {
        strKept = CString(path) + ".damaged";
        if (n > 0) {
            CString strNumber;
            strNumber.Format("%d", n);
            strKept += strNumber;
        }
        if (CreateHardLink(strKept, path, nullptr))
            return TRUE;
        DWORD dwError = GetLastError();
        if (dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS)
            continue;
        if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ||
            dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL || dwError == ERROR_WRITE_PROTECT)
            break;
        if (CopyAside(path, strKept))
            return TRUE;
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    DWORD dwError = GetLastError();
    strKept.Empty();
    SetLastError(dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS ? ERROR_FILE_EXISTS
                                                                                 : dwError);
    return FALSE;
}
} // namespace

BOOL CDigestStore::DefaultPath(CWinApp* pApp, CString& rPath, BOOL bCreateFolder)
{
    rPath.Empty();
    CString strFolder;
    if (!pApp || !AfxGetDataFolder(pApp->m_pszRegistryKey, pApp->m_pszProfileName, strFolder, bCreateFolder))
        return FALSE;
    // No separator is added here, so strFolder has to end with one.
    rPath = strFolder + kFileName;
    return TRUE;
}

void CDigestStore::Record(std::map<std::string, std::vector<CTextDigest>>& digests,
                          const std::string& strScript, const CTextDigest& digest)
{
    std::vector<CTextDigest>& list = digests[strScript];
    // A digest seen again moves to the end: A, B, C with A recorded becomes B, C, A. As every
    // insertion passes here, a list holds it once at most.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == digest) {
            list.erase(list.begin() + (long)i);
            break;
        }
    }
    list.push_back(digest);
    if (list.size() > kPerScript)
        list.erase(list.begin(), list.end() - kPerScript);
}

BOOL CDigestStore::Load(const char* path)
{
    ++m_nVersion;
    m_digests.clear();
    m_added.clear();
    m_nDamagedLine = 0;
    m_bUnreadable = FALSE;
    CRTFILE* pFile = crt_fopen(path, "rt");
    if (!pFile) {
        const DWORD dwError = GetLastError();
        m_bUnreadable = dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_PATH_NOT_FOUND;
        SetLastError(dwError);
        return FALSE;
    }
    DWORD dwError = 0;
    try {
        std::map<std::string, std::vector<CTextDigest>> digests;
        char szLine[kLineSize];
        size_t len = 0;
        long long nBytes = 0;
        int nLine = 0;
        // A piece that does not start a line is the rest of one too long to
        // be ours, damaged already.
        BOOL bLineStart = TRUE;
        while (crt_fgets(szLine, kLineSize, pFile, &len)) {
            const BOOL bStart = bLineStart;
            bLineStart = len > 0 && szLine[len - 1] == '\n';
            nLine += bStart ? 1 : 0;
            nBytes += (long long)len;
            // What lies beyond the largest store is not read: the damage
            // is named at its line and the file kept as it is.
            if (nBytes > kMaxFileBytes) {
                if (!m_nDamagedLine)
                    m_nDamagedLine = nLine;
                break;
            }
            if (!bStart)
                continue;
            BOOL bOk;
            if (nLine == 1) {
                bOk = len == std::strlen(kHeader) && std::memcmp(szLine, kHeader, len) == 0;
            } else {
                std::string strScript;
                CTextDigest digest;
                bOk = ParseLine(szLine, len, strScript, digest);
                if (bOk)
                    Record(digests, strScript, digest);
            }
            if (!bOk && !m_nDamagedLine)
                m_nDamagedLine = nLine;
        }
        if (crt_ferror(pFile)) {
            dwError = GetLastError();
            m_bUnreadable = TRUE;
        } else {
            // An empty file holds not even the first line.
            if (nLine == 0)
                m_nDamagedLine = 1;
            m_digests.swap(digests);
        }
    } catch (...) {
        m_digests.clear();
        m_bUnreadable = TRUE;
        dwError = ERROR_NOT_ENOUGH_MEMORY;
    }
    crt_fclose(pFile);
    if (m_bUnreadable) {
        m_digests.clear();
        SetLastError(dwError);
    }
    return !m_bUnreadable && !m_nDamagedLine;
}

BOOL CDigestStore::KeepDamaged(const char* path, CString& strKept)
{
    if (!KeepBeside(path, strKept))
        return FALSE;
    try {
        if (WriteFileSafely(path, Format(m_digests))) {
            m_nDamagedLine = 0;
            return TRUE;
        }
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    // The file is still the damaged one: the name kept for it goes again.
    DWORD dwError = GetLastError();
    DeleteFile(strKept);
    strKept.Empty();
    SetLastError(dwError);
    return FALSE;
}

const std::vector<CTextDigest>* CDigestStore::Find(const CString& strScript) const
{
    // The result points into the map: Load and Save may destroy that list and Add changes it, so
    // copy what has to last.
    auto it = m_digests.find(strScript.str());
    return it == m_digests.end() ? nullptr : &it->second;
}

void CDigestStore::Add(const CString& strScript, const CTextDigest& digest)
{
    // The newest already, as every page of a run tells it again: nothing changes.
    auto newest = [&](const std::map<std::string, std::vector<CTextDigest>>& digests) {
        auto it = digests.find(strScript.str());
        return it != digests.end() && !it->second.empty() && it->second.back() == digest;
    };
    if (newest(m_digests) && newest(m_added))
        return;
    ++m_nVersion;
    try {
        Record(m_digests, strScript.str(), digest);
        // Only the newest 16 of a path can outlive the replay in Save, so a
        // run of many pages holds no more than those.
        Record(m_added, strScript.str(), digest);
    } catch (...) {
    }
}

BOOL CDigestStore::Save(const char* path, CString* pKept)
{
    if (pKept)
        pKept->Empty();
    if (m_added.empty())
        return TRUE;
    try {
        CDigestStore current;
        current.Load(path);
        if (current.Unreadable())
            return FALSE;
        CString strKept;
        if (current.DamagedLine() && !KeepBeside(path, strKept))
            return FALSE;
        for (const auto& added : m_added)
            for (const CTextDigest& digest : added.second)
                Record(current.m_digests, added.first, digest);
        if (!WriteFileSafely(path, Format(current.m_digests))) {
            if (!strKept.IsEmpty()) {
                DWORD dwError = GetLastError();
                DeleteFile(strKept);
                SetLastError(dwError);
            }
            return FALSE;
        }
        if (pKept)
            *pKept = strKept;
        m_digests.swap(current.m_digests);
        m_added.clear();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
