/*
 * Finds, reads and writes the settings file at the top of a site. Load works in stages: the text
 * is read whole, CSiteReader::Parse turns it into sections of values with their line numbers, then
 * Load checks ranges, count, paths and marks while it fills a CDataObj of its own. The first
 * failure decides the error text, and the caller's object is assigned only once every stage has
 * passed. Format writes the same keys from a CDataObj, escaped so that a value stays on one line,
 * and Save hands that text to the text file writer.
 */
#include "SiteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Check.h"
#include "DataObj.h"
#include "FileFind.h"
#include "Journal.h"
#include "SiteMemory.h"
#include "TextFile.h"

const char* const CSiteFile::kFileName = "mosaiker.ini";

namespace {
// A site file is a few lines a script: larger is no site file of ours, and
// reading stays short whatever the file holds.
const long long kMaxFileBytes = 16 * 1024 * 1024;
const size_t kMaxLine = 64 * 1024;
// A mark is read into a buffer of this size; a longer value is no mark.
const size_t kMaxMark = 255;
// Bounds the climb in Find, should the folders above never come to the root.
const int kMaxDepth = 256;

// Each value keeps the number of its line, so that a check made long after parsing can still name
// the place. The header's line stands in for a key that is not given.
struct CParsed {
    std::map<std::string, std::pair<std::string, int>> values; // key -> value, line
    int nLine = 0;                                             // of the section's header
};

// Turns a value's escapes into bytes. FALSE for a backslash at the end, an unknown escape or a bad
// \x; out then holds only what came before it.
BOOL Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            return FALSE;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            int v = 0;
            for (int k = 1; k <= 2; ++k) {
                // Past the end of the value c is 0, which is no hex digit, so a cut-off "\x4" is
                // refused below without reading beyond the string.
                const char c = i + (size_t)k < s.size() ? s[i + (size_t)k] : 0;
                const int x = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
                if (x < 0)
                    return FALSE;
                // For "\x41" v goes from 0 to 4, then to 4 * 16 + 1 = 65, the letter A.
                v = v * 16 + x;
            }
            // "\x00" is refused: a NUL would end the value early wherever it is used as a C
            // string.
            if (v == 0)
                return FALSE;
            out += (char)v;
            // Steps over the two digits; the loop's own ++i then moves past the last of them.
            i += 2;
            break;
        }
        default:
            return FALSE;
        }
    }
    return TRUE;
}

std::string Escape(const std::string& s)
{
    std::string out;
    // Taken as unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not below 0x20 and pass
    // through unchanged.
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            // Room enough: the longest result is four characters and the NUL, as "\x1b" is.
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\x%02x", c);
            out += sz;
        } else
            out += (char)c;
    }
    return out;
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Accepts a number in one spelling only: "0" and "12" pass, "", "01" and "1a" do not. Without
// leading zeros two different section names cannot mean the same number, so the check for a
// section given twice covers numbers as well. Nine digits at most keep the value within an int.
BOOL IsIndex(const std::string& s)
{
    if (s.empty() || s.size() > 9 || (s[0] == '0' && s.size() > 1))
        return FALSE;
    for (char c : s)
        if (c < '0' || c > '9')
            return FALSE;
    return TRUE;
}

// Reads the whole file, bounded. FALSE with errno.
bool ReadWhole(const char* path, std::string& text)
{
    return AfxReadTextFile(path, text, kMaxFileBytes, true);
}

// Holds the parsed sections and the error text of one file. Value hands out pointers into
// m_sections, so they live no longer than the reader.
class CSiteReader {
public:
    CSiteReader(const char* path) : m_strPath(path) {}

    BOOL Error(int nLine, const std::string& strText)
    {
        CString strWhere = m_strPath;
        if (nLine > 0) {
            CString strLine;
            strLine.Format(":%d", nLine);
            strWhere += strLine;
        }
        m_strError = strWhere + ": " + strText.c_str();
        return FALSE;
    }

    // Goes through the text once, line by line, with pSection as the section in force. It checks
    // the form, the names and the escapes; ranges and the meaning of values are left to Load. The
    // first damaged line ends it, and sections read up to then stay in m_sections.
    BOOL Parse(const std::string& text)
    {
        size_t at = 0;
        int nLine = 0;
        CParsed* pSection = nullptr;
        std::string strSection;
        // A UTF-8 byte order mark is skipped, or the first line would begin with three bytes that
        // belong to no section or comment.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            at = 3;
        while (at < text.size()) {
            const size_t nl = text.find('\n', at);
            std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            // A last line without a newline moves at to the end of the text, which ends the loop
            // after that line.
            at = nl == std::string::npos ? text.size() : nl + 1;
            ++nLine;
            if (line.size() > kMaxLine)
                return Error(nLine, "line too long to be a setting");
            // Files with CR LF line ends read the same as those with LF alone.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find('\0') != std::string::npos)
                return Error(nLine, "holds a NUL byte: this is no site file");
            // Used only to tell what kind of line this is. A setting is cut from line itself, so
            // blanks at the end of its value are kept.
            const std::string trimmed = Trim(line);
            if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
                continue;
            if (trimmed[0] == '[') {
                if (trimmed.back() != ']')
                    return Error(nLine, "a section's name must end in \"]\"");
                // At least two characters are here: a lone "[" has failed the test for a closing
                // "]" above.
                strSection = Trim(trimmed.substr(1, trimmed.size() - 2));
                const BOOL bIndex = IsIndex(strSection);
                if (strSection != "Folders" && strSection != "Settings" && !bIndex)
                    return Error(nLine, "unknown section [" + strSection +
                                            "]: a site file has [Folders], [Settings] and one [0], [1], ... "
                                            "per script");
                if (m_sections.count(strSection))
                    return Error(nLine, "section [" + strSection + "] is given twice");
                if (bIndex && ++m_nScripts > CSiteFile::kMaxScripts)
                    return Error(nLine, "more than " + std::to_string(CSiteFile::kMaxScripts) + " scripts");
                // A std::map does not move its elements when others are added, so this pointer,
                // and those Load takes later, stay valid.
                pSection = &m_sections[strSection];
                pSection->nLine = nLine;
                continue;
            }
            // The first "=" divides the line, so a value may hold more of them: "BeginMark=<a
            // b=1>" gives the value "<a b=1>".
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                return Error(nLine, "not a setting (key=value), a section ([name]) or a comment");
            if (!pSection)
                return Error(nLine, "a setting before any section");
            const std::string strKey = Trim(line.substr(0, eq));
            static const std::set<std::string> kFolders = {"Data", "IncludeSubfolders", "Count"};
            static const std::set<std::string> kSettings = {"KeepLineEnds", "KeepRuns", "FollowLinksOut"};
            static const std::set<std::string> kEntry = {"Name", "Path", "BeginMark", "EndMark"};
            // The section's name was checked at its header, so whatever is neither of the two
            // names is a script's number.
            const std::set<std::string>& keys = strSection == "Folders"    ? kFolders
                                                : strSection == "Settings" ? kSettings
                                                                           : kEntry;
            // Tested before the general check, which would refuse it too but only as an unknown
            // key.
            if (strKey == "Source" && strSection == "Folders")
                return Error(nLine, "Source is not a site's setting: its source folder is the folder of its "
                                    "site file");
            if (!keys.count(strKey))
                return Error(nLine, "unknown key \"" + strKey + "\" in [" + strSection + "]");
            if (pSection->values.count(strKey))
                return Error(nLine, strKey + " is given twice in [" + strSection + "]");
            std::string value;
            // When nothing but blanks follows the "=", this starts at the end of the line and
            // gives an empty value, which is allowed here and counts as given.
            const std::string raw = line.substr(line.find_first_not_of(" \t", eq + 1) == std::string::npos
                                                    ? line.size()
                                                    : line.find_first_not_of(" \t", eq + 1));
            if (!Unescape(raw, value))
                return Error(nLine, strKey + " holds a backslash that begins no escape of a site file (a "
                                             "backslash itself is written as two)");
            pSection->values[strKey] = std::make_pair(value, nLine);
        }
        return TRUE;
    }

    // The value of a key of a section, or null.
    const std::pair<std::string, int>* Value(const std::string& strSection, const std::string& strKey) const
    {
        auto s = m_sections.find(strSection);
        if (s == m_sections.end())
            return nullptr;
        auto v = s->second.values.find(strKey);
        return v == s->second.values.end() ? nullptr : &v->second;
    }

    // A key that is not given is no error: n keeps the default the caller put in it. Only digits
    // pass, so an empty value, "-1" and "+1" are refused. n is written only on success.
    BOOL Number(const std::string& strSection, const std::string& strKey, int nLow, int nHigh, int& n)
    {
        const auto* p = Value(strSection, strKey);
        if (!p)
            return TRUE;
        const std::string& s = p->first;
        BOOL bOk = !s.empty() && s.size() <= 9;
        long long v = 0;
        for (char c : s) {
            bOk = bOk && c >= '0' && c <= '9';
            v = v * 10 + (c - '0');
        }
        if (!bOk || v < nLow || v > nHigh)
            return Error(p->second, strKey + " must be a whole number from " + std::to_string(nLow) + " to " +
                                        std::to_string(nHigh) + ", not \"" + s + "\"");
        n = (int)v;
        return TRUE;
    }

    // As the caller gave it, since it begins each error text.
    CString m_strPath;
    CString m_strError;
    std::map<std::string, CParsed> m_sections;
    // Counts the numbered sections only, for the limit in Parse.
    int m_nScripts = 0;
};
} // namespace

CString CSiteFile::FolderOf(const char* path)
{
    // For "site/mosaiker.ini" the separator is at 4, so the first 5 characters, "site/", are the
    // folder.
    const char* pSep = _mbsrchr(path, AFX_PATH_SEP);
    return pSep ? CString(path, (int)(pSep - path) + 1) : CString("./");
}

// Tries "./", "../", "../../" and so on, each with the file's name added, and stops at the first
// hit. rPath is empty when nothing is found.
BOOL CSiteFile::Find(CString& rPath)
{
    rPath.Empty();
    CString strUp = "./";
    CString strSeen;
    for (int nDepth = 0; nDepth < kMaxDepth; ++nDepth) {
        const CString strCandidate = strUp + kFileName;
        struct stat st;
        // stat follows links, so a link to a file counts as found; a folder of that name does not,
        // and the climb goes on.
        if (stat(strCandidate, &st) == 0 && !S_ISDIR(st.st_mode)) {
            rPath = strCandidate;
            return TRUE;
        }
        // The root is its own parent: the look ends there.
        CString strReal;
        // Comes after the look into the folder itself, so a site file in the root is still found.
        // A folder with the same real path as the last one means that ".." leads no higher.
        if (!AfxGetRealPath(strUp, strReal) || strReal == strSeen || strReal == "/")
            return FALSE;
        strSeen = strReal;
        strUp = nDepth == 0 ? CString("../") : strUp + "../";
    }
    return FALSE;
}

// Everything is gathered in site and copied to data in the last steps, which is what leaves data
// as it was on failure. bOk carries the result from stage to stage, and each stage is skipped once
// it is FALSE, so the first error text is not overwritten by a later one.
BOOL CSiteFile::Load(const char* path, CDataObj& data, CString& strError)
{
    CSiteReader reader(path);
    std::string text;
    if (!ReadWhole(path, text)) {
        // Kept at once, since the calls that build the error text may change errno.
        const int err = errno;
        reader.Error(0, err == EFBIG ? std::string("too large to be a site file")
                                     : "cannot be read (" + SystemText(AfxErrnoToWin32(err)).str() + ")");
        strError = reader.m_strError;
        return FALSE;
    }
    BOOL bOk = FALSE;
    // An exception from the parser, as when memory runs out, becomes an ordinary error text and
    // does not leave Load.
    try {
        bOk = reader.Parse(text);
    } catch (...) {
        reader.Error(0, "cannot be read (" + SystemText(ERROR_NOT_ENOUGH_MEMORY).str() + ")");
    }
    CDataObj site;
    site.m_strFolder = FolderOf(path);
    site.m_strSite = path;
    site.m_strExtensions = "html,htm,asp";
    // What a file that leaves these keys out gets. Number changes a variable only when its key is
    // there.
    int nSubfolders = 1, nKeepLineEnds = 1, nFollow = 0, nKeepRuns = CDataObj::kDefaultKeepRuns;
    bOk = bOk && reader.Number("Folders", "IncludeSubfolders", 0, 1, nSubfolders) &&
          reader.Number("Settings", "KeepLineEnds", 0, 1, nKeepLineEnds) &&
          reader.Number("Settings", "FollowLinksOut", 0, 1, nFollow) &&
          reader.Number("Settings", "KeepRuns", 0, (int)CJournal::kMaxKeepRuns, nKeepRuns);
    // A given but empty Data replaces the default extensions; only a missing key keeps them.
    if (const auto* p = reader.Value("Folders", "Data"))
        site.m_strExtensions = p->first.c_str();
    site.m_bIncludeSubfolders = nSubfolders;
    site.m_bKeepLineEnds = nKeepLineEnds;
    site.m_bFollowLinksOut = nFollow;
    site.m_nKeepRuns = nKeepRuns;

    // The entries in the order of their numbers.
    std::vector<std::pair<long long, const CParsed*>> entries;
    for (const auto& section : reader.m_sections)
        if (IsIndex(section.first))
            entries.emplace_back(std::stoll(section.first), &section.second);
    // The map orders its keys as text, with "10" before "2"; sorting by value puts 2 first. Gaps
    // are allowed: sections 0, 5 and 10 give three scripts in that order.
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<long long, const CParsed*>& a,
                 const std::pair<long long, const CParsed*>& b) { return a.first < b.first; });
    if (bOk) {
        // Count may be left out. When given it must match the numbered sections, so a file that
        // lost a script's section, say in a merge, is refused: Count=3 with two sections is an
        // error.
        if (const auto* p = reader.Value("Folders", "Count")) {
            int nCount = -1;
            bOk = reader.Number("Folders", "Count", 0, kMaxScripts, nCount);
            if (bOk && nCount != (int)entries.size())
                bOk =
                    reader.Error(p->second, "Count says " + std::to_string(nCount) +
                                                " scripts, the file holds " + std::to_string(entries.size()));
        }
    }
    // Two forms of the site's folder: this one is compared with paths as they are written,
    // strRealRoot with paths whose links have been followed.
    const CString strRoot = AfxSiteFullPath(site.m_strFolder);
    CString strRealRoot;
    if (AfxGetRealPath(site.m_strFolder, strRealRoot) && strRealRoot.Right(1) != "/")
        strRealRoot += "/";
    for (size_t i = 0; bOk && i < entries.size(); ++i) {
        const CParsed& entry = *entries[i].second;
        auto value = [&](const char* key) {
            auto it = entry.values.find(key);
            return it == entry.values.end() ? std::string() : it->second.first;
        };
        // The line to name in an error: the key's own, or the section's header when the key is not
        // given.
        auto line = [&](const char* key) {
            auto it = entry.values.find(key);
            return it == entry.values.end() ? entry.nLine : it->second.second;
        };
        const std::string strName = value("Name");
        // A Name with a slash or one that means a folder would lead away from the folder Path
        // gives.
        if (strName.empty() || strName == "." || strName == ".." || strName.find('/') != std::string::npos) {
            bOk = reader.Error(line("Name"), "a script's Name must be a file name (Path holds its folder)");
            break;
        }
        std::string strPath = value("Path");
        if (!strPath.empty() && strPath.back() != '/')
            strPath += '/';
        // With the site file at "../mosaiker.ini" and the Name menu.js, Path "js" gives
        // "../js/menu.js", an empty Path "../menu.js", and "/lib" gives "/lib/menu.js", whatever
        // the site's folder.
        const CString strFolder = strPath.empty()     ? site.m_strFolder
                                  : strPath[0] == '/' ? CString(strPath.c_str())
                                                      : site.m_strFolder + strPath.c_str();
        const CString strFile = strFolder + strName.c_str();
        if (strFile.GetLength() >= MAX_PATH) {
            bOk = reader.Error(line("Path"), "the script's path is too long");
            break;
        }
        // A script outside the site is one whose path says so; one whose
        // path stays inside but whose link leads out is refused, unless the
        // site follows links out.
        CString strReal;
        // Refused only when the written path is inside the site and the real one is not. A Path
        // such as "../shared" is outside as written and passes; "js" that links to a folder
        // elsewhere does not.
        if (!nFollow && AfxSiteIsInside(AfxSiteFullPath(strFile), strRoot) && !strRealRoot.IsEmpty() &&
            AfxGetRealPath(strFile, strReal) && !AfxSiteIsInside(strReal, strRealRoot)) {
            bOk = reader.Error(line("Name"), "script " + strName +
                                                 " leads outside the site through a link (FollowLinksOut=1 "
                                                 "allows it)");
            break;
        }
        const std::string strBegin = value("BeginMark"), strEnd = value("EndMark");
        if (strBegin.size() > kMaxMark || strEnd.size() > kMaxMark) {
            // Names the line of the mark that is too long, BeginMark's when both are.
            bOk = reader.Error(line(strBegin.size() > kMaxMark ? "BeginMark" : "EndMark"),
                               "a mark that long is no mark");
            break;
        }
        CSctipt script(strName.c_str(), strBegin.c_str(), strEnd.c_str(), strFolder);
        if (strBegin.empty() != strEnd.empty()) {
            bOk = reader.Error(entry.nLine, "a script has both marks (BeginMark and EndMark) or neither");
            break;
        }
        // Marks given in the site file are taken as they are, without a look at the script. With
        // neither given ReadScriptEntry has to find them in the script file, so loading then
        // depends on that file being there to read.
        if (strBegin.empty() && !site.ReadScriptEntry(strFile, script)) {
            bOk = reader.Error(entry.nLine,
                               "script " + strFile.str() +
                                   " gives no begin and end mark (two lines that start with \"<\"), "
                                   "and the site file names none");
            break;
        }
        site.m_scripts.Add(script);
    }
    if (!bOk) {
        strError = reader.m_strError;
        return FALSE;
    }
    // Set from the list that was built, so it is right for a file without Count too.
    site.m_nCount = site.m_scripts.GetSize();
    data = site;
    data.m_nKeepRuns = site.m_nKeepRuns;
    return TRUE;
}

// Only makes the text and touches no file. The order of keys is fixed, so the same settings give
// the same text.
CString CSiteFile::Format(const char* path, const CDataObj& data)
{
    const CString strRoot = AfxSiteFullPath(FolderOf(path));
    std::string text = "; Mosaiker's settings of this site: its pages are those of this folder.\n"
                       "[Folders]\n";
    text += "Data=" + Escape(data.m_strExtensions.str()) + "\n";
    text += "IncludeSubfolders=" + std::to_string(data.m_bIncludeSubfolders ? 1 : 0) + "\n";
    // Taken from the same list that is numbered below, 0 up to Count - 1, so Load's check of Count
    // holds for what is written here.
    text += "Count=" + std::to_string(data.m_scripts.GetSize()) + "\n";
    text += "\n[Settings]\n";
    text += "KeepLineEnds=" + std::to_string(data.m_bKeepLineEnds ? 1 : 0) + "\n";
    text += "KeepRuns=" + std::to_string(data.m_nKeepRuns) + "\n";
    text += "FollowLinksOut=" + std::to_string(data.m_bFollowLinksOut ? 1 : 0) + "\n";
    for (int i = 0; i < data.m_scripts.GetSize(); ++i) {
        const CSctipt& script = data.m_scripts.GetAt(i);
        // An entry without a folder is taken as lying in the working folder, not in the site's.
        CString strFolder = script.m_strPath.IsEmpty() ? CString("./") : script.m_strPath;
        CString strRel = AfxSiteRelative(AfxSiteFullPath(strFolder), strRoot);
        // Ends a folder in its separator, as Load would: a script in the site's js folder gets
        // "Path=js/". An empty path is left so, since "/" would be read back as the root.
        if (!strRel.IsEmpty() && strRel.Right(1) != "/")
            strRel += "/";
        text += "\n[" + std::to_string(i) + "]\n";
        text += "Name=" + Escape(script.m_strName.str()) + "\n";
        text += "Path=" + Escape(strRel.str()) + "\n";
        text += "BeginMark=" + Escape(script.m_strBeginMark.str()) + "\n";
        text += "EndMark=" + Escape(script.m_strEndMark.str()) + "\n";
    }
    return CString(text.c_str());
}

BOOL CSiteFile::Save(const char* path, const CDataObj& data, BOOL bCreate, CString& strError)
{
    const CString strText = Format(path, data);
    // Create and replace are the writer's two modes: with bCreate a file already there makes it
    // fail, and the first text below is given.
    if (AfxWriteTextFile(path, strText, (size_t)strText.GetLength(),
                         bCreate ? TEXT_FILE_CREATE : TEXT_FILE_REPLACE))
        return TRUE;
    // Read before any other call, since building the strings below could change the last error.
    const DWORD dwError = GetLastError();
    if (dwError == ERROR_FILE_EXISTS)
        strError = CString(path) + ": there is a site file already: it is not written over";
    else if (dwError == ERROR_CANT_RESOLVE_FILENAME)
        strError = CString(path) + ": is a link: a site file is never written through one";
    else
        strError = CString(path) + ": cannot be written (" + SystemText(dwError) + ")";
    return FALSE;
}
