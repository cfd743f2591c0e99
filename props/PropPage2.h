// CPropPage2: the Scripts page. It edits its own copy of the settings and
// writes the script list back to the document when applied. Every command
// is a button beside the list and an item of the list's context menu (a
// right click, the Menu key or Shift+F10); Replace, Delete and the moves are
// enabled only while they have a selected row to act on.
#pragma once

#include <vector>

#include "DataObj.h"
#include "ListView.h"
#include "PropertySheet.h"
#include "resource.h"

class CPropPage2 : public CPropertyPage {
    DECLARE_DYNCREATE(CPropPage2)
public:
    CPropPage2();
    ~CPropPage2() override;

    enum { IDD = IDD_SCRIPTS_PAGE };

    HWND m_hWndList = nullptr;
    CDataObj m_dataCopy;
    CListCtrl m_list;
    BOOL m_bModified = FALSE;

    void SetPageModified(BOOL bModified);
    // The context menu with its top left corner at the screen point pt.
    void ShowScriptsMenu(POINT pt);
    void ShowScriptsMenu();
    // TRUE and each chosen file's full path, in the order picked, when the
    // user confirms the dialog; bMany lets several files be picked.
    BOOL BrowseScriptFiles(std::vector<CString>& paths, BOOL bMany);
    BOOL BrowseScriptFile(CString& strPath);
    // Enables each button as its command can apply to the list.
    void UpdateButtons();
    // After Add... or Replace... changed nothing: tells why when the chosen
    // file gives no entry (it cannot be read, or lacks its marks).
    void ExplainRefusedScript(const CString& strPath);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnRClickScriptsList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnScriptsListChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnScriptMoveUp();
    void OnScriptMoveDown();
    void OnScriptAdd();
    void OnScriptReplace();
    void OnScriptDelete();
    void OnScriptUpdateAll();

    DECLARE_MESSAGE_MAP()
};
