/*
 * Builds the document, frame and view a program works on, and takes them down again.
 * OpenDocumentFile takes the held document or makes one from its runtime class, finds or makes a
 * frame, fills the document through OnOpenDocument or OnNewDocument, and updates the frame last.
 * CloseDocument runs the other way: frames and views, then contents, then the document object.
 * CCommandLineInfo separately turns command-line arguments into a shell command, a file name and a
 * printer name.
 */
#include "DocTemplate.h"

#include <QByteArray>

#include "View.h"

namespace {
void ReportCreateFailure()
{
    CWinApp* pApp = AfxGetApp();
    ::MessageBox(nullptr, AfxTranslate("Platform", "Failed to create empty document."),
                 pApp ? pApp->m_pszAppName : "", MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass), m_strDocStrings(AfxLoadString(nIDResource))
{
}

CDocTemplate::~CDocTemplate() = default;

// The parts are separated by newlines and counted from 0: in "App\nDoc\nNew", docName (1) skips
// one newline and gives "Doc". The last part runs to the end of the string. FALSE, with rString
// empty, means the string has too few parts; a part that is present but empty still gives TRUE.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    int start = 0;
    for (int i = 0; i < (int)index; ++i) {
        int nl = m_strDocStrings.Find('\n', start);
        if (nl < 0)
            return FALSE;
        start = nl + 1;
    }
    int nl = m_strDocStrings.Find('\n', start);
    rString = nl < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, nl - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* pObject = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    CDocument* pDoc = dynamic_cast<CDocument*>(pObject);
    if (!pDoc) {
        // An object of some other class fails the cast and has no other owner, so it is deleted
        // here. With no class or no object, this deletes null, which does nothing.
        delete pObject;
        return nullptr;
    }
    // From here the template holds the document, so a caller that gives up must call
    // RemoveDocument before deleting it.
    AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* pObject = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pObject);
    if (!pFrame) {
        delete pObject;
        return nullptr;
    }
    // A frame that fails to load has deleted itself.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    if (CDocument* pDoc = GetDocument())
        CloseDocument(pDoc);
}

void CDocTemplate::CloseDocument(CDocument* pDoc)
{
    // Destroying a frame destroys its views, which leave the document.
    while (!pDoc->GetViews().empty()) {
        CWnd* pView = pDoc->GetViews().front();
        CView* pRealView = dynamic_cast<CView*>(pView);
        CFrameWnd* pFrame = pRealView ? pRealView->GetParentFrame() : nullptr;
        if (pFrame && pFrame->GetSafeHwnd())
            pFrame->DestroyWindow();
        // A view without a living frame, or one still listed after its frame went, is removed by
        // hand; otherwise the loop would never end. The view may already be deleted, so pView is
        // only compared until the list proves it is still there.
        if (!pDoc->GetViews().empty() && pDoc->GetViews().front() == pView)
            pDoc->RemoveView(pView);
    }
    pDoc->DeleteContents();
    // Must come before the delete, so that the template does not keep a pointer to a dead
    // document.
    RemoveDocument(pDoc);
    delete pDoc;
}

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // Closed here and not in the base destructor, because CloseDocument calls RemoveDocument,
    // which is pure virtual once this part of the object is gone.
    if (m_pOnlyDoc)
        CloseDocument(m_pOnlyDoc);
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strDocName;
    if (!GetDocString(strDocName, docName) || strDocName.IsEmpty())
        strDocName = AfxTranslate("Platform", "Untitled");
    pDocument->SetTitle(strDocName);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = nullptr;
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    CWinThread* pThread = AfxGetThread();
    if (m_pOnlyDoc) {
        // Never modified, so nothing to ask: the document is reused in place.
        pDocument = m_pOnlyDoc;
        // Null when the main window is not a frame; a new frame is then made for the held
        // document.
        pFrame = pThread ? dynamic_cast<CFrameWnd*>(pThread->GetMainWnd()) : nullptr;
    } else {
        pDocument = CreateNewDocument();
        if (!pDocument) {
            ReportCreateFailure();
            return nullptr;
        }
        bCreated = TRUE;
    }
    if (!pFrame) {
        pFrame = CreateNewFrame(pDocument, nullptr);
        if (!pFrame) {
            ReportCreateFailure();
            if (bCreated) {
                RemoveDocument(pDocument);
                delete pDocument;
            }
            return nullptr;
        }
        // TRUE now means that the document, the frame or both are new.
        bCreated = TRUE;
    }
    if (lpszPathName && *lpszPathName) {
        // A document that cannot be read stays as it was; a new one that
        // cannot starts as New makes it, so that the program still starts.
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            if (!bCreated)
                return nullptr;
            SetDefaultTitle(pDocument);
            if (!pDocument->OnNewDocument()) {
                CloseDocument(pDocument);
                return nullptr;
            }
        }
    } else {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            if (bCreated)
                CloseDocument(pDocument);
            return nullptr;
        }
    }
    // Set before the first update, so that code running in it already finds the main window. A
    // main window chosen earlier is kept.
    if (bCreated && pThread && !pThread->m_pMainWnd)
        pThread->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

// Arguments arrive one at a time, and m_bPrinterNext carries the state between calls. For "/pt
// Office a.txt", the switch sets FilePrintTo, "Office" becomes the printer and "a.txt" the file.
// Switches match in either case, and unknown ones change no command.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL)
{
    if (!pszParam)
        return;
    if (bFlag) {
        // A switch straight after /pt means no printer name follows, so the next plain argument
        // counts as a file.
        m_bPrinterNext = FALSE;
        if (qstricmp(pszParam, "p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (qstricmp(pszParam, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_bPrinterNext = TRUE;
        }
        return;
    }
    if (m_bPrinterNext) {
        m_strPrinterName = pszParam;
        m_bPrinterNext = FALSE;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // Only the default command turns into FileOpen; a print command given earlier stays. File
        // names after the first are ignored.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}
