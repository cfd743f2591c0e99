// CDataObj: the settings and the script list, kept in the profile; runs the
// update and edits the Scripts page's list view.
#pragma once

#include "Afx.h"
#include "FileUpdater.h"
#include "Sctipt.h"
#include "UpdateRun.h"

class CMosaikerDoc;

class CDataObj : public CCmdTarget {
    DECLARE_DYNCREATE(CDataObj)
public:
    CDataObj();
    ~CDataObj() override;
    CDataObj& operator=(const CDataObj& other);

    // Profile form (sections "Folders" and "0", "1", ...). All return 1.
    // Load reads the entry sections that exist below the stored count, in
    // their order, and sets m_nCount to how many loaded (a negative or
    // unreadable count loads none).
    int Load();
    // The "Folders" values alone, for a caller that brings its own list;
    // m_nCount is the stored count, 0 when it reads as negative.
    int LoadSettings();
    // With a site file (m_strSite), the settings go to it (CSiteFile::Save)
    // and the profile is left alone; 0, with a box naming the file, when it
    // cannot be written.
    int Save();

    // The update run over these settings (CUpdateRun). Its front end, or
    // without one the main window (its progress messages) and its active
    // document (the report), as CWindowFrontEnd tells them.
    int Update(CRunFrontEnd* pFrontEnd = nullptr);
    // The options of a run over these settings.
    CRunOptions RunOptions() const;
    // The last run was stopped by its front end.
    BOOL m_bStopped = FALSE;
    // What the last run did.
    CRunSummary m_summary;

    // The Scripts page's list view operations.
    int InsertColumns(HWND hWndList);
    int FillList(HWND hWndList);
    int ReadMarks(LPCTSTR lpszPath, CString& strBeginMark, CString& strEndMark);
    // An entry made from a script file as the Scripts page makes it: the folder
    // up to and including the last separator, the name after it, the marks.
    // 0 when the marks cannot be read; the entry is then left alone.
    int ReadScriptEntry(LPCTSTR lpszPath, CSctipt& entry);
    int AppendLastRow(HWND hWndList);
    int AddScript(HWND hWndList, CString strPath);
    int ReplaceScript(HWND hWndList, CString strPath);
    int SetSelectedScript(HWND hWndList, CString strName, CString strBeginMark, CString strEndMark,
                          CString strPath);
    int DeleteScript(HWND hWndList);
    // Moves the selected entry and its row one place up (nBy < 0) or down,
    // keeping it selected; 0 when it cannot go that way.
    int MoveScript(HWND hWndList, int nBy);
    int UpdateAllScripts(HWND hWndList);

    // What a run does with blocks like none of their candidates (RunUnlikeRule).
    enum {
        UNLIKE_ASK = RUN_UNLIKE_ASK,
        UNLIKE_LEAVE = RUN_UNLIKE_LEAVE,
        UNLIKE_REPLACE = RUN_UNLIKE_REPLACE
    };

    CScriptArray m_scripts;
    CString m_strExtensions;
    CString m_strFolder;
    BOOL m_bIncludeSubfolders = 1;
    // Pages are written with the line end of their first line break
    // ("Settings", "KeepLineEnds"); otherwise with CR LF.
    BOOL m_bKeepLineEnds = TRUE;
    int m_nUnlikeRule = UNLIKE_ASK;
    int m_nCount = 0;
    CFileUpdater m_fileUpdater;
    int m_nFileCount = 0;
    // How many runs the journal keeps for Undo ("Settings" / "KeepRuns",
    // 0 to CJournal::kMaxKeepRuns; a stored count outside that range loads
    // as the default); 0 keeps no journal. Not copied by assignment: the
    // Source page sets it in the document's object.
    enum { kDefaultKeepRuns = 10 };
    int m_nKeepRuns = kDefaultKeepRuns;
    // Links that lead outside the source folder are followed
    // ("Settings", "FollowLinksOut"); otherwise left out and named.
    BOOL m_bFollowLinksOut = FALSE;
    // Threads that rewrite pages (CRunOptions::nWorkers); not stored.
    int m_nWorkers = 0;
    // The site file the settings come from (CSiteFile), empty when they are
    // the profile's: with one, the run keeps the site's memory beside it.
    CString m_strSite;
    // What a run does with blocks edited by hand since they were written
    // (UNLIKE_ASK, UNLIKE_LEAVE, UNLIKE_REPLACE).
    int m_nEditedRule = UNLIKE_ASK;

    DECLARE_MESSAGE_MAP()

private:
    CDataObj(const CDataObj&) = delete;
};
