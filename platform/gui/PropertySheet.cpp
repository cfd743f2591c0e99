/*
 * Shows a set of dialog pages as tabs of one modal window with OK, Cancel and Apply. DoModal
 * builds the frame, tabs and buttons, and ShowPage creates a page's window when its tab is first
 * shown. The buttons arrive as commands: OK and Apply go through ApplyPages, Cancel through the
 * pages' OnReset, and EndDialog ends the loop. The sheet holds plain pointers to its pages and
 * does not delete them, so they must outlive its use of them.
 */
#include "PropertySheet.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "DialogImpl.h"

namespace {
// Answers for the sheet's window where the default would not do. The font is borrowed:
// CPropertySheet::DestroyWindow deletes it after the window.
class CSheetImpl : public CQtWndImpl {
public:
    CSheetImpl(QWidget* pWidget, HFONT hFont) : CQtWndImpl(pWidget), m_hFont(hFont) {}
    HFONT m_hFont;

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(m_hFont);
        // Turns closing into the Cancel command, so that the created pages get their OnReset.
        case WM_CLOSE:
            ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        default:
            return CQtWndImpl::DefProc(hWnd, message, wParam, lParam);
        }
    }
};

// A page's face: it fills its tab and is told its new size as WM_SIZE, so
// that it lays out its controls when the sheet is resized.
class CQtPageWidget : public QWidget {
public:
    explicit CQtPageWidget(QWidget* pParent) : QWidget(pParent) {}
    HWND m_hWnd = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The handle is null while the page is being built; sizes from that time are not passed
        // on, and CreatePage sends one itself at the end.
        if (!m_hWnd)
            return;
        try {
            ::SendMessage(m_hWnd, WM_SIZE, 0, MAKELPARAM(width(), height()));
        } catch (...) {
        }
    }
};

// m_nIDHelp is used as the template's id, so changing it would cost a page its caption and its
// share in the sheet's size. Callers check for null.
const DLGTEMPLATE_* PageTemplate(const CPropertyPage* pPage)
{
    return AfxFindDialogTemplate(pPage->m_nIDHelp);
}

// The controls of a page's window that Tab stops at, in template order.
std::vector<QWidget*> TabStops(CPropertyPage* pPage)
{
    std::vector<QWidget*> stops;
    if (!pPage || !pPage->m_hWnd)
        return stops;
    // The first call, without a buffer, returns the count; the second fills the handles.
    std::vector<HWND> handles((size_t)AfxGetDialogControls(pPage, nullptr, 0));
    AfxGetDialogControls(pPage, handles.data(), (int)handles.size());
    for (HWND h : handles)
        if (QWidget* w = AfxGetWidget(h))
            if (w->focusPolicy() & Qt::TabFocus)
                stops.push_back(w);
    return stops;
}
} // namespace

// ---- CPropertyPage ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CDialog(nIDTemplate), m_nIDCaption(nIDCaption)
{
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::SetModified(BOOL bChanged)
{
    // Remembered even without a sheet; with one, the Apply button follows at once.
    m_bChanged = bChanged;
    if (m_pSheet)
        m_pSheet->UpdateApplyButton();
}

// An override that returns FALSE stops ApplyPages and so keeps the sheet open.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

// Empty in place of the base version, which ends a dialog: here the sheet decides when to close.
void CPropertyPage::OnOK()
{
}

void CPropertyPage::OnCancel()
{
}

// The caption resource comes first, then the template's caption, then an empty string.
CString CPropertyPage::GetTabCaption() const
{
    if (m_nIDCaption)
        return AfxLoadString(m_nIDCaption);
    const DLGTEMPLATE_* t = PageTemplate(this);
    return t ? AfxGetDialogText(t->lpszCaption) : CString();
}

BOOL CPropertyPage::CreatePage(CPropertySheet* pSheet, QWidget* pContainer)
{
    if (m_hWnd)
        return TRUE;
    // Set before the page is built, so that its initialization can already call SetModified and
    // reach the sheet.
    m_pSheet = pSheet;
    auto* w = new CQtPageWidget(pContainer);
    if (!CreateFromTemplate(w, pSheet->m_hWnd))
        return FALSE;
    // The template's size is the least; the page grows with its tab.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (pContainer->layout())
        pContainer->layout()->addWidget(w);
    // From here on resizeEvent forwards sizes. Those that came earlier are made up for by the
    // WM_SIZE sent below.
    w->m_hWnd = m_hWnd;
    w->show();
    ::SendMessage(m_hWnd, WM_SIZE, 0, MAKELPARAM(w->width(), w->height()));
    return TRUE;
}

// ---- CPropertySheet ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_COMMAND(IDOK, OnOKButton)
ON_COMMAND(IDCANCEL, OnCancelButton)
ON_COMMAND(ID_APPLY_NOW, OnApplyButton)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(AfxLoadString(nIDCaption)), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{
}

CPropertySheet::~CPropertySheet()
{
    // Named with its class because an override in a derived class is already out of reach in a
    // destructor.
    if (m_hWnd)
        CPropertySheet::DestroyWindow();
}

// Pages have to be added before DoModal, which makes the tabs; a null page is ignored.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage)
        m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < (int)m_pages.size() ? m_pages[(size_t)nPage] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    return m_pTabs ? m_pTabs->currentIndex() : (int)m_nStartPage;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!GetPage(nPage))
        return FALSE;
    // Without a window the choice is stored as the start page for DoModal.
    if (!m_pTabs) {
        m_nStartPage = (UINT)nPage;
        return TRUE;
    }
    m_pTabs->setCurrentIndex(nPage);
    // Needed besides the tab change, which sends no signal when the tab is already current. The
    // result tells whether the page really has a window.
    ShowPage(nPage);
    return GetPage(nPage)->m_hWnd != nullptr;
}

void CPropertySheet::ShowPage(int nPage)
{
    CPropertyPage* pPage = GetPage(nPage);
    if (pPage && !pPage->m_hWnd && m_pTabs)
        pPage->CreatePage(this, m_pTabs->widget(nPage));
}

void CPropertySheet::OnPageChanged(int nPage)
{
    // The page must exist before its controls can join the Tab chain or take the focus.
    ShowPage(nPage);
    SetTabOrder();
    QWidget* dlg = GetSheetWidget();
    // Focus on the tab bar stays there, so the arrow keys can go on moving through the tabs.
    if (!dlg || dlg->focusWidget() != m_pTabs->tabBar())
        FocusFirstTabStop(nPage);
}

void CPropertySheet::SetTabOrder()
{
    // Pages that are not shown are passed over, so one chain serves them all.
    std::vector<QWidget*> chain;
    for (CPropertyPage* pPage : m_pages)
        for (QWidget* w : TabStops(pPage))
            chain.push_back(w);
    // The chain runs from the pages' controls to OK, Cancel, Apply and last the tab bar. Pages
    // without a window add nothing, so it is rebuilt after a page is created.
    for (CWnd* b : {&m_wndOK, &m_wndCancel, &m_wndApply})
        chain.push_back(AfxGetWidget(b));
    chain.push_back(m_pTabs->tabBar());
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void CPropertySheet::FocusFirstTabStop(int nPage)
{
    for (QWidget* w : TabStops(GetPage(nPage)))
        if (w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

intptr_t CPropertySheet::DoModal()
{
    if (m_hWnd || m_pages.empty())
        return -1;
    try {
        HWND hOwner = nullptr;
        QWidget* pOwner = AfxGetOwnerWidget(m_pParentWnd, &hOwner);
        auto* dlg = new CQtDialog(pOwner);
        dlg->setWindowTitle(AfxToQString(m_strCaption));
        // The sheet speaks in the first page's font, as Windows does.
        const DLGTEMPLATE_* first = PageTemplate(m_pages[0]);
        LOGFONT lf = AfxMakeLogFont(first && first->wPointSize ? first->wPointSize : 8,
                                    first && first->lpszFaceName ? first->lpszFaceName : "MS Sans Serif");
        m_hFont = CreateFontIndirect(&lf);
        dlg->setFont(AfxGetQFont(m_hFont));
        AfxCreateQtHandle(this, new CSheetImpl(dlg, m_hFont), hOwner, 0);
        dlg->m_hWnd = m_hWnd;
        // -1 means not ended yet. If the first page's initialization calls EndDialog, the value
        // changes and exec is skipped further down.
        m_nModalResult = -1;

        CSize base = AfxGetDialogBaseUnits(m_hFont);
        int cx = 0, cy = 0;
        m_pTabs = new QTabWidget(dlg);
        for (CPropertyPage* pPage : m_pages) {
            if (const DLGTEMPLATE_* t = PageTemplate(pPage)) {
                CRect r = AfxMapDialogRect(t, CRect(0, 0, t->cx, t->cy));
                // Width and height are maximized separately: templates of 200 by 100 and 150 by
                // 180 give 200 by 180.
                cx = std::max(cx, r.Width());
                cy = std::max(cy, r.Height());
            }
            auto* container = new QWidget;
            auto* fill = new QVBoxLayout(container);
            fill->setContentsMargins(0, 0, 0, 0);
            m_pTabs->addTab(container, AfxToQString(pPage->GetTabCaption()));
        }
        // The largest page's template is the least size; the sheet may grow.
        for (int i = 0; i < m_pTabs->count(); ++i)
            m_pTabs->widget(i)->setMinimumSize(cx, cy);

        // Dialog units: a quarter of the base width across, an eighth of the base height down. A
        // base of 8 by 16 makes the buttons 100 by 28 pixels.
        CRect button(0, 0, MulDiv(50, base.cx, 4), MulDiv(14, base.cy, 8));
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        AfxCreateControl(&m_wndOK, "Button", AfxTranslate("Platform", "OK"), style | BS_DEFPUSHBUTTON, 0,
                         button, this, IDOK, m_hFont);
        AfxCreateControl(&m_wndCancel, "Button", AfxTranslate("Platform", "Cancel"), style, 0, button, this,
                         IDCANCEL, m_hFont);
        AfxCreateControl(&m_wndApply, "Button", AfxTranslate("Platform", "&Apply"), style | WS_DISABLED, 0,
                         button, this, ID_APPLY_NOW, m_hFont);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(MulDiv(4, base.cx, 4));
        buttons->addStretch(1);
        for (CWnd* b : {&m_wndOK, &m_wndCancel, &m_wndApply}) {
            AfxGetWidget(b)->setFixedSize(button.Width(), button.Height());
            buttons->addWidget(AfxGetWidget(b));
        }
        auto* layout = new QVBoxLayout(dlg);
        int margin = MulDiv(7, base.cx, 4);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->setSpacing(MulDiv(7, base.cy, 8));
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        layout->addWidget(m_pTabs, 1);
        layout->addLayout(buttons);
        dlg->setSizeGripEnabled(true);
        dlg->adjustSize();
        // A wished size is used if both sides are positive, but not below the layout's least: 300
        // by 200 against a least of 400 by 150 gives 400 by 200.
        if (m_sizeInitial.cx > 0 && m_sizeInitial.cy > 0)
            dlg->resize(std::max(m_sizeInitial.cx, dlg->minimumSizeHint().width()),
                        std::max(m_sizeInitial.cy, dlg->minimumSizeHint().height()));

        // A start page out of range becomes the first. The tab is set before the signal is
        // connected, so the steps of OnPageChanged are done by hand below.
        int start = GetPage((int)m_nStartPage) ? (int)m_nStartPage : 0;
        m_pTabs->setCurrentIndex(start);
        QObject::connect(m_pTabs, &QTabWidget::currentChanged, [this](int i) {
            // A page's OnInitDialog runs from Qt's signal: nothing may be thrown back into Qt.
            try {
                OnPageChanged(i);
            } catch (...) {
            }
        });
        // Comes after the buttons are made, since a page may call SetModified while it initializes
        // and that switches Apply.
        ShowPage(start);
        SetTabOrder();
        FocusFirstTabStop(start);
        if (m_nModalResult == -1) {
            dlg->setModal(true);
            dlg->exec();
        }
        // Read now, because DestroyWindow takes the dialog away.
        m_sizeLast = CSize(dlg->width(), dlg->height());
        DestroyWindow();
        return m_nModalResult;
    } catch (...) {
        if (m_hWnd)
            DestroyWindow();
        return -1;
    }
}

void CPropertySheet::EndDialog(int nResult)
{
    // Stored first: a dialog not yet visible is not told to close, and DoModal then finds the
    // result.
    m_nModalResult = nResult;
    if (auto* dlg = qobject_cast<QDialog*>(GetSheetWidget()))
        if (dlg->isVisible())
            dlg->done(nResult);
}

BOOL CPropertySheet::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Sent while pages, buttons and tabs still exist.
    SendMessage(WM_DESTROY);
    for (CPropertyPage* pPage : m_pages) {
        if (pPage->m_hWnd)
            pPage->DestroyWindow();
        // A later SetModified on the page then leaves the closed sheet alone.
        pPage->m_pSheet = nullptr;
    }
    m_wndOK.DestroyWindow();
    m_wndCancel.DestroyWindow();
    m_wndApply.DestroyWindow();
    m_pTabs = nullptr;
    // Detach clears the sheet's handle, so a second call returns FALSE at the top. The font goes
    // after the window that uses it.
    HWND h = Detach();
    AfxDestroyHandle(h);
    DeleteObject(m_hFont);
    m_hFont = nullptr;
    PostNcDestroy();
    return TRUE;
}

BOOL CPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    // Commands the sheet does not handle go to the active page, if it has been created; other
    // pages do not see them.
    CPropertyPage* pPage = GetActivePage();
    return pPage && pPage->m_hWnd ? pPage->OnCmdMsg(nID, nCode, pExtra) : FALSE;
}

void CPropertySheet::UpdateApplyButton()
{
    BOOL bAny = FALSE;
    for (CPropertyPage* pPage : m_pages)
        bAny = bAny || (pPage->m_hWnd && pPage->m_bChanged);
    m_wndApply.EnableWindow(bAny);
}

BOOL CPropertySheet::ApplyPages()
{
    // Pages never shown are skipped. If the second of three refuses, the first has already
    // applied, the third is not asked, and no change mark is cleared.
    for (CPropertyPage* pPage : m_pages)
        if (pPage->m_hWnd && !pPage->OnApply())
            return FALSE;
    for (CPropertyPage* pPage : m_pages)
        pPage->m_bChanged = FALSE;
    UpdateApplyButton();
    return TRUE;
}

void CPropertySheet::OnOKButton()
{
    if (ApplyPages())
        EndDialog(IDOK);
}

void CPropertySheet::OnCancelButton()
{
    // The pages are reset while their windows still exist; EndDialog comes after.
    for (CPropertyPage* pPage : m_pages)
        if (pPage->m_hWnd)
            pPage->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyButton()
{
    // The result is not needed: the sheet stays open whether or not a page refuses.
    ApplyPages();
}
