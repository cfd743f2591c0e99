#include "UpdateApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "BlocksReport.h"
#include "BuildInfo.h"
#include "Check.h"
#include "ConsoleFrontEnd.h"
#include "ConsoleOut.h"
#include "Journal.h"
#include "JsonReport.h"
#include "MosaikerDoc.h"
#include "Options.h"
#include "Placeholders.h"
#include "PreviewSink.h"
#include "Printable.h"
#include "ScriptTexts.h"
#include "SiteFile.h"
#include "SiteMemory.h"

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
        return AfxUnattendedAnswer(nType);
    }

private:
    CConsoleWnd* m_pWnd;
};

// An entry made from a script file as the Scripts page makes it; the error
// says why the file gives none.
bool MakeEntry(CDataObj& data, const std::string& strFile, CSctipt& entry, std::string& strError)
{
    // Reading comes first, and the attributes are looked up only after it failed, to choose the
    // message.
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

// The entries of the script files given, added to the list in their order;
// -1, or the usage error's exit status for a file that gives none.
int AddEntries(CDataObj& data, const std::vector<std::string>& files)
{
    for (const std::string& strFile : files) {
        CSctipt entry;
        std::string strError;
        if (!MakeEntry(data, strFile, entry, strError))
            return UsageError(strError);
        data.m_scripts.Add(entry);
    }
    data.m_nCount = data.m_scripts.GetSize();
    return -1;
}

// The site file --site names: the file, or mosaiker.ini in the folder named.
CString SitePath(const std::string& strSite)
{
    const DWORD dwAttr = GetFileAttributes(strSite.c_str());
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY))
        return CString(strSite.c_str()) + (strSite.back() == '/' ? "" : "/") + CSiteFile::kFileName;
    return strSite.c_str();
}

// Names given to --files are outside input: at most this many, each at most
// a path long, so that no input can make the run hold more.
const size_t kMaxFiles = 1000000;

// The pages of --files as the walk of strFolder forms their paths; names
// outside the folder are passed over (a hook gives every staged file), and
// the walk leaves out what a link leads out of it. FALSE with strError.
bool OnlyPages(const std::vector<std::string>& files, const CString& strFolder, std::set<std::string>& pages,
               std::string& strError)
{
    CString strWalk = strFolder;
    if (strWalk.IsEmpty() || strWalk.Right(1) != "/")
        strWalk += "/";
    CString strRoot = AfxSiteFullPath(strWalk);
    if (strRoot.Right(1) != "/")
        strRoot += "/";
    std::vector<std::string> names;
    for (const std::string& file : files) {
        if (file != "-") {
            names.push_back(file);
            continue;
        }
        // One name a line, as git diff --name-only gives them.
        std::string line;
        int c;
        while ((c = std::getchar()) != EOF) {
            if (c != '\n') {
                if (line.size() >= MAX_PATH) {
                    strError = "a name read from stdin for --files is longer than a path";
                    return false;
                }
                line += (char)c;
                continue;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                names.push_back(line);
            line.clear();
            if (names.size() > kMaxFiles) {
                strError = "more than " + std::to_string(kMaxFiles) + " names for --files";
                return false;
            }
        }
        if (!line.empty())
            names.push_back(line);
    }
    for (const std::string& name : names) {
        if (name.size() >= MAX_PATH)
            continue;
        const CString strFull = AfxSiteFullPath(name.c_str());
        if (!AfxSiteIsInside(strFull, strRoot))
            continue;
        pages.insert((strWalk + strFull.Mid(strRoot.GetLength())).str());
    }
    return true;
}
// A script's placeholders that are not closed are written as they stand:
// each line that holds one is named, "FILE:LINE: warning: ...", with the
// line of the script file. At most this many a script.
const size_t kMaxUnclosed = 20;

void WarnUnclosed(const CRunScripts& scripts, CConsoleWnd* pWnd, CJsonReport* pJson)
{
    std::set<std::string> seen;
    for (const CRunScript& script : scripts) {
        const CString strFile = script.File();
        if (!seen.insert(strFile.str()).second)
            continue;
        // The text written, from the begin mark on, and the lines before it.
        CRTFILE* pFile = crt_fopen(strFile, "rt");
        if (!pFile)
            continue;
        std::string text;
        char szLine[256];
        size_t len = 0;
        while (crt_fgets(szLine, sizeof szLine, pFile, &len) && text.size() < 16 * 1024 * 1024)
            text.append(szLine, len);
        crt_fclose(pFile);
        CScriptMarks marks;
        if (!FindScriptMarks(text.data(), text.size(), marks))
            continue;
        int nBefore = 0;
        for (size_t i = 0; i < marks.m_nBeginAt; ++i)
            nBefore += text[i] == '\n' ? 1 : 0;
        for (const CUnclosedPlaceholder& u : UnclosedPlaceholders(
                 text.data() + marks.m_nBeginAt, marks.m_nEndAt - marks.m_nBeginAt, kMaxUnclosed)) {
            const std::string strText =
                "\"" + u.strStart + "\" is not closed on its line: written as it stands";
            if (pJson)
                pJson->Warning((strFile + ":" + CString(std::to_string(nBefore + u.nLine))).str().c_str(),
                               strText.c_str());
            else
                PrintWarning(pWnd, strFile, nBefore + u.nLine, strText.c_str());
        }
    }
}
} // namespace

// Without a name of its own the application takes "Mosaiker" from the string
// table, so its profile is the window program's.
CUpdateApp::CUpdateApp() = default;

BOOL CUpdateApp::InitInstance()
{
    // The key is part of the place where the profile is kept, so another key would miss the
    // settings that Mosaiker stored.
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
    if (options.bInit)
        return RunInit(options);
    if (options.bUndo)
        return RunUndo(options);
    if (options.bFindBlocks)
        return RunFindBlocks(options);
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
    // With --format json every message of the run is in the document too.
    std::unique_ptr<CJsonReport> pJson;
    if (options.bJson)
        pJson.reset(new CJsonReport("undo", CString()));
    auto fail = [&](int nStatus, const CString& strText) {
        ConsolePrint(stderr, "%s: %s\n", kProgram, (LPCTSTR)strText);
        if (pJson) {
            pJson->Error(strText);
            pJson->CloseUndo(0, 0, nStatus);
        }
        return nStatus;
    };
    if (options.nUndoRun == 0 && !runs.empty())
        run = runs.front();
    else if (options.nUndoRun == 0 || !journal.FindRun(options.nUndoRun, run)) {
        CString strText;
        if (options.nUndoRun == 0)
            strText = "no update is kept for undo";
        else
            strText.Format("no update %d is kept for undo (see --history)", options.nUndoRun);
        return fail(2, strText);
    }

    CMosaikerDoc doc;
    CConsoleWnd wnd(&doc, !options.bQuiet && isatty(STDERR_FILENO));
    wnd.CreateHandle();
    std::vector<CUndoPage> pages;
    UndoResult result = journal.Undo(run.m_nNumber, pages, &wnd);
    wnd.ClearProgress();
    switch (result) {
    case UNDO_NO_RUN: {
        CString strText;
        strText.Format("update %d cannot be read from the journal", run.m_nNumber);
        return fail(2, strText);
    }
    case UNDO_BUSY:
        return fail(1, journal.m_strBusy);
    case UNDO_LATER_RUNS: {
        std::string strLater;
        for (int n : journal.LaterRunsTouching(run.m_nNumber))
            strLater += (strLater.empty() ? " " : ", ") + std::to_string(n);
        CString strText;
        strText.Format("update %d changed pages that later updates changed again; undo those first:%s",
                       run.m_nNumber, strLater.c_str());
        return fail(1, strText);
    }
    case UNDO_DONE:
    case UNDO_PARTLY:
        break;
    }
    const int nStatus = result == UNDO_DONE ? 0 : 1;
    if (pJson) {
        int nRestored = 0, nLeft = 0;
        for (const CUndoPage& page : pages) {
            const bool bRestored = page.m_outcome == UNDO_RESTORED;
            pJson->UndoPage(page.m_strPath, bRestored, page.m_strReason);
            ++(bRestored ? nRestored : nLeft);
        }
        pJson->CloseUndo(nRestored, nLeft, nStatus);
        return nStatus;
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

int CUpdateApp::RunInit(const CUpdateOptions& options)
{
    CString strPath;
    if (!options.strSite.empty())
        strPath = SitePath(options.strSite);
    else if (options.bFolder)
        strPath = CString(options.strFolder.c_str()) + (options.strFolder.back() == '/' ? "" : "/") +
                  CSiteFile::kFileName;
    else
        strPath = CSiteFile::kFileName;
    // The settings given, the defaults for the others: never the profile's,
    // which are one user's.
    CDataObj data;
    data.m_strFolder = CSiteFile::FolderOf(strPath);
    data.m_strExtensions = options.bExtensions ? options.strExtensions.c_str() : "html,htm,asp";
    data.m_bIncludeSubfolders = options.nSubfolders != 0;
    data.m_bKeepLineEnds = options.nKeepLineEnds != 0;
    data.m_bFollowLinksOut = options.bFollowLinksOut;
    data.m_nKeepRuns = options.bNoJournal ? 0 : (int)CDataObj::kDefaultKeepRuns;
    if (const int nStatus = AddEntries(data, options.scripts); nStatus >= 0)
        return nStatus;
    CString strError;
    if (!CSiteFile::Save(strPath, data, TRUE, strError)) {
        ConsolePrint(stderr, "%s: %s\n", kProgram, (LPCTSTR)PrintableText(strError));
        return 1;
    }
    ConsolePrint(stdout, "%s\n", (LPCTSTR)PrintableText(strPath));
    return 0;
}

// The settings of a run: the site's or the profile's, then the options
// given; -1, or the exit status when they cannot be had.
static int ReadSettings(const CUpdateOptions& options, CDataObj& data, CString& strSite)
{
    // A site's own settings: the file named, or the one the working folder
    // lies in, unless the folder is given or the profile asked for.
    if (!options.strSite.empty())
        strSite = SitePath(options.strSite);
    else if (!options.bNoSite && !options.bFolder)
        CSiteFile::Find(strSite);
    if (!strSite.IsEmpty()) {
        CString strError;
        if (!CSiteFile::Load(strSite, data, strError)) {
            ConsolePrint(stderr, "%s: %s\n", kProgram, (LPCTSTR)PrintableText(strError));
            return 1;
        }
    } else if (options.scripts.empty()) {
        // Scripts given here replace the stored list, which is then never read.
        data.Load();
    } else {
        data.LoadSettings();
    }
    if (options.bFolder)
        data.m_strFolder = options.strFolder.c_str();
    if (options.bExtensions)
        data.m_strExtensions = options.strExtensions.c_str();
    if (options.nSubfolders >= 0)
        data.m_bIncludeSubfolders = options.nSubfolders;
    if (options.nKeepLineEnds >= 0)
        data.m_bKeepLineEnds = options.nKeepLineEnds;
    data.m_nUnlikeRule = options.bReplaceUnlike ? CDataObj::UNLIKE_REPLACE : CDataObj::UNLIKE_LEAVE;
    data.m_nEditedRule = options.bReplaceEdited ? CDataObj::UNLIKE_REPLACE : CDataObj::UNLIKE_LEAVE;
    if (options.bNoJournal)
        data.m_nKeepRuns = 0;
    if (options.bFollowLinksOut)
        data.m_bFollowLinksOut = TRUE;

    if (!options.scripts.empty()) {
        data.m_scripts.RemoveAll();
        if (const int nStatus = AddEntries(data, options.scripts); nStatus >= 0)
            return nStatus;
    }
    return -1;
}

int CUpdateApp::RunFindBlocks(const CUpdateOptions& options)
{
    CMosaikerDoc doc;
    CDataObj& data = doc.m_data;
    CString strSite;
    const int nStatus = ReadSettings(options, data, strSite);
    if (nStatus >= 0)
        return nStatus;
    if (data.m_strFolder.IsEmpty() || data.m_strExtensions.IsEmpty()) {
        ConsolePrint(stderr, "%s: %s\n", kProgram,
                     data.m_strFolder.IsEmpty() ? "no source folder: give one with --folder DIR"
                                                : "no extension list: give one with --extensions LIST");
        return 1;
    }
    CConsoleWnd wnd(&doc, !options.bQuiet && isatty(STDERR_FILENO));
    wnd.CreateHandle();
    return FindSharedBlocks(data, options.nMinPages, strSite, options.bJson, &wnd);
}

int CUpdateApp::RunUpdate(const CUpdateOptions& options)
{
    // The document is never marked changed, so it never saves the settings.
    CMosaikerDoc doc;
    CDataObj& data = doc.m_data;
    CString strSite;
    const int nStatus = ReadSettings(options, data, strSite);
    if (nStatus >= 0)
        return nStatus;
    doc.SetTitle(data.m_strFolder);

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
    if (options.bFiles) {
        auto pOnly = std::make_shared<std::set<std::string>>();
        std::string strError;
        if (!OnlyPages(options.files, data.m_strFolder, *pOnly, strError)) {
            AfxSetModalUI(pPrevUI);
            return UsageError(strError);
        }
        run.pOnly = pOnly;
    }
    CPreviewSink sink(options.bDiff);
    if (options.bCheck)
        run.pPreview = &sink;
    CConsoleFrontEnd frontEnd(&wnd, options.bCheck || options.bWarn,
                              options.bCheck ? REPORT_STYLE_CONSOLE_CHECK : REPORT_STYLE_CONSOLE,
                              options.bDiff);
    std::unique_ptr<CJsonReport> pJson;
    if (options.bJson) {
        pJson.reset(new CJsonReport(options.bDiff ? "diff" : options.bCheck ? "check" : "update", strSite));
        frontEnd.SetJson(pJson.get());
    }
    // Named before anything is written, as the marks that do not pair up are.
    if (options.bCheck || options.bWarn)
        WarnUnclosed(run.scripts, &wnd, pJson.get());
    CUpdateRun update(run, frontEnd);
    int nResult = update.Run();
    const CRunSummary& summary = update.Summary();
    wnd.ClearProgress();
    AfxSetModalUI(pPrevUI);
    if (pJson) {
        const BOOL bLeft = summary.nUnlikeBlocks > 0 || summary.nEditedBlocks > 0;
        const int nStatus = options.bCheck ? (!nResult || bLeft || summary.nChanged > 0 ? 1 : 0)
                                           : (nResult && !bLeft ? 0 : 1);
        pJson->Close(summary, nStatus);
        return nStatus;
    }

    // The report, as the window draws it, in the console's way: told as the
    // pages were, what was held for the end follows.
    frontEnd.Finish();

    if (summary.nUnlikeBlocks > 0 || summary.nEditedBlocks > 0)
        nResult = 0;
    if (options.bCheck)
        return (nResult == 0 || summary.nChanged > 0) ? 1 : 0;
    return nResult ? 0 : 1;
}
