/*
 * Turns one report entry into the text lines that the window or the console shows. An entry with a
 * file name gives a file line and what belongs under it; one without stands for a folder alone.
 * The caller passes the entries in report order and hands the same strPrevFolder from call to
 * call, so neighbouring entries of one folder share a single folder line.
 */
#include "Source.h"

#include "Printable.h"

IMPLEMENT_DYNCREATE(CSource, CCmdTarget)

BEGIN_MESSAGE_MAP(CSource, CCmdTarget)
END_MESSAGE_MAP()

CSource::CSource() = default;

CSource::CSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName)
    : m_strFolder(lpszFolder), m_strFileName(lpszFileName)
{
}

CSource::~CSource() = default;

void AppendReportLines(const CSource& source, ReportStyle style, CString& strPrevFolder,
                       std::vector<CReportLine>& lines)
{
    const bool bWindow = style == REPORT_STYLE_WINDOW;
    // A folder that could not be listed: on the console, it is named with
    // the pages that failed.
    const bool bFolderOnly = source.m_strFileName.IsEmpty();
    // Leaves before strPrevFolder is touched, so the next file of this folder still gets its
    // folder line on the console.
    if (bFolderOnly && !bWindow)
        return;
    // Names, and the texts that may hold them, are shown escaped: a line
    // break in a name would break the report's lines apart.
    if (_mbscmp(source.m_strFolder, strPrevFolder) != 0) {
        // The raw name is kept, not the escaped one, because the next call compares it with a raw
        // name.
        strPrevFolder = source.m_strFolder;
        lines.push_back(CReportLine{REPORT_FOLDER, PrintableText(source.m_strFolder)});
    }
    if (bFolderOnly) {
        if (source.m_nState == SOURCE_FAILED)
            lines.push_back(CReportLine{REPORT_FAILURE, "failed: " + PrintableText(source.m_strFailure)});
        for (int j = 0; j < source.m_warnings.GetSize(); ++j)
            lines.push_back(CReportLine{REPORT_WARNING,
                                        "warning: " + PrintableText(source.m_warnings.GetAt(j).m_strText)});
        return;
    }
    CString strFile = PrintableText(source.m_strFileName);
    if (bWindow && source.m_nState == SOURCE_UNCHANGED)
        strFile += " (unchanged)";
    else if (style == REPORT_STYLE_CONSOLE_CHECK && source.m_bChanged)
        strFile += " (changed)";
    lines.push_back(CReportLine{REPORT_FILE, strFile});
    for (int j = 0; j < source.m_scriptPaths.GetSize(); ++j)
        lines.push_back(CReportLine{REPORT_SCRIPT, PrintableText(source.m_scriptPaths.GetAt(j))});
    if (!bWindow)
        return;
    if (source.m_nState == SOURCE_FAILED)
        lines.push_back(CReportLine{REPORT_FAILURE, "failed: " + PrintableText(source.m_strFailure)});
    for (int j = 0; j < source.m_warnings.GetSize(); ++j) {
        const CReportWarning& warning = source.m_warnings.GetAt(j);
        const CString strWarning = PrintableText(warning.m_strText);
        CString strText;
        if (warning.m_nLine > 0)
            strText.Format("warning: line %d: %s", warning.m_nLine, (LPCTSTR)strWarning);
        else
            strText = "warning: " + strWarning;
        lines.push_back(CReportLine{REPORT_WARNING, strText});
    }
}
