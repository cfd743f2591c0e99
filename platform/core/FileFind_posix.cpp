/*
 * Answers Windows-style folder searches, attribute queries and path queries with POSIX calls. A
 * search reads every matching name when it starts: FindIn gathers and sorts them into a FindState,
 * whose address becomes the handle, and reports the first. Each later step looks at one more name
 * through the folder descriptor kept in that state, so the names are a snapshot while the
 * attributes are those of the moment. The state lives until FindClose, and the set of live states
 * is checked before a handle is used. The queries by path keep no state, but build attributes and
 * times with the same helpers as the listing.
 */
#include "FileFind.h"
#include "Posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Error.h"
#include "FolderRef.h"

namespace {
struct FindState {
    // Runs from FindClose and also when FindIn gives up early, so a descriptor the state has taken
    // is closed on either way out.
    ~FindState()
    {
        if (dirfd >= 0)
            close(dirfd);
    }
    int dirfd = -1;     // the listed folder, which its entries are looked at through
    std::string folder; // with its trailing separator, "" for the current folder
    std::vector<std::string> names;
    std::set<std::string> links; // the names that are symbolic links
    // With a light listing, the names the folder lists as regular files,
    // which are told without a look at each.
    bool light = false;
    // Filled only for a light listing, and only from entries whose type the folder itself reports.
    std::set<std::string> regular;
    // Index in names of the entry to report next; equal to names.size() once the listing is used
    // up.
    size_t next = 0;
    // The listed folder's real path and every folder above it, as (device, inode).
    std::set<std::pair<dev_t, ino_t>> ancestors;
};

// Handles are looked up here by address alone, before anything behind the pointer is read.
std::set<FindState*> g_finds; // live handles, so a stale one is refused

// "*" and "?" as in a Windows search pattern; every other byte stands for itself.
bool MatchWild(const char* pat, const char* name)
{
    // The place just after the last "*" seen, and where in the name the text after that star is
    // being tried. Only the last star has to be remembered, since an earlier one never needs to
    // take more.
    const char* starPat = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pat == '*') {
            starPat = ++pat;
            starName = name;
        } else if (*pat == '?' || *pat == *name) {
            ++pat;
            ++name;
        } else if (starPat) {
            // Mismatch after a star: let the star take one more byte and try again. With "*ab" and
            // "aab", "a" matches, "b" fails against the second "a", so the star takes the first
            // "a" and "ab" then matches the rest.
            pat = starPat;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; stars left in the pattern match nothing, while any other byte left
    // means no match.
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

// As on Windows, a trailing ".*" also matches a name without an extension,
// so "*.*" lists every entry.
bool MatchPattern(const std::string& pat, const char* name)
{
    if (MatchWild(pat.c_str(), name))
        return true;
    size_t n = pat.size();
    // "*.*" fails on "README" above for want of a dot, so it is cut to "*" here, which matches. A
    // name that has a dot must match the full pattern.
    return n >= 2 && pat.compare(n - 2, 2, ".*") == 0 && !std::strchr(name, '.') &&
           MatchWild(pat.substr(0, n - 2).c_str(), name);
}

bool IsDotOrDotDot(const char* name)
{
    // Each byte is looked at only when the one before it was a dot, so nothing past the terminator
    // is read, even for an empty name.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool AfxIsReadOnlyAt(int dirfd, const char* name, const struct stat& st)
{
    // The owner's write bit is tested first because an access check alone would call a file with
    // mode 0444 writable for root.
    if (!(st.st_mode & S_IWUSR))
        return true;
    // The process never changes its user, so one look serves every file.
    static const uid_t euid = geteuid();
    // The owner of a file with the bit set needs no further system call. For others AT_EACCESS
    // asks with the effective user, the one that opening the file would use.
    return st.st_uid != euid && faccessat(dirfd, name, W_OK, AT_EACCESS) != 0;
}

bool AfxIsReadOnlyFile(const char* path, const struct stat& st)
{
    return AfxIsReadOnlyAt(AT_FDCWD, path, st);
}

namespace {
// name: the entry's own name, for the hidden bit; at: how to reach it from dirfd.
DWORD AttributesOf(int dirfd, const char* at, const char* name, const struct stat& st)
{
    // "." and ".." begin with a dot but are not hidden entries.
    bool hidden = name[0] == '.' && !IsDotOrDotDot(name);
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0);
    if (!S_ISREG(st.st_mode))
        return FILE_ATTRIBUTE_SYSTEM;
    DWORD attr = FILE_ATTRIBUTE_ARCHIVE;
    // The access check needs the path that reaches the file from dirfd, which for a query by path
    // is longer than the name used for the hidden bit.
    if (AfxIsReadOnlyAt(dirfd, at, st))
        attr |= FILE_ATTRIBUTE_READONLY;
    if (hidden)
        attr |= FILE_ATTRIBUTE_HIDDEN;
    return attr;
}

FILETIME ToFileTime(const struct timespec& ts)
{
    // 100-nanosecond intervals since 1601-01-01.
    const int64_t kEpochDelta = 11644473600LL;
    // One second and 500 nanoseconds after 1970 gives 11644473601 seconds, then 116444736010000000
    // + 5 intervals. A time before 1601 would be negative and becomes 0.
    int64_t sec = (int64_t)ts.tv_sec + kEpochDelta;
    uint64_t t = sec < 0 ? 0 : (uint64_t)sec * 10000000ULL + (uint64_t)ts.tv_nsec / 100;
    return FILETIME{(DWORD)(t & 0xFFFFFFFFu), (DWORD)(t >> 32)};
}

// The name of the last component of a path, also in "folder/".
std::string LastComponent(const char* path)
{
    std::string name(path);
    // "docs/.old/" loses its last separator here and gives ".old" below. The root keeps its single
    // slash in this loop and ends as an empty name, which is not hidden.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return name;
}

void FillFindData(const FindState& s, const std::string& name, LPWIN32_FIND_DATA pData)
{
    // The early returns below leave the remaining fields at zero, and the copy of the name relies
    // on the last byte being zero when a name is cut.
    std::memset(pData, 0, sizeof(*pData));
    std::strncpy(pData->cFileName, name.c_str(), MAX_PATH - 1);
    // The light way out makes no system call for the entry, so size, times, identity, link count
    // and the read-only bit are not filled in; callers that need them must use a full listing.
    if (s.light && s.regular.count(name)) {
        pData->dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE | (name[0] == '.' ? FILE_ATTRIBUTE_HIDDEN : 0);
        return;
    }
    struct stat st;
    // Flags of 0 follow a link. A failure marks this one entry and the listing goes on.
    if (fstatat(s.dirfd, name.c_str(), &st, 0) != 0) {
        // A dangling link, or an entry gone since the folder was read.
        pData->dwFileAttributes = INVALID_FILE_ATTRIBUTES;
        return;
    }
    // Keeps a recursive walk from going round in circles: in /a/b, a link to /a is found among the
    // ancestors and reported without the directory bit. "." and ".." are ancestors by nature and
    // keep their normal attributes.
    if (!IsDotOrDotDot(name.c_str()) && s.ancestors.count({st.st_dev, st.st_ino})) {
        pData->dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
        return;
    }
    pData->dwFileAttributes = AttributesOf(s.dirfd, name.c_str(), name.c_str(), st);
    pData->afxId.volume = (uint64_t)st.st_dev;
    pData->afxId.index = (uint64_t)st.st_ino;
    pData->afxLink = s.links.count(name) ? TRUE : FALSE;
    pData->afxNames = (DWORD)st.st_nlink;
    pData->ftCreationTime = ToFileTime(st.st_ctim);
    pData->ftLastAccessTime = ToFileTime(st.st_atim);
    pData->ftLastWriteTime = ToFileTime(st.st_mtim);
    // Other kinds of entry keep the size of 0 set above.
    if (S_ISREG(st.st_mode)) {
        uint64_t size = (uint64_t)st.st_size;
        pData->nFileSizeHigh = (DWORD)(size >> 32);
        pData->nFileSizeLow = (DWORD)(size & 0xFFFFFFFFu);
    }
}

// The folder's real path from its descriptor where /proc tells it, so that
// a path changed since it was opened does not count.
void CollectAncestors(const char* folder, FindState* s)
{
    char szProc[64];
    std::snprintf(szProc, sizeof szProc, "/proc/self/fd/%d", s->dirfd);
    char* real = realpath(szProc, nullptr);
    // Without a usable /proc the path as given is resolved instead, and failing that it is used
    // unresolved.
    if (!real)
        real = realpath(folder, nullptr);
    std::string path = real ? real : folder;
    std::free(real);
    struct stat st;
    for (;;) {
        // "/a/b" is looked up as "/a/b", "/a" and then the empty string, which stands for "/" and
        // ends the loop. A folder that cannot be looked up is left out of the set.
        if (stat(path.empty() ? "/" : path.c_str(), &st) == 0)
            s->ancestors.insert({st.st_dev, st.st_ino});
        size_t slash = path.rfind('/');
        if (path.empty() || slash == std::string::npos)
            break;
        path.resize(slash);
    }
}
} // namespace

namespace {
HANDLE FindIn(int dirfd, const std::string& folder, const std::string& pattern,
              LPWIN32_FIND_DATA lpFindFileData, bool bLight = false);

HANDLE FindFirst(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (std::strlen(lpFileName) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    const char* slash = std::strrchr(lpFileName, '/');
    std::string folder = slash ? std::string(lpFileName, (size_t)(slash - lpFileName) + 1) : std::string();
    std::string pattern = slash ? slash + 1 : lpFileName;
    const char* dirPath = folder.empty() ? "." : folder.c_str();
    int dirfd = open(dirPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
        // A missing folder gets its own code, since ERROR_FILE_NOT_FOUND is what FindIn sets when
        // the folder exists but nothing matches.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : AfxErrnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    return FindIn(dirfd, folder, pattern, lpFindFileData);
}

// Lists the open folder dirfd, which the handle then owns (closed on failure).
HANDLE FindIn(int dirfd, const std::string& folder, const std::string& pattern,
              LPWIN32_FIND_DATA lpFindFileData, bool bLight)
{
    std::unique_ptr<FindState> s(new FindState);
    s->light = bLight;
    s->dirfd = dirfd;
    s->folder = folder;
    const char* dirPath = folder.empty() ? "." : folder.c_str();
    // closedir closes the descriptor its stream was made from, so the names are read through a
    // duplicate and dirfd stays open for looking at the entries later.
    const int listfd = dup(dirfd);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(listfd >= 0 ? fdopendir(listfd) : nullptr, closedir);
    if (!dir) {
        // The error is recorded before close, which could change errno.
        SetLastError(AfxErrnoToWin32(errno));
        if (listfd >= 0)
            close(listfd);
        return INVALID_HANDLE_VALUE;
    }
    // "." and ".." come first even where the folder does not list them.
    for (const char* dot : {".", ".."})
        if (MatchPattern(pattern, dot))
            s->names.push_back(dot);
    // Entries before this index stay out of the sort, so the dots keep their place in front.
    const size_t nDots = s->names.size();
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared before each
        // call, tells them apart. A failure drops the whole listing rather than pass off a part as
        // complete.
        errno = 0;
        struct dirent* e = readdir(dir.get());
        if (!e) {
            if (errno) {
                SetLastError(AfxErrnoToWin32(errno));
                return INVALID_HANDLE_VALUE;
            }
            break;
        }
        if (!IsDotOrDotDot(e->d_name) && MatchPattern(pattern, e->d_name)) {
            s->names.push_back(e->d_name);
            struct stat lst;
            // Some file systems do not report entry types; only for those is a look at the entry
            // itself needed here.
            if (e->d_type == DT_LNK ||
                (e->d_type == DT_UNKNOWN && fstatat(dirfd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(lst.st_mode)))
                s->links.insert(e->d_name);
            else if (s->light && e->d_type == DT_REG)
                s->regular.insert(e->d_name);
        }
    }
    // The stream is no longer needed, and its duplicate descriptor closes with it.
    dir.reset();
    if (s->names.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(s->names.begin() + (long)nDots, s->names.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    // Must come before the first FillFindData, which consults the ancestors.
    CollectAncestors(dirPath, s.get());
    FillFindData(*s, s->names[s->next++], lpFindFileData);
    // Inserting may throw, so the state is released from its owner only afterwards; until then an
    // exception frees it and closes the folder.
    g_finds.insert(s.get());
    return s.release();
}
} // namespace

HANDLE AfxFindFirstIn(const CFolderRef& folder, LPWIN32_FIND_DATA lpFindFileData, BOOL bLight)
{
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    try {
        // The search gets a descriptor of its own, so FindClose never closes the one that folder
        // holds.
        int dirfd = fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
        if (dirfd < 0) {
            SetLastError(AfxErrnoToWin32(errno));
            return INVALID_HANDLE_VALUE;
        }
        return FindIn(dirfd, folder.Path().str(), "*", lpFindFileData, bLight != FALSE);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

HANDLE FindFirstFile(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    // A huge folder may exhaust memory; that must not leave the layer as an exception.
    try {
        return FindFirst(lpFileName, lpFindFileData);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData)
{
    FindState* s = static_cast<FindState*>(hFindFile);
    if (!g_finds.count(s)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The state is left as it is, so further calls fail the same way until FindClose.
    if (s->next >= s->names.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillFindData(*s, s->names[s->next++], lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    FindState* s = static_cast<FindState*>(hFindFile);
    // Erasing is also the check: a handle closed before, or INVALID_HANDLE_VALUE, is not in the
    // set and is not deleted.
    if (!g_finds.erase(s)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete s;
    return TRUE;
}

DWORD GetFileAttributes(LPCTSTR lpFileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // On failure the last error set by GetFileAttributesEx is left for the caller.
    return GetFileAttributesEx(lpFileName, GetFileExInfoStandard, &data) ? data.dwFileAttributes
                                                                         : INVALID_FILE_ATTRIBUTES;
}

BOOL GetFileAttributesEx(LPCTSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    if (!lpFileName || !*lpFileName || fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (stat(lpFileName, &st) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, lpFileName));
        return FALSE;
    }
    auto* pData = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    std::memset(pData, 0, sizeof(*pData));
    // The hidden bit is judged by the last component, while the access check takes the whole path.
    pData->dwFileAttributes = AttributesOf(AT_FDCWD, lpFileName, LastComponent(lpFileName).c_str(), st);
    pData->ftCreationTime = ToFileTime(st.st_ctim);
    pData->ftLastAccessTime = ToFileTime(st.st_atim);
    pData->ftLastWriteTime = ToFileTime(st.st_mtim);
    if (S_ISREG(st.st_mode)) {
        uint64_t size = (uint64_t)st.st_size;
        pData->nFileSizeHigh = (DWORD)(size >> 32);
        pData->nFileSizeLow = (DWORD)(size & 0xFFFFFFFFu);
    }
    return TRUE;
}

BOOL AfxGetRealPath(LPCTSTR lpszPath, CString& rRealPath)
{
    // Given a null buffer, realpath allocates the result, which must be freed here; rRealPath is
    // untouched on failure.
    char* real = realpath(lpszPath, nullptr);
    if (!real) {
        SetLastError(AfxPathErrnoToWin32(errno, lpszPath));
        return FALSE;
    }
    rRealPath = real;
    std::free(real);
    return TRUE;
}

BOOL AfxGetFileId(LPCTSTR lpszPath, AFX_FILE_ID* pId)
{
    if (!lpszPath || !*lpszPath || !pId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (stat(lpszPath, &st) != 0) {
        SetLastError(AfxPathErrnoToWin32(errno, lpszPath));
        return FALSE;
    }
    pId->volume = (uint64_t)st.st_dev;
    pId->index = (uint64_t)st.st_ino;
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPTSTR lpBuffer)
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        SetLastError(AfxErrnoToWin32(errno));
        return 0;
    }
    size_t len = std::strlen(cwd);
    DWORD dwResult;
    // For "/srv" a buffer of 4 returns 5, the size with terminator, and a buffer of 5 returns 4,
    // the length. A result below nBufferLength therefore means the path was copied.
    if (!lpBuffer || len + 1 > nBufferLength) {
        dwResult = (DWORD)(len + 1);
    } else {
        std::memcpy(lpBuffer, cwd, len + 1);
        dwResult = (DWORD)len;
    }
    std::free(cwd);
    return dwResult;
}

BOOL SetCurrentDirectory(LPCTSTR lpPathName)
{
    if (!lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (chdir(lpPathName) != 0) {
        // A path that exists but is not a folder is told apart from one that is missing.
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : AfxPathErrnoToWin32(errno, lpPathName));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathName(LPCTSTR lpFileName, DWORD nBufferLength, LPTSTR lpBuffer, LPTSTR* lpFilePart)
{
    // Cleared before the checks, so no failure or short buffer leaves a stale pointer with the
    // caller.
    if (lpFilePart)
        *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path;
    if (lpFileName[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) {
            SetLastError(AfxErrnoToWin32(errno));
            return 0;
        }
        path = cwd;
        std::free(cwd);
        path += '/';
    }
    path += lpFileName;
    // Components as text: "." goes, ".." takes the one before it (never above the root).
    std::vector<std::string> parts;
    size_t at = 0;
    // The bound includes path.size() so that a path ending in "/" yields one last empty part,
    // which is skipped; at then passes the size and the loop ends.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(at, slash - at);
        // With "/a/b" as the current directory, "../c/./d" drops "b" and gives "/a/c/d". At the
        // root there is nothing to drop, so "/.." stays "/".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    // Adds the root's only slash, or puts back the trailing separator that splitting lost.
    if (full.empty() || path.back() == '/')
        full += '/';
    if (!lpBuffer || full.size() + 1 > nBufferLength)
        return (DWORD)(full.size() + 1);
    std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
    // A result ending in a separator has no last component, so the pointer stays null.
    if (lpFilePart && full.back() != '/')
        *lpFilePart = lpBuffer + full.rfind('/') + 1;
    return (DWORD)full.size();
}
