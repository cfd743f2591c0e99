// The text of a run's manifest in the journal, line by line: the lines the
// run's writer (CJournalRun) appends, and their parsers for the store
// (CJournal) and Undo. A text is told apart, here as in the whole journal,
// by its size and SHA-256.
//
// The manifest is text with LF line ends:
//   Mosaiker journal 1
//   started <seconds since 1970>
//   folder <the source folder as walked, absolute>
//   page <kept> <mode> <old size> <old SHA-256> <new size> <new SHA-256> <path>
//   ...
//   closed <seconds since 1970> <pages>
// <kept> is the kept file's number, <mode> the page's permission bits in
// octal, the digests 64 lower-case hex digits, <path> the file replaced
// (absolute, links resolved); in the folder and the path a backslash, a CR
// and a LF are written as "\\", "\r" and "\n". A line of any other form is
// ignored.
#pragma once

#include <cstddef>
#include <string>

#include "Afx.h"
#include "Digest.h"

// The manifest's name in a run's folder, and its first line.
extern const char kManifestName[];
extern const char kManifestHeader[];

// A page as its run's manifest records it.
struct CJournalPage {
    CString m_strPath; // the file replaced
    int m_nKept = 0;   // the kept file of its old text, in the run's folder
    DWORD m_dwMode = 0;
    long long m_nOldSize = 0;
    BYTE m_old[CSha256::kSize] = {};
    long long m_nNewSize = 0;
    BYTE m_new[CSha256::kSize] = {};
};

// The lines, each with its "\n": the first three (the header, "started",
// "folder" with the folder given, absolute), a page's, and the last.
std::string ManifestHead(long long tStarted, const char* folder);
std::string ManifestPageLine(const CJournalPage& page);
std::string ManifestClosedLine(long long tClosed, int nPages);

// The parsers, of a line without its "\n"; FALSE for a line of another form.
// tStarted and folder get what was read of them even then.
BOOL ParseManifestStarted(const std::string& line, long long& tStarted);
BOOL ParseManifestFolder(const std::string& line, CString& folder);
// A page's line of a page the run may have replaced: a mode without its
// owner's write bit, a relative path or one of MAX_PATH bytes or more is damage.
BOOL ParseManifestPage(const std::string& line, CJournalPage& page);
BOOL IsManifestClosedLine(const std::string& line);

// The escapes of the folder and the paths. Unescape is FALSE for an escape
// the writer never makes, or a NUL.
std::string ManifestEscape(const std::string& s);
BOOL ManifestUnescape(const char* p, size_t n, std::string& out);

// Reads the lines of a manifest through its handle: each line without its
// "\n"; a line longer than kMaxLine, or a last one without "\n" (cut short by
// a stop), is passed over.
class CManifestReader {
public:
    // A line longer than this is damage (a path of MAX_PATH bytes, escaped,
    // and the fixed fields fit several times over).
    enum { kMaxLine = 4096, kChunk = 64 * 1024 };

    // nChunk: the bytes read at a time; a reader of the first lines only needs few.
    explicit CManifestReader(HANDLE h, size_t nChunk = kChunk) : m_h(h), m_nChunk(nChunk) {}
    BOOL Next(std::string& line);

private:
    HANDLE m_h;
    size_t m_nChunk;
    std::string m_buf;
    size_t m_pos = 0;
    BOOL m_bEnd = FALSE;
    BOOL m_bSkipping = FALSE;
};

// The SHA-256 and size of a file's bytes; with hCopy every byte also goes
// there. FALSE with the system's code (GetLastError).
BOOL HashJournalText(const char* path, BYTE digest[CSha256::kSize], long long& nSize,
                     HANDLE hCopy = INVALID_HANDLE_VALUE);
// Two texts, each by its digest and size, are the same text.
BOOL SameJournalText(const BYTE* a, long long nA, const BYTE* b, long long nB);
