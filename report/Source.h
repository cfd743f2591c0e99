// CSource: one report entry, one per file the update run processed.
#pragma once

#include <vector>

#include "Afx.h"

// What became of an entry's page, once the run has told it.
enum SourceState {
    SOURCE_PENDING = 0, // not told (yet)
    SOURCE_CHANGED,     // rewritten, or in a preview would be
    SOURCE_UNCHANGED,   // left as it was
    SOURCE_FAILED,      // see m_strFailure; m_bChanged if it was rewritten all the same
};

// A warning of a page's marks; nLine 0 when it names no line.
struct CReportWarning {
    int m_nLine = 0;
    CString m_strText;
    BOOL m_bUnlike = FALSE; // a run's note of a block left unlike, which the report lists among the scripts
};

// A block left because it is like none of its scripts: its lines, the
// script it is most like and how like (in thousandths).
struct CReportUnlike {
    int m_nBeginLine = 0;
    int m_nEndLine = 0;
    CString m_strLikest;
    int m_nScore = 0;
};

// A block of a script left because it was edited by hand since its text
// was last written there: where it is, its script, when that text was
// written, and the digests (64 hex digits and a count of lines) of that text
// and of the one it holds now, by which the site's memory finds the first and
// a change of the page since is told.
struct CReportEdited {
    int m_nBeginLine = 0;
    int m_nEndLine = 0;
    CString m_strScript;     // the script's name
    CString m_strScriptFile; // its path
    CString m_strSince;      // "2026-12-22"
    CString m_strWritten;
    int m_nWrittenLines = 0;
    CString m_strCurrent;
    int m_nCurrentLines = 0;
};

class CSource : public CCmdTarget {
    DECLARE_DYNCREATE(CSource)
public:
    CSource();
    CSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName);
    ~CSource() override;

    CString m_strFolder;   // the folder as the run passed it
    CString m_strFileName; // the name without any folder
    // One per replaced block, in file order, and among them a line for
    // each block left because it looks like none of its scripts.
    CStringArray m_scriptPaths;
    int m_nState = SOURCE_PENDING;
    BOOL m_bChanged = FALSE; // rewritten, or in a preview would be
    CString m_strFailure;    // why it failed, in words ("read-only", ...)
    CArray<CReportWarning> m_warnings;
    int m_nUnlike = 0; // blocks left because they look like none of their scripts
    CArray<CReportUnlike> m_unlikeBlocks;
    CString m_strDiff;                    // a preview's unified diff of the page
    CArray<CReportEdited> m_editedBlocks; // the blocks left because edited by hand

    DECLARE_MESSAGE_MAP()
};

// Line count and the longest texts of the report, in bytes.
struct CReportMetrics {
    int m_nLines = 0;
    int m_nMaxFolder = 0;
    int m_nMaxFileName = 0;
    int m_nMaxScriptPath = 0;
};

// One line of the report as the view draws it, each kind at its own indent.
enum ReportLineKind {
    REPORT_FOLDER,
    REPORT_FILE,
    REPORT_SCRIPT,
    REPORT_FAILURE,
    REPORT_WARNING,
};
struct CReportLine {
    int m_nKind;
    CString m_strText;
    // 0 for a folder, 1 for a file, 2 for what is under a file.
    int GetLevel() const { return m_nKind == REPORT_FOLDER ? 0 : m_nKind == REPORT_FILE ? 1 : 2; }
};

// How the report is shown: in the window, every line (a file left as it was
// marked "(unchanged)"); on the console, the folders, files and scripts,
// and for a look each file that would change marked "(changed)".
enum ReportStyle { REPORT_STYLE_WINDOW, REPORT_STYLE_CONSOLE, REPORT_STYLE_CONSOLE_CHECK };

// The lines of one entry, after an entry of strPrevFolder (which it updates),
// appended to lines: a folder line where the folder changes from one entry
// to the next, the file, its scripts, why it failed, its warnings.
void AppendReportLines(const CSource& source, ReportStyle style, CString& strPrevFolder,
                       std::vector<CReportLine>& lines);
