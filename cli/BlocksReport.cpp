/*
 * Scans a site's pages for blocks they share and reports them as indented text or as one JSON
 * document. FindSharedBlocks runs the scan with a CConsoleScan as its front end, then hands the
 * finished scan to PrintText or PrintJson. During the scan the front end passes progress to the
 * console window and turns each failed folder or page into an error line, printed at once in text
 * mode but kept for the document in JSON mode. Both printers take versions[0] of a block as its
 * most common text and diff the other versions against it.
 */
#include "BlocksReport.h"

#include <string>

#include "Check.h"
#include "ConsoleOut.h"
#include "ConsoleWnd.h"
#include "DataObj.h"
#include "FindBlocks.h"
#include "JsonReport.h"
#include "Printable.h"

namespace {
const char* const kProgram = "mosaiker-update";
// What the text form shows of a group: the lines of its most common text,
// of each difference, and the versions beyond the most common.
const int kTextLines = 12;
// Also the limit given to VersionDiff, not only the limit on printed lines.
const int kDiffLines = 12;
// Counts the versions after versions[0], so a block shows at most six texts in all.
const size_t kVersionsShown = 5;

// "1 page", "3 pages".
std::string Counted(long long n, const char* pszNoun)
{
    // The plural only adds an "s", so the noun must form its plural that way. Zero takes the
    // plural too: "0 pages".
    return std::to_string(n) + " " + pszNoun + (n == 1 ? "" : "s");
}

std::string Quote(const std::string& s)
{
    return CJsonReport::Quote(s);
}

// For paths in the JSON document: made printable first, then quoted. Block texts go through Quote
// alone.
std::string Name(const CString& strPath)
{
    return Quote(PrintableText(strPath.str()));
}

// Each line of the text indented by eight blanks, at most nMax of them.
std::string Indented(const std::string& text, int nMax)
{
    std::string out;
    // nLines counts the lines put out, nAll every line of the text. With nMax 12 a text of 20
    // lines gives 12 lines and then "... (20 lines)": the total, not the number left out.
    int nLines = 0, nAll = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            lf = text.size();
        if (nLines < nMax) {
            out += "        " + ShownLine(text.substr(at, lf - at)) + "\n";
            ++nLines;
        }
        ++nAll;
        // Steps over the line feed. After a last line without one, at becomes size + 1, which ends
        // the loop just as well, and a text that ends in a line feed gets no extra empty line.
        at = lf + 1;
    }
    if (nAll > nLines)
        out += "        ... (" + std::to_string(nAll) + " lines)\n";
    return out;
}

class CConsoleScan : public CScanFrontEnd {
public:
    CConsoleScan(CConsoleWnd* pWnd, bool bJson) : m_pWnd(pWnd), m_bJson(bJson) {}
    void OnProgressStart(int nPages) override { m_pWnd->OnProgressStart((WPARAM)nPages, 0); }
    void OnPageDone() override { m_pWnd->OnProgressStep(0, 0); }
    void OnProgressEnd() override { m_pWnd->OnProgressEnd(0, 0); }
    void OnFolderFailed(const char* folder, DWORD dwError) override
    {
        Failed(folder, "cannot be listed: " + SystemText(dwError));
    }
    void OnPageFailed(const char* path, DWORD dwError) override
    {
        Failed(path, "cannot be read: " + SystemText(dwError));
    }

    std::vector<std::string> m_errors; // for the JSON document

private:
    void Failed(const char* path, const CString& strText)
    {
        const std::string strLine = PrintableText(std::string(path)) + ": " + strText.str();
        // In JSON mode nothing is printed here: the line waits in m_errors until PrintJson writes
        // it in the "errors" array.
        if (m_bJson) {
            m_errors.push_back(strLine);
            return;
        }
        // The progress display shares the console, so it is cleared before the message is written.
        m_pWnd->ClearProgress();
        ConsolePrint(stderr, "%s\n", strLine.c_str());
        ConsoleFlush(stderr);
    }

    CConsoleWnd* m_pWnd;
    bool m_bJson;
};

// The path and name of the registered script that the block belongs to. An index outside the
// script list, such as a negative one, gives an empty string, which the text form leaves out and
// the JSON form writes as null.
std::string Registered(const CSharedBlock& block, const CDataObj& data)
{
    if (block.nRegistered < 0 || block.nRegistered >= data.m_scripts.GetSize())
        return std::string();
    const CSctipt& entry = data.m_scripts.GetAt(block.nRegistered);
    return (entry.m_strPath + entry.m_strName).str();
}

void PrintText(const CBlockScan& scan, const CDataObj& data, const CString& strFolder)
{
    const std::vector<CSharedBlock>& blocks = scan.Blocks();
    const CScanSummary& summary = scan.Summary();
    std::string out = PrintableText(strFolder.str()) + ": " +
                      Counted((long long)blocks.size(), "shared block") + " in " +
                      Counted(summary.nPages, "page") + " read\n";
    ConsoleWrite(stdout, out.data(), out.size());
    for (const CSharedBlock& block : blocks) {
        // Read without a check, so each block in the scan's result must hold at least one version.
        const CBlockVersion& main = block.versions[0];
        out = "\n" + ShownLine(block.strBegin) + " ... " + ShownLine(block.strEnd) + "\n";
        out += "    " + Counted(block.nPages, "page") + ", " + Counted(block.nBlocks, "block") + ", " +
               Counted(block.nVersions, "version") + ", " + std::to_string(block.nLines) + " lines";
        const std::string strRegistered = Registered(block, data);
        if (!strRegistered.empty())
            out += "; registered as " + PrintableText(strRegistered);
        out += "\n    the most common, in " + Counted(main.nPages, "page") + ", as " +
               PrintableText(main.strPage.str()) + ":" + std::to_string(main.nLine) + " has it:\n";
        out += Indented(main.strText, kTextLines);
        // Index 0 was printed above, so this shows indexes 1 to 5, labelled version 2 to version
        // 6.
        for (size_t i = 1; i < block.versions.size() && i <= kVersionsShown; ++i) {
            const CBlockVersion& v = block.versions[i];
            out += "    version " + std::to_string(i + 1) + ", in " + Counted(v.nPages, "page") + ", " +
                   std::to_string(v.nLikeness / 10) + "% like, as " + PrintableText(v.strPage.str()) + ":" +
                   std::to_string(v.nLine) + " has it:\n";
            // One line more than the limit given to VersionDiff, so a diff of 13 lines is still
            // printed whole.
            out += Indented(VersionDiff(main.strText, v.strText, kDiffLines), kDiffLines + 1);
        }
        // nVersions can be higher than the number of versions kept in the vector, so the rest is
        // counted from what was really shown. With 9 found and 8 kept, 6 are shown and 3 are left;
        // with 9 found and 4 kept, 5 are left.
        const int nMore = block.nVersions - (int)std::min(block.versions.size(), kVersionsShown + 1);
        if (nMore > 0)
            out += "    and " + Counted(nMore, "more version") + "\n";
        if (!block.strTemplate.empty()) {
            out += "    one script for every folder depth, with {{root}} (" +
                   std::to_string(block.nTemplateVersions) + " versions):\n";
            out += Indented(block.strTemplate, kTextLines);
        }
        ConsoleWrite(stdout, out.data(), out.size());
    }
    if (summary.bTruncated) {
        out = "\n(more blocks than the scan keeps, at most " + std::to_string((int)CBlockScan::kMaxGroups) +
              ": some are not listed)\n";
        ConsoleWrite(stdout, out.data(), out.size());
    }
}

void PrintJson(const CBlockScan& scan, const CDataObj& data, const CString& strFolder, const CString& strSite,
               const std::vector<std::string>& errors, int nStatus)
{
    const CScanSummary& summary = scan.Summary();
    std::string out = "{\n  \"mosaiker\": 1,\n  \"mode\": \"find-blocks\",\n  \"site\": " +
                      (strSite.IsEmpty() ? std::string("null") : Name(strSite)) +
                      ",\n  \"folder\": " + Name(strFolder) + ",\n  \"blocks\": [";
    // Puts a comma before each block but the first. After the loop it also tells whether the array
    // stayed empty, which then closes as "[]" on the same line.
    bool bFirst = true;
    for (const CSharedBlock& block : scan.Blocks()) {
        out += bFirst ? "\n" : ",\n";
        bFirst = false;
        const std::string strRegistered = Registered(block, data);
        out += "    {\"begin\": " + Quote(block.strBegin) + ", \"end\": " + Quote(block.strEnd) +
               ", \"pages\": " + std::to_string(block.nPages) +
               ", \"blocks\": " + std::to_string(block.nBlocks) +
               ", \"lines\": " + std::to_string(block.nLines) +
               ", \"versions_found\": " + std::to_string(block.nVersions) + ",\n     \"registered\": " +
               (strRegistered.empty() ? std::string("null") : Name(CString(strRegistered))) +
               ", \"template\": " +
               (block.strTemplate.empty() ? std::string("null") : Quote(block.strTemplate)) +
               ", \"template_versions\": " + std::to_string(block.nTemplateVersions) +
               ",\n     \"versions\": [";
        for (size_t i = 0; i < block.versions.size(); ++i) {
            const CBlockVersion& v = block.versions[i];
            // nLikeness is in tenths of a percent, and the division drops the fraction: 987 is
            // written as 98.
            out += std::string(i ? ",\n" : "\n") + "      {\"pages\": " + std::to_string(v.nPages) +
                   ", \"blocks\": " + std::to_string(v.nBlocks) + ", \"page\": " + Name(v.strPage) +
                   ", \"line\": " + std::to_string(v.nLine) +
                   ", \"likeness\": " + std::to_string(v.nLikeness / 10) + ", \"text\": " + Quote(v.strText);
            // The first version is the base of the diffs, so it has no "diff" key itself.
            if (i > 0)
                out += ", \"diff\": " + Quote(VersionDiff(block.versions[0].strText, v.strText, 1000));
            out += "}";
        }
        out += "]}";
    }
    out += std::string(bFirst ? "" : "\n  ") + "],\n  \"errors\": [";
    for (size_t i = 0; i < errors.size(); ++i)
        out += (i ? ", " : "") + Quote(errors[i]);
    out += "],\n  \"totals\": {\"pages\": " + std::to_string(summary.nPages) +
           ", \"blocks\": " + std::to_string(scan.Blocks().size()) +
           ", \"folders_failed\": " + std::to_string(summary.nFoldersFailed) +
           ", \"pages_failed\": " + std::to_string(summary.nPagesFailed) +
           "},\n  \"truncated\": " + (summary.bTruncated ? "true" : "false") +
           ",\n  \"status\": " + std::to_string(nStatus) + "\n}\n";
    ConsoleWrite(stdout, out.data(), out.size());
}
} // namespace

// Returns 0 when the scan ran and could read everything, otherwise 1. The JSON document carries
// the same number as its "status".
int FindSharedBlocks(const CDataObj& data, int nMinPages, const CString& strSite, bool bJson,
                     CConsoleWnd* pWnd)
{
    CScanOptions options = CScanOptions::Of(data.RunOptions());
    options.nMinPages = nMinPages;
    CConsoleScan frontEnd(pWnd, bJson);
    CBlockScan scan(options, frontEnd);
    const int nResult = scan.Run();
    pWnd->ClearProgress();
    CString strFolder = data.m_strFolder;
    // The test for an empty folder must come first, since the index of the last character would be
    // -1. The separator is added to a local copy; the settings stay as they are.
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
        strFolder += AFX_PATH_SEP;
    if (!nResult) {
        const CString strText = "the scan could not be made: " + SystemText(GetLastError());
        if (bJson) {
            // A failed scan still gives a complete JSON document, with the reason as the last
            // entry after the errors already gathered. The text form prints only the reason, to
            // stderr.
            std::vector<std::string> errors = frontEnd.m_errors;
            errors.push_back(strText.str());
            PrintJson(scan, data, strFolder, strSite, errors, 1);
        } else {
            ConsolePrint(stderr, "%s: %s\n", kProgram, (LPCTSTR)strText);
        }
        return 1;
    }
    // A folder or page that could not be read was named: its blocks are missing.
    const int nStatus = scan.Summary().nFoldersFailed > 0 || scan.Summary().nPagesFailed > 0 ? 1 : 0;
    if (bJson)
        PrintJson(scan, data, strFolder, strSite, frontEnd.m_errors, nStatus);
    else
        PrintText(scan, data, strFolder);
    ConsoleFlush(stdout);
    return nStatus;
}
