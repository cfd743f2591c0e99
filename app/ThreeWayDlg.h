// CThreeWayDlg: the blocks of a page that were edited by hand since their
// text was written, one at a time, each as three texts side by side: the
// text last written there (as the site's memory keeps it), the one the page
// holds now and the one its script holds now, a row for each line of the
// three lined up (AfxAlignThree), a line that differs from the written one
// in colour. Take into the Script asks, then makes the page's text the
// script's new text (AfxTakeIntoScript); the dialog then ends with
// kTaken, so that the preview is run again and shows where it will go.
#pragma once

#include "Dialog.h"
#include "Gdi.h"
#include "Source.h"

class CThreeWayDlg : public CDialog {
public:
    enum { kTaken = 100 };

    // source: the preview's entry of the page, strPage its path, strSite the
    // site's folder as the run walked it; bFollowLinksOut and nKeepRuns as the
    // update's settings say.
    CThreeWayDlg(const CSource& source, const CString& strSite, BOOL bFollowLinksOut, int nKeepRuns,
                 CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnNext();
    void OnTake();

    // The block shown, among the page's edited blocks.
    int m_nBlock = 0;

    DECLARE_MESSAGE_MAP()

private:
    void ShowBlock();

    const CSource& m_source;
    CString m_strSite;
    BOOL m_bFollowLinksOut;
    int m_nKeepRuns;
    CFont m_font;
};
