/*
 * Runs dialogs built from templates as Qt dialogs driven by Windows messages. CQtDialog turns
 * accepting, rejecting, closing and resizing into WM_COMMAND, WM_CLOSE or WM_SIZE for the dialog's
 * handle; a close becomes an IDCANCEL command, so it ends in OnCancel like the Cancel button.
 * DoModal builds the widget and its controls, runs Qt's loop and then destroys the window, while
 * EndDialog only stores the result and hides the dialog to end that loop. UpdateData exchanges
 * values through a CDataExchange, whose failure flag keeps OnOK from closing.
 */
#include "Dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <algorithm>

#include "CtlColor.h"
#include "DialogImpl.h"

// ---- the Qt faces -----------------------------------------------------------

namespace {
// Qt's event handlers call the system from here: nothing may be thrown back into Qt.
void SendFromQt(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    try {
        ::SendMessage(hWnd, message, wParam, lParam);
    } catch (...) {
    }
}
} // namespace

CQtDialog::CQtDialog(QWidget* pOwner) : QDialog(pOwner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// Leaves out QDialog::accept, which would close the dialog at once: the command leads to OnOK,
// which may refuse. The same holds for reject and OnCancel.
void CQtDialog::accept()
{
    if (m_hWnd)
        SendFromQt(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
}

void CQtDialog::reject()
{
    if (m_hWnd)
        SendFromQt(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}

void CQtDialog::closeEvent(QCloseEvent* e)
{
    // The dialog ends only through EndDialog, which hides it first.
    e->ignore();
    if (m_hWnd && isVisible())
        SendFromQt(m_hWnd, WM_CLOSE);
}

void CQtDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (m_hWnd)
        SendFromQt(m_hWnd, WM_SIZE, 0, MAKELPARAM(width(), height()));
}

LRESULT CDialogImpl::DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(AfxGetDialogFont(CWnd::FromHandle(hWnd)));
    case WM_CLOSE:
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(AfxDefCtlColor(reinterpret_cast<CDC*>(wParam)));
    default:
        return CQtWndImpl::DefProc(hWnd, message, wParam, lParam);
    }
}

QWidget* AfxGetOwnerWidget(CWnd* pParent, HWND* phOwner)
{
    CWnd* pOwner = pParent;
    // Without a parent the main window becomes the owner. Qt gets the top-level window around the
    // owner, while *phOwner holds the owner's own handle.
    if (!pOwner && AfxGetThread())
        pOwner = AfxGetThread()->GetMainWnd();
    *phOwner = pOwner ? pOwner->m_hWnd : nullptr;
    QWidget* w = AfxGetWidget(pOwner);
    return w ? w->window() : nullptr;
}

// ---- data exchange ----------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h)
        Fail();
    return h;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // UpdateData may lead here many times, but the binding is made once: a control that already
    // has its handle is left alone.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // The layer's stand-in lets go; the system's object becomes the control's CWnd.
    if (CWnd* pOld = CWnd::FromHandle(h))
        pOld->Detach();
    if (!rControl.Attach(h))
        pDX->Fail();
}

// ---- CDialog ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd){
    WM_INITDIALOG, 0, 0, 0,
    [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { return static_cast<CDialog*>(p)->OnInitDialog(); }},
    ON_COMMAND(IDOK, OnOK) ON_COMMAND(IDCANCEL, OnCancel) END_MESSAGE_MAP()

        CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    if (m_hWnd)
        CDialog::DestroyWindow();
}

// Takes pWidget over: on FALSE it is already deleted and the caller must not touch it.
BOOL CDialog::CreateFromTemplate(QWidget* pWidget, HWND hParent, CSize* pSize)
{
    const DLGTEMPLATE_* pTemplate = AfxFindDialogTemplate(m_nIDHelp);
    if (!pTemplate || m_hWnd) {
        delete pWidget;
        return FALSE;
    }
    AfxCreateQtHandle(this, new CDialogImpl(pWidget), hParent, 0);
    CSize size = AfxCreateDialogControls(this, pTemplate);
    if (pSize)
        *pSize = size;
    if (pTemplate->lpszCaption)
        pWidget->setWindowTitle(AfxToQString(AfxGetDialogText(pTemplate->lpszCaption)));
    // A sizing border lets the dialog grow from its template's size.
    if (pTemplate->dwStyle & WS_THICKFRAME) {
        pWidget->setMinimumSize(size.cx, size.cy);
        pWidget->resize(size.cx, size.cy);
    } else {
        pWidget->setFixedSize(size.cx, size.cy);
    }
    // Sent last, because OnInitDialog fills the controls through UpdateData and needs them to
    // exist.
    SendMessage(WM_INITDIALOG);
    return TRUE;
}

intptr_t CDialog::DoModal()
{
    try {
        HWND hOwner = nullptr;
        QWidget* pOwner = AfxGetOwnerWidget(m_pParentWnd, &hOwner);
        auto* dlg = new CQtDialog(pOwner);
        m_nModalResult = -1;
        m_bInModal = true;
        // Like the class library, OnInitDialog runs from WM_INITDIALOG.
        if (!CreateFromTemplate(dlg, hOwner)) {
            m_bInModal = false;
            return -1;
        }
        // Set only after the build, so that resize events during it send no WM_SIZE to a half-made
        // dialog.
        dlg->m_hWnd = m_hWnd;
        const DLGTEMPLATE_* pTemplate = AfxFindDialogTemplate(m_nIDHelp);
        if (pTemplate && (pTemplate->dwStyle & WS_THICKFRAME) && m_sizeInitial.cx > 0 && m_sizeInitial.cy > 0)
            dlg->resize(std::max((int)m_sizeInitial.cx, dlg->minimumWidth()),
                        std::max((int)m_sizeInitial.cy, dlg->minimumHeight()));
        // OnInitDialog may already have called EndDialog. The dialog was not visible then, so only
        // the result was stored, and exec would wait for an end that had already come; -1 means no
        // result yet.
        if (m_nModalResult == -1) {
            dlg->setModal(true);
            dlg->exec();
        }
        // Read before DestroyWindow, after which the widget can no longer be relied on.
        m_sizeLast = CSize(dlg->width(), dlg->height());
        m_bInModal = false;
        DestroyWindow();
        return m_nModalResult;
    } catch (...) {
        m_bInModal = false;
        if (m_hWnd)
            DestroyWindow();
        return -1;
    }
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    // done is called directly, as accept and reject would send their command again and come back
    // here.
    if (auto* dlg = dynamic_cast<QDialog*>(GetDialogWidget()))
        if (dlg->isVisible())
            dlg->done(nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

BOOL CDialog::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // The order matters: WM_DESTROY handlers can still reach the controls and the handle, and
    // PostNcDestroy runs after both have been taken down.
    SendMessage(WM_DESTROY);
    AfxDestroyDialogControls(this);
    HWND h = Detach();
    AfxDestroyHandle(h);
    PostNcDestroy();
    return TRUE;
}

CWnd* CDialog::GetOwner() const
{
    return m_pOwnerWnd ? m_pOwnerWnd : GetParent();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* p = GetDlgItem(nID))
        p->SetWindowText(lpszString);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* p = GetDlgItem(nID))
        p->GetWindowText(rString);
    return rString.GetLength();
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString strText;
    if (bSigned)
        strText.Format("%d", (int)nValue);
    else
        strText.Format("%u", nValue);
    SetDlgItemText(nID, strText);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    // Cleared first so that each early return reports failure; the value 0 alone cannot tell a
    // typed 0 from bad text.
    if (lpTrans)
        *lpTrans = FALSE;
    CString strText;
    GetDlgItemText(nID, strText);
    const char* p = strText;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = bSigned && *p == '-';
    if (bNegative)
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (unsigned)(*p - '0');
        // Checked at each digit, so n stays far below 64 bits however long the text is. The signed
        // limit is 0x80000000 to let in -2147483648; the test after the loop refuses the same
        // digits without a minus, and text that goes on after the digits, even with a space.
        if (n > (bSigned ? 0x80000000ULL : 0xFFFFFFFFULL))
            return 0;
    }
    if (*p || (bSigned && !bNegative && n > 0x7FFFFFFFULL))
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    // Negated as unsigned, so it wraps without overflow: for -5, n is 5 and the result 0xFFFFFFFB,
    // which is -5 again as an int.
    return bNegative ? (UINT)(0 - (UINT)n) : (UINT)n;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    ::SendMessage(::GetDlgItem(m_hWnd, nIDButton), BM_SETCHECK, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    return (UINT)::SendMessage(::GetDlgItem(m_hWnd, nIDButton), BM_GETCHECK);
}

QWidget* CDialog::GetDialogWidget() const
{
    return AfxGetWidget(m_hWnd);
}

HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}

void CDialog::OnDestroy()
{
    Default();
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open so the user can correct the entry; OnCancel reads
    // no controls and so has nothing to hold it up.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
