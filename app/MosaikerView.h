// CMosaikerView: the report of the last update run as an indented list
// (folder, its files, each file's scripts) in a scrolling view, with a
// context menu of the frame's main commands.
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
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);

    // Measured on the view's client device context by OnInitialUpdate.
    int m_nLineHeight = 0; // tmHeight + tmExternalLeading
    int m_nCharWidth = 0;  // tmAveCharWidth

    DECLARE_MESSAGE_MAP()
};
