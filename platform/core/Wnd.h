// The non-visual half of a window: CWnd as a message target with an HWND from
// the layer's handle table. SendMessage runs the target's WindowProc at once:
// its message map first, then the default handling of the handle's window
// class (the window layer registers one per control kind: list view, progress
// control, edit box ...).
#pragma once

#include "CmdTarget.h"
#include "Geometry.h"
#include "String.h"

class CDocument;
class CWnd;

struct NMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// Default handling for the messages of one window, like a window class's
// procedure. Owned by the handle table entry; it lives until the handle is
// destroyed.
// The window layer implements the visual calls on its toolkit; a handle
// without a face (a console main window) keeps the defaults, which do nothing.
class CWndImpl {
public:
    virtual ~CWndImpl() = default;
    virtual LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The toolkit widget behind the handle (a QWidget*), or null.
    virtual void* GetNativeWidget() { return nullptr; }
    virtual BOOL ShowWindow(int nCmdShow) { return FALSE; }
    virtual BOOL IsWindowVisible() { return FALSE; }
    virtual BOOL EnableWindow(BOOL bEnable) { return FALSE; }
    virtual BOOL IsWindowEnabled() { return TRUE; }
    virtual void MoveWindow(const RECT& rect, BOOL bRepaint) {}
    virtual void GetWindowRect(RECT* pRect) { *pRect = RECT{0, 0, 0, 0}; }
    virtual void GetClientRect(RECT* pRect) { *pRect = RECT{0, 0, 0, 0}; }
    virtual void Invalidate(BOOL bErase) {}
    virtual void UpdateWindow() {}
    virtual void SetFocus() {}
};

// Handle table. A handle has an optional permanent CWnd, an optional impl,
// a parent and a control id.
HWND AfxCreateHandle(CWnd* pWnd, CWndImpl* pImpl, HWND hParent = nullptr, int nID = 0);
void AfxDestroyHandle(HWND hWnd);
CWndImpl* AfxGetHandleImpl(HWND hWnd);
HWND AfxGetHandleParent(HWND hWnd);
int AfxGetHandleID(HWND hWnd);
// The child of hParent with control id nID, or null.
HWND AfxFindChildHandle(HWND hParent, int nID);

// Like the Windows calls: a handle that is not in the table gets 0 / FALSE.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The permanent CWnd of a handle, or null.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

    // Gives this object a handle without a face on screen (a message target).
    BOOL CreateHandle(CWndImpl* pImpl = nullptr, CWnd* pParent = nullptr, int nID = 0);
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Sends WM_DESTROY, releases the handle, then PostNcDestroy.
    virtual BOOL DestroyWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Handles the current message as the window class would (used by handlers
    // that let a message go on after their own work).
    LRESULT Default();
    virtual void PostNcDestroy() {}

    // The document shown by this window; frames override.
    virtual CDocument* GetActiveDocument();
    // Called by the document for each of its views (see CDocument).
    virtual void OnDocumentUpdate(CWnd* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDocumentTitleChanged() {}

    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    // Visual calls, passed to the handle's impl (no effect without a face).
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    void SetFocus();
};
