/*
 * Keeps a short history of text digests per script path and carries it between runs in a text
 * file. Load parses the whole file before the store takes any of it, and Add records into both the
 * full map and the map of additions. Save reads the file again, replays the additions on top,
 * writes the result through a temporary file and then adopts it. Record is the one place that sets
 * order, duplicates and the limit, for all three.
 */
#include "DigestStore.h"

#include <cstring>
#include <new>

#include "DataFolder.h"

namespace {
const char kHeader[] = "Mosaiker script digests 1\n";
const char kFileName[] = "script-digests.txt";
// A file larger than this is no store of ours, and a line longer than the
// buffer is damage: reading stays short whatever the file holds.
const long long kMaxFileBytes = 16 * 1024 * 1024;
const int kLineSize = 1024;
const int kMaxTempTries = 100;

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
    static const char kDigits[] = "0123456789abcdef";
    std::string text = kHeader;
    for (const auto& entry : digests) {
        // One such path would make a line that ParseLine refuses, and with it Load would refuse
        // the whole file.
        if (!IsStorable(entry.first))
            continue;
        for (const CTextDigest& d : entry.second) {
            for (BYTE b : d.m_bytes) {
                text += kDigits[b >> 4];
                text += kDigits[b & 15];
            }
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
        // Mode "x" fails when the file exists, so another run's temporary file is not overwritten;
        // the loop then tries ".tmp1", ".tmp2" and so on up to ".tmp99".
        pFile = crt_fopen(strTemp, "wxt");
        if (!pFile && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!pFile)
        return FALSE;
    BOOL bOk = crt_fwrite(text.data(), text.size(), pFile) == text.size();
    bOk = crt_fflush(pFile) == 0 && bOk;
    // The call stands left of && so that the stream is closed even after a failed write, and
    // before the rename.
    bOk = crt_fclose(pFile) == 0 && bOk;
    bOk = bOk && crt_rename(strTemp, path) == 0;
    if (!bOk) {
        // Saved first, since removing the temporary file can change the last error the caller
        // reads.
        DWORD dwError = GetLastError();
        crt_remove(strTemp);
        SetLastError(dwError);
    }
    return bOk;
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
    m_digests.clear();
    m_added.clear();
    CRTFILE* pFile = crt_fopen(path, "rt");
    if (!pFile)
        return FALSE;
    BOOL bOk = FALSE;
    try {
        // Filled apart from m_digests, so that damage in a late line leaves the store empty, not
        // half loaded.
        std::map<std::string, std::vector<CTextDigest>> digests;
        char szLine[kLineSize];
        size_t len = 0;
        long long nBytes = 0;
        bOk = crt_fgets(szLine, kLineSize, pFile, &len) && len == std::strlen(kHeader) &&
              std::memcmp(szLine, kHeader, len) == 0;
        while (bOk && crt_fgets(szLine, kLineSize, pFile, &len)) {
            nBytes += (long long)len;
            std::string strScript;
            CTextDigest digest;
            bOk = nBytes <= kMaxFileBytes && ParseLine(szLine, len, strScript, digest);
            if (bOk)
                Record(digests, strScript, digest);
        }
        // crt_fgets also stops on a read error, which must not pass for the end of the file.
        bOk = bOk && !crt_ferror(pFile);
        if (bOk)
            m_digests.swap(digests);
    } catch (...) {
        bOk = FALSE;
    }
    crt_fclose(pFile);
    return bOk;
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
    try {
        Record(m_digests, strScript.str(), digest);
        // Only the newest 16 of a path can outlive the replay in Save, so a
        // run of many pages holds no more than those.
        Record(m_added, strScript.str(), digest);
    } catch (...) {
    }
}

BOOL CDigestStore::Save(const char* path)
{
    if (m_added.empty())
        return TRUE;
    try {
        CDigestStore current;
        // The result is not needed: after a failed Load, current is empty and the new file holds
        // just the additions.
        current.Load(path);
        for (const auto& added : m_added)
            for (const CTextDigest& digest : added.second)
                Record(current.m_digests, added.first, digest);
        // On failure m_added stays as it is, so a later Save can try again.
        if (!WriteFileSafely(path, Format(current.m_digests)))
            return FALSE;
        m_digests.swap(current.m_digests);
        m_added.clear();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
