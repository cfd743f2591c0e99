// CMosaikerView: the report of the last update run as an indented list
// (folder, its files, each file's scripts) in a scrolling view, with a
// context menu of the frame's main commands (a right click, the Menu key or
// Shift+F10). It prints the same lines (File > Print..., Print Preview and
// the command line's /p and /pt), each page headed by the source folder and
// the date.
#pragma once

#include "MosaikerDoc.h"
#include "View.h"

class CMosaikerView : public CScrollView {
    DECLARE_DYNCREATE(CMosaikerView)
public:
    CMosaikerView();
    ~CMosaikerView() override;

    CMosaikerDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    // Scroll sizes from the report metrics and the measured font.
    void UpdateScrollSizes();
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    // The view's menu with its top left corner at the screen point pt.
    void ShowViewMenu(POINT pt);

    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);

    // Measured on the view's client device context by OnInitialUpdate.
    int m_nLineHeight = 0; // tmHeight + tmExternalLeading
    int m_nCharWidth = 0;  // tmAveCharWidth

    // The printed pages: lines a page and line height in the printer's
    // pixels, the header's date, all set by OnBeginPrinting.
    int m_nPrintLinesPerPage = 1;
    int m_nPrintLineHeight = 0;
    CString m_strPrintDate;

    DECLARE_MESSAGE_MAP()
};
