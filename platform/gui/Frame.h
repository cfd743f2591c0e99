// CFrameWnd: a top-level window on a QMainWindow with the menu, the
// accelerators and the icon of its resource id, control bars around a
// client area and one view in the rest. Commands route frame -> active view
// -> document -> frame -> application.
#pragma once

#include <vector>

#include "Accel.h"
#include "CmdUI.h"
#include "Controls.h"
#include "Menu.h"
#include "MsgMap.h"

class CControlBar;
class CDocTemplate;
class CFrameWnd;
class CView;
class QMainWindow;

// Styles of a frame window.
#define WS_MINIMIZE 0x20000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_OVERLAPPEDWINDOW                                                                                  \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define FWS_ADDTOTITLE 0x00008000L  // the document's title goes into the caption
#define FWS_PREFIXTITLE 0x00004000L // ... in front of the frame's title
#define CW_USEDEFAULT ((int)0x80000000)

// Messages of the frame and its views.
#define WM_SETMESSAGESTRING 0x0362 // wParam a string id, or lParam the text
#define WM_INITIALUPDATE 0x0364

typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams; // the CCreateContext of a frame or view
    HWND hwndParent;
    int nID;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    DWORD dwExStyle;
} CREATESTRUCT;
typedef CREATESTRUCT* LPCREATESTRUCT;

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd; // SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED or SW_SHOWNORMAL
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT;

// What the document template hands to the frame and view it creates.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// A window's face that goes with deleteLater: a window may be destroyed
// from inside one of its own Qt event handlers (Exit chosen from its menu).
class CQtWindowImpl : public CQtWndImpl {
public:
    explicit CQtWindowImpl(QWidget* pWidget) : CQtWndImpl(pWidget, false) {}
    ~CQtWindowImpl() override;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    CString m_strTitle;            // the frame's part of the caption
    BOOL m_bAutoMenuEnable = TRUE; // items of commands nobody handles are disabled
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the window with the menu, accelerators, icon and title
    // (first part of the string) of nIDResource, then sends WM_CREATE. On
    // failure the frame is destroyed (and deleted, as every frame is).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    DWORD GetStyle() const { return m_dwStyle; }

    // Views and documents.
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() override;
    virtual CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);

    // Control bars: each registers itself when created.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // bDelay FALSE: the bar is shown or hidden and the frame laid out at once.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID) const;
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE) { m_bDelayedLayout = TRUE; }
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // The widget that holds the view and the bars the frame lays out.
    QWidget* GetClientWidget() const;

    // The message pane of the status bar (AFX_IDW_STATUS_BAR).
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    // The prompt of a command: its string up to "\n".
    virtual void GetMessageString(UINT nID, CString& rMessage) const;

    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CMenu* GetMenu() const { return CMenu::FromHandle(m_hMenuDefault); }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    // An accelerator's command (code 1) goes through OnAccelerator.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Whether some handler of the route takes command nID.
    virtual BOOL HasCommandHandler(UINT nID);
    // Runs an accelerator's command unless the command is disabled.
    void OnAccelerator(UINT nID);
    // Destroys the views and bars first, then the frame.
    BOOL DestroyWindow() override;

    // Message handlers.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    BOOL OnBarCheck(UINT nID);
    void OnViewToolBar() { OnBarCheck(ID_VIEW_TOOLBAR); }
    void OnViewStatusBar() { OnBarCheck(ID_VIEW_STATUS_BAR); }
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

protected:
    // Frames are always on the heap: the window deletes its object.
    void PostNcDestroy() override;
    void LayoutClient();

    CView* m_pViewActive = nullptr;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nIDResource = 0;
    std::vector<CControlBar*> m_listControlBars;
    BOOL m_bInRecalcLayout = FALSE;
    BOOL m_bDelayedLayout = FALSE;

    DECLARE_MESSAGE_MAP()
};
