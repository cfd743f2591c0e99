/*
 * Reads, checks, updates and rewrites a folder of sorted text records beside a site, which say
 * what text was written from which script and into which block of which page. Load parses both
 * record files into maps and sets damaged lines aside, and FillStore hands the script digests to
 * the run's store. During the run SetPage and SeePage only gather news in maps of their own, while
 * FindBlock answers from the records as loaded. Save merges the two, writes text files first and
 * record files after, and then makes the merged maps the current ones. Load must come first, since
 * the folder paths and keys are built from what it sets.
 */
#include "SiteMemory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "Check.h"
#include "DigestStore.h"
#include "FileFind.h"
#include "TextFile.h"

const char* const CSiteMemory::kFolderName = ".mosaiker";
const char* const CSiteMemory::kScriptsFile = "scripts.txt";
const char* const CSiteMemory::kPagesFile = "pages.txt";
const char* const CSiteMemory::kTextsFolder = "texts";

namespace {
const char kScriptsHeader[] = "# Mosaiker site memory: scripts 1";
const char kPagesHeader[] = "# Mosaiker site memory: pages 1";
// Larger files are no memory of ours; a longer line is damage. What is
// read stays bounded whatever the files hold.
const long long kMaxFileBytes = 256LL * 1024 * 1024;
// Measured after the line end and a "\r" before it are taken off: 8192 bytes pass, 8193 make the
// line damage.
const size_t kMaxLine = 8192;
const int kMaxIndex = 1000000;
const int kMaxDamagedNames = 1000;

const char kReadme[] =
    "This folder is Mosaiker's memory of the site whose mosaiker.ini stands beside it:\n"
    "scripts.txt holds the digests of the texts written from each script, pages.txt the\n"
    "digest of the text last written into each block of each page, which tells a block\n"
    "edited by hand since, and texts/ those texts themselves, each in a file named by its\n"
    "digest. Commit it with the site: another checkout then knows what was written here.\n"
    "The files are sorted text, one record a line, and merge line by line (a merge that\n"
    "keeps the lines of both sides is right); two checkouts never write one text's file\n"
    "differently.\n";
// Git's union merge keeps the lines of both sides without conflict marks. That is why a loaded
// file may hold the same line twice, or several records for one block, and why the lookups and the
// formatters have to cope with both. An array and not a pointer, as Save takes its length with
// sizeof less the closing null.
const char kAttributes[] = "*.txt merge=union\n";

// Keeps tabs and line ends out of a name, since these separate fields and records. Other control
// bytes become three octal digits, so 0x1f is written \037. The bytes are taken as unsigned, so
// those of UTF-8 names from 0x80 up are not mistaken for control bytes and pass as they are.
std::string Escape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\%03o", c);
            out += sz;
        } else
            out += (char)c;
    }
    return out;
}

// The reverse of Escape, and strict: a raw control byte, an unknown escape, a backslash at the end
// or an empty name makes the whole line damage. out may hold part of the name when this returns
// false.
bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = (unsigned char)s[i];
        if (c < 0x20 || c == 0x7f)
            return false;
        if (c != '\\') {
            out += (char)c;
            continue;
        }
        if (++i >= s.size())
            return false;
        const char e = s[i];
        if (e == '\\')
            out += '\\';
        else if (e == 't')
            out += '\t';
        else if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e >= '0' && e <= '3' && i + 2 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' &&
                 s[i + 2] >= '0' && s[i + 2] <= '7') {
            // The first digit is at most 3, so the value fits a byte: \377 gives 3*64 + 7*8 + 7 =
            // 255, and \037 gives 0 + 3*8 + 7 = 31.
            out += (char)((e - '0') * 64 + (s[i + 1] - '0') * 8 + (s[i + 2] - '0'));
            i += 2;
        } else
            return false;
    }
    return !out.empty();
}

// Splits at tabs and keeps empty fields, so an empty line gives one empty field. It stops after
// the ninth field, which bounds the work on a line full of tabs; nine matches neither the 4 fields
// of a script record nor the 6 of a page record, so such a line is still refused.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos || fields.size() > 8)
            break;
        at = tab + 1;
    }
    return fields;
}

// Checks the form alone: digits where the pattern has "d", the very character elsewhere. The fixed
// width with the largest unit first is what lets the sort in LoadFile and the maximum in Since
// compare times as plain strings.
bool IsTime(const std::string& s)
{
    static const char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != sizeof(kForm) - 1)
        return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (kForm[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != kForm[i])
            return false;
    return true;
}

// Accepts one spelling for each number: "0" and "12" pass, "012", "+1" and the empty string do
// not. At most nine digits are taken, so the value is at most 999999999 and fits an int whatever
// nMost is.
bool ParseNumber(const std::string& s, int nMost, int& n)
{
    if (s.empty() || s.size() > 9 || (s[0] == '0' && s.size() > 1))
        return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > nMost)
        return false;
    n = (int)v;
    return true;
}

bool ParseDigest(const std::string& hex, const std::string& lines, CTextDigest& d)
{
    if (hex.size() != 2 * CSha256::kSize || !AfxParseHexDigits(hex.data(), CSha256::kSize, d.m_bytes))
        return false;
    return ParseNumber(lines, 0x7fffffff, d.m_nLines);
}

std::string Hex(const CTextDigest& d)
{
    return AfxHexDigits(d.m_bytes, sizeof d.m_bytes);
}

// Reads the whole file (bounded), never through a link. FALSE with errno;
// a missing file is ENOENT.
bool ReadWhole(const CString& strPath, std::string& text)
{
    return AfxReadTextFile(strPath, text, kMaxFileBytes, false);
}

// Turns an errno left by a failed read into the end of a message; callers put the path and ": "
// before it. A link and a file that is too large get words of their own, since the system's text
// would not tell why the memory refuses them.
CString ErrnoText(int err)
{
    if (err == ELOOP)
        return "is a link: the site's memory is never read or written through one";
    if (err == EFBIG)
        return "is too large to be the site's memory";
    return "cannot be read (" + SystemText(AfxErrnoToWin32(err)) + ")";
}
} // namespace

CString AfxSiteFullPath(const char* path)
{
    char szFull[MAX_PATH];
    // On success the result is the length without the closing null; when the buffer is too small
    // it is the size needed, and 0 is failure. Hence only results above 0 and below MAX_PATH mean
    // that szFull holds the path.
    const DWORD n = GetFullPathName(path, MAX_PATH, szFull, nullptr);
    return n > 0 && n < MAX_PATH ? CString(szFull) : CString(path);
}

BOOL AfxSiteIsInside(const CString& strPath, const CString& strRoot)
{
    // The comparison is by text, so strRoot must end in its separator: with "/site/" the path
    // "/site2/a.html" is outside, while with "/site" it would count as inside. The folder with its
    // separator counts as inside itself.
    return strPath.GetLength() >= strRoot.GetLength() && strPath.Left(strRoot.GetLength()) == strRoot;
}

CString AfxSiteRelative(const CString& strPath, const CString& strRoot)
{
    if (AfxSiteIsInside(strPath, strRoot))
        return strPath.Mid(strRoot.GetLength());
    // The folders both share, then ".." for each of the root's beyond them.
    const std::string path = strPath.str(), root = strRoot.str();
    // Moves on only at a "/", so that half a folder name is never taken as shared. For "/a/x/y.js"
    // and the root "/a/b/c/" the shared part is "/a/", nCommon is 3, the rest "b/c/" has two
    // separators, and the result is "../../x/y.js".
    size_t nCommon = 0;
    for (size_t i = 0; i < path.size() && i < root.size() && path[i] == root[i]; ++i)
        if (path[i] == '/')
            nCommon = i + 1;
    std::string rel;
    for (size_t i = nCommon; i < root.size(); ++i)
        if (root[i] == '/')
            rel += "../";
    return CString((rel + path.substr(nCommon)).c_str());
}

std::string AfxSiteTime(long long t)
{
    const time_t tt = (time_t)t;
    struct tm tmUtc;
    char sz[32];
    // The stand-by time has the same form as a real one, so a record that carries it still passes
    // IsTime when it is loaded, and sorts before later dates.
    if (!gmtime_r(&tt, &tmUtc) || !std::strftime(sz, sizeof sz, "%Y-%m-%dT%H:%M:%SZ", &tmUtc))
        return "1970-01-01T00:00:00Z";
    return sz;
}

std::string AfxDigestHex(const CTextDigest& digest)
{
    return Hex(digest);
}

BOOL AfxParseDigestHex(const std::string& hex, int nLines, CTextDigest& digest)
{
    // Goes through the same parser as a loaded line, so the same limits hold: a count of more than
    // nine digits is refused, and a negative one is turned away before it is made into text.
    return nLines >= 0 && ParseDigest(hex, std::to_string(nLines), digest);
}

std::string CSiteMemory::ScriptKey(const CString& strScript) const
{
    return AfxSiteRelative(AfxSiteFullPath(strScript), m_strRoot).str();
}

std::string CSiteMemory::PageKey(const CString& strPagePath) const
{
    // A path that begins with the folder as it was walked is cut as text, without asking the
    // system for the full path. Other paths are made absolute first and then set against the
    // absolute root.
    if (AfxSiteIsInside(strPagePath, m_strFolder))
        return strPagePath.Mid(m_strFolder.GetLength()).str();
    return AfxSiteRelative(AfxSiteFullPath(strPagePath), m_strRoot).str();
}

// Can be called again for another site: the records, the news of the run and the damage list start
// empty. The page file is read only when the script file did not fail, and a missing file does not
// count as failure.
BOOL CSiteMemory::Load(const CString& strSiteFolder)
{
    m_strFolder = strSiteFolder;
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != AFX_PATH_SEP)
        m_strFolder += AFX_PATH_SEP;
    m_strRoot = AfxSiteFullPath(m_strFolder.IsEmpty() ? CString(".") : m_strFolder);
    if (m_strRoot.IsEmpty() || m_strRoot[m_strRoot.GetLength() - 1] != AFX_PATH_SEP)
        m_strRoot += AFX_PATH_SEP;
    m_strMemory = m_strFolder + kFolderName + AFX_PATH_SEP;
    m_scripts.clear();
    m_pages.clear();
    m_changed.clear();
    m_seen.clear();
    m_damage.clear();
    m_nDamaged = 0;
    m_goodText.clear();
    m_strError.Empty();
    // Built without the closing separator, because a path that ends in "/" makes the system follow
    // a link and look at the folder behind it.
    const CString strMemory = m_strFolder + kFolderName;
    if (AfxIsLink(strMemory)) {
        m_strError = strMemory + ": " + ErrnoText(ELOOP);
        return FALSE;
    }
    try {
        return LoadFile(kScriptsFile, FALSE, m_scripts, m_pages, nullptr) &&
               LoadFile(kPagesFile, TRUE, m_scripts, m_pages, nullptr);
    } catch (...) {
        m_strError = m_strMemory + ": cannot be read (" + SystemText(ERROR_NOT_ENOUGH_MEMORY) + ")";
        return FALSE;
    }
}

// Adds the good records of one file to scripts or pages, as bPages says. A damaged line does not
// make it fail: it is counted and skipped, and the rest is still read. FALSE means that the file
// is there but could not be read. With pGood the caller also gets the header and good lines as
// they would be written again.
BOOL CSiteMemory::LoadFile(const char* name, BOOL bPages, CScripts& scripts, CPages& pages,
                           std::string* pGood)
{
    const CString strPath = m_strMemory + name;
    std::string text;
    if (!ReadWhole(strPath, text)) {
        if (errno == ENOENT)
            return TRUE;
        m_strError = strPath + ": " + ErrnoText(errno);
        return FALSE;
    }
    const char* pszHeader = bPages ? kPagesHeader : kScriptsHeader;
    // Starts with the right header whatever the file's first line is, so that a file whose header
    // is damaged gets a valid one when KeepDamaged writes it anew. For the same reason a good
    // first line is skipped below and not added twice.
    std::string good = std::string(pszHeader) + "\n";
    bool bDamaged = false;
    size_t at = 0;
    int nLine = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        const bool bEnded = nl != std::string::npos;
        at = bEnded ? nl + 1 : text.size();
        ++nLine;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A last line without "\n" is damage even when its fields would parse: it may be cut
        // short, and a count such as "12" could be what is left of "123".
        bool bOk = bEnded && line.size() <= kMaxLine;
        if (bOk && nLine == 1) {
            bOk = line == pszHeader;
            if (bOk)
                continue;
        } else if (bOk) {
            std::vector<std::string> f = Fields(line);
            std::string strScript, strPage;
            CRecord record;
            int nIndex = 0;
            if (!bPages) {
                bOk = f.size() == 4 && Unescape(f[0], strScript) && IsTime(f[1]) &&
                      ParseDigest(f[2], f[3], record.m_digest);
                if (bOk) {
                    record.m_strTime = f[1];
                    scripts[strScript].push_back(record);
                }
            } else {
                bOk = f.size() == 6 && Unescape(f[0], strPage) && Unescape(f[1], strScript) &&
                      ParseNumber(f[2], kMaxIndex, nIndex) && IsTime(f[3]) &&
                      ParseDigest(f[4], f[5], record.m_digest);
                if (bOk) {
                    record.m_strTime = f[3];
                    pages[strPage].push_back(CPageBlock{strScript, nIndex, record});
                }
            }
        }
        if (bOk) {
            good += line + "\n";
            continue;
        }
        bDamaged = true;
        // The count goes on past the limit while the list stops, and both files share them: 25
        // damaged lines give 20 entries and a count of 25.
        if (m_nDamaged++ < kMaxDamageNamed)
            m_damage.push_back(CDamage{strPath, nLine});
    }
    if (nLine == 0) {
        bDamaged = true;
        if (m_nDamaged++ < kMaxDamageNamed)
            m_damage.push_back(CDamage{strPath, 1});
    }
    // Oldest first, as the run's store takes them.
    for (auto& entry : scripts)
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const CRecord& a, const CRecord& b) { return a.m_strTime < b.m_strTime; });
    // Remembered for damaged files alone, so KeepDamaged leaves the others untouched.
    if (bDamaged)
        m_goodText[name] = good;
    if (pGood)
        *pGood = good;
    return TRUE;
}

namespace {
// A copy of the damaged file's bytes under "<file>.damaged" or the first free
// ".damagedN", which no reader of the memory takes for one of its files.
BOOL KeepBeside(const CString& strPath, const std::string& text, CString& strName)
{
    // Tries ".damaged", then ".damaged1" up to ".damaged999". Creating fails when the name is
    // taken, so an earlier copy is never overwritten; another error ends the search at once, as a
    // further number would not help.
    for (int n = 0; n < kMaxDamagedNames; ++n) {
        strName = strPath + ".damaged";
        if (n > 0) {
            CString strNumber;
            strNumber.Format("%d", n);
            strName += strNumber;
        }
        if (AfxWriteTextFile(strName, text.data(), text.size(), TEXT_FILE_CREATE))
            return TRUE;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return FALSE;
    }
    return FALSE;
}
} // namespace

BOOL CSiteMemory::KeepDamaged(CString& strKept)
{
    strKept.Empty();
    // The order guards the data: the file's present bytes are read, copied beside, and only then
    // replaced by the good lines. When the copy fails, the file itself has not been touched. The
    // good lines are forgotten only after every file went well.
    for (const auto& entry : m_goodText) {
        const CString strPath = m_strMemory + entry.first.c_str();
        std::string text;
        if (!ReadWhole(strPath, text)) {
            m_strError = strPath + ": " + ErrnoText(errno);
            return FALSE;
        }
        CString strName;
        if (!KeepBeside(strPath, text, strName)) {
            m_strError = strPath + ": cannot be kept beside (" + SystemText(GetLastError()) + ")";
            return FALSE;
        }
        if (!AfxWriteTextFile(strPath, entry.second.data(), entry.second.size(), TEXT_FILE_REPLACE)) {
            m_strError = strPath + ": cannot be written (" + SystemText(GetLastError()) + ")";
            return FALSE;
        }
        const char* pSep = _mbsrchr(strName, AFX_PATH_SEP);
        strKept += (strKept.IsEmpty() ? "" : ", ") + CString(pSep ? pSep + 1 : (LPCTSTR)strName);
    }
    m_goodText.clear();
    return TRUE;
}

void CSiteMemory::FillStore(CDigestStore& store) const
{
    for (const auto& entry : m_scripts) {
        // The memory holds relative keys, the store absolute ones; joining to the root and
        // resolving ".." turns "../x/y.js" back into the script's full path, the reverse of
        // ScriptKey.
        const CString strKey = AfxSiteFullPath(m_strRoot + entry.first.c_str());
        for (const CRecord& record : entry.second)
            store.Add(strKey, record.m_digest);
    }
    // What was just put in is old knowledge. Without this, Save would find it among the added
    // texts and give every record the time of this run.
    store.ForgetAdded();
}

BOOL CSiteMemory::FindBlock(const CString& strPagePath, const CString& strScript, int nIndex,
                            std::vector<CRecord>& found) const
{
    found.clear();
    auto page = m_pages.find(PageKey(strPagePath));
    if (page == m_pages.end())
        return FALSE;
    const std::string strKey = ScriptKey(strScript);
    // Several records of one block come from merged memories: each counts.
    for (const CPageBlock& block : page->second)
        if (block.nIndex == nIndex && block.strScript == strKey)
            found.push_back(block.record);
    return !found.empty();
}

CString CSiteMemory::Since(const std::vector<CRecord>& records)
{
    std::string strNewest;
    // Starts from an empty string, which is less than any time, so no records give an empty date.
    // The first ten characters of a time are its date.
    for (const CRecord& record : records)
        strNewest = std::max(strNewest, record.m_strTime);
    return CString(strNewest.substr(0, 10).c_str());
}

// Replaces the page's whole list: a block that is not in blocks loses its records at the next
// Save, and an empty list drops the page. Earlier records are looked up in the loaded pages, not
// in what an earlier call told, so the last call for a page counts.
void CSiteMemory::SetPage(const CString& strPagePath, const std::vector<CBlockWritten>& blocks,
                          const std::string& strTime)
{
    try {
        const std::string strPage = PageKey(strPagePath);
        auto old = m_pages.find(strPage);
        std::vector<CPageBlock> now;
        for (const CBlockWritten& b : blocks) {
            const std::string strScript = ScriptKey(b.m_strScript);
            std::vector<CPageBlock> before;
            if (old != m_pages.end())
                for (const CPageBlock& block : old->second)
                    if (block.nIndex == b.m_nIndex && block.strScript == strScript)
                        before.push_back(block);
            // A block left alone keeps each of its records, several of them after a merge, because
            // the run learned nothing that would settle which is right.
            if (b.m_bKept) {
                now.insert(now.end(), before.begin(), before.end());
                continue;
            }
            // A text written there before keeps its time, so that a run that
            // changes nothing leaves the memory as it was.
            if (b.m_pText)
                m_newTexts.emplace(Hex(b.m_digest), b.m_pText);
            CPageBlock block{strScript, b.m_nIndex, CRecord{b.m_digest, strTime}};
            // The old time is kept only when a single record stood there with the same digest. If
            // a merge left several, this write settles the matter, and one record with the new
            // time takes their place.
            for (const CPageBlock& earlier : before)
                if (earlier.record.m_digest == b.m_digest && before.size() == 1)
                    block.record.m_strTime = earlier.record.m_strTime;
            now.push_back(block);
        }
        m_changed[strPage] = now;
    } catch (...) {
    }
}

void CSiteMemory::SeePage(const CString& strPagePath)
{
    try {
        m_seen[PageKey(strPagePath)] = true;
    } catch (...) {
    }
}

std::string CSiteMemory::FormatScripts(const CScripts& scripts) const
{
    std::string text = std::string(kScriptsHeader) + "\n";
    for (const auto& entry : scripts) {
        std::vector<std::string> lines;
        for (const CRecord& r : entry.second)
            lines.push_back(Escape(entry.first) + "\t" + r.m_strTime + "\t" + Hex(r.m_digest) + "\t" +
                            std::to_string(r.m_digest.m_nLines) + "\n");
        // The lines of one script share their key and differ first in the time, so sorting them as
        // text puts the oldest first. Equal lines then stand side by side, and unique drops the
        // doubles a merge left.
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        for (const std::string& line : lines)
            text += line;
    }
    return text;
}

std::string CSiteMemory::FormatPages(const CPages& pages) const
{
    std::string text = std::string(kPagesHeader) + "\n";
    for (const auto& entry : pages) {
        std::vector<CPageBlock> blocks = entry.second;
        // The index is compared as a number, so block 2 comes before block 10, which a sort of the
        // finished lines would turn round. The digest gives a fixed order to several records of
        // one block.
        std::sort(blocks.begin(), blocks.end(), [](const CPageBlock& a, const CPageBlock& b) {
            if (a.strScript != b.strScript)
                return a.strScript < b.strScript;
            if (a.nIndex != b.nIndex)
                return a.nIndex < b.nIndex;
            return Hex(a.record.m_digest) < Hex(b.record.m_digest);
        });
        std::string strLast;
        for (const CPageBlock& b : blocks) {
            std::string line = Escape(entry.first) + "\t" + Escape(b.strScript) + "\t" +
                               std::to_string(b.nIndex) + "\t" + b.record.m_strTime + "\t" +
                               Hex(b.record.m_digest) + "\t" + std::to_string(b.record.m_digest.m_nLines) +
                               "\n";
            if (line != strLast)
                text += line;
            strLast = line;
        }
    }
    return text;
}

BOOL CSiteMemory::WriteFile(const char* name, const std::string& text)
{
    const CString strPath = m_strMemory + name;
    std::string old;
    // An unchanged file is not written, so a run that changes nothing does not touch it. A failed
    // read is no error here: the file may not exist yet, and the write below decides.
    if (ReadWhole(strPath, old) && old == text)
        return TRUE;
    if (!AfxWriteTextFile(strPath, text.data(), text.size(), TEXT_FILE_REPLACE)) {
        m_strError = strPath + ": cannot be written (" + SystemText(GetLastError()) + ")";
        return FALSE;
    }
    return TRUE;
}

BOOL CSiteMemory::Save(const CDigestStore& store, const std::string& strTime, BOOL bForgetUnseen)
{
    try {
        // The changes are made on copies that replace the members only after the files are
        // written. On failure the loaded records and the pages told stay as they were.
        CScripts scripts = m_scripts;
        for (const auto& added : store.Added()) {
            std::vector<CRecord>& list = scripts[ScriptKey(CString(added.first.c_str()))];
            for (const CTextDigest& digest : added.second) {
                // A text written again is taken out of its old place and put at the end with the
                // new time, so each added digest stands once in the list and counts as the newest.
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&](const CRecord& r) { return r.m_digest == digest; }),
                           list.end());
                list.push_back(CRecord{digest, strTime});
            }
            // The list runs from oldest to newest, so cutting at the front drops the oldest: with
            // 16 records and one new text there are 17, and the first goes.
            if (list.size() > kPerScript)
                list.erase(list.begin(), list.end() - kPerScript);
        }
        CPages pages = m_pages;
        for (auto& changed : m_changed) {
            if (changed.second.empty())
                pages.erase(changed.first);
            else
                pages[changed.first] = changed.second;
        }
        // A page stays when the run saw it or told its blocks. This suits only a run that walked
        // the whole site; after a partial one, the pages it did not reach would be forgotten.
        if (bForgetUnseen)
            for (auto it = pages.begin(); it != pages.end();)
                it = m_seen.count(it->first) || m_changed.count(it->first) ? std::next(it) : pages.erase(it);
        const std::string strScripts = FormatScripts(scripts), strPages = FormatPages(pages);
        const std::string strEmptyScripts = std::string(kScriptsHeader) + "\n";
        const std::string strEmptyPages = std::string(kPagesHeader) + "\n";
        struct stat st;
        const BOOL bThere = lstat(m_strMemory.Left(m_strMemory.GetLength() - 1), &st) == 0;
        // Without a folder and with nothing to record, none is made, so a site that has nothing to
        // remember gets no empty memory.
        if (!bThere && strScripts == strEmptyScripts && strPages == strEmptyPages)
            return TRUE;
        const CString strMemory = m_strMemory.Left(m_strMemory.GetLength() - 1);
        if (AfxIsLink(strMemory)) {
            m_strError = strMemory + ": " + ErrnoText(ELOOP);
            return FALSE;
        }
        // EEXIST is accepted because another process may make the folder between the look above
        // and this call.
        if (!bThere && mkdir(strMemory, 0755) != 0 && errno != EEXIST) {
            m_strError = strMemory + ": cannot be made (" + SystemText(AfxErrnoToWin32(errno)) + ")";
            return FALSE;
        }
        // Create mode leaves a file that is already there alone. The result is not looked at,
        // since the memory can be read without the README and a failure here need not stop the
        // records from being saved.
        if (!bThere || access(m_strMemory + "README", F_OK) != 0)
            AfxWriteTextFile(m_strMemory + "README", kReadme, sizeof(kReadme) - 1, TEXT_FILE_CREATE);
        if (!bThere || access(m_strMemory + ".gitattributes", F_OK) != 0)
            AfxWriteTextFile(m_strMemory + ".gitattributes", kAttributes, sizeof(kAttributes) - 1,
                             TEXT_FILE_CREATE);
        // The texts first: a record is never written before the text it names.
        if (!SaveTexts(pages) || !WriteFile(kScriptsFile, strScripts) || !WriteFile(kPagesFile, strPages))
            return FALSE;
        m_scripts.swap(scripts);
        m_pages.swap(pages);
        m_changed.clear();
        return TRUE;
    } catch (...) {
        m_strError = m_strMemory + ": cannot be written (" + SystemText(ERROR_NOT_ENOUGH_MEMORY) + ")";
        return FALSE;
    }
}

namespace {
// A text's file is named by its digest in hex and ".text": the safe save
// makes its temporary name from the last ".", and "*.txt" merges by lines.
const char kTextExtension[] = ".text";

// Takes exactly 64 lower-case hex digits followed by ".text" and nothing more. A copy named
// "<digest>.text.damaged" fails the last comparison, so the clean-up in SaveTexts never removes
// what was kept beside.
bool IsTextName(const char* name)
{
    size_t n = 0;
    for (; name[n] && n < 2 * CSha256::kSize; ++n)
        if (!((name[n] >= '0' && name[n] <= '9') || (name[n] >= 'a' && name[n] <= 'f')))
            return false;
    return n == 2 * CSha256::kSize && std::strcmp(name + n, kTextExtension) == 0;
}

// Whether text is the text whose digest in hex is name: its SHA-256, its
// lines each ended by "\n" (nLines of them, when that is given).
bool IsTextOf(const std::string& text, const std::string& name, long long nLines = -1)
{
    // An empty text is valid and has no lines; any other must end in "\n", so the number of "\n"
    // is the number of lines. Without nLines the digest and the ending alone decide.
    CSha256 sha;
    sha.Add(text.data(), text.size());
    CTextDigest digest;
    return sha.Final(digest.m_bytes) && Hex(digest) == name && (text.empty() || text.back() == '\n') &&
           (nLines < 0 || nLines == (long long)std::count(text.begin(), text.end(), '\n'));
}
} // namespace

BOOL CSiteMemory::SaveTexts(const CPages& pages)
{
    // The digests that the records about to be written name. This set decides both which new texts
    // get a file and which files may go, so it has to be built from the merged pages and not from
    // those loaded.
    std::set<std::string> named;
    for (const auto& page : pages)
        for (const CPageBlock& b : page.second)
            named.insert(Hex(b.record.m_digest));
    const CString strTexts = m_strMemory + kTextsFolder;
    if (AfxIsLink(strTexts)) {
        m_strError = strTexts + ": " + ErrnoText(ELOOP);
        return FALSE;
    }
    m_strTextsKept.Empty();
    // Shared with keep, which copies what stands here and does not read the file itself: each call
    // must follow a ReadWhole of the same path into old.
    std::string old;
    // A file that is not the text its name says (a merge gone wrong, a hand
    // that touched it) is kept beside and named before it is written anew or
    // goes: nothing of it is lost unsaid.
    auto keep = [&](const CString& strPath) {
        CString strName;
        if (!KeepBeside(strPath, old, strName)) {
            m_strError =
                strPath + ": damaged, and cannot be kept beside (" + SystemText(GetLastError()) + ")";
            return false;
        }
        const char* pSep = _mbsrchr(strName, AFX_PATH_SEP);
        m_strTextsKept +=
            (m_strTextsKept.IsEmpty() ? "" : ", ") + CString(pSep ? pSep + 1 : (LPCTSTR)strName);
        return true;
    };
    for (const auto& text : m_newTexts) {
        if (!named.count(text.first))
            continue;
        // Made inside the loop, so the folder appears only when some text has to be written. Later
        // rounds find it there and get EEXIST.
        if (mkdir(strTexts, 0755) != 0 && errno != EEXIST) {
            m_strError = strTexts + ": cannot be made (" + SystemText(AfxErrnoToWin32(errno)) + ")";
            return FALSE;
        }
        const CString strPath = strTexts + AFX_PATH_SEP + text.first.c_str() + kTextExtension;
        const std::string& bytes = *text.second;
        // One text's file is always the same bytes: one that is there stays.
        if (AfxWriteTextFile(strPath, bytes.data(), bytes.size(), TEXT_FILE_CREATE))
            continue;
        // Reached when create mode did not write. Equal bytes need nothing; different bytes under
        // this name are copied beside first, and only then is the file replaced.
        if (GetLastError() == ERROR_FILE_EXISTS && ReadWhole(strPath, old)) {
            if (old == bytes)
                continue;
            if (!keep(strPath))
                return FALSE;
            if (AfxWriteTextFile(strPath, bytes.data(), bytes.size(), TEXT_FILE_REPLACE))
                continue;
        }
        m_strError = strPath + ": cannot be written (" + SystemText(GetLastError()) + ")";
        return FALSE;
    }
    m_newTexts.clear();
    // The files no record names go; nothing else in the folder is touched.
    const int fd = open(strTexts, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return TRUE;
    DIR* pDir = fdopendir(fd);
    if (!pDir) {
        // Needed on this path only: once fdopendir succeeds the descriptor belongs to the stream,
        // and closedir closes it.
        close(fd);
        return TRUE;
    }
    // Names are gathered first and removed after the folder is closed, since removing entries
    // while readdir walks them leaves it open what it returns next.
    std::vector<std::string> stale;
    while (struct dirent* pEntry = readdir(pDir))
        if (IsTextName(pEntry->d_name) && !named.count(std::string(pEntry->d_name, 2 * CSha256::kSize)))
            stale.push_back(std::string(pEntry->d_name, 2 * CSha256::kSize));
    closedir(pDir);
    for (const std::string& name : stale) {
        const CString strPath = strTexts + AFX_PATH_SEP + name.c_str() + kTextExtension;
        if (ReadWhole(strPath, old) && !IsTextOf(old, name) && !keep(strPath))
            return FALSE;
        unlink(strPath);
    }
    return TRUE;
}

// For the folder "site" this gives "site/.mosaiker/texts/", the 64 digits and ".text". It only
// builds the path and does not look whether the file exists.
CString CSiteMemory::TextFile(const CString& strSiteFolder, const CTextDigest& digest)
{
    CString strFolder = strSiteFolder;
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
        strFolder += AFX_PATH_SEP;
    return strFolder + kFolderName + AFX_PATH_SEP + kTextsFolder + AFX_PATH_SEP + Hex(digest).c_str() +
           kTextExtension;
}

// Needs no loaded memory, only the folder. *pDamaged tells two refusals apart: it stays FALSE when
// the text could not be read or a link is in the way, and is TRUE when a file was read but is not
// the text asked for. A text that fails the check is cleared, so the caller does not get its
// bytes.
BOOL CSiteMemory::ReadText(const CString& strSiteFolder, const CTextDigest& digest, std::string& text,
                           BOOL* pDamaged)
{
    text.clear();
    if (pDamaged)
        *pDamaged = FALSE;
    CString strFolder = strSiteFolder;
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
        strFolder += AFX_PATH_SEP;
    const CString strMemory = strFolder + kFolderName;
    const CString strTexts = strMemory + AFX_PATH_SEP + kTextsFolder;
    if (AfxIsLink(strMemory) || AfxIsLink(strTexts))
        return FALSE;
    if (!ReadWhole(strTexts + AFX_PATH_SEP + Hex(digest).c_str() + kTextExtension, text))
        return FALSE;
    // Only the text itself: its lines and its digest are checked.
    if (!IsTextOf(text, Hex(digest), digest.m_nLines)) {
        text.clear();
        if (pDamaged)
            *pDamaged = TRUE;
        return FALSE;
    }
    return TRUE;
}
