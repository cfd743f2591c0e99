// What a run hands a page's rewrite, and what the rewrite gives back: the
// engine's own values, so that it needs nothing of the settings or the
// report that hold them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Afx.h"
#include "Blocks.h"
#include "PageSink.h"
#include "SiteMemory.h"
#include "Source.h"

// One entry of the script list as a run takes it.
struct CRunScript {
    CString m_strPath; // its folder, with its trailing separator
    CString m_strName;
    CString m_strBeginMark;
    CString m_strEndMark;
    CString File() const { return m_strPath + m_strName; }
};
typedef std::vector<CRunScript> CRunScripts;

// A block of a script whose text is not the text last written there: it
// was edited by hand since that date, and is left (or, asked, replaced).
struct CEditedBlock {
    int m_nBeginLine = 0;
    int m_nEndLine = 0;
    CString m_strScript;     // the script's name
    CString m_strScriptFile; // its path
    CString m_strSince;      // the date the text was written, "2026-12-22"
    CTextDigest m_written;   // the digest of that text (the newest when several)
    CTextDigest m_current;   // the digest of the text it holds now
    BOOL m_bReplaced = FALSE;
};

// What became of one page. A rewrite fills it; the run completes the
// outcome of a page the disk commits later, and the page's report entry is
// made from it alone (CMosaikerDoc::AddPageResult).
struct CPageResult {
    CString m_strFolder;   // as walked, with its trailing separator
    CString m_strFileName; // without any folder
    CPageOutcome m_outcome;
    BOOL m_bOpened = FALSE; // the page was opened for reading
    // Its new text went to the sink (put in place once committed, or taken
    // by a preview), and for a preview whether that text differs.
    BOOL m_bWritten = FALSE;
    BOOL m_bChanged = FALSE;
    // What the report lists under the page, in page order: the path of each
    // script inserted and "line N: block unlike NAME left unchanged".
    std::vector<CString> m_lines;
    std::vector<CReportWarning> m_warnings;
    std::vector<CString> m_scripts;      // the path of each script inserted, in page order
    std::vector<CReportUnlike> m_unlike; // the blocks left unlike
    std::vector<CString> m_missing;      // scripts that gave no text for a block, each once
    // The texts written, by the digest store's key of their script: what a
    // run remembers once the page is in place.
    std::vector<std::pair<CString, CTextDigest>> m_written;
    std::vector<CEditedBlock> m_edited; // the blocks edited by hand since written
    // The page's blocks as it holds them once its new text is in place (or
    // was its text already), for the site's memory; m_bBlocks when known.
    BOOL m_bBlocks = FALSE;
    std::vector<CBlockWritten> m_blocks;
    std::string m_strDiff; // a preview's unified diff, when asked for
    // The page is taken by a sink that commits several at once: its outcome
    // is known at the sink's next Commit.
    BOOL m_bTaken = FALSE;

    CString Path() const { return m_strFolder + m_strFileName; }
};

// A folder that cannot be listed, as the report names it: an entry without
// a file name.
CPageResult FolderFailure(const char* folder, DWORD dwError);
// A link left out because it leads outside the source folder, as the report
// names it: a page's entry (a folder's without a file name) with its warning.
CPageResult LinkOutNote(const char* path);
extern const char* const kLinkOutText;
// The warning of a special file found where the walk listed a page.
extern const char* const kNotAPageText;
// The warning of a page put in place whose owner or group could not be kept.
extern const char* const kOwnerLostText;

// What the sink's Commit made of a page it had taken (outcome): a page not
// put in place keeps no text written, and fails unless it failed already.
void CommitOutcome(CPageResult& result, const CPageOutcome& outcome);
