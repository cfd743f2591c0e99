// CPropertySheet and CPropertyPage: a modal dialog with a tab per page and
// the buttons OK, Cancel and Apply. A page's window is made the first time
// its tab is selected. The focus starts on the first tab stop of the active
// page and goes to the new page's first tab stop when the page changes
// (unless it is on the tabs, where the arrow keys move between pages); Tab
// runs through the page's controls, then OK, Cancel and Apply, then the tabs. OK and Apply call OnApply (and
// so OnOK) of every page that has a window; Apply is enabled while some page is marked modified and disabled
// again once the pages are applied; Cancel, Escape and the close box call OnCancel of those pages and write
// nothing. The sheet can be resized, down to the size of its largest page's template; each page gets WM_SIZE
// with its new size. Commands that the sheet does not handle itself go on to the active page, so a page's
// context menu may name the sheet as its owner.
#pragma once

#include <vector>

#include "Dialog.h"

#define ID_APPLY_NOW 0x3021

class CPropertySheet;
class QTabWidget;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate = 0, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    // Marks the page changed for the sheet: Apply follows.
    void SetModified(BOOL bChanged = TRUE);

    // The sheet calls it for OK and Apply; the default calls OnOK.
    virtual BOOL OnApply();
    // The sheet calls it for Cancel; the default calls OnCancel.
    virtual void OnReset();

    // The tab's text: the caption string if one was given, else the template's.
    CString GetTabCaption() const;

    // Made by the sheet: the page's window on pContainer, its handle a child
    // of the sheet's.
    BOOL CreatePage(CPropertySheet* pSheet, QWidget* pContainer);

protected:
    // A page never ends the sheet: these do nothing.
    void OnOK() override;
    void OnCancel() override;

    CPropertySheet* m_pSheet = nullptr;
    UINT m_nIDCaption;
    BOOL m_bChanged = FALSE;

    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return (int)m_pages.size(); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);

    // -1 when the sheet could not be made, else IDOK or IDCANCEL.
    virtual intptr_t DoModal();
    void EndDialog(int nResult);
    BOOL DestroyWindow() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;

    // The sheet's dialog while it runs (tests look at it), or null.
    QWidget* GetSheetWidget() const { return AfxGetWidget(m_hWnd); }

    // Called by a page when its modified mark changes.
    void UpdateApplyButton();

    CString m_strCaption;
    CWnd* m_pParentWnd;
    // The size in pixels DoModal opens the sheet at (none: its least), and
    // the size it had when it closed.
    CSize m_sizeInitial;
    CSize m_sizeLast;

protected:
    void OnOKButton();
    void OnCancelButton();
    void OnApplyButton();
    BOOL ApplyPages();
    void ShowPage(int nPage);
    void OnPageChanged(int nPage);
    void SetTabOrder();
    void FocusFirstTabStop(int nPage);

    std::vector<CPropertyPage*> m_pages;
    UINT m_nStartPage;
    int m_nModalResult = -1;
    QTabWidget* m_pTabs = nullptr;
    CWnd m_wndOK, m_wndCancel, m_wndApply;
    HFONT m_hFont = nullptr;

    DECLARE_MESSAGE_MAP()
};
