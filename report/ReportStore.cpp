#include "ReportStore.h"

#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>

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

// A block's bytes: numbers as 7 bits a byte, the low first (an int's sign
// folded into its lowest bit), a text as its length and its bytes, each as
// it was, a NUL or a line break included.
void PutNumber(std::string& out, uint64_t n)
{
    while (n >= 0x80) {
        out.push_back((char)(0x80 | (n & 0x7f)));
        n >>= 7;
    }
    out.push_back((char)n);
}

void PutInt(std::string& out, int n)
{
    const uint32_t u = (uint32_t)n;
    PutNumber(out, n < 0 ? ((~u) << 1) | 1 : u << 1);
}

void PutText(std::string& out, const CString& str)
{
    PutNumber(out, str.str().size());
    out.append(str.str());
}

// Reads what the Put functions wrote; once anything is amiss (a number too
// long, a text or a count past the end), every read gives nothing more.
class CBlockReader {
public:
    CBlockReader(const char* p, size_t n) : m_p(p), m_end(p + n) {}
    bool Ok() const { return m_bOk; }
    bool AtEnd() const { return m_p == m_end; }
    uint64_t Number()
    {
        uint64_t n = 0;
        for (int nShift = 0; m_bOk && nShift < 64; nShift += 7) {
            if (m_p == m_end)
                break;
            const unsigned char c = (unsigned char)*m_p++;
            n |= (uint64_t)(c & 0x7f) << nShift;
            if (!(c & 0x80))
                return n;
        }
        m_bOk = false;
        return 0;
    }
    int Int()
    {
        const uint64_t n = Number();
        if (n > UINT32_MAX) {
            m_bOk = false;
            return 0;
        }
        const uint32_t u = (uint32_t)n;
        return (int)((u & 1) ? ~(u >> 1) : u >> 1);
    }
    // How many of something follow: each takes a byte at least.
    int Count()
    {
        const uint64_t n = Number();
        if (n > (uint64_t)(m_end - m_p) || n > INT_MAX) {
            m_bOk = false;
            return 0;
        }
        return (int)n;
    }
    CString Text()
    {
        const uint64_t n = Number();
        if (!m_bOk || n > (uint64_t)(m_end - m_p)) {
            m_bOk = false;
            return CString();
        }
        CString str(std::string(m_p, (size_t)n));
        m_p += n;
        return str;
    }

private:
    const char* m_p;
    const char* m_end;
    bool m_bOk = true;
};

// A block: the folder of the entry before it, how many entries, and each
// entry's fields. An entry in the folder of the one before it in the block
// writes no folder, and a script path the block has had is written as its
// place among them.
std::string WriteBlock(const CString& strPrevFolder, const std::vector<std::unique_ptr<CSource>>& entries)
{
    std::string out;
    PutText(out, strPrevFolder);
    PutNumber(out, entries.size());
    std::unordered_map<std::string, uint64_t> scripts;
    const CString* pFolder = nullptr;
    for (const std::unique_ptr<CSource>& pEntry : entries) {
        const CSource& source = *pEntry;
        if (pFolder && *pFolder == source.m_strFolder) {
            PutNumber(out, 0);
        } else {
            PutNumber(out, 1);
            PutText(out, source.m_strFolder);
        }
        pFolder = &source.m_strFolder;
        PutText(out, source.m_strFileName);
        PutNumber(out, (uint64_t)source.m_scriptPaths.GetSize());
        for (int j = 0; j < source.m_scriptPaths.GetSize(); ++j) {
            const CString& strPath = source.m_scriptPaths.GetAt(j);
            auto it = scripts.find(strPath.str());
            if (it != scripts.end()) {
                PutNumber(out, it->second + 1);
            } else {
                PutNumber(out, 0);
                PutText(out, strPath);
                scripts.emplace(strPath.str(), scripts.size());
            }
        }
        PutInt(out, source.m_nState);
        PutInt(out, source.m_bChanged);
        PutText(out, source.m_strFailure);
        PutNumber(out, (uint64_t)source.m_warnings.GetSize());
        for (int j = 0; j < source.m_warnings.GetSize(); ++j) {
            const CReportWarning& warning = source.m_warnings.GetAt(j);
            PutInt(out, warning.m_nLine);
            PutText(out, warning.m_strText);
            PutInt(out, warning.m_bUnlike);
        }
        PutInt(out, source.m_nUnlike);
        PutNumber(out, (uint64_t)source.m_unlikeBlocks.GetSize());
        for (int j = 0; j < source.m_unlikeBlocks.GetSize(); ++j) {
            const CReportUnlike& unlike = source.m_unlikeBlocks.GetAt(j);
            PutInt(out, unlike.m_nBeginLine);
            PutInt(out, unlike.m_nEndLine);
            PutText(out, unlike.m_strLikest);
            PutInt(out, unlike.m_nScore);
        }
        PutText(out, source.m_strDiff);
        PutNumber(out, (uint64_t)source.m_editedBlocks.GetSize());
        for (int j = 0; j < source.m_editedBlocks.GetSize(); ++j) {
            const CReportEdited& edited = source.m_editedBlocks.GetAt(j);
            PutInt(out, edited.m_nBeginLine);
            PutInt(out, edited.m_nEndLine);
            PutText(out, edited.m_strScript);
            PutText(out, edited.m_strScriptFile);
            PutText(out, edited.m_strSince);
            PutText(out, edited.m_strWritten);
            PutInt(out, edited.m_nWrittenLines);
            PutText(out, edited.m_strCurrent);
            PutInt(out, edited.m_nCurrentLines);
        }
    }
    return out;
}

// The entries of a block into entries (as many as it holds), and the folder
// of the entry before it; false when the bytes are not a block of as many.
bool ReadBlock(const char* p, size_t n, CString& strPrevFolder,
               std::vector<std::unique_ptr<CSource>>& entries)
{
    CBlockReader in(p, n);
    strPrevFolder = in.Text();
    if ((uint64_t)in.Count() != entries.size())
        return false;
    std::vector<CString> scripts;
    CString strFolder;
    for (std::unique_ptr<CSource>& pEntry : entries) {
        if (!in.Ok())
            return false;
        CSource& source = *pEntry;
        if (in.Number() != 0)
            strFolder = in.Text();
        source.m_strFolder = strFolder;
        source.m_strFileName = in.Text();
        source.m_scriptPaths.RemoveAll();
        for (int j = in.Count(); j > 0 && in.Ok(); --j) {
            const uint64_t nScript = in.Number();
            if (nScript == 0)
                scripts.push_back(in.Text());
            else if (nScript > scripts.size())
                return false;
            source.m_scriptPaths.Add(scripts[nScript == 0 ? scripts.size() - 1 : (size_t)nScript - 1]);
        }
        source.m_nState = in.Int();
        source.m_bChanged = in.Int();
        source.m_strFailure = in.Text();
        source.m_warnings.RemoveAll();
        for (int j = in.Count(); j > 0 && in.Ok(); --j) {
            CReportWarning warning;
            warning.m_nLine = in.Int();
            warning.m_strText = in.Text();
            warning.m_bUnlike = in.Int();
            source.m_warnings.Add(warning);
        }
        source.m_nUnlike = in.Int();
        source.m_unlikeBlocks.RemoveAll();
        for (int j = in.Count(); j > 0 && in.Ok(); --j) {
            CReportUnlike unlike;
            unlike.m_nBeginLine = in.Int();
            unlike.m_nEndLine = in.Int();
            unlike.m_strLikest = in.Text();
            unlike.m_nScore = in.Int();
            source.m_unlikeBlocks.Add(unlike);
        }
        source.m_strDiff = in.Text();
        source.m_editedBlocks.RemoveAll();
        for (int j = in.Count(); j > 0 && in.Ok(); --j) {
            CReportEdited edited;
            edited.m_nBeginLine = in.Int();
            edited.m_nEndLine = in.Int();
            edited.m_strScript = in.Text();
            edited.m_strScriptFile = in.Text();
            edited.m_strSince = in.Text();
            edited.m_strWritten = in.Text();
            edited.m_nWrittenLines = in.Int();
            edited.m_strCurrent = in.Text();
            edited.m_nCurrentLines = in.Int();
            source.m_editedBlocks.Add(edited);
        }
    }
    return in.Ok() && in.AtEnd();
}
} // namespace

CReportStore::CReportStore() = default;

CReportStore::~CReportStore()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

void CReportStore::Swap(CReportStore& other)
{
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_pFile, other.m_pFile);
    std::swap(m_bFileTried, other.m_bFileTried);
    std::swap(m_bFileFull, other.m_bFileFull);
    std::swap(m_nFileEnd, other.m_nFileEnd);
    std::swap(m_memory, other.m_memory);
    std::swap(m_tail, other.m_tail);
    std::swap(m_nTailFirstLine, other.m_nTailFirstLine);
    std::swap(m_strTailPrevFolder, other.m_strTailPrevFolder);
    std::swap(m_nRead, other.m_nRead);
    std::swap(m_read, other.m_read);
    std::swap(m_strReadPrevFolder, other.m_strReadPrevFolder);
    std::swap(m_metrics, other.m_metrics);
}

void CReportStore::Clear()
{
    CReportStore empty;
    Swap(empty);
}

BOOL CReportStore::Add(const CSource& source)
{
    try {
        // The lines this entry adds, the folder's among them, counted once
        // it is kept.
        std::vector<CReportLine> lines;
        CString strPrevFolder = m_tail.empty() ? CString() : m_tail.back()->m_strFolder;
        AppendReportLines(source, REPORT_STYLE_WINDOW, strPrevFolder, lines);
        std::unique_ptr<CSource> pEntry(new CSource);
        CopySource(source, *pEntry);
        m_tail.reserve(kBlockEntries);
        // A full tail is written out only now that another entry comes, so
        // that scripts can still be added to its last entry until then.
        if ((int)m_tail.size() == kBlockEntries)
            WriteTail();
        m_tail.push_back(std::move(pEntry));
        for (const CReportLine& line : lines)
            Count(line);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

// The tail becomes a block, in the file or in memory; where memory runs out
// (bad_alloc) the tail stays as it was.
void CReportStore::WriteTail()
{
    std::string strBytes = WriteBlock(m_strTailPrevFolder, m_tail);
    CString strLastFolder = m_tail.back()->m_strFolder;
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(m_blocks.size() * 2 + 16);
    CBlock block;
    block.nLength = strBytes.size();
    block.nFirstLine = m_nTailFirstLine;
    if (!WriteToFile(strBytes, block.nOffset)) {
        block.bInMemory = true;
        block.nOffset = m_memory.size();
        m_memory.append(strBytes);
    }
    m_blocks.push_back(block);
    m_strTailPrevFolder = std::move(strLastFolder);
    m_nTailFirstLine = (uint32_t)m_metrics.m_nLines;
    m_tail.clear();
}

// Each block is flushed as it is written, so that a write that fails loses
// none of the blocks before it; after one, the file takes no more.
bool CReportStore::WriteToFile(const std::string& strBytes, uint64_t& nOffset)
{
    if (!m_bFileTried) {
        m_bFileTried = true;
        m_pFile = std::tmpfile();
    }
    if (!m_pFile || m_bFileFull)
        return false;
    if (fseeko(m_pFile, (off_t)m_nFileEnd, SEEK_SET) != 0 ||
        std::fwrite(strBytes.data(), 1, strBytes.size(), m_pFile) != strBytes.size() ||
        std::fflush(m_pFile) != 0) {
        m_bFileFull = true;
        return false;
    }
    nOffset = m_nFileEnd;
    m_nFileEnd += strBytes.size();
    return true;
}

// The entries of block nBlock, unless they are those read last. A block the
// file does not give back whole comes back as empty entries, so that every
// walk still ends.
void CReportStore::Read(size_t nBlock) const
{
    if (m_nRead == (int)nBlock)
        return;
    m_nRead = -1;
    if (m_read.empty()) {
        for (int k = 0; k < kBlockEntries; ++k)
            m_read.emplace_back(new CSource);
    }
    const CBlock& block = m_blocks[nBlock];
    bool bRead;
    if (block.bInMemory) {
        bRead =
            ReadBlock(m_memory.data() + block.nOffset, (size_t)block.nLength, m_strReadPrevFolder, m_read);
    } else {
        std::string strBytes((size_t)block.nLength, '\0');
        bRead = m_pFile && fseeko(m_pFile, (off_t)block.nOffset, SEEK_SET) == 0 &&
                std::fread(&strBytes[0], 1, strBytes.size(), m_pFile) == strBytes.size() &&
                ReadBlock(strBytes.data(), strBytes.size(), m_strReadPrevFolder, m_read);
    }
    if (!bRead) {
        const CSource empty;
        for (std::unique_ptr<CSource>& pEntry : m_read)
            CopySource(empty, *pEntry);
        m_strReadPrevFolder.Empty();
    }
    m_nRead = (int)nBlock;
}

const CSource& CReportStore::Entry(int i) const
{
    const size_t nBlock = (size_t)i / kBlockEntries;
    const size_t k = (size_t)i % kBlockEntries;
    if (nBlock == m_blocks.size())
        return *m_tail[k];
    Read(nBlock);
    return *m_read[k];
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
    if (m_tail.empty())
        return FALSE;
    try {
        // A script line comes before the entry's failure and warnings, but
        // counts alike.
        const CReportLine line{REPORT_SCRIPT, PrintableText(strScript)};
        m_tail.back()->m_scriptPaths.Add(strScript);
        Count(line);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void CReportStore::GetSource(int i, CSource& source) const
{
    CopySource(Entry(i), source);
}

int CReportStore::GetState(int i) const
{
    return Entry(i).m_nState;
}

CString CReportStore::GetPath(int i) const
{
    const CSource& source = Entry(i);
    return source.m_strFolder + source.m_strFileName;
}

void CReportStore::Modify(int i, const std::function<void(CSource&)>& change)
{
    CReportStore report;
    CSource source;
    for (int k = 0; k < GetSize(); ++k) {
        GetSource(k, source);
        if (k == i)
            change(source);
        if (!report.Add(source))
            return;
    }
    Swap(report);
}

void CReportStore::GetLines(int nFirst, int nCount, std::vector<CReportLine>& lines) const
{
    lines.clear();
    if (nCount <= 0 || nFirst >= m_metrics.m_nLines || GetSize() == 0)
        return;
    nFirst = std::max(nFirst, 0);
    // The block that holds line nFirst: the last whose first line is not
    // after it, the tail's lines following the last block's.
    size_t nBlock = m_blocks.size();
    CString strPrevFolder = m_strTailPrevFolder;
    int nLine = (int)m_nTailFirstLine;
    if ((uint32_t)nFirst < m_nTailFirstLine) {
        auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), (uint32_t)nFirst,
                                   [](uint32_t n, const CBlock& block) { return n < block.nFirstLine; });
        nBlock = (size_t)(it - m_blocks.begin()) - 1;
        Read(nBlock);
        strPrevFolder = m_strReadPrevFolder;
        nLine = (int)m_blocks[nBlock].nFirstLine;
    }
    // Each entry's lines after the entry before it, a folder's line where
    // the folder changes.
    std::vector<CReportLine> entryLines;
    for (int i = (int)nBlock * kBlockEntries; i < GetSize() && (int)lines.size() < nCount; ++i) {
        const CSource& source = Entry(i);
        entryLines.clear();
        CString strFolder = strPrevFolder;
        AppendReportLines(source, REPORT_STYLE_WINDOW, strFolder, entryLines);
        strPrevFolder = source.m_strFolder;
        for (CReportLine& line : entryLines) {
            if (nLine++ >= nFirst && (int)lines.size() < nCount)
                lines.push_back(std::move(line));
        }
    }
}

std::vector<CReportLine> CReportStore::GetAllLines(ReportStyle style) const
{
    std::vector<CReportLine> lines;
    CString strPrevFolder;
    for (int i = 0; i < GetSize(); ++i)
        AppendReportLines(Entry(i), style, strPrevFolder, lines);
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
