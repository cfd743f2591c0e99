// CPropSheet: the Properties dialog with the Source and Scripts pages. It
// opens at the size it last had, kept in the profile ("Settings",
// "PropertiesWidth" and "PropertiesHeight").
#pragma once

#include "PropPage1.h"
#include "PropPage2.h"

class CPropSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CPropSheet)
public:
    explicit CPropSheet(CWnd* pParentWnd = nullptr);
    ~CPropSheet() override;

    intptr_t DoModal() override;

    CPropPage1 m_page1;
    CPropPage2 m_page2;

    DECLARE_MESSAGE_MAP()
};
