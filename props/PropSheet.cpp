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
    m_sizeInitial = AfxGetLastSize("Properties");
    const intptr_t nResult = CPropertySheet::DoModal();
    AfxKeepLastSize("Properties", m_sizeLast);
    return nResult;
}
