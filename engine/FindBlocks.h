// CBlockScan: Find Shared Blocks. Reads every page of a source folder (the
// update's rules of folder, extensions and subfolders; nothing is written)
// and lists the blocks its pages share: runs of lines that repeat across
// pages, from a line starting with "<" to a later one, grouped by their
// first and last line and by likeness (the update's measure), each group
// with the number of its pages and versions, its most common version and
// how the others differ from it.
//
// Two passes over the pages, in walk order:
//
// 1. Which runs repeat. Each line, trimmed of blanks and tabs at its ends,
//    is known by a 64-bit hash; a line is seen again when an earlier page
//    held it. The lines seen again, consecutive (blank lines between them
//    aside), form a page's shared runs. In each run the blocks are taken as
//    an element or a comment opens and closes them: a line that opens an
//    element (`<script ...>`, `<div ...>`, not closed on the line) to the
//    line starting with its closing tag (nesting of the same tag counted),
//    a line that is a comment to the next such line; a run whose lines
//    open and close no element (links each on its line) gives the block
//    from its first line starting with "<" to its last. A block holds at least
//    one line between its marks that is not blank. Each block, by the hash
//    of its lines, counts the pages it is seen again in; one seen again in
//    as many pages as asked, less the first, is a candidate, its text kept
//    from the page it is in. Candidates with the same first and last line
//    are one group when they are like the group's most common text.
//
// 2. The versions. Each page is read again against the groups, as the
//    update finds blocks: a group's block opens at its first line and
//    closes at its last, counted as often as the group's text holds it, and
//    belongs to the group it is likest (the exact text, else by likeness at
//    or over kLikeThreshold). Each text a group's blocks hold is a version,
//    counted by pages and blocks. A group whose blocks stand always inside
//    the blocks of one other group that only wraps them in a few lines, in
//    no more pages than it, is a part of that one (a list inside its
//    menu's <div>) and is not listed.
//
// What is kept is bounded by the groups, not the pages: the lines known in
// pass 1 live in a table of bounded size that forgets, when full, the lines
// seen in one page only (so a block repeated only far apart in a very large
// site may be missed; a site of a few thousand pages is read whole), the
// runs and blocks of one page are cut at a bounded length, and at most
// kMaxGroups groups with kMaxVersions versions each are kept. In pass 2 the
// blocks open at once share one copy of the page's lines, bounded in bytes
// and in number (the first begun is given up), and a block that is a
// group's most common text is known by its digest without a measure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Afx.h"
#include "PageResult.h"

struct CRunOptions;

struct CScanOptions {
    // The folder, its rules and the scripts of an update's options.
    static CScanOptions Of(const CRunOptions& run);

    CString strFolder; // as typed
    CString strExtensions;
    BOOL bSubfolders = TRUE;
    BOOL bFollowLinksOut = FALSE;
    // A group must be in at least this many pages (2 at the least).
    int nMinPages = 3;
    // The registered scripts: a group like one of them is marked as its.
    CRunScripts scripts;
};

// One text of a group, as its pages hold it.
struct CBlockVersion {
    std::string strText; // whole lines, the first through the last, "\n" line ends
    int nPages = 0;
    int nBlocks = 0;
    CString strPage;      // the first page that holds it, as walked
    int nLine = 0;        // where it begins there, from 1
    int nDepth = 0;       // that page's folders below the source folder
    int nLikeness = 1000; // to the most common version, in thousandths
};

struct CSharedBlock {
    std::string strBegin, strEnd; // the first and last line, trimmed
    int nPages = 0;
    int nBlocks = 0;
    int nLines = 0; // of the most common version
    // Distinct texts found; versions holds the first kMaxVersions, most
    // common first (versions[0] is the most common).
    int nVersions = 0;
    std::vector<CBlockVersion> versions;
    // A text with {{root}} that gives each of nTemplateVersions versions
    // on the pages that hold it (the versions differ only by the relative
    // prefix of their links); empty when there is none.
    std::string strTemplate;
    int nTemplateVersions = 0;
    // The registered script it is like (its index in the options' list), or -1.
    int nRegistered = -1;
};

class CScanFrontEnd {
public:
    virtual ~CScanFrontEnd() = default;
    // A pass over nPages pages starts (the first, then the second).
    virtual void OnProgressStart(int nPages) {}
    virtual void OnPageDone() {}
    virtual void OnProgressEnd() {}
    // A folder (with its separator) that cannot be listed, or a page that
    // cannot be read: passed over.
    virtual void OnFolderFailed(const char* folder, DWORD dwError) {}
    virtual void OnPageFailed(const char* path, DWORD dwError) {}
    // Asked before each page: FALSE stops the scan.
    virtual BOOL ContinueRun() { return TRUE; }
};

struct CScanSummary {
    int nPages = 0;       // read
    int nSharedPages = 0; // holding a block of some group
    int nFoldersFailed = 0;
    int nPagesFailed = 0;
    BOOL bStopped = FALSE;
    BOOL bTruncated = FALSE; // more groups or texts than are kept
};

class CBlockScan {
public:
    enum { kMaxGroups = 500, kMaxVersions = 50 };

    CBlockScan(const CScanOptions& options, CScanFrontEnd& frontEnd);
    ~CBlockScan();
    CBlockScan(const CBlockScan&) = delete;
    CBlockScan& operator=(const CBlockScan&) = delete;

    // 1 when the scan read the tree (whatever it found), 0 when it was
    // refused (no folder or extension list) or stopped.
    int Run();
    // Most pages first, then most lines.
    const std::vector<CSharedBlock>& Blocks() const { return m_blocks; }
    const CScanSummary& Summary() const { return m_summary; }

    // A text with {{root}} that gives textA on a page depthA folders below
    // the source folder and textB at depthB, where they differ only by the
    // "../" their relative paths begin with; FALSE when they differ
    // otherwise (or not at all).
    static BOOL RootTemplate(const std::string& textA, int nDepthA, const std::string& textB, int nDepthB,
                             std::string& strTemplate);

private:
    class CImpl;
    CScanOptions m_options;
    CScanFrontEnd& m_frontEnd;
    std::vector<CSharedBlock> m_blocks;
    CScanSummary m_summary;
};

// Make Script: writes the text as a script file at path, a new file only
// (ERROR_FILE_EXISTS when one is there) unless bReplace, when the safe save
// puts it in the place of the one there (CSaveFile); never through a link.
// FALSE with the last error, nothing written.
BOOL WriteScriptFile(const char* path, const std::string& strText, BOOL bReplace);

// The lines of the difference of a version from the most common one, as a
// unified diff without its two header lines ("@@" hunks, one line of
// context), at most nMaxLines of them.
std::string VersionDiff(const std::string& strMain, const std::string& strVersion, int nMaxLines);
