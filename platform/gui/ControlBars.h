// Control bars of a frame: the toolbar (a QToolBar docked in the frame's
// QMainWindow), the status bar (message pane and indicators) and the dialog
// bar (the controls of a dialog template in a strip across the frame).
#pragma once

#include <QPixmap>
#include <QPointer>
#include <vector>

#include "DialogTemplate.h"
#include "Frame.h"

class QAction;
class QLabel;

#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

#define TBSTYLE_FLAT 0x0800

// Status bar pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x04000000 // the pane's text is not shown
#define SBPS_STRETCH 0x08000000  // the pane takes the width left over

// A toolbar resource (RT_TOOLBAR): button size and the command of each
// button (ID_SEPARATOR for a gap); the bitmap of the same id holds the
// images of the buttons side by side.
struct AFX_TOOLBAR_RESOURCE {
    int cx;
    int cy;
    const UINT* pItems;
    int nItems;
};
// Like LoadBitmap: the image of bitmap resource nID, or a null pixmap (with
// ERROR_RESOURCE_NAME_NOT_FOUND when there is no such resource).
QPixmap AfxLoadBitmap(UINT nID);

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    // Only the CBRS_ bits are kept; they decide where the frame puts the bar.
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle & CBRS_ALL; }
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    // Shown: the bar's own visible state, whether or not its frame is.
    BOOL IsVisible() const;

    // Size the bar asks for; bStretch: across the whole frame.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // FALSE for a bar that Qt docks itself (the toolbar).
    virtual BOOL IsLaidOutByFrame() const { return TRUE; }
    // Idle-time state of the bar's commands, through pTarget's route.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {}
    BOOL DestroyWindow() override;

protected:
    // Gives the bar its handle (child id nID of pParent) on pWidget.
    BOOL CreateBar(CFrameWnd* pParent, QWidget* pWidget, DWORD dwStyle, UINT nID);

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    // Buttons of toolbar resource nID with the images of bitmap nID (and of
    // its "@2x" strip at twice the size, where there is one, which a screen
    // of device pixel ratio 2 draws); tooltips
    // (CBRS_TOOLTIPS) and prompts (CBRS_FLYBY) from the command's string.
    // FALSE when either resource is missing (ERROR_RESOURCE_NAME_NOT_FOUND).
    BOOL LoadToolBar(UINT nIDResource);

    int GetCount() const { return (int)m_buttons.size(); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    // The action of button nIndex (null for a separator), for tests and layout.
    QAction* GetButtonAction(int nIndex) const;

    BOOL IsLaidOutByFrame() const override { return FALSE; }
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    struct Button {
        UINT nID;
        QPointer<QAction> pAction;
    };
    std::vector<Button> m_buttons;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id: ID_SEPARATOR is the stretching message pane, any
    // other id an indicator as wide as its string's text.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return (int)m_panes.size(); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    // The text shown in the pane (empty while the pane is disabled).
    CString GetPaneDisplayText(int nIndex) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    struct Pane {
        UINT nID;
        UINT nStyle;
        int cxText;
        CString strText;
        QPointer<QLabel> pLabel;
    };
    void ShowPane(const Pane& pane);
    std::vector<Pane> m_panes;
};

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    // The controls of dialog nIDTemplate in a bar of the template's height;
    // hidden until the frame shows it (the template is not WS_VISIBLE).
    // FALSE for a missing template (ERROR_RESOURCE_NAME_NOT_FOUND).
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Destroys the template's controls, then the bar.
    BOOL DestroyWindow() override;
    // A control's command goes to the frame, as if it came from a menu.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CSize m_sizeDefault;
};
