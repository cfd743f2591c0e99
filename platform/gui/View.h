// CView: the window that shows a document inside a frame, painted through
// OnDraw; CScrollView: a view with scroll bars sized from SetScrollSizes.
// Both are QAbstractScrollArea faces; a paint is WM_PAINT, a right click
// WM_RBUTTONDOWN in client coordinates.
#pragma once

#include "DC.h"
#include "Frame.h"
#include "Print.h"

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view sits in (its parent window), or null.
    CFrameWnd* GetParentFrame() const;
    // The window set as owner, else the parent.
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the view as child nID of pParentWnd; pContext names the
    // document it shows. On failure the view deletes itself.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);

    virtual void OnInitialUpdate();
    // The default repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    // pInfo is the CPrintInfo of the page while printing, else null.
    virtual void OnPrepareDC(CDC* pDC, void* pInfo = nullptr);

    // Printing (Print.h): the default OnPreparePrinting shows the print
    // dialog (DoPreparePrinting), OnPrint draws the page with OnDraw.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The commands a view's map gives ID_FILE_PRINT, ID_FILE_PRINT_DIRECT
    // and ID_FILE_PRINT_PREVIEW.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    void OnDocumentUpdate(CWnd* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDocumentTitleChanged() override;
    // The view's own map, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    virtual BOOL HasCommandHandler(UINT nID);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

protected:
    // Views are always on the heap: the window deletes its object.
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;
    HWND m_hWndOwner = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();

    static const SIZE sizeDefault; // (0, 0): a tenth of the total, or of the page
    // Total size, page step and line step in logical units (MM_TEXT only).
    // A scroll bar shows only while the total exceeds the client area.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);

    // Moves the origin by the scroll position.
    void OnPrepareDC(CDC* pDC, void* pInfo = nullptr) override;
    void OnSize(UINT nType, int cx, int cy);

protected:
    void UpdateBars();

    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bInsideUpdate = FALSE;

    DECLARE_MESSAGE_MAP()
};
