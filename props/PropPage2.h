// CPropPage2: the Scripts page. It edits its own copy of the settings and
// writes the script list back to the document when applied.
#pragma once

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
    void ShowScriptsMenu();
    // TRUE and the chosen file's full path when the user confirms the dialog.
    BOOL BrowseScriptFile(CString& strPath);
    // After Add... or Replace... changed nothing: tells why when the chosen
    // file gives no entry (it cannot be read, or lacks its marks).
    void ExplainRefusedScript(const CString& strPath);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnRClickScriptsList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnScriptAdd();
    void OnScriptReplace();
    void OnScriptDelete();
    void OnScriptUpdateAll();

    DECLARE_MESSAGE_MAP()
};
