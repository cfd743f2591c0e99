#include "PropSheet.h"

IMPLEMENT_DYNAMIC(CPropSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CPropSheet, CPropertySheet)
END_MESSAGE_MAP()

CPropSheet::CPropSheet(CWnd* pParentWnd) : CPropertySheet(IDS_PROPERTIES_CAPTION, pParentWnd, 0)
{
    AddPage(&m_page1);
    AddPage(&m_page2);
}

// The pages go before the base, so no window may be left that still names them.
CPropSheet::~CPropSheet()
{
    DestroyWindow();
}

intptr_t CPropSheet::DoModal()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp)
        m_sizeInitial = CSize(pApp->GetProfileInt("Settings", "PropertiesWidth", 0),
                              pApp->GetProfileInt("Settings", "PropertiesHeight", 0));
    intptr_t nResult = CPropertySheet::DoModal();
    if (pApp && m_sizeLast.cx > 0 && m_sizeLast.cy > 0) {
        pApp->WriteProfileInt("Settings", "PropertiesWidth", m_sizeLast.cx);
        pApp->WriteProfileInt("Settings", "PropertiesHeight", m_sizeLast.cy);
    }
    return nResult;
}
