// What mosaiker-update learns of each page while the run goes: the page
// watch records it in the report entry, names the blocks left because they
// look like none of their scripts and warns of marks that do not pair up.
#pragma once

#include "RunRecord.h"

class CConsoleWnd;

// Writes "path:line: warning: text" on stderr (without the line when it is 0).
void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text);

// A block left unlike is always named; the other warnings with bWarn.
class CPageWatch : public CRunRecord {
public:
    CPageWatch(CMosaikerDoc* pDoc, const CFileUpdater& updater, CPreviewSink* pPreview, CConsoleWnd* pWnd,
               bool bWarn);

protected:
    void OnWarning(const char* path, int nLine, const CString& strText, BOOL bUnlike) override;

private:
    CConsoleWnd* m_pWnd;
    bool m_bWarn;
};
