// CReportStore: the report of a run, kept compactly, so that the window's
// report of hundreds of thousands of pages costs some tens of bytes a page:
// each folder once, each script path once, a page's name and the scripts of
// its blocks as indices; only an entry with more to say (a failure,
// warnings, blocks left unlike or edited by hand, a diff) is kept whole. Lines are made from
// it when they are drawn, a range at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Source.h"

class CReportStore {
public:
    CReportStore();
    ~CReportStore();
    CReportStore(const CReportStore&) = delete;
    CReportStore& operator=(const CReportStore&) = delete;

    void Clear();
    // Appends the entry. FALSE (nothing kept) when memory runs out.
    BOOL Add(const CSource& source);
    // Adds a script line to the last entry (an Undo's report names what it
    // left under each page). FALSE without an entry or memory.
    BOOL AddScriptToLast(const CString& strScript);
    int GetSize() const { return (int)m_entries.size(); }
    // Entry i as it was added, into source (a new one).
    void GetSource(int i, CSource& source) const;
    // Changes entry i as change says (for a test or a screenshot that shows
    // other names): the entry is kept whole from then on, and the lines
    // counted again.
    void Modify(int i, const std::function<void(CSource&)>& change);
    // What the view needs of entry i without making it whole.
    int GetState(int i) const { return m_entries[(size_t)i].nState; }
    CString GetPath(int i) const;

    // The report's lines in the window's way (GetReportLines): how many, and
    // nCount of them from nFirst, made from the entries that hold them.
    int GetLineCount() const { return m_metrics.m_nLines; }
    void GetLines(int nFirst, int nCount, std::vector<CReportLine>& lines) const;
    // Every line in the given way, the console's included.
    std::vector<CReportLine> GetAllLines(ReportStyle style = REPORT_STYLE_WINDOW) const;
    // The window's line count and longest texts, kept as entries come.
    const CReportMetrics& GetMetrics() const { return m_metrics; }

private:
    struct CEntry {
        uint32_t nFolder = 0;      // in m_folders
        uint32_t nName = 0;        // offset in m_names
        uint32_t nFirstScript = 0; // in m_scriptList
        uint32_t nScripts = 0;
        uint32_t nFirstLine = 0; // its first line in the window's report
        int32_t nWhole = -1;     // in m_whole, or -1
        uint8_t nState = SOURCE_PENDING;
        uint8_t bChanged = 0;
    };
    std::vector<CReportLine> LinesOf(int i, ReportStyle style) const;
    void Count(const CReportLine& line);

    std::vector<CEntry> m_entries;
    std::vector<CString> m_folders; // consecutive entries share theirs
    std::string m_names;            // each name ended by a NUL
    std::vector<uint32_t> m_scriptList;
    std::vector<CString> m_scriptPaths;
    std::unordered_map<std::string, uint32_t> m_scriptIds;
    std::vector<std::unique_ptr<CSource>> m_whole;
    CReportMetrics m_metrics;
};

// The report's lines, and its text the console's way (four spaces an
// indent, "\n" ending each line).
std::vector<CReportLine> GetReportLines(const CReportStore& report, ReportStyle style = REPORT_STYLE_WINDOW);
CString GetReportText(const CReportStore& report);
