/*
 * Shows the document's source settings in a property page and writes them back when the page is
 * applied. OnInitDialog copies the settings into the controls, and the change handlers set
 * m_bModified through SetPageModified. OnOK reads the controls back only while that flag is set,
 * then tells the document through SettingsChanged. Changes to the folder text also refresh a
 * warning line. The browse button lets the user pick a file and keeps only its folder.
 */
#include "PropPage1.h"

#include <algorithm>

#include "DialogTemplate.h"
#include "FileDialog.h"
#include "Journal.h"
#include "MosaikerDoc.h"

namespace {
// Gives null when there is no thread, main window or active document, so callers test the result.
// The cast is unchecked: it relies on the active document being a CMosaikerDoc.
CMosaikerDoc* ActiveDocument()
{
    CWinThread* pThread = AfxGetThread();
    CWnd* pMainWnd = pThread ? pThread->GetMainWnd() : nullptr;
    return pMainWnd ? static_cast<CMosaikerDoc*>(pMainWnd->GetActiveDocument()) : nullptr;
}

// "html,htm,asp" gives "*.html;*.htm;*.asp"; every piece is kept as it is,
// spaces and empty pieces included.
CString PatternList(const CString& strExtensions)
{
    // psz walks through strExtensions' own buffer, so that string must stay unchanged during the
    // loop. The last piece has no comma and is added before the loop ends: "html," gives
    // "*.html;*.".
    CString strList;
    LPCTSTR psz = strExtensions;
    for (;;) {
        const char* comma = _mbschr(psz, ',');
        strList += "*.";
        strList += comma ? CString(psz, (int)(comma - psz)) : CString(psz);
        if (!comma)
            break;
        strList += ";";
        psz = comma + 1;
    }
    return strList;
}
} // namespace

IMPLEMENT_DYNCREATE(CPropPage1, CPropertyPage)

BEGIN_MESSAGE_MAP(CPropPage1, CPropertyPage)
ON_BN_CLICKED(IDC_SUBFOLDERS, OnChangeSetting)
ON_BN_CLICKED(IDC_KEEP_LINE_ENDS, OnChangeSetting)
ON_BN_CLICKED(IDC_FOLLOW_LINKS_OUT, OnChangeSetting)
ON_EN_CHANGE(IDC_EXTENSIONS, OnChangeSetting)
ON_EN_CHANGE(IDC_FOLDER, OnChangeFolder)
ON_WM_SIZE()
ON_EN_CHANGE(IDC_KEEP_RUNS, OnChangeSetting)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CPropPage1::CPropPage1() : CPropertyPage(IDD_SOURCE_PAGE)
{
}

CPropPage1::~CPropPage1() = default;

// No control is bound here; OnInitDialog and OnOK move the values themselves.
void CPropPage1::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
}

BOOL CPropPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CMosaikerDoc* pDoc = ActiveDocument();
    if (pDoc) {
        SetDlgItemText(IDC_EXTENSIONS, pDoc->m_data.m_strExtensions);
        SetDlgItemText(IDC_FOLDER, pDoc->m_data.m_strFolder);
        CheckDlgButton(IDC_SUBFOLDERS, pDoc->m_data.m_bIncludeSubfolders ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_KEEP_LINE_ENDS, pDoc->m_data.m_bKeepLineEnds ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_FOLLOW_LINKS_OUT, pDoc->m_data.m_bFollowLinksOut ? BST_CHECKED : BST_UNCHECKED);
        ::SendMessage(::GetDlgItem(m_hWnd, IDC_KEEP_RUNS), EM_LIMITTEXT, 3, 0);
        SetDlgItemInt(IDC_KEEP_RUNS, (UINT)pDoc->m_data.m_nKeepRuns, FALSE);
        // A site's pages are those of its site file's folder: the folder is
        // shown, not chosen.
        if (!pDoc->m_data.m_strSite.IsEmpty())
            for (int nID : {IDC_FOLDER, IDC_BROWSE})
                if (CWnd* pItem = GetDlgItem(nID))
                    pItem->EnableWindow(FALSE);
    }
    // Setting the texts raised EN_CHANGE; a page the user did not edit applies nothing.
    m_bModified = FALSE;
    // TRUE leaves the choice of the first focused control to the dialog.
    return TRUE;
}

// With no active document nothing is stored and m_bModified stays set, so the edits still count as
// unapplied.
void CPropPage1::OnOK()
{
    if (m_bModified) {
        if (CMosaikerDoc* pDoc = ActiveDocument()) {
            GetDlgItemText(IDC_EXTENSIONS, pDoc->m_data.m_strExtensions);
            GetDlgItemText(IDC_FOLDER, pDoc->m_data.m_strFolder);
            pDoc->m_data.m_bIncludeSubfolders = IsDlgButtonChecked(IDC_SUBFOLDERS) == BST_CHECKED ? 1 : 0;
            pDoc->m_data.m_bKeepLineEnds = IsDlgButtonChecked(IDC_KEEP_LINE_ENDS) == BST_CHECKED ? 1 : 0;
            pDoc->m_data.m_bFollowLinksOut = IsDlgButtonChecked(IDC_FOLLOW_LINKS_OUT) == BST_CHECKED ? 1 : 0;
            // An empty box keeps the setting; a number above the most is the most.
            BOOL bNumber = FALSE;
            UINT nKeep = GetDlgItemInt(IDC_KEEP_RUNS, &bNumber, FALSE);
            if (bNumber)
                pDoc->m_data.m_nKeepRuns = (int)std::min<UINT>(nKeep, CJournal::kMaxKeepRuns);
            // The box is rewritten when its text differs from the number in force: "007" becomes
            // "7", and an emptied box shows the kept setting again.
            CString strShown, strApplied;
            GetDlgItemText(IDC_KEEP_RUNS, strShown);
            strApplied.Format("%d", pDoc->m_data.m_nKeepRuns);
            if (strShown != strApplied)
                SetDlgItemText(IDC_KEEP_RUNS, strApplied);
            // Cleared only after the box may have been rewritten, because that raises EN_CHANGE,
            // and OnChangeSetting would set the flag again.
            m_bModified = FALSE;
            pDoc->SettingsChanged(1);
        }
    }
    CPropertyPage::OnOK();
}

// TRUE also marks the page as changed for its property sheet; FALSE clears only this page's own
// flag.
void CPropPage1::SetPageModified(BOOL bModified)
{
    m_bModified = bModified;
    if (bModified)
        SetModified(TRUE);
}

void CPropPage1::OnChangeSetting()
{
    SetPageModified(TRUE);
}

void CPropPage1::OnChangeFolder()
{
    SetPageModified(TRUE);
    CheckFolder();
}

// The box keeps what was typed (the user may be midway through a path, or
// make the folder later); the line below it says what is wrong meanwhile.
void CPropPage1::CheckFolder()
{
    // An empty box leaves strWarning empty, which wipes an earlier warning.
    // INVALID_FILE_ATTRIBUTES has its bits all set, so it must be ruled out before the directory
    // bit means anything.
    CString strFolder, strWarning;
    GetDlgItemText(IDC_FOLDER, strFolder);
    if (!strFolder.IsEmpty()) {
        DWORD dwAttr = GetFileAttributes(strFolder);
        if (dwAttr == INVALID_FILE_ATTRIBUTES)
            strWarning = AfxLoadString(IDS_FOLDER_MISSING);
        else if (!(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
            strWarning = AfxLoadString(IDS_FOLDER_NOT_FOLDER);
    }
    SetDlgItemText(IDC_FOLDER_WARNING, strWarning);
}

// The boxes of texts take the page's width; the rest keeps its place.
void CPropPage1::OnSize(UINT, int cx, int)
{
    // A size message can come before the controls exist; it is then ignored.
    const DLGTEMPLATE_* pTemplate = AfxFindDialogTemplate(IDD_SOURCE_PAGE);
    if (!pTemplate || !GetDlgItem(IDC_FOLDER))
        return;
    // X and Y turn dialog units into pixels, so the numbers below are in the units of the dialog
    // template.
    auto X = [pTemplate](int n) { return AfxMapDialogRect(pTemplate, CRect(0, 0, n, 0)).right; };
    auto Y = [pTemplate](int n) { return AfxMapDialogRect(pTemplate, CRect(0, 0, 0, n)).bottom; };
    // The button is 14 units wide with a 7 unit margin on its right. It never moves left of 179,
    // so on a narrow page the boxes keep about 179 - 2 - 47 = 130 units of width.
    int xBrowse = std::max(X(179), cx - X(7) - X(14));
    if (CWnd* p = GetDlgItem(IDC_FOLDER))
        p->MoveWindow(X(47), Y(7), xBrowse - X(2) - X(47), Y(12));
    if (CWnd* p = GetDlgItem(IDC_BROWSE))
        p->MoveWindow(xBrowse, Y(7), X(14), Y(13));
    if (CWnd* p = GetDlgItem(IDC_EXTENSIONS))
        p->MoveWindow(X(47), Y(20), xBrowse - X(2) - X(47), Y(12));
    if (CWnd* p = GetDlgItem(IDC_FOLDER_WARNING))
        p->MoveWindow(X(7), Y(94), std::max(0, cx - X(14)), Y(20));
}

void CPropPage1::OnBrowse()
{
    CString strExtensions;
    GetDlgItemText(IDC_EXTENSIONS, strExtensions);
    CString strList = PatternList(strExtensions);
    CString strFilter;
    AfxFormatString1(strFilter, IDS_SOURCE_FILTER, strList);

    // The dialog opens in the current directory: steer it to the Folder box's folder.
    char szSaved[MAX_PATH];
    // A result of MAX_PATH or more means the buffer was too small and holds no usable path. n = 0
    // then stands for "nothing saved", and the directory is neither changed nor restored.
    DWORD n = GetCurrentDirectory(MAX_PATH, szSaved);
    if (n >= MAX_PATH)
        n = 0;
    CString strFolder;
    GetDlgItemText(IDC_FOLDER, strFolder);
    if (_mbschr(strFolder, AFX_PATH_SEP) && n)
        SetCurrentDirectory(strFolder);

    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter, nullptr);
    if (dlg.DoModal() == IDOK) {
        CString strName = dlg.GetFileName();
        CString strPath = dlg.GetPathName();
        // Cutting the name off the path keeps the trailing separator: "/www/site/index.html" has
        // 20 characters and its name 10, which leaves "/www/site/".
        SetDlgItemText(IDC_FOLDER, strPath.Left(strPath.GetLength() - strName.GetLength()));
        SetPageModified(TRUE);
    }
    // The current directory belongs to the whole process, so it is put back after Cancel as well
    // as after OK.
    if (n)
        SetCurrentDirectory(szSaved);
}
