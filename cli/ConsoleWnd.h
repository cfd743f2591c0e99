// CConsoleWnd: the main window of mosaiker-update, a window without a face.
// It shows the active document to the update run and draws the run's
// progress on stderr.
#pragma once

#include "Afx.h"

class CMosaikerDoc;

class CConsoleWnd : public CWnd {
public:
    CConsoleWnd(CMosaikerDoc* pDoc, BOOL bShowProgress);

    CDocument* GetActiveDocument() override;
    // Takes the progress bar off the terminal line, so that other text can be
    // written; the next step draws it again.
    void ClearProgress();

    LRESULT OnProgressStart(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressEnd(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void DrawProgress();

    CMosaikerDoc* m_pDoc;
    BOOL m_bShowProgress;
    int m_nRange = 0;
    int m_nPos = 0;
    BOOL m_bDrawn = FALSE;
};
