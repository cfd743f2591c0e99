// CPreviewDlg: what an update would do, before it does it. The pages that
// would change, fail or hold warnings, the unified diff and the warnings of
// the selected one, and a summary; Update runs the update with the same
// choices, Close leaves everything as it is. Pages are named relative to the
// source folder; the list and the diff share the height by a splitter the
// user drags. Hand Edits... shows the selected page's blocks edited by hand
// in a three-way view (CThreeWayDlg). The dialog opens at the size it last had ("Settings",
// "PreviewWidth" and "PreviewHeight" in the profile).
#pragma once

#include <vector>

#include "Dialog.h"
#include "Gdi.h"
#include "Splitter.h"
#include "UpdateRun.h"

class CMosaikerDoc;
struct NMHDR;

class CPreviewDlg : public CDialog {
public:
    // pPreview holds the preview's report, summary its counts; strFolder is
    // the source folder the pages are named from.
    CPreviewDlg(const CMosaikerDoc* pPreview, const CRunSummary& summary, const CString& strFolder,
                CWnd* pParent = nullptr);

    intptr_t DoModal() override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnPagesChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnThreeWay();

    // The entry of the report shown in each row of the list.
    std::vector<int> m_rows;
    // Replace the blocks unlike their script too; read when the dialog ends with Update.
    BOOL m_bReplaceUnlike = FALSE;
    // What Take into the Script of a block edited by hand needs of the
    // settings. The dialog ends with CThreeWayDlg::kTaken once a block's text
    // became its script's: the preview is then out of date.
    BOOL m_bFollowLinksOut = FALSE;
    int m_nKeepRuns = 0;

protected:
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    // The diff and warnings of row nRow (-1: none).
    void ShowPage(int nRow);
    int m_nShown = -1;

    // The page's path as the list shows it: below the source folder, relative.
    CString ShownPath(const CSource& source) const;

    const CMosaikerDoc* m_pPreview;
    CRunSummary m_summary;
    CString m_strFolder;
    CFont m_fontDiff;
    CSplitter m_wndSplitter;
};
