/*
 * Turns two static labels of the about box into links and hands their text to the shell.
 * OnInitDialog takes the colours and the cursor first, then SetUpLink gives each label an
 * underlined font and returns the window handle by which OnCtlColor knows it again. A click goes
 * through the message map to OpenLink. OnDestroy lets go of the fonts and the cursor.
 */
#include "AboutDlg.h"

#include "DC.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_STN_CLICKED(IDC_HOME_PAGE, OnHomePage)
ON_STN_CLICKED(IDC_MAIL, OnMail)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
    : CDialog(IDD_ABOUTBOX, nullptr), m_hHandCursor(nullptr), m_hWndHomePage(nullptr), m_hWndMail(nullptr)
{
}

CAboutDlg::~CAboutDlg()
{
    m_fontMail.DeleteObject();
    m_fontHomePage.DeleteObject();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The desktop's link colour, made to read on the box's background: a
    // dark theme's links are light.
    m_crLinkBack = GetSysColor(COLOR_BTNFACE);
    m_crLinkText = AfxReadableColor(GetSysColor(COLOR_HOTLIGHT), m_crLinkBack);
    // Loaded before the SetUpLink calls, which put this cursor on the labels.
    m_hHandCursor = AfxLoadCursor(IDC_HAND_CURSOR);
    m_hWndHomePage = SetUpLink(IDC_HOME_PAGE, m_fontHomePage);
    m_hWndMail = SetUpLink(IDC_MAIL, m_fontMail);
    return TRUE;
}

HWND CAboutDlg::SetUpLink(int nID, CFont& font)
{
    CWnd* pLabel = GetDlgItem(nID);
    if (!pLabel)
        return nullptr;
    LOGFONT lf;
    HFONT hFont = reinterpret_cast<HFONT>(pLabel->SendMessage(WM_GETFONT));
    if (::GetObject(hFont, sizeof(lf), &lf)) {
        // Only the underline is changed, so the link keeps the face and size of the label's own
        // font.
        lf.lfUnderline = TRUE;
        if (font.CreateFontIndirect(&lf))
            pLabel->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>((HFONT)font), TRUE);
    }
    AfxSetWindowCursor(pLabel->m_hWnd, m_hHandCursor);
    return pLabel->m_hWnd;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HWND h = pWnd ? pWnd->m_hWnd : nullptr;
    // The two handles are null until SetUpLink has returned them, so a control painted earlier
    // leaves here as well.
    if (!h || (h != m_hWndHomePage && h != m_hWndMail))
        return nullptr;
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(m_crLinkText);
    pDC->SetBkColor(m_crLinkBack);
    return hbr;
}

void CAboutDlg::OpenLink(int nID)
{
    CString strLink;
    // The label's text is itself the target: rewording the label changes what is opened.
    GetDlgItemText(nID, strLink);
    // Nothing is shown if the shell cannot open it; the box stays open.
    ShellExecute(nullptr, "open", strLink, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void CAboutDlg::OnHomePage()
{
    OpenLink(IDC_HOME_PAGE);
}

void CAboutDlg::OnMail()
{
    OpenLink(IDC_MAIL);
}

void CAboutDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_fontHomePage.DeleteObject();
    m_fontMail.DeleteObject();
    if (m_hHandCursor) {
        DestroyCursor(m_hHandCursor);
        m_hHandCursor = nullptr;
    }
}
