// CAboutDlg: the about box, with two link labels (home page and mail) drawn
// underlined in the desktop's link colour, a hand cursor over them, opened through the shell.
#pragma once

#include "Cursor.h"
#include "Dialog.h"
#include "resource.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    enum { IDD = IDD_ABOUTBOX };

    CFont m_fontHomePage;
    CFont m_fontMail;
    HCURSOR m_hHandCursor;
    COLORREF m_crLinkText = 0;
    COLORREF m_crLinkBack = 0;
    HWND m_hWndHomePage;
    HWND m_hWndMail;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnHomePage();
    void OnMail();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Underlines a copy of the label's font into font, gives the label the
    // hand cursor and returns its handle.
    HWND SetUpLink(int nID, CFont& font);
    void OpenLink(int nID);
};
