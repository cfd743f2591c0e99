/*
 * Turns the events of a run into console text. Report builds the lines of an entry and writes them
 * to stdout or holds them in m_report, while failures gather in m_failures; Finish empties both,
 * so it must follow the last event. With m_pJson set, several handlers pass their event to the
 * JSON report instead. The progress bar shares the terminal with the text, so handlers call
 * ClearProgress before they write there, and the next step draws the bar again.
 */
#include "ConsoleFrontEnd.h"

#include <cstdio>
#include <string>

#include "ConsoleOut.h"
#include "ConsoleWnd.h"
#include "JsonReport.h"
#include "MosaikerDoc.h"
#include "Printable.h"

void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text)
{
    // Without a window there is no bar to take away.
    if (pWnd)
        pWnd->ClearProgress();
    // Names are printed escaped, and so is the text, which may hold some.
    const CString strPath = PrintableText(path), strText = PrintableText(text);
    // Callers pass 0 when the warning is about a whole folder or page, and the text then reads
    // "path: warning: text".
    if (nLine > 0)
        ConsolePrint(stderr, "%s:%d: warning: %s\n", (LPCTSTR)strPath, nLine, (LPCTSTR)strText);
    else
        ConsolePrint(stderr, "%s: warning: %s\n", (LPCTSTR)strPath, (LPCTSTR)strText);
    ConsoleFlush(stderr);
}

CConsoleSpill::CConsoleSpill() : m_pFile(std::tmpfile())
{
}

CConsoleSpill::~CConsoleSpill()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

void CConsoleSpill::Add(const char* data, size_t len)
{
    // Once a piece has gone to memory, m_strMemory is no longer empty and every later piece
    // follows it there. CopyTo writes the file first and the memory after it, so the order of
    // adding holds.
    if (m_pFile && m_strMemory.empty() && std::fwrite(data, 1, len, m_pFile) == len)
        return;
    m_strMemory.append(data, len);
}

void CConsoleSpill::CopyTo(FILE* pStream)
{
    // The stream was last written to, so it has to be flushed and rewound before it can be read.
    if (m_pFile && std::fflush(m_pFile) == 0) {
        std::rewind(m_pFile);
        char buf[64 * 1024];
        size_t n;
        // Copying through a fixed buffer keeps memory use the same however long the report grew.
        while ((n = std::fread(buf, 1, sizeof buf, m_pFile)) > 0)
            ConsoleWrite(pStream, buf, n);
    }
    ConsoleWrite(pStream, m_strMemory.data(), m_strMemory.size());
}

void CConsoleFrontEnd::Report(const CSource& source)
{
    std::vector<CReportLine> lines;
    AppendReportLines(source, m_style, m_strPrevFolder, lines);
    for (const CReportLine& line : lines) {
        // Four spaces for each level: a line of level 2 starts after 8 spaces, one of level 0 at
        // the margin.
        const CString strLine = CString(' ', 4 * line.GetLevel()) + line.m_strText + "\n";
        if (m_bHoldReport)
            m_report.Add(strLine, (size_t)strLine.GetLength());
        else
            ConsoleWrite(stdout, strLine, (size_t)strLine.GetLength());
    }
    // A failed entry is told twice: among the report's lines above, and again in the list that
    // Finish writes on stderr.
    if (source.m_nState == SOURCE_FAILED) {
        const CString strLine = PrintableText(source.m_strFolder + source.m_strFileName) + ": " +
                                PrintableText(source.m_strFailure) + "\n";
        m_failures.Add(strLine, (size_t)strLine.GetLength());
    }
}

void CConsoleFrontEnd::Finish()
{
    // Each stream is flushed before the other is written, so that on a terminal showing both the
    // failures come after the whole report. m_report is empty unless m_bHoldReport was set.
    ConsoleFlush(stdout);
    m_report.CopyTo(stdout);
    ConsoleFlush(stdout);
    m_failures.CopyTo(stderr);
    ConsoleFlush(stderr);
}

void CConsoleFrontEnd::OnProgressStart(int nPages)
{
    m_pWnd->OnProgressStart((WPARAM)nPages, 0);
}

// The page's warnings in page order, then its report entry; a diff is
// printed as it comes, so that a long run keeps none in memory. A page of a
// checking walk comes again in the walk that writes: only that one is shown.
void CConsoleFrontEnd::OnPageDone(const CPageResult& result, BOOL bLook)
{
    if (!bLook && m_pJson) {
        m_pJson->Page(result, true);
    } else if (!bLook) {
        const CString strPath = result.Path();
        for (const CReportWarning& warning : result.m_warnings)
            if (m_bWarn || warning.m_bUnlike)
                PrintWarning(m_pWnd, strPath, warning.m_nLine, warning.m_strText);
        CSource source;
        CMosaikerDoc::FillSource(source, result);
        // The diff is written from result below, so Report gets a source without one.
        source.m_strDiff.Empty();
        // A held report writes nothing to the terminal here, so the bar may stay.
        if (!m_bHoldReport)
            m_pWnd->ClearProgress();
        Report(source);
        if (!result.m_strDiff.empty()) {
            m_pWnd->ClearProgress();
            ConsoleWrite(stdout, result.m_strDiff.data(), result.m_strDiff.size());
            // Brings the diff out before the step below draws the bar on stderr again.
            ConsoleFlush(stdout);
        }
    }
    // Reached for pages of a checking walk too, so both walks move the bar.
    m_pWnd->OnProgressStep(0, 0);
}

void CConsoleFrontEnd::OnProgressEnd()
{
    m_pWnd->OnProgressEnd(0, 0);
}

void CConsoleFrontEnd::OnFolderSkipped(const char* folder, const char* walkedAs)
{
    // The text form tells of this only with --warn, the JSON report in either case.
    if (!m_bWarn && !m_pJson)
        return;
    // A null walkedAs means that the folder leads back to one holding it, so there is no other
    // name to give.
    std::string strText = walkedAs
                              ? std::string("the same folder as ") + walkedAs + ", walked already; skipped"
                              : std::string("leads to a folder that holds it; skipped");
    if (m_pJson)
        return m_pJson->Skipped(folder, strText.c_str());
    PrintWarning(m_pWnd, folder, 0, strText.c_str());
}

void CConsoleFrontEnd::OnFolderFailed(const char* folder, DWORD dwError)
{
    if (m_pJson)
        return m_pJson->FolderFailed(folder, dwError);
    // The error is wrapped as a page result, so that a folder takes the same way through Report as
    // a page does.
    CSource source;
    CMosaikerDoc::FillSource(source, FolderFailure(folder, dwError));
    Report(source);
}

void CConsoleFrontEnd::OnStoreWarning(const char* path, const CString& strText)
{
    if (m_pJson)
        return m_pJson->Warning(path, strText);
    m_pWnd->ClearProgress();
    ConsolePrint(stderr, "mosaiker-update: warning: %s: %s\n", (LPCTSTR)PrintableText(path),
                 (LPCTSTR)PrintableText(strText));
    ConsoleFlush(stderr);
}

void CConsoleFrontEnd::ShowError(const CString& strText)
{
    // There is no return here: with JSON the error goes into the document and on stderr as well.
    if (m_pJson)
        m_pJson->Error(strText);
    m_pWnd->ClearProgress();
    ConsolePrint(stderr, "mosaiker-update: %s\n", (LPCTSTR)strText);
    ConsoleFlush(stderr);
}

void CConsoleFrontEnd::OnPageNote(const CPageResult& note)
{
    CSource source;
    CMosaikerDoc::FillSource(source, note);
    Report(source);
}

void CConsoleFrontEnd::OnLinkOut(const char* path)
{
    if (m_pJson)
        return m_pJson->Skipped(path, kLinkOutText);
    PrintWarning(m_pWnd, path, 0, kLinkOutText);
}

void CConsoleFrontEnd::OnPageSkipped(const char* path, const char* updatedAs)
{
    if (!m_bWarn && !m_pJson)
        return;
    std::string strText = std::string("the same page as ") + updatedAs + ", updated already";
    if (m_pJson)
        return m_pJson->Skipped(path, strText.c_str());
    PrintWarning(m_pWnd, path, 0, strText.c_str());
}

BOOL CConsoleFrontEnd::ContinueRun()
{
    // The failed state of a stream is not reset, so after the first FALSE the answer stays FALSE.
    return ConsoleFailed(stdout) ? FALSE : TRUE;
}
