// CDataObj: the settings and the script list, kept in the profile; runs the
// update and edits the Scripts page's list view.
#pragma once

#include <map>

#include "Afx.h"
#include "FileUpdater.h"
#include "Sctipt.h"

class CMosaikerDoc;

// Told of each folder that the processing walk leaves out because it has
// been there already or never goes there, so that a caller can name it.
class CWalkObserver {
public:
    virtual ~CWalkObserver() = default;
    // folder (ending in a separator) leads to the folder walked as
    // walkedAs; walkedAs is null when it leads to a folder that holds the
    // source folder, which the walk never enters.
    virtual void OnFolderSkipped(const char* folder, const char* walkedAs) = 0;
    // path leads to the page updated already as updatedAs (a link to it, or
    // another name of it): it is left out, so no visit reads a text that is
    // about to be replaced.
    virtual void OnPageSkipped(const char* path, const char* updatedAs) {}
};

// Asked by the update run before each folder and each page, so that a
// caller can stop the run between pages (never within one) and keep its
// window alive meanwhile.
class CRunControl {
public:
    virtual ~CRunControl() = default;
    // FALSE stops the run: the pages done so far stay done, no other starts.
    virtual BOOL ContinueRun() = 0;
};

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
    int Save();

    // The update run. UpdateFolder and UpdateFile are its walks' steps: in
    // the processing walk, each file's result comes with its progress step,
    // once the file is old or new for good; UpdateFolder's result tells of
    // the folders that could not be listed.
    int Update();
    int UpdateFolder(CWnd* pMainWnd, CMosaikerDoc* document, const char* folder, int countOnly);
    void UpdateFile(CMosaikerDoc* document, const char* folder, const char* fileName);
    // Null (the default) tells no one.
    void SetWalkObserver(CWalkObserver* pObserver) { m_pWalkObserver = pObserver; }
    // Null (the default) asks no one and runs to the end.
    void SetRunControl(CRunControl* pControl) { m_pRunControl = pControl; }
    // The document whose report the run fills; null (the default) takes the
    // main window's active document.
    void SetReportDocument(CMosaikerDoc* pDoc) { m_pReportDoc = pDoc; }
    // The last run was stopped by its run control.
    BOOL m_bStopped = FALSE;
    // The first lines of the boxes that say the journal cannot be written:
    // before the run (nothing changed) and during it.
    static const char* const kJournalRefused;
    static const char* const kJournalStopped;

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
    int UpdateAllScripts(HWND hWndList);

    // What a run does with blocks like none of their candidates: after a
    // checking walk it asks whether to replace them too (the window's way),
    // or it leaves them, or it gives each to the candidate it is most like.
    enum { UNLIKE_ASK, UNLIKE_LEAVE, UNLIKE_REPLACE };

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
    // 0 to CJournal::kMaxKeepRuns); 0 keeps no journal. Not copied by
    // assignment: the Source page sets it in the document's object.
    int m_nKeepRuns = 10;

    DECLARE_MESSAGE_MAP()

private:
    class CRunSetup;
    CDataObj(const CDataObj&) = delete;
    // The counting walk, then the processing walk.
    int UpdateWalks(CWnd* pMainWnd, CMosaikerDoc* document, const CString& strFolder);

    // The folders of the walk under way, by identity, each with the path it
    // was walked as; a walk starts with an UpdateFolder call from outside.
    std::map<AFX_FILE_ID, CString> m_walked;
    // Its pages, likewise: each real file is processed once per walk.
    std::map<AFX_FILE_ID, CString> m_pagesWalked;
    int m_nWalkDepth = 0;
    CWalkObserver* m_pWalkObserver = nullptr;
    CRunControl* m_pRunControl = nullptr;
    CMosaikerDoc* m_pReportDoc = nullptr;

    BOOL Stopping();
    CString UnlikeQuestion(const CString& strFolder) const;
};

// Shows the system's text for an error code in a box captioned "Error:".
void ShowSystemError(DWORD code, const char* context);
