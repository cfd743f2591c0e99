// CFrameWnd: a top-level window on a QMainWindow with the menu, the
// accelerators and the icon of its resource id, control bars around a
// client area and one view in the rest. Commands route frame -> active view
// -> document -> frame -> application.
#pragma once

#include <vector>

#include <QIcon>

#include "CmdUI.h"
#include "Controls.h"
#include "Menu.h"

class CControlBar;
class CDocTemplate;
class CFrameWnd;
class CView;
class QMainWindow;

#ifndef WS_OVERLAPPEDWINDOW
#define WS_MINIMIZE 0x20000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_OVERLAPPEDWINDOW                                                                                  \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#endif
#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L  // the document's title goes into the caption
#define FWS_PREFIXTITLE 0x00004000L // ... in front of the frame's title
#endif
#ifndef CW_USEDEFAULT
#define CW_USEDEFAULT ((int)0x80000000)
#endif

// Window messages of the window layer.
#ifndef WM_SIZE
#define WM_SIZE 0x0005
#endif
#ifndef WM_PAINT
#define WM_PAINT 0x000F
#endif
#ifndef WM_LBUTTONDOWN
#define WM_LBUTTONDOWN 0x0201
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#endif
#ifndef MK_LBUTTON
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#endif
#ifndef WM_MENUSELECT
#define WM_MENUSELECT 0x011F // wParam MAKEWPARAM(item, flags), lParam the menu; 0xFFFF, 0: closed
#endif
#ifndef WM_SETMESSAGESTRING
#define WM_SETMESSAGESTRING 0x0362 // wParam a string id, or lParam the text
#endif
#ifndef WM_IDLEUPDATECMDUI
#define WM_IDLEUPDATECMDUI 0x0363
#endif
#define WM_INITIALUPDATE 0x0364

#define AFX_IDW_PANE_FIRST 0xE900
#ifndef AFX_IDS_IDLEMESSAGE
#define AFX_IDS_IDLEMESSAGE 0xE001
#endif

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

// Message-map entries of window messages, each calling its handler with the
// class library's signature.
#ifndef ON_WM_CREATE
#define ON_WM_CREATE()                                                                                       \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT {                                    \
         return (LRESULT)AFX_MSG_THIS(p)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l));                     \
     }},
#endif
#ifndef ON_WM_CLOSE
#define ON_WM_CLOSE()                                                                                        \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                       \
         AFX_MSG_THIS(p)->OnClose();                                                                         \
         return 0;                                                                                           \
     }},
#endif
#ifndef ON_WM_DESTROY
#define ON_WM_DESTROY()                                                                                      \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                     \
         AFX_MSG_THIS(p)->OnDestroy();                                                                       \
         return 0;                                                                                           \
     }},
#endif
#ifndef ON_WM_PAINT
#define ON_WM_PAINT()                                                                                        \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                       \
         AFX_MSG_THIS(p)->OnPaint();                                                                         \
         return 0;                                                                                           \
     }},
#endif
#ifndef ON_WM_SIZE
#define ON_WM_SIZE()                                                                                         \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                                    \
         AFX_MSG_THIS(p)->OnSize((UINT)w, (short)LOWORD(l), (short)HIWORD(l));                               \
         return 0;                                                                                           \
     }},
#endif
#ifndef ON_WM_RBUTTONDOWN
#define ON_WM_RBUTTONDOWN()                                                                                  \
    {WM_RBUTTONDOWN, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                             \
         AFX_MSG_THIS(p)->OnRButtonDown((UINT)w, CPoint(l));                                                 \
         return 0;                                                                                           \
     }},
#endif
#ifndef ON_WM_INITMENUPOPUP
#define ON_WM_INITMENUPOPUP()                                                                                \
    {WM_INITMENUPOPUP, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                           \
         AFX_MSG_THIS(p)->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w)), LOWORD(l),          \
                                          HIWORD(l));                                                        \
         return 0;                                                                                           \
     }},
#endif
#ifndef ON_WM_MENUSELECT
#define ON_WM_MENUSELECT()                                                                                   \
    {WM_MENUSELECT, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT {                              \
         AFX_MSG_THIS(p)->OnMenuSelect(LOWORD(w), HIWORD(w), reinterpret_cast<HMENU>(l));                    \
         return 0;                                                                                           \
     }},
#endif

// A window's face that goes with deleteLater: a window may be destroyed
// from inside one of its own Qt event handlers (Exit chosen from its menu).
class CQtWindowImpl : public CQtWndImpl {
public:
    explicit CQtWindowImpl(QWidget* pWidget) : CQtWndImpl(pWidget, false) {}
    ~CQtWindowImpl() override;
};

// Like GetKeyState: bit 0 is the toggle state of VK_CAPITAL, VK_NUMLOCK and
// VK_SCROLL as the window layer last saw it (off until a key event tells).
short GetKeyState(int nVirtKey);

// Icons of the resource layer: id -> image files (32 and 16 pixels).
struct AFX_ICON_RESOURCE {
    UINT nID;
    LPCTSTR lpszLarge;
    LPCTSTR lpszSmall;
};
void AfxRegisterIcons(const AFX_ICON_RESOURCE* pIcons, int nCount);
// The icon with both sizes, or a null icon.
QIcon AfxLoadIcon(UINT nID);

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    CString m_strTitle;            // the frame's part of the caption
    BOOL m_bAutoMenuEnable = TRUE; // items of commands nobody handles are disabled
    HMENU m_hMenuDefault = nullptr;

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
    void OnViewToolBar() { OnBarCheck(0xE800); }
    void OnViewStatusBar() { OnBarCheck(0xE801); }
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
