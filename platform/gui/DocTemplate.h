// Document templates and the start-up of the window program: the Qt
// application, the command line and the message loop.
#pragma once

#include "Frame.h"

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The parts of the template's string, in the class library's order.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    BOOL GetDocString(CString& rString, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    // A frame of the frame class, made with LoadFrame; null on failure.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // With a path the document reads itself from it (OnOpenDocument), else
    // it starts as New makes it.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual void AddDocument(CDocument* pDoc) = 0;
    virtual void RemoveDocument(CDocument* pDoc) = 0;
    virtual CDocument* GetDocument() const = 0;
    // Destroys the frames showing each document, then deletes it.
    void CloseAllDocuments(BOOL bEndSession);
    void CloseDocument(CDocument* pDoc);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
};

// One document at a time, re-initialised in place by New.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* GetDocument() const override { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

class CCommandLineInfo : public CObject {
public:
    // /p prints the document on the default printer, /pt NAME on printer
    // NAME (a name ending in ".pdf": that PDF file); either then ends the
    // program. DDE switches do not exist here; they are ignored.
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing = -1 } m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;

    // Called by ParseCommandLine for each argument; bFlag: it began with
    // "/" or "-" (not included in pszParam).
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

private:
    BOOL m_bPrinterNext = FALSE; // the parameter after /pt names the printer
};

inline void AfxEnableControlContainer()
{
}

// Like PostQuitMessage: the message loop ends once control returns to it.
void AfxPostQuitMessage(int nExitCode);
// Like a PeekMessage (PM_REMOVE) and DispatchMessage loop: handles the input,
// paints and timers already waiting, without waiting for more, so that a
// long command can keep its window alive between two steps of its work.
void AfxPumpWaitingMessages();
// The window program's start: makes the Qt application (unless there is
// one), then AfxWinInit, InitInstance, Run or ExitInstance, AfxWinTerm.
// When no window can open (no display, no platform plugin that starts) it
// writes the line AfxSetNoDisplayMessage gave on stderr, and nothing of Qt's,
// and the program ends with status 1.
int AfxWinMain(int argc, char** argv);
void AfxSetNoDisplayMessage(LPCTSTR lpszText);
// Gives the application its command line (what Qt left of it) and the Qt
// backend of the modal UI (unless a test installed its own).
BOOL AfxWinInit(int argc, char** argv);
// Closes what documents are left, deletes the templates and takes the Qt
// modal-UI backend and the installed translations out again.
void AfxWinTerm();
