// CPropPage1: the Source page (folder, extension list, subfolder flag,
// whether pages keep their line ends). A line below the boxes says so while
// the Folder box names a file or nothing that exists.
#pragma once

#include "PropertySheet.h"
#include "resource.h"

class CPropPage1 : public CPropertyPage {
    DECLARE_DYNCREATE(CPropPage1)
public:
    CPropPage1();
    ~CPropPage1() override;

    enum { IDD = IDD_SOURCE_PAGE };

    // The page holds changes not yet applied to the document.
    BOOL m_bModified = FALSE;

    void SetPageModified(BOOL bModified);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnChangeSetting();
    void OnChangeFolder();
    void CheckFolder();
    void OnSize(UINT nType, int cx, int cy);
    void OnBrowse();

    DECLARE_MESSAGE_MAP()
};
