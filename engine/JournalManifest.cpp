// The manifest's lines: how the run's writer writes them and how the store
// and Undo read them back.
#include "JournalManifest.h"

#include <cstdio>
#include <cstring>

#include "File.h"

const char kManifestName[] = "manifest";
const char kManifestHeader[] = "Mosaiker journal 1";

namespace {
const size_t kHashChunk = 64 * 1024;

// Reads unsigned digits of the given base and leaves `at` on the character that stopped it. A
// sign, an empty number or a digit outside the base fails. The limit of 18 decimal digits keeps n
// within a long long. A longer number fails too, because the character after its last counted
// digit is neither a space nor the end.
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
    // The length is checked first, so the hex parser is not handed a range that runs past the end
    // of the string.
    if (s.size() < at + 2 * CSha256::kSize || !AfxParseHexDigits(s.data() + at, CSha256::kSize, digest))
        return FALSE;
    at += 2 * CSha256::kSize;
    return at == s.size() || s[at] == ' ';
}

// Moves `at` past the word only when it matches, so a failed match leaves the position alone. `at`
// must not exceed s.size(), or compare throws. A remainder shorter than the word simply does not
// match.
BOOL Expect(const std::string& s, size_t& at, const char* word)
{
    size_t n = std::strlen(word);
    if (s.compare(at, n, word) != 0)
        return FALSE;
    at += n;
    return TRUE;
}
} // namespace

std::string ManifestHead(long long tStarted, const char* folder, const char* realFolder, BOOL bFollowLinksOut)
{
    char szStarted[32];
    std::snprintf(szStarted, sizeof szStarted, "%lld", tStarted);
    const std::string strFolder = folder ? folder : "";
    std::string head = std::string(kManifestHeader) + "\nstarted " + szStarted + "\nfolder " +
                       ManifestEscape(strFolder) + "\noptions sums" +
                       (bFollowLinksOut ? " follow-links-out" : "") + "\n";
    // The real folder gets a line only when it is given and differs from the folder above,
    // compared before escaping.
    if (realFolder && *realFolder && strFolder != realFolder)
        head += "real " + ManifestEscape(realFolder) + "\n";
    return head;
}

// The path goes last because escaping leaves its spaces alone: the reader takes everything after
// the last fixed field as the path. The mode is written in octal, so 420 becomes 0644, and
// ParseManifestPage reads it back in base 8.
std::string ManifestPageLine(const CJournalPage& page)
{
    char szHead[64];
    std::snprintf(szHead, sizeof szHead, "page %d %04o %lld ", page.m_nKept, (unsigned)page.m_dwMode,
                  page.m_nOldSize);
    return szHead + AfxHexDigits(page.m_old, CSha256::kSize) + " " + std::to_string(page.m_nNewSize) + " " +
           AfxHexDigits(page.m_new, CSha256::kSize) + " " + ManifestEscape(page.m_strPath.str()) + "\n";
}

std::string ManifestSumLine(const BYTE digest[CSha256::kSize])
{
    return "sum " + AfxHexDigits(digest, CSha256::kSize) + "\n";
}

std::string ManifestClosedLine(long long tClosed, int nPages)
{
    char szLine[64];
    std::snprintf(szLine, sizeof szLine, "closed %lld %d\n", tClosed, nPages);
    return szLine;
}

BOOL ParseManifestStarted(const std::string& line, long long& tStarted)
{
    size_t at = 0;
    // ParseNumber also accepts a space after the digits, so the test for the end of the line is
    // what refuses trailing text.
    return Expect(line, at, "started ") && ParseNumber(line, at, tStarted) && at == line.size();
}

namespace {
// Shared by the "folder" and "real" lines. The output is assigned even on failure, possibly with a
// partly decoded or refused path, so callers may use it only after TRUE.
BOOL ParseFolderLine(const std::string& line, const char* word, CString& folder)
{
    size_t at = 0;
    std::string s;
    BOOL bOk = Expect(line, at, word) && ManifestUnescape(line.data() + at, line.size() - at, s) &&
               s.size() < kMaxJournalPath && IsPlainAbsolutePath(s, TRUE);
    folder = CString(s);
    return bOk;
}
} // namespace

BOOL ParseManifestFolder(const std::string& line, CString& folder)
{
    return ParseFolderLine(line, "folder ", folder);
}

BOOL ParseManifestReal(const std::string& line, CString& folder)
{
    return ParseFolderLine(line, "real ", folder);
}

// "options" and its words, each once: an option this program does not know
// may change how the run is undone.
BOOL ParseManifestOptions(const std::string& line, CManifestOptions& options)
{
    options = CManifestOptions();
    size_t at = 0;
    if (!Expect(line, at, "options"))
        return FALSE;
    while (at < line.size()) {
        if (line[at] != ' ')
            return FALSE;
        size_t end = line.find(' ', at + 1);
        if (end == std::string::npos)
            end = line.size();
        // For "options sums", `at` is 7 and `end` is 12, which gives "sums". A doubled or trailing
        // space gives an empty word, which matches no option and fails the line.
        const std::string word = line.substr(at + 1, end - at - 1);
        BOOL* pOption = word == "sums"               ? &options.m_bSums
                        : word == "follow-links-out" ? &options.m_bFollowLinksOut
                                                     : nullptr;
        if (!pOption || *pOption)
            return FALSE;
        *pOption = TRUE;
        at = end;
    }
    return TRUE;
}

// "page <kept> <mode> <old size> <old> <new size> <new> <path>"
BOOL ParseManifestPage(const std::string& s, CJournalPage& page)
{
    size_t at = 0;
    long long n = 0;
    // Nine digits at most, so the cast to int below cannot overflow.
    if (!Expect(s, at, "page ") || !ParseNumber(s, at, n, 10, 9) || n < 1)
        return FALSE;
    page.m_nKept = (int)n;
    if (!Expect(s, at, " ") || !ParseNumber(s, at, n, 8, 6))
        return FALSE;
    // The run replaces no read-only page: a mode without its owner's write bit is damage.
    if (n > 07777 || !(n & 0200))
        return FALSE;
    page.m_dwMode = (DWORD)n;
    // The number and digest parsers stop on the separating space without consuming it, so each
    // field is followed by an Expect. On failure the page may be partly filled.
    if (!Expect(s, at, " ") || !ParseNumber(s, at, page.m_nOldSize) || !Expect(s, at, " ") ||
        !ParseDigest(s, at, page.m_old) || !Expect(s, at, " ") || !ParseNumber(s, at, page.m_nNewSize) ||
        !Expect(s, at, " ") || !ParseDigest(s, at, page.m_new) || !Expect(s, at, " "))
        return FALSE;
    std::string path;
    if (!ManifestUnescape(s.data() + at, s.size() - at, path) || path.size() >= kMaxJournalPath ||
        !IsPlainAbsolutePath(path, FALSE))
        return FALSE;
    page.m_strPath = CString(path);
    return TRUE;
}

BOOL ParseManifestSum(const std::string& line, BYTE digest[CSha256::kSize])
{
    size_t at = 0;
    return Expect(line, at, "sum ") && ParseDigest(line, at, digest) && at == line.size();
}

BOOL ParseManifestClosed(const std::string& line, long long& tClosed, long long& nPages)
{
    size_t at = 0;
    return Expect(line, at, "closed ") && ParseNumber(line, at, tClosed) && Expect(line, at, " ") &&
           ParseNumber(line, at, nPages) && at == line.size();
}

// A folder must end with the separator and a file must not. Empty, "." and ".." parts are refused,
// so the text cannot climb out of the folders it names. Only the string is examined, not the disk.
BOOL IsPlainAbsolutePath(const std::string& path, BOOL bFolder)
{
    if (path.empty() || path[0] != AFX_PATH_SEP)
        return FALSE;
    if (path.size() == 1)
        return bFolder; // the root
    if ((path.back() == AFX_PATH_SEP) != (bFolder != FALSE))
        return FALSE;
    // `end` stops before a folder's closing separator, so that one does not count as an empty
    // part. With '/' as separator, "/a/b/" gives end 4 and the parts "a" and "b", while "/a//"
    // gives end 3 and fails on the empty part at 3.
    const size_t end = bFolder ? path.size() - 1 : path.size();
    for (size_t at = 1; at <= end;) {
        size_t sep = path.find(AFX_PATH_SEP, at);
        if (sep == std::string::npos || sep > end)
            sep = end;
        const size_t n = sep - at;
        if (n == 0 || (n == 1 && path[at] == '.') || (n == 2 && path[at] == '.' && path[at + 1] == '.'))
            return FALSE;
        at = sep + 1;
    }
    return TRUE;
}

// Keeps a path on one line of the manifest. The backslash is doubled as well, so a name that
// really contains a backslash followed by "n" is not read back as a line break.
std::string ManifestEscape(const std::string& s)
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

// Reverses ManifestEscape and refuses what it could not have written: an unknown escape or a lone
// backslash at the end. A zero byte fails too, since a C string would end there. After FALSE,
// `out` holds only the part decoded so far.
BOOL ManifestUnescape(const char* p, size_t n, std::string& out)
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

// Returns the next line without its "\n", reading more from the handle when the buffer holds no
// complete line. With pKind, overlong and cut-short lines are reported; without it, overlong lines
// are skipped and an unfinished last line counts as the end. FALSE also follows a failed read,
// which m_bFailed tells apart from a normal end.
BOOL CManifestReader::Next(std::string& line, LineKind* pKind)
{
    for (;;) {
        const char* lf =
            m_pos < m_buf.size()
                ? static_cast<const char*>(std::memchr(&m_buf[m_pos], '\n', m_buf.size() - m_pos))
                : nullptr;
        if (lf) {
            size_t end = (size_t)(lf - m_buf.data());
            // m_bSkipping means the start of this line was already dropped, so what remains is too
            // long however short it looks. A line of exactly kMaxLine characters still passes.
            BOOL bTooLong = m_bSkipping || end - m_pos > kMaxLine;
            line.assign(m_buf, m_pos, bTooLong ? 0 : end - m_pos);
            m_pos = end + 1;
            m_bSkipping = FALSE;
            if (!bTooLong || pKind) {
                if (pKind)
                    *pKind = bTooLong ? LINE_TOO_LONG : LINE_WHOLE;
                return TRUE;
            }
            continue;
        }
        if (m_bEnd) {
            // The rest, without its "\n": a last line cut short.
            if (!pKind || (m_pos >= m_buf.size() && !m_bSkipping))
                return FALSE;
            *pKind = m_bSkipping ? LINE_TOO_LONG : LINE_CUT_SHORT;
            line.assign(m_buf, m_pos, m_bSkipping ? 0 : m_buf.size() - m_pos);
            // Marks the rest as consumed, so the next call returns FALSE instead of reporting it
            // again.
            m_pos = m_buf.size();
            m_bSkipping = FALSE;
            return TRUE;
        }
        // Keep the unread part; a part too long already is dropped.
        m_buf.erase(0, m_pos);
        m_pos = 0;
        // No "\n" was found in what is buffered, so the line is already over the limit. Dropping
        // it here keeps memory bounded even for a file without line breaks.
        if (m_buf.size() > kMaxLine) {
            m_buf.clear();
            m_bSkipping = TRUE;
        }
        size_t have = m_buf.size();
        m_buf.resize(have + m_nChunk);
        DWORD nRead = 0;
        const BOOL bRead = ReadFile(m_h, &m_buf[have], (DWORD)m_nChunk, &nRead, nullptr);
        // A failed read ends the input like an end of file, so text already buffered is still
        // handled by the m_bEnd branch.
        if (!bRead || nRead == 0) {
            m_bFailed = !bRead;
            m_bEnd = TRUE;
            nRead = 0;
        }
        m_buf.resize(have + nRead);
    }
}

BOOL HashJournalText(const char* path, BYTE digest[CSha256::kSize], long long& nSize, HANDLE hCopy)
{
    HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    // The handle passes to HashJournalTextOf, which closes it.
    return HashJournalTextOf(h, digest, nSize, hCopy);
}

// Hashes from the handle's current position to the end, counts the bytes and, unless hCopy is
// INVALID_HANDLE_VALUE, writes the same bytes there. It closes h on success and failure alike but
// leaves hCopy open for the caller. The digest and size are meaningful only after TRUE.
BOOL HashJournalTextOf(HANDLE h, BYTE digest[CSha256::kSize], long long& nSize, HANDLE hCopy)
{
    CSha256 sha;
    nSize = 0;
    std::string buf(kHashChunk, '\0');
    BOOL bOk = TRUE;
    for (;;) {
        DWORD nRead = 0;
        if (!ReadFile(h, &buf[0], (DWORD)kHashChunk, &nRead, nullptr)) {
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
    // Saved before CloseHandle, which may change the last error; callers then see the cause of the
    // failed read or write.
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

BOOL SameJournalText(const BYTE* a, long long nA, const BYTE* b, long long nB)
{
    // Sizes are compared first, so the digests are read only when the sizes agree.
    return nA == nB && std::memcmp(a, b, CSha256::kSize) == 0;
}
