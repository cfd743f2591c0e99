/*
 * Edits the document's list of scripts on a private copy, m_dataCopy, so that nothing reaches the
 * document until OnOK. Each command hands the list window to a method of the copy, and a TRUE
 * result marks the page modified. UpdateButtons derives the button states from the row count and
 * the selection, and the popup menu takes its own states from those buttons. Files are chosen
 * through a dialog, and a file that cannot be used is explained in a message box.
 */
#include "PropPage2.h"

#include <algorithm>

#include "Cursor.h"
#include "DialogTemplate.h"
#include "FileDialog.h"
#include "Menu.h"
#include "MosaikerDoc.h"

namespace {
// The system's text for an error code, without its line break.
CString SystemErrorText(DWORD dwError)
{
    // FormatMessage returns the text's length, or 0 when it has no text for the code; the number
    // itself is then shown through IDS_ERROR_CODE. "Access denied" followed by "\r\n" has length
    // 15 and is cut to 13.
    char szText[256];
    DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                            LANG_USER_DEFAULT, szText, sizeof(szText), nullptr);
    while (n > 0 && (szText[n - 1] == '\r' || szText[n - 1] == '\n'))
        --n;
    CString strText;
    if (n > 0) {
        strText = CString(szText, (int)n);
    } else {
        CString strCode;
        strCode.Format("%u", (unsigned)dwError);
        AfxFormatString1(strText, IDS_ERROR_CODE, strCode);
    }
    return strText;
}

// Null when there is no thread, main window or active document. The cast is unchecked and relies
// on the document's real type.
CMosaikerDoc* ActiveDocument()
{
    CWinThread* pThread = AfxGetThread();
    CWnd* pMainWnd = pThread ? pThread->GetMainWnd() : nullptr;
    return pMainWnd ? static_cast<CMosaikerDoc*>(pMainWnd->GetActiveDocument()) : nullptr;
}
} // namespace

IMPLEMENT_DYNCREATE(CPropPage2, CPropertyPage)

BEGIN_MESSAGE_MAP(CPropPage2, CPropertyPage)
ON_NOTIFY(NM_RCLICK, IDC_SCRIPTS_LIST, OnRClickScriptsList)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SCRIPTS_LIST, OnScriptsListChanged)
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
ON_COMMAND(ID_SCRIPT_MOVE_UP, OnScriptMoveUp)
ON_COMMAND(ID_SCRIPT_MOVE_DOWN, OnScriptMoveDown)
ON_COMMAND(ID_SCRIPT_ADD, OnScriptAdd)
ON_COMMAND(ID_SCRIPT_REPLACE, OnScriptReplace)
ON_COMMAND(ID_SCRIPT_DELETE, OnScriptDelete)
ON_COMMAND(ID_SCRIPT_UPDATE_ALL, OnScriptUpdateAll)
END_MESSAGE_MAP()

CPropPage2::CPropPage2() : CPropertyPage(IDD_SCRIPTS_PAGE)
{
}

CPropPage2::~CPropPage2() = default;

// Attaches m_list to the list control; until that has happened m_list has no window.
void CPropPage2::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCRIPTS_LIST, m_list);
}

BOOL CPropPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CMosaikerDoc* pDoc = ActiveDocument();
    // Taken after the base class call, whose data exchange attaches m_list. The other methods use
    // m_hWndList for their messages and treat null as "no list yet".
    m_hWndList = m_list.GetSafeHwnd();
    // The current styles are read first because a mask of 0 makes the set message replace them
    // all; without the OR the existing bits would be lost.
    DWORD dwExStyle = (DWORD)::SendMessage(m_hWndList, LVM_GETEXTENDEDLISTVIEWSTYLE);
    ::SendMessage(m_hWndList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                  (LPARAM)(dwExStyle | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP));
    // Without a document the list is filled from the copy as it was constructed.
    if (pDoc)
        m_dataCopy = pDoc->m_data;
    // The columns must exist before FillList can put text into their cells.
    m_dataCopy.InsertColumns(m_hWndList);
    m_dataCopy.FillList(m_hWndList);
    m_bModified = FALSE;
    UpdateButtons();
    return TRUE;
}

// Has to run after anything that changes the rows or the selection, since the menu relies on these
// states too. ID_SCRIPT_ADD is not in the table, so its button is left as it is.
void CPropPage2::UpdateButtons()
{
    int nRows = m_hWndList ? (int)::SendMessage(m_hWndList, LVM_GETITEMCOUNT) : 0;
    // Finds the first selected row, or -1 if none is. With three rows, row 0 can only move down,
    // as 0 > 0 fails; row 2 can only move up, as 2 < 2 fails; with -1 only the update button is
    // enabled.
    int nRow = nRows > 0 && ::SendMessage(m_hWndList, LVM_GETSELECTEDCOUNT) > 0
                   ? (int)::SendMessage(m_hWndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED)
                   : -1;
    struct {
        int nID;
        BOOL bEnable;
    } buttons[] = {
        {ID_SCRIPT_REPLACE, nRow >= 0},    {ID_SCRIPT_DELETE, nRow >= 0},
        {ID_SCRIPT_MOVE_UP, nRow > 0},     {ID_SCRIPT_MOVE_DOWN, nRow >= 0 && nRow < nRows - 1},
        {ID_SCRIPT_UPDATE_ALL, nRows > 0},
    };
    for (const auto& b : buttons)
        if (CWnd* pButton = GetDlgItem(b.nID))
            pButton->EnableWindow(b.bEnable);
}

// Selecting another row changes which commands apply, so the buttons follow each item change.
void CPropPage2::OnScriptsListChanged(NMHDR*, LRESULT* pResult)
{
    UpdateButtons();
    *pResult = 0;
}

// The list takes the room the page has; the buttons keep their size beside it.
void CPropPage2::OnSize(UINT, int cx, int cy)
{
    const DLGTEMPLATE_* pTemplate = AfxFindDialogTemplate(IDD_SCRIPTS_PAGE);
    if (!pTemplate || !m_hWndList)
        return;
    auto X = [pTemplate](int n) { return AfxMapDialogRect(pTemplate, CRect(0, 0, n, 0)).right; };
    auto Y = [pTemplate](int n) { return AfxMapDialogRect(pTemplate, CRect(0, 0, 0, n)).bottom; };
    // The buttons are 56 units wide and end 7 units from the right edge. On a page 300 units wide
    // they start at 237, and the list runs from 7 to 231, leaving a gap of 6. The max calls below
    // keep a very small page from giving negative sizes.
    int m = X(7), xButtons = cx - m - X(56);
    m_list.MoveWindow(m, Y(7), std::max(0, xButtons - X(6) - m), std::max(0, cy - Y(14)));
    // The buttons are 14 units high: a step of 17 leaves 3 between neighbours, and the larger
    // steps to 62 and 104 set the groups apart.
    static const struct {
        int nID, y;
    } buttons[] = {{ID_SCRIPT_ADD, 7},      {ID_SCRIPT_REPLACE, 24},   {ID_SCRIPT_DELETE, 41},
                   {ID_SCRIPT_MOVE_UP, 62}, {ID_SCRIPT_MOVE_DOWN, 79}, {ID_SCRIPT_UPDATE_ALL, 104}};
    for (const auto& b : buttons)
        if (CWnd* pButton = GetDlgItem(b.nID))
            pButton->MoveWindow(xButtons, Y(b.y), X(56), Y(14));
}

// Does nothing for an unedited page. Without an active document the flag stays set and the copy
// keeps the edits.
void CPropPage2::OnOK()
{
    if (m_bModified) {
        if (CMosaikerDoc* pDoc = ActiveDocument()) {
            // The Source page may have applied these since the copy was taken.
            m_dataCopy.m_strExtensions = pDoc->m_data.m_strExtensions;
            m_dataCopy.m_strFolder = pDoc->m_data.m_strFolder;
            m_dataCopy.m_bIncludeSubfolders = pDoc->m_data.m_bIncludeSubfolders;
            pDoc->m_data = m_dataCopy;
            m_bModified = FALSE;
            // Called once the document holds the new data, so whatever reacts to the change reads
            // the new values.
            pDoc->SettingsChanged(2);
        }
    }
    CPropertyPage::OnOK();
}

// TRUE also marks the page as changed for its property sheet; FALSE resets only the page's flag.
void CPropPage2::SetPageModified(BOOL bModified)
{
    m_bModified = bModified;
    if (bModified)
        SetModified(TRUE);
}

void CPropPage2::OnRClickScriptsList(NMHDR*, LRESULT* pResult)
{
    ShowScriptsMenu();
    *pResult = 0;
}

// The Menu key or Shift+F10 on the list: the menu opens below its focused row.
void CPropPage2::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd && pWnd->m_hWnd == m_hWndList)
        ShowScriptsMenu(point);
}

// For the mouse: the menu opens at the cursor, in screen coordinates.
void CPropPage2::ShowScriptsMenu()
{
    POINT pt{0, 0};
    GetCursorPos(&pt);
    ShowScriptsMenu(pt);
}

void CPropPage2::ShowScriptsMenu(POINT pt)
{
    CMenu menu;
    if (menu.LoadMenu(IDR_SCRIPTS_MENU) && menu.GetMenuItemCount() > 0) {
        // A popup has to be a submenu, so the resource is a menu whose first entry holds the
        // commands.
        CMenu* pPopup = menu.GetSubMenu(0);
        CWnd* pOwner = GetOwner();
        if (pPopup) {
            // The items are enabled as the buttons are.
            const UINT gray = MF_BYCOMMAND | MF_GRAYED | MF_DISABLED;
            // The menu is loaded afresh each time, so items only ever need graying, never enabling
            // again.
            for (UINT nID : {ID_SCRIPT_REPLACE, ID_SCRIPT_DELETE, ID_SCRIPT_MOVE_UP, ID_SCRIPT_MOVE_DOWN,
                             ID_SCRIPT_UPDATE_ALL}) {
                CWnd* pButton = GetDlgItem((int)nID);
                if (pButton && !pButton->IsWindowEnabled())
                    pPopup->EnableMenuItem(nID, gray);
            }
            pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, pOwner);
        }
    }
    // Frees the popup as well, since a submenu belongs to its menu; pPopup must not be used after
    // this.
    menu.DestroyMenu();
}

// On cancel strPath is left untouched. Taking front() relies on BrowseScriptFiles returning TRUE
// only when paths holds something.
BOOL CPropPage2::BrowseScriptFile(CString& strPath)
{
    std::vector<CString> paths;
    if (!BrowseScriptFiles(paths, FALSE))
        return FALSE;
    strPath = paths.front();
    return TRUE;
}

// Appends the chosen files to paths in the dialog's order. bMany allows several at once.
BOOL CPropPage2::BrowseScriptFiles(std::vector<CString>& paths, BOOL bMany)
{
    char szSaved[MAX_PATH];
    // A path that does not fit gives a result of MAX_PATH or more; n = 0 then switches off both
    // the steering and the restoring.
    DWORD n = GetCurrentDirectory(MAX_PATH, szSaved);
    if (n >= MAX_PATH)
        n = 0;
    if (::SendMessage(m_hWndList, LVM_GETITEMCOUNT) > 0) {
        // With nothing selected, the first row serves as the starting point.
        int nRow = 0;
        if (::SendMessage(m_hWndList, LVM_GETSELECTEDCOUNT) > 0)
            nRow = (int)::SendMessage(m_hWndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
        if (nRow >= 0) {
            char szPath[MAX_PATH];
            szPath[0] = 0;
            LVITEM item{};
            item.iSubItem = 3;
            item.pszText = szPath;
            item.cchTextMax = MAX_PATH;
            ::SendMessage(m_hWndList, LVM_GETITEMTEXT, (WPARAM)nRow, reinterpret_cast<LPARAM>(&item));
            // The dialog opens in the current directory: steer it to the script's folder.
            if (_mbsrchr(szPath, AFX_PATH_SEP) && n)
                SetCurrentDirectory(szPath);
        }
    }
    CFileDialog dlg(TRUE, nullptr, nullptr,
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | (bMany ? OFN_ALLOWMULTISELECT : 0),
                    AfxLoadString(IDS_SCRIPT_FILTER), nullptr);
    BOOL bResult = FALSE;
    if (dlg.DoModal() == IDOK) {
        // GetNextPathName moves pos on and sets it to null after the last file, which ends the
        // loop.
        for (POSITION pos = dlg.GetStartPosition(); pos;)
            paths.push_back(dlg.GetNextPathName(pos));
        bResult = !paths.empty();
    }
    // Reached after both OK and Cancel, because the current directory is shared by the whole
    // process.
    if (n)
        SetCurrentDirectory(szSaved);
    return bResult;
}

// Finds the reason after the fact, since AddScript and ReplaceScript report only success or
// failure. The tests go from the file's kind to whether it opens; a file that opens but got this
// far is reported as having no marks.
void CPropPage2::ExplainRefusedScript(const CString& strPath)
{
    CString strBegin, strEnd;
    if (!m_hWndList || m_dataCopy.ReadMarks(strPath, strBegin, strEnd))
        return; // the file was fine: nothing was selected to replace
    CString strWhy, strText;
    // An invalid result has its bits all set and would pass for a folder, hence the check before
    // each mask.
    DWORD dwAttr = GetFileAttributes(strPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY)) {
        strWhy = AfxLoadString(IDS_SCRIPT_IS_FOLDER);
    } else if (dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_ARCHIVE)) {
        strWhy = AfxLoadString(IDS_SCRIPT_NOT_REGULAR);
    } else {
        CRTFILE* pFile = dwAttr != INVALID_FILE_ATTRIBUTES ? crt_fopen(strPath, "rt") : nullptr;
        if (pFile) {
            crt_fclose(pFile);
            AfxFormatString1(strText, IDS_SCRIPT_NO_MARKS, strPath);
            MessageBox(m_hWnd, strText, AfxLoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The error code is read before any further call on this path can replace it.
        strWhy = SystemErrorText(GetLastError());
    }
    AfxFormatString2(strText, IDS_SCRIPT_UNREADABLE, strPath, strWhy);
    MessageBox(m_hWnd, strText, AfxLoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

// Each file picked becomes an entry at the bottom, in the order picked; a
// file that gives none is named and the rest are still added.
void CPropPage2::OnScriptAdd()
{
    std::vector<CString> paths;
    if (!BrowseScriptFiles(paths, TRUE))
        return;
    for (const CString& strPath : paths) {
        // Each file is judged by itself, so one success is enough to mark the page modified even
        // if others are refused.
        if (m_dataCopy.AddScript(m_hWndList, strPath))
            SetPageModified(TRUE);
        else
            ExplainRefusedScript(strPath);
    }
    UpdateButtons();
}

// FALSE from ReplaceScript can also mean that no row was selected; ExplainRefusedScript then finds
// the file readable and stays silent.
void CPropPage2::OnScriptReplace()
{
    CString strPath;
    if (!BrowseScriptFile(strPath))
        return;
    if (m_dataCopy.ReplaceScript(m_hWndList, strPath))
        SetPageModified(TRUE);
    else
        ExplainRefusedScript(strPath);
}

// The buttons are refreshed even if nothing was deleted. Once the last remaining row is gone, the
// commands that need a row are disabled.
void CPropPage2::OnScriptDelete()
{
    if (m_dataCopy.DeleteScript(m_hWndList))
        SetPageModified(TRUE);
    UpdateButtons();
}

// The offset is -1 for one row up and 1 for one row down. A move that is not made leaves the page
// unmodified.
void CPropPage2::OnScriptMoveUp()
{
    if (m_dataCopy.MoveScript(m_hWndList, -1))
        SetPageModified(TRUE);
    UpdateButtons();
}

void CPropPage2::OnScriptMoveDown()
{
    if (m_dataCopy.MoveScript(m_hWndList, 1))
        SetPageModified(TRUE);
    UpdateButtons();
}

// The page counts as modified only if UpdateAllScripts returns TRUE, and the document gets the
// result in OnOK.
void CPropPage2::OnScriptUpdateAll()
{
    if (m_dataCopy.UpdateAllScripts(m_hWndList))
        SetPageModified(TRUE);
    UpdateButtons();
}
