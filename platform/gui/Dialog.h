// CDialog: a modal dialog made from a registered template, on a QDialog
// whose own modal loop runs it. OK and Cancel buttons, Enter on the default
// button, Escape and the close box all arrive as WM_COMMAND IDOK / IDCANCEL
// and end in OnOK / OnCancel, as in the class library.
#pragma once

#include "DialogTemplate.h"
#include "MsgMap.h"

class CDC;
class QWidget;

#define WM_INITDIALOG 0x0110

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;
    void Fail() { m_bFailed = TRUE; }
    // The control's handle, or null (and the exchange fails).
    HWND PrepareCtrl(int nIDC);
};

// Makes rControl the permanent CWnd of control nIDC (once; later calls keep it).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog; the result given to EndDialog, or -1 when the dialog
    // could not be made. The owner is the parent given, else the main window.
    virtual intptr_t DoModal();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Sends WM_DESTROY, destroys the controls, then the dialog's own handle.
    BOOL DestroyWindow() override;
    // The window set as owner, else the parent.
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd) { m_pOwnerWnd = pOwnerWnd; }

    virtual BOOL OnInitDialog();

    // Like the class library's CWnd calls on a child control.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    // Like SetDlgItemInt and GetDlgItemInt: the number in decimal; reading
    // takes leading blanks, then digits only (a "-" first when bSigned), and
    // *lpTrans (when given) tells whether it was a number that fits.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;

    UINT m_nIDHelp = 0; // the template id
    CWnd* m_pParentWnd = nullptr;
    // A dialog with a sizing border opens at m_sizeInitial (pixels; none:
    // its template's size, which is also its least); m_sizeLast is the size
    // it had when it ended.
    CSize m_sizeInitial;
    CSize m_sizeLast;

    // The dialog's face on screen while it has a window (tests look at it).
    QWidget* GetDialogWidget() const;

    // The colour query's default: the dialog's background brush, with the
    // device context set to the system's text and background colours.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) {}
    virtual void OnOK();
    virtual void OnCancel();

    // Gives this dialog a handle on pWidget (a QDialog for a modal dialog,
    // a plain widget for a page) with hParent as its parent handle, lays out
    // the template's controls and sends WM_INITDIALOG. FALSE when the
    // template is missing.
    BOOL CreateFromTemplate(QWidget* pWidget, HWND hParent, CSize* pSize = nullptr);

    CWnd* m_pOwnerWnd = nullptr;
    int m_nModalResult = -1;
    bool m_bInModal = false;

    DECLARE_MESSAGE_MAP()
};
