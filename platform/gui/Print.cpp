/*
 * Runs a view's print job on a QPrinter in three ways: after a print dialog, directly on a preset
 * printer or PDF file, and into a preview. Each command clears the shared failure flag, calls
 * OnPreparePrinting and, if that agrees, has PrintPages call the view's begin, page and end steps.
 * The two real print commands set the flag when PrintPages fails, and AfxPrintFailed reports it.
 */
#include "Print.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdio>

#include "View.h"

namespace {
CString g_strDirectPrinter;
BOOL g_bPrintFailed = FALSE;

QWidget* OwnerWidget(CView* pView)
{
    QWidget* w = AfxGetWidget(pView);
    return w ? w->window() : nullptr;
}

// The view's pages on pPrinter, from its first to its last; FALSE when the
// printer (or the file) could not be opened.
BOOL PrintPages(CView* pView, CPrintInfo info, QPrinter* pPrinter)
{
    // The painter opens the printer before the view hears of the job, so a failed start leaves no
    // OnBeginPrinting without its OnEndPrinting.
    QPainter painter;
    if (!pPrinter || !painter.begin(pPrinter))
        return FALSE;
    info.m_pPrinter = pPrinter;
    CPrintDC dc(&painter, pPrinter);
    info.m_rectDraw = CRect(0, 0, pPrinter->width(), pPrinter->height());
    // info is a copy, so a page count set here lasts for this run alone. The limits are read right
    // after the call because the view may set them in it.
    pView->OnBeginPrinting(&dc, &info);
    UINT nFrom = info.GetMinPage(), nTo = info.GetMaxPage();
    // The print dialog's range, where the user chose one.
    if (!info.m_bPreview && pPrinter->printRange() == QPrinter::PageRange && pPrinter->fromPage() > 0) {
        // The chosen range is cut to the view's pages: 2 to 9 of a five-page view prints 2 to 5.
        nFrom = std::max(nFrom, (UINT)pPrinter->fromPage());
        nTo = std::min(nTo, (UINT)pPrinter->toPage());
    }
    for (UINT nPage = nFrom; nPage <= nTo; ++nPage) {
        // begin has already opened the first sheet, so a new one is started just between pages.
        if (nPage > nFrom)
            pPrinter->newPage();
        info.m_nCurPage = nPage;
        // Set again for each page, since the view receives a pointer to info and can change the
        // rectangle while drawing.
        info.m_rectDraw = CRect(0, 0, pPrinter->width(), pPrinter->height());
        pView->OnPrepareDC(&dc, &info);
        pView->OnPrint(&dc, &info);
    }
    pView->OnEndPrinting(&dc, &info);
    return painter.end() ? TRUE : FALSE;
}

CString PrintFailedText()
{
    return AfxTranslate("Platform", "The printer could not be opened: nothing was printed.");
}

void SayPrintFailed(CView* pView)
{
    g_bPrintFailed = TRUE;
    ::MessageBox(pView->m_hWnd, PrintFailedText(), AfxLoadString(AFX_IDS_APP_TITLE),
                 MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

CPrintDC::CPrintDC(QPainter* pPainter, QPrinter* pPrinter)
{
    Init(pPainter, QApplication::font(), nullptr);
    m_pMetricsDevice = pPrinter;
    m_bPrinting = TRUE;
}

void AfxSetDirectPrinter(LPCTSTR lpszName)
{
    g_strDirectPrinter = lpszName;
}

CString AfxGetDirectPrinter()
{
    return g_strDirectPrinter;
}

BOOL AfxPrintFailed()
{
    return g_bPrintFailed;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    // Preview and direct printing skip the dialog. Otherwise the dialog writes the user's choices
    // into the same printer that PrintPages later reads the range from.
    if (!pInfo || !pInfo->m_pPrinter)
        return FALSE;
    if (pInfo->m_bPreview || pInfo->m_bDirect)
        return TRUE;
    QPrintDialog dialog(pInfo->m_pPrinter, OwnerWidget(this));
    return dialog.exec() == QDialog::Accepted;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnFilePrint()
{
    g_bPrintFailed = FALSE;
    QPrinter printer(QPrinter::HighResolution);
    CPrintInfo info;
    info.m_pPrinter = &printer;
    // A cancelled dialog ends here with the failure flag still FALSE: cancelling is not a failed
    // print.
    if (!OnPreparePrinting(&info))
        return;
    if (!PrintPages(this, info, &printer))
        SayPrintFailed(this);
}

void CView::OnFilePrintDirect()
{
    g_bPrintFailed = FALSE;
    QPrinter printer(QPrinter::HighResolution);
    QString name = AfxToQString(g_strDirectPrinter);
    // "report.PDF" selects PDF output to that file; another non-empty name selects a printer, and
    // an empty one leaves Qt's default. The name is read now, so AfxSetDirectPrinter has to be
    // called first.
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name);
    } else if (!name.isEmpty()) {
        printer.setPrinterName(name);
    }
    CPrintInfo info;
    info.m_bDirect = TRUE;
    info.m_pPrinter = &printer;
    if (!OnPreparePrinting(&info))
        return;
    // The command line prints with no window up and no one to answer a box.
    if (!PrintPages(this, info, &printer)) {
        g_bPrintFailed = TRUE;
        CWinApp* pApp = AfxGetApp();
        std::fprintf(stderr, "%s: %s\n", pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "",
                     (LPCTSTR)PrintFailedText());
    }
}

void CView::OnFilePrintPreview()
{
    g_bPrintFailed = FALSE;
    QPrinter printer(QPrinter::HighResolution);
    CPrintInfo info;
    info.m_bPreview = TRUE;
    info.m_pPrinter = &printer;
    if (!OnPreparePrinting(&info))
        return;
    // The preview may ask for its pages repeatedly. The lambda keeps the prepared info and
    // PrintPages copies it, so each run starts from the same limits. The printer is declared first
    // and so outlives the dialog.
    QPrintPreviewDialog dialog(&printer, OwnerWidget(this));
    // Called from Qt's signal: nothing may be thrown back into Qt.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, info](QPrinter* pPrinter) {
                         try {
                             PrintPages(this, info, pPrinter);
                         } catch (...) {
                         }
                     });
    dialog.exec();
}
