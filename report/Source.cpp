#include "Source.h"

IMPLEMENT_DYNCREATE(CSource, CCmdTarget)

BEGIN_MESSAGE_MAP(CSource, CCmdTarget)
END_MESSAGE_MAP()

CSource::CSource() = default;

CSource::CSource(LPCTSTR lpszFolder, LPCTSTR lpszFileName)
    : m_strFolder(lpszFolder), m_strFileName(lpszFileName)
{
}

CSource::~CSource() = default;
