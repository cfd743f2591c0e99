// What mosaiker-update learns of each page while the run goes: the page
// watch records it in the report entry and warns of marks that do not pair up.
#pragma once

#include "RunRecord.h"

class CConsoleWnd;

// Writes "path:line: warning: text" on stderr (without the line when it is 0).
void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text);

// With bWarn each warning is printed as it is found.
class CPageWatch : public CRunRecord {
public:
    CPageWatch(CMosaikerDoc* pDoc, const CFileUpdater& updater, CPreviewSink* pPreview, CConsoleWnd* pWnd,
               bool bWarn);

protected:
    void OnWarning(const char* path, int nLine, const CString& strText) override;

private:
    CConsoleWnd* m_pWnd;
    bool m_bWarn;
};
