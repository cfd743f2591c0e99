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

std::vector<CReportLine> GetReportLines(const CObArray& sources, ReportStyle style)
{
    const bool bWindow = style == REPORT_STYLE_WINDOW;
    std::vector<CReportLine> lines;
    CString strPrevFolder;
    for (int i = 0; i < sources.GetSize(); ++i) {
        const CSource* pSource = static_cast<const CSource*>(sources.GetAt(i));
        if (!pSource)
            continue;
        // A folder that could not be listed: on the console, it is named
        // with the pages that failed.
        const bool bFolderOnly = pSource->m_strFileName.IsEmpty();
        if (bFolderOnly && !bWindow)
            continue;
        // Names, and the texts that may hold them, are shown escaped: a
        // line break in a name would break the report's lines apart.
        if (_mbscmp(pSource->m_strFolder, strPrevFolder) != 0) {
            strPrevFolder = pSource->m_strFolder;
            lines.push_back(CReportLine{REPORT_FOLDER, PrintableText(pSource->m_strFolder)});
        }
        if (bFolderOnly) {
            if (pSource->m_nState == SOURCE_FAILED)
                lines.push_back(
                    CReportLine{REPORT_FAILURE, "failed: " + PrintableText(pSource->m_strFailure)});
            for (int j = 0; j < pSource->m_warnings.GetSize(); ++j)
                lines.push_back(CReportLine{
                    REPORT_WARNING, "warning: " + PrintableText(pSource->m_warnings.GetAt(j).m_strText)});
            continue;
        }
        CString strFile = PrintableText(pSource->m_strFileName);
        if (bWindow && pSource->m_nState == SOURCE_UNCHANGED)
            strFile += " (unchanged)";
        else if (style == REPORT_STYLE_CONSOLE_CHECK && pSource->m_bChanged)
            strFile += " (changed)";
        lines.push_back(CReportLine{REPORT_FILE, strFile});
        for (int j = 0; j < pSource->m_scriptPaths.GetSize(); ++j)
            lines.push_back(CReportLine{REPORT_SCRIPT, PrintableText(pSource->m_scriptPaths.GetAt(j))});
        if (!bWindow)
            continue;
        if (pSource->m_nState == SOURCE_FAILED)
            lines.push_back(CReportLine{REPORT_FAILURE, "failed: " + PrintableText(pSource->m_strFailure)});
        for (int j = 0; j < pSource->m_warnings.GetSize(); ++j) {
            const CReportWarning& warning = pSource->m_warnings.GetAt(j);
            const CString strWarning = PrintableText(warning.m_strText);
            CString strText;
            if (warning.m_nLine > 0)
                strText.Format("warning: line %d: %s", warning.m_nLine, (LPCTSTR)strWarning);
            else
                strText = "warning: " + strWarning;
            lines.push_back(CReportLine{REPORT_WARNING, strText});
        }
    }
    return lines;
}

CString GetReportText(const CObArray& sources)
{
    CString strText;
    for (const CReportLine& line : GetReportLines(sources))
        strText += CString(' ', 4 * line.GetLevel()) + line.m_strText + "\n";
    return strText;
}
