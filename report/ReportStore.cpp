#include "ReportStore.h"

#include <algorithm>
#include <new>

#include "Printable.h"

namespace {
// CSource is no value type (a command target): its fields one by one.
void CopySource(const CSource& from, CSource& to)
{
    to.m_strFolder = from.m_strFolder;
    to.m_strFileName = from.m_strFileName;
    to.m_scriptPaths.Copy(from.m_scriptPaths);
    to.m_nState = from.m_nState;
    to.m_bChanged = from.m_bChanged;
    to.m_strFailure = from.m_strFailure;
    to.m_warnings.Copy(from.m_warnings);
    to.m_nUnlike = from.m_nUnlike;
    to.m_unlikeBlocks.Copy(from.m_unlikeBlocks);
    to.m_strDiff = from.m_strDiff;
    to.m_editedBlocks.Copy(from.m_editedBlocks);
}
} // namespace

CReportStore::CReportStore() = default;

CReportStore::~CReportStore() = default;

void CReportStore::Clear()
{
    std::vector<CEntry>().swap(m_entries);
    std::vector<CString>().swap(m_folders);
    std::string().swap(m_names);
    std::vector<uint32_t>().swap(m_scriptList);
    std::vector<CString>().swap(m_scriptPaths);
    m_scriptIds.clear();
    m_whole.clear();
    m_metrics = CReportMetrics();
}

BOOL CReportStore::Add(const CSource& source)
{
    try {
        CEntry entry;
        if (m_folders.empty() || m_folders.back() != source.m_strFolder)
            m_folders.push_back(source.m_strFolder);
        entry.nFolder = (uint32_t)(m_folders.size() - 1);
        entry.nState = (uint8_t)source.m_nState;
        entry.bChanged = source.m_bChanged ? 1 : 0;
        const bool bWhole = !source.m_strFailure.IsEmpty() || source.m_warnings.GetSize() > 0 ||
                            source.m_nUnlike > 0 || !source.m_strDiff.IsEmpty() ||
                            source.m_editedBlocks.GetSize() > 0 || source.m_strFileName.IsEmpty();
        if (bWhole) {
            std::unique_ptr<CSource> pWhole(new CSource);
            CopySource(source, *pWhole);
            entry.nWhole = (int32_t)m_whole.size();
            m_whole.push_back(std::move(pWhole));
        } else {
            entry.nName = (uint32_t)m_names.size();
            m_names.append(source.m_strFileName.str());
            m_names.push_back('\0');
            entry.nFirstScript = (uint32_t)m_scriptList.size();
            entry.nScripts = (uint32_t)source.m_scriptPaths.GetSize();
            for (int j = 0; j < source.m_scriptPaths.GetSize(); ++j) {
                const std::string& strPath = source.m_scriptPaths.GetAt(j).str();
                auto it = m_scriptIds.find(strPath);
                if (it == m_scriptIds.end()) {
                    it = m_scriptIds.emplace(strPath, (uint32_t)m_scriptPaths.size()).first;
                    m_scriptPaths.push_back(source.m_scriptPaths.GetAt(j));
                }
                m_scriptList.push_back(it->second);
            }
        }
        entry.nFirstLine = (uint32_t)m_metrics.m_nLines;
        m_entries.push_back(entry);
        // The metrics of the lines this entry adds, the folder's among them.
        for (const CReportLine& line : LinesOf((int)m_entries.size() - 1, REPORT_STYLE_WINDOW))
            Count(line);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void CReportStore::Count(const CReportLine& line)
{
    ++m_metrics.m_nLines;
    const int n = line.m_strText.GetLength();
    int& nMax = line.m_nKind == REPORT_FOLDER ? m_metrics.m_nMaxFolder
                : line.m_nKind == REPORT_FILE ? m_metrics.m_nMaxFileName
                                              : m_metrics.m_nMaxScriptPath;
    nMax = std::max(nMax, n);
}

BOOL CReportStore::AddScriptToLast(const CString& strScript)
{
    if (m_entries.empty())
        return FALSE;
    try {
        CEntry& entry = m_entries.back();
        if (entry.nWhole >= 0) {
            m_whole[(size_t)entry.nWhole]->m_scriptPaths.Add(strScript);
        } else {
            // The last entry's scripts end the list: it grows by one.
            auto it = m_scriptIds.find(strScript.str());
            if (it == m_scriptIds.end()) {
                it = m_scriptIds.emplace(strScript.str(), (uint32_t)m_scriptPaths.size()).first;
                m_scriptPaths.push_back(strScript);
            }
            m_scriptList.push_back(it->second);
            ++entry.nScripts;
        }
        // A script line comes before the entry's failure and warnings, but
        // counts alike.
        Count(CReportLine{REPORT_SCRIPT, PrintableText(strScript)});
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void CReportStore::GetSource(int i, CSource& source) const
{
    const CEntry& entry = m_entries[(size_t)i];
    if (entry.nWhole >= 0) {
        CopySource(*m_whole[(size_t)entry.nWhole], source);
        return;
    }
    source.m_strFolder = m_folders[entry.nFolder];
    source.m_strFileName = m_names.c_str() + entry.nName;
    source.m_scriptPaths.RemoveAll();
    for (uint32_t j = 0; j < entry.nScripts; ++j)
        source.m_scriptPaths.Add(m_scriptPaths[m_scriptList[entry.nFirstScript + j]]);
    source.m_nState = entry.nState;
    source.m_bChanged = entry.bChanged;
    source.m_strFailure.Empty();
    source.m_warnings.RemoveAll();
    source.m_nUnlike = 0;
    source.m_unlikeBlocks.RemoveAll();
    source.m_strDiff.Empty();
}

void CReportStore::Modify(int i, const std::function<void(CSource&)>& change)
{
    CEntry& entry = m_entries[(size_t)i];
    if (entry.nWhole < 0) {
        std::unique_ptr<CSource> pWhole(new CSource);
        GetSource(i, *pWhole);
        entry.nWhole = (int32_t)m_whole.size();
        m_whole.push_back(std::move(pWhole));
    }
    change(*m_whole[(size_t)entry.nWhole]);
    if (m_folders.empty() || m_folders.back() != m_whole[(size_t)entry.nWhole]->m_strFolder)
        m_folders.push_back(m_whole[(size_t)entry.nWhole]->m_strFolder);
    entry.nFolder = (uint32_t)(m_folders.size() - 1);
    m_metrics = CReportMetrics();
    for (int k = 0; k < GetSize(); ++k) {
        m_entries[(size_t)k].nFirstLine = (uint32_t)m_metrics.m_nLines;
        for (const CReportLine& line : LinesOf(k, REPORT_STYLE_WINDOW))
            Count(line);
    }
}

CString CReportStore::GetPath(int i) const
{
    const CEntry& entry = m_entries[(size_t)i];
    if (entry.nWhole >= 0)
        return m_whole[(size_t)entry.nWhole]->m_strFolder + m_whole[(size_t)entry.nWhole]->m_strFileName;
    return m_folders[entry.nFolder] + (m_names.c_str() + entry.nName);
}

// Entry i's lines, its folder's line first where the folder differs from
// the entry's before it.
std::vector<CReportLine> CReportStore::LinesOf(int i, ReportStyle style) const
{
    CString strPrevFolder;
    if (i > 0) {
        const CEntry& prev = m_entries[(size_t)i - 1];
        strPrevFolder =
            prev.nWhole >= 0 ? m_whole[(size_t)prev.nWhole]->m_strFolder : m_folders[prev.nFolder];
    }
    CSource source;
    GetSource(i, source);
    std::vector<CReportLine> lines;
    AppendReportLines(source, style, strPrevFolder, lines);
    return lines;
}

void CReportStore::GetLines(int nFirst, int nCount, std::vector<CReportLine>& lines) const
{
    lines.clear();
    if (nCount <= 0 || nFirst >= m_metrics.m_nLines || m_entries.empty())
        return;
    nFirst = std::max(nFirst, 0);
    // The entry that holds line nFirst: the last whose first line is not after it.
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), (uint32_t)nFirst,
                               [](uint32_t n, const CEntry& entry) { return n < entry.nFirstLine; });
    int i = (int)(it - m_entries.begin()) - 1;
    int nLine = (int)m_entries[(size_t)i].nFirstLine;
    for (; i < GetSize() && (int)lines.size() < nCount; ++i) {
        for (CReportLine& line : LinesOf(i, REPORT_STYLE_WINDOW)) {
            if (nLine++ >= nFirst && (int)lines.size() < nCount)
                lines.push_back(std::move(line));
        }
    }
}

std::vector<CReportLine> CReportStore::GetAllLines(ReportStyle style) const
{
    std::vector<CReportLine> lines;
    CString strPrevFolder;
    CSource source;
    for (int i = 0; i < GetSize(); ++i) {
        GetSource(i, source);
        AppendReportLines(source, style, strPrevFolder, lines);
    }
    return lines;
}

std::vector<CReportLine> GetReportLines(const CReportStore& report, ReportStyle style)
{
    return report.GetAllLines(style);
}

CString GetReportText(const CReportStore& report)
{
    CString strText;
    for (const CReportLine& line : report.GetAllLines())
        strText += CString(' ', 4 * line.GetLevel()) + line.m_strText + "\n";
    return strText;
}
