// Printing a view, as the class library does it: CView::OnFilePrint (the
// print dialog, then the pages), OnFilePrintPreview (the pages in a preview
// window) and OnFilePrintDirect (the printer named by the command line, no
// dialog). The view answers OnPreparePrinting, OnBeginPrinting (now it
// knows the page: SetMaxPage), OnPrint once a page (m_nCurPage, m_rectDraw)
// and OnEndPrinting, drawing through a CDC whose IsPrinting is TRUE. The
// printer is Qt's: a real printer or a PDF file.
#pragma once

#include "DC.h"

class QPrinter;

struct CPrintInfo {
    BOOL m_bPreview = FALSE; // the pages go to the preview window
    BOOL m_bDirect = FALSE;  // no print dialog
    UINT m_nCurPage = 1;     // the page OnPrint draws, from 1
    CRect m_rectDraw;        // its printable area, in the printer's pixels
    QPrinter* m_pPrinter = nullptr;

    void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 1;
};

// A context that draws on a printer's page: its fonts are measured at the
// printer's resolution, black text on white paper, IsPrinting TRUE.
class CPrintDC : public CDC {
public:
    CPrintDC(QPainter* pPainter, QPrinter* pPrinter);
};

// The printer OnFilePrintDirect prints on (the command line's /pt NAME): a
// printer of the system by its name, or a PDF file when the name ends in
// ".pdf"; empty: the default printer.
void AfxSetDirectPrinter(LPCTSTR lpszName);
CString AfxGetDirectPrinter();
// Whether the last print could not be made (no printer, a file that cannot
// be written); the window program's exit status tells it after /p.
BOOL AfxPrintFailed();
