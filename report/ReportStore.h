// CReportStore: the report of a run, kept in an unnamed temporary file, so
// that the window's report of hundreds of thousands of pages costs next to
// nothing in memory: the entries go to the file a block of 64 at a time, and
// only where each block is and the line its first entry starts at stay in
// memory (a block the file cannot take stays in memory, written the same
// way). The block being filled is kept whole, so that the last entry can
// still grow, and so is the block last read, so that drawing a screen of
// lines or a walk of every entry reads each block once. Lines are made from
// the entries when they are drawn, a range at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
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
    int GetSize() const { return (int)(m_blocks.size() * kBlockEntries + m_tail.size()); }
    // Entry i as it was added, into source (a new one).
    void GetSource(int i, CSource& source) const;
    // Changes entry i as change says (for a test or a screenshot that shows
    // other names), and counts the lines again: the report is written again
    // from its entries, which is slow on a long one. Where memory runs out
    // meanwhile, the report stays as it was.
    void Modify(int i, const std::function<void(CSource&)>& change);
    // What the view needs of entry i.
    int GetState(int i) const;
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
    static constexpr int kBlockEntries = 64;
    // A block of entries written out: where its bytes are, and the first
    // line of its first entry in the window's report.
    struct CBlock {
        uint64_t nOffset = 0; // in the file, or in m_memory
        uint64_t nLength = 0;
        uint32_t nFirstLine = 0;
        bool bInMemory = false; // the file could not take it
    };
    const CSource& Entry(int i) const;
    void Read(size_t nBlock) const;
    void WriteTail();
    bool WriteToFile(const std::string& strBytes, uint64_t& nOffset);
    void Count(const CReportLine& line);
    void Swap(CReportStore& other);

    std::vector<CBlock> m_blocks;
    FILE* m_pFile = nullptr;
    bool m_bFileTried = false; // made at the first block, once a report
    bool m_bFileFull = false;  // a write failed: the file takes no more
    uint64_t m_nFileEnd = 0;
    std::string m_memory; // the blocks the file could not take
    // The entries after the last block, the last one among them.
    std::vector<std::unique_ptr<CSource>> m_tail;
    uint32_t m_nTailFirstLine = 0;
    CString m_strTailPrevFolder; // the folder of the entry before the tail
    // The block last read, and the folder of the entry before it.
    mutable int m_nRead = -1;
    mutable std::vector<std::unique_ptr<CSource>> m_read;
    mutable CString m_strReadPrevFolder;
    CReportMetrics m_metrics;
};

// The report's lines, and its text the console's way (four spaces an
// indent, "\n" ending each line).
std::vector<CReportLine> GetReportLines(const CReportStore& report, ReportStyle style = REPORT_STYLE_WINDOW);
CString GetReportText(const CReportStore& report);
