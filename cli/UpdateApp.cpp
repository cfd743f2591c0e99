#include "UpdateApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "BuildInfo.h"
#include "Check.h"
#include "ConsoleFrontEnd.h"
#include "ConsoleOut.h"
#include "Journal.h"
#include "MosaikerDoc.h"
#include "Options.h"
#include "PreviewSink.h"
#include "Printable.h"

namespace {
const char* const kProgram = "mosaiker-update";

int UsageError(const std::string& strMessage)
{
    // The message may name a file or repeat an argument: printed escaped.
    ConsolePrint(stderr, "%s: %s (see %s --help)\n", kProgram, PrintableText(strMessage).c_str(), kProgram);
    return 2;
}

// Message boxes go to stderr as every message of the program, with the
// progress bar out of their way, and are answered as the console backend
// answers them.
class CConsoleBoxUI : public CConsoleModalUI {
public:
    explicit CConsoleBoxUI(CConsoleWnd* pWnd) : m_pWnd(pWnd) {}
    int MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override
    {
        m_pWnd->ClearProgress();
        ConsoleFlush(stdout);
        ConsolePrint(stderr, "%s: %s\n", kProgram, lpszText ? lpszText : "");
        ConsoleFlush(stderr);
        switch (nType & MB_TYPEMASK) {
        case MB_YESNO:
            return IDNO;
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        default:
            return IDOK;
        }
    }

private:
    CConsoleWnd* m_pWnd;
};

// An entry made from a script file as the Scripts page makes it; the error
// says why the file gives none.
bool MakeEntry(CDataObj& data, const std::string& strFile, CSctipt& entry, std::string& strError)
{
    if (data.ReadScriptEntry(strFile.c_str(), entry))
        return true;
    DWORD dwAttr = GetFileAttributes(strFile.c_str());
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        strError = "script " + strFile + " does not exist";
    else if (dwAttr & FILE_ATTRIBUTE_DIRECTORY)
        strError = "script " + strFile + " is a folder";
    else
        strError = "script " + strFile + " has no begin and end mark (two lines that start with \"<\")";
    return false;
}

} // namespace

// Without a name of its own the application takes "Mosaiker" from the string
// table, so its profile is the window program's.
CUpdateApp::CUpdateApp() = default;

BOOL CUpdateApp::InitInstance()
{
    SetRegistryKey("Local AppWizard-Generated Applications");
    return TRUE;
}

int CUpdateApp::Run(int argc, char** argv)
{
    CUpdateOptions options;
    std::string strError;
    if (!ParseOptions(argc, argv, options, strError))
        return UsageError(strError);
    if (options.bHelp) {
        ConsoleWrite(stdout, kUsage, std::strlen(kUsage));
        return 0;
    }
    if (options.bVersion) {
        ConsolePrint(stdout, "%s %s\n", kProgram, MOSAIKER_VERSION);
        return 0;
    }
    if (options.bHistory)
        return RunHistory();
    if (options.bUndo)
        return RunUndo(options);
    return RunUpdate(options);
}

int CUpdateApp::RunHistory()
{
    CString strJournal;
    std::vector<CJournalRunInfo> runs;
    if (CJournal::DefaultFolder(this, strJournal, FALSE))
        runs = CJournal(strJournal).ListRuns();
    if (runs.empty())
        ConsolePrint(stderr, "%s: no update is kept for undo\n", kProgram);
    for (const CJournalRunInfo& run : runs) {
        const char* pszNote = run.m_bBusy     ? "  (being written)"
                              : run.m_bClosed ? ""
                                              : "  (stopped in the middle)";
        ConsolePrint(stdout, "%4d  %s  %6d page%s  %s%s\n", run.m_nNumber,
                     (LPCTSTR)CJournal::FormatTime(run.m_tStarted), run.m_nPages,
                     run.m_nPages == 1 ? " " : "s", (LPCTSTR)PrintableText(run.m_strFolder), pszNote);
    }
    return 0;
}

int CUpdateApp::RunUndo(const CUpdateOptions& options)
{
    CString strJournal;
    std::vector<CJournalRunInfo> runs;
    if (CJournal::DefaultFolder(this, strJournal, FALSE))
        runs = CJournal(strJournal).ListRuns();
    CJournal journal(strJournal);
    CJournalRunInfo run;
    if (options.nUndoRun == 0 && !runs.empty())
        run = runs.front();
    else if (options.nUndoRun == 0 || !journal.FindRun(options.nUndoRun, run)) {
        if (options.nUndoRun == 0)
            ConsolePrint(stderr, "%s: no update is kept for undo\n", kProgram);
        else
            ConsolePrint(stderr, "%s: no update %d is kept for undo (see --history)\n", kProgram,
                         options.nUndoRun);
        return 2;
    }

    CMosaikerDoc doc;
    CConsoleWnd wnd(&doc, !options.bQuiet && isatty(STDERR_FILENO));
    wnd.CreateHandle();
    std::vector<CUndoPage> pages;
    UndoResult result = journal.Undo(run.m_nNumber, pages, &wnd);
    wnd.ClearProgress();
    switch (result) {
    case UNDO_NO_RUN:
        ConsolePrint(stderr, "%s: update %d cannot be read from the journal\n", kProgram, run.m_nNumber);
        return 2;
    case UNDO_BUSY:
        ConsolePrint(stderr, "%s: %s\n", kProgram, (LPCTSTR)journal.m_strBusy);
        return 1;
    case UNDO_LATER_RUNS: {
        std::string strLater;
        for (int n : journal.LaterRunsTouching(run.m_nNumber))
            strLater += (strLater.empty() ? " " : ", ") + std::to_string(n);
        ConsolePrint(stderr,
                     "%s: update %d changed pages that later updates changed again; undo those first:%s\n",
                     kProgram, run.m_nNumber, strLater.c_str());
        return 1;
    }
    case UNDO_DONE:
    case UNDO_PARTLY:
        break;
    }
    // The pages restored on stdout, those left on stderr with the reason.
    for (const CUndoPage& page : pages)
        if (page.m_outcome == UNDO_RESTORED)
            ConsolePrint(stdout, "%s\n", (LPCTSTR)PrintableText(page.m_strPath));
    ConsoleFlush(stdout);
    for (const CUndoPage& page : pages)
        if (page.m_outcome != UNDO_RESTORED)
            ConsolePrint(stderr, "%s: %s\n", (LPCTSTR)PrintableText(page.m_strPath),
                         (LPCTSTR)PrintableText(page.m_strReason));
    if (!journal.m_strKept.IsEmpty())
        ConsolePrint(stderr, "%s: update %d is kept in the journal: %s\n", kProgram, run.m_nNumber,
                     (LPCTSTR)journal.m_strKept);
    return result == UNDO_DONE ? 0 : 1;
}

int CUpdateApp::RunUpdate(const CUpdateOptions& options)
{
    // The document is never marked changed, so it never saves the settings.
    CMosaikerDoc doc;
    CDataObj& data = doc.m_data;
    // Scripts given here replace the stored list, which is then never read.
    if (options.scripts.empty())
        data.Load();
    else
        data.LoadSettings();
    if (options.bFolder)
        data.m_strFolder = options.strFolder.c_str();
    if (options.bExtensions)
        data.m_strExtensions = options.strExtensions.c_str();
    if (options.nSubfolders >= 0)
        data.m_bIncludeSubfolders = options.nSubfolders;
    if (options.nKeepLineEnds >= 0)
        data.m_bKeepLineEnds = options.nKeepLineEnds;
    data.m_nUnlikeRule = options.bReplaceUnlike ? CDataObj::UNLIKE_REPLACE : CDataObj::UNLIKE_LEAVE;
    if (options.bNoJournal)
        data.m_nKeepRuns = 0;
    if (options.bFollowLinksOut)
        data.m_bFollowLinksOut = TRUE;
    doc.SetTitle(data.m_strFolder);

    if (!options.scripts.empty()) {
        data.m_scripts.RemoveAll();
        for (const std::string& strFile : options.scripts) {
            CSctipt entry;
            std::string strError;
            if (!MakeEntry(data, strFile, entry, strError))
                return UsageError(strError);
            data.m_scripts.Add(entry);
        }
        data.m_nCount = data.m_scripts.GetSize();
    }

    // A refused run tells what is missing, in the order the run tests it.
    const char* pszMissing = nullptr;
    if (data.m_scripts.GetSize() == 0)
        pszMissing = "no script to insert: give one with --script FILE, or register scripts in Mosaiker";
    else if (data.m_strFolder.IsEmpty())
        pszMissing = "no source folder: give one with --folder DIR";
    else if (data.m_strExtensions.IsEmpty())
        pszMissing = "no extension list: give one with --extensions LIST";
    if (pszMissing) {
        ConsolePrint(stderr, "%s: %s\n", kProgram, pszMissing);
        return 1;
    }

    CConsoleWnd wnd(&doc, !options.bQuiet && isatty(STDERR_FILENO));
    wnd.CreateHandle();
    CConsoleBoxUI ui(&wnd);
    CModalUI* pPrevUI = AfxSetModalUI(&ui);

    CRunOptions run = data.RunOptions();
    run.nWorkers = options.nJobs;
    CPreviewSink sink(options.bDiff);
    if (options.bCheck)
        run.pPreview = &sink;
    CConsoleFrontEnd frontEnd(&wnd, options.bCheck || options.bWarn,
                              options.bCheck ? REPORT_STYLE_CONSOLE_CHECK : REPORT_STYLE_CONSOLE,
                              options.bDiff);
    CUpdateRun update(run, frontEnd);
    int nResult = update.Run();
    const CRunSummary& summary = update.Summary();
    wnd.ClearProgress();
    AfxSetModalUI(pPrevUI);

    // The report, as the window draws it, in the console's way: told as the
    // pages were, what was held for the end follows.
    frontEnd.Finish();

    if (summary.nUnlikeBlocks > 0)
        nResult = 0;
    if (options.bCheck)
        return (nResult == 0 || summary.nChanged > 0) ? 1 : 0;
    return nResult ? 0 : 1;
}
