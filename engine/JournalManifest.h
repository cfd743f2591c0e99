// The text of a run's manifest in the journal, line by line: the lines the
// run's writer (CJournalRun) appends, and their parsers for the store
// (CJournal) and Undo. A text is told apart, here as in the whole journal,
// by its size and SHA-256.
//
// The manifest is text with LF line ends:
//   Mosaiker journal 1
//   started <seconds since 1970>
//   folder <the source folder as walked, absolute>
//   options sums [follow-links-out]
//   real <the folder's real path, links resolved>   (where it is another)
//   sum <SHA-256>
//   page <kept> <mode> <old size> <old SHA-256> <new size> <new SHA-256> <path>
//   ...
//   sum <SHA-256>
//   page ...
//   sum <SHA-256>
//   closed <seconds since 1970> <pages>
// <kept> is the kept file's number, <mode> the page's permission bits in
// octal, the digests 64 lower-case hex digits, <path> the file replaced
// (absolute, links resolved); in the folder and the path a backslash, a CR
// and a LF are written as "\\", "\r" and "\n". The first four lines and each
// batch's page lines are followed by a "sum" line, the SHA-256 of every
// byte of the manifest since the last "sum" line (or its start), so that a
// line damaged since is told from one the writer wrote. "follow-links-out":
// the run followed links out of its folder, so its pages may lie outside
// it; "real": where the folder was on the disk, whose pages reached through
// links are recorded there. A manifest without an "options" line (of a run
// written before there were sums) has neither sums nor "real".
#pragma once

#include <cstddef>
#include <string>

#include "Afx.h"
#include "Digest.h"

// The manifest's name in a run's folder, and its first line.
extern const char kManifestName[];
extern const char kManifestHeader[];

// The longest path the journal records, in bytes: the system's PATH_MAX.
// A page's path is recorded absolute, so it may be longer than the path it
// was walked and saved by, which MAX_PATH bounds.
enum { kMaxJournalPath = 4096 };

// A page as its run's manifest records it.
struct CJournalPage {
    CString m_strPath; // the file replaced
    int m_nKept = 0;   // the kept file of its old text, in the run's folder
    DWORD m_dwMode = 0;
    long long m_nOldSize = 0;
    BYTE m_old[CSha256::kSize] = {};
    long long m_nNewSize = 0;
    BYTE m_new[CSha256::kSize] = {};
    // Its line is covered by a sum that matches (or its manifest has no
    // sums): it is as the writer wrote it. FALSE for a line of the last
    // batch of a run stopped before that batch's sum was written.
    BOOL m_bSummed = TRUE;
    int m_nLine = 0; // its line in the manifest, from 1
};

// What the "options" line says.
struct CManifestOptions {
    BOOL m_bSums = FALSE;
    BOOL m_bFollowLinksOut = FALSE;
};

// The lines, each with its "\n": the first ones (the header, "started",
// "folder" with the folder given, absolute, "options", and "real" when
// realFolder is given and is not the folder), a page's, a batch's sum (of
// the bytes written since the last one) and the last.
std::string ManifestHead(long long tStarted, const char* folder, const char* realFolder = nullptr,
                         BOOL bFollowLinksOut = FALSE);
std::string ManifestPageLine(const CJournalPage& page);
std::string ManifestSumLine(const BYTE digest[CSha256::kSize]);
std::string ManifestClosedLine(long long tClosed, int nPages);

// The parsers, of a line without its "\n"; FALSE for a line of another form.
// tStarted and folder get what was read of them even then.
BOOL ParseManifestStarted(const std::string& line, long long& tStarted);
// The folder: a plain absolute path (IsPlainAbsolutePath) with its separator.
BOOL ParseManifestFolder(const std::string& line, CString& folder);
BOOL ParseManifestOptions(const std::string& line, CManifestOptions& options);
// "real", a folder as "folder" is.
BOOL ParseManifestReal(const std::string& line, CString& folder);
// A page's line of a page the run may have replaced: a mode without its
// owner's write bit, or a path that is not plain and absolute or is of
// kMaxJournalPath bytes or more, is damage.
BOOL ParseManifestPage(const std::string& line, CJournalPage& page);
BOOL ParseManifestSum(const std::string& line, BYTE digest[CSha256::kSize]);
BOOL ParseManifestClosed(const std::string& line, long long& tClosed, long long& nPages);

// An absolute path without "." or ".." steps or doubled separators, as
// CJournal::AbsolutePath makes them: a folder (bFolder) ends in its
// separator, a file does not.
BOOL IsPlainAbsolutePath(const std::string& path, BOOL bFolder);

// The escapes of the folder and the paths. Unescape is FALSE for an escape
// the writer never makes, or a NUL.
std::string ManifestEscape(const std::string& s);
BOOL ManifestUnescape(const char* p, size_t n, std::string& out);

// Reads the lines of a manifest through its handle: each line without its
// "\n". Without a kind asked for, a line longer than kMaxLine and a last one
// without "\n" (cut short by a stop) are passed over; with it they are given
// too, told by their kind (a line too long without its bytes).
class CManifestReader {
public:
    // A line longer than this is damage: a path of kMaxJournalPath bytes,
    // each escaped, and the fixed fields fit.
    enum { kMaxLine = 2 * kMaxJournalPath + 256, kChunk = 64 * 1024 };
    enum LineKind { LINE_WHOLE, LINE_TOO_LONG, LINE_CUT_SHORT };

    // nChunk: the bytes read at a time; a reader of the first lines only needs few.
    explicit CManifestReader(HANDLE h, size_t nChunk = kChunk) : m_h(h), m_nChunk(nChunk) {}
    BOOL Next(std::string& line, LineKind* pKind = nullptr);
    // The end came from a failed read, not the end of the file.
    BOOL Failed() const { return m_bFailed; }

private:
    HANDLE m_h;
    size_t m_nChunk;
    std::string m_buf;
    size_t m_pos = 0;
    BOOL m_bEnd = FALSE;
    BOOL m_bSkipping = FALSE;
    BOOL m_bFailed = FALSE;
};

// The SHA-256 and size of a file's bytes; with hCopy every byte also goes
// there. FALSE with the system's code (GetLastError). HashJournalTextOf
// reads a file open for reading, and closes it.
BOOL HashJournalTextOf(HANDLE h, BYTE digest[CSha256::kSize], long long& nSize,
                       HANDLE hCopy = INVALID_HANDLE_VALUE);
BOOL HashJournalText(const char* path, BYTE digest[CSha256::kSize], long long& nSize,
                     HANDLE hCopy = INVALID_HANDLE_VALUE);
// Two texts, each by its digest and size, are the same text.
BOOL SameJournalText(const BYTE* a, long long nA, const BYTE* b, long long nB);
