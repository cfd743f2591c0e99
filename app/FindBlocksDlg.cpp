/*
 * Shows a finished scan in linked views: a choice in the group list goes to ShowBlock, which fills
 * the version list and ends in ShowVersion, which fills the two text panes. m_nBlock and
 * m_nVersionRow hold the current choice, and m_versionRows turns a row into an index in the
 * group's versions. ChosenText, ScriptText and OnMakeScript work from that state, so it has to
 * stay in step with the lists. OnMakeScript is where the document changes: it writes the file,
 * reads it back as an entry, puts that in the script list and then announces the change.
 */
#include "FindBlocksDlg.h"

#include <algorithm>
#include <cstring>

#include "Check.h"
#include "DialogLayout.h"
#include "DialogTemplate.h"
#include "DialogText.h"
#include "FileDialog.h"
#include "ListView.h"
#include "MosaikerDoc.h"
#include "Placeholders.h"
#include "Printable.h"
#include "RichEdit.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CFindBlocksDlg, CDialog)
ON_WM_SIZE()
ON_NOTIFY(LVN_ITEMCHANGED, IDC_BLOCKS_LIST, OnBlocksChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_BLOCKS_VERSIONS, OnVersionsChanged)
ON_BN_CLICKED(IDC_MAKE_SCRIPT, OnMakeScript)
END_MESSAGE_MAP()

namespace {
// The order must match the title and cell arrays in OnInitDialog and ShowBlock. The last name of
// each enum is the number of columns, so a new column goes before it and needs a title and a cell.
enum { COL_BLOCK, COL_PAGES, COL_VERSIONS, COL_LINES, COL_SCRIPT, BLOCK_COLUMNS };
enum { VCOL_VERSION, VCOL_PAGES, VCOL_LIKE, VCOL_FOUND, VERSION_COLUMNS };

// The hues of the differences, as Preview draws them; each made readable on
// the box's background.
const COLORREF kRemoved = RGB(176, 0, 0);
const COLORREF kAdded = RGB(0, 120, 0);
const COLORREF kHunk = RGB(0, 0, 160);
// The right pane shows at most this many lines of each difference.
const int kDiffLines = 200;

void AddColumns(HWND hList, const UINT* titles, int nColumns)
{
    ::SendMessage(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    for (int k = 0; k < nColumns; ++k) {
        CString strTitle = AfxLoadString(titles[k]);
        LVCOLUMN col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = k == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        // A provisional width: FitColumns replaces it once the rows are in.
        col.cx = 80;
        col.pszText = const_cast<LPTSTR>((LPCTSTR)strTitle);
        col.iSubItem = k;
        ::SendMessage(hList, LVM_INSERTCOLUMN, (WPARAM)k, reinterpret_cast<LPARAM>(&col));
    }
}

// Appends one row and returns its index, or a negative number when the list refuses it. The row is
// inserted with its first cell alone, because the other cells can only be set on a row that
// exists. cells must hold at least one string.
int AddRow(HWND hList, const CString* cells, int nCells)
{
    LVITEM item{};
    item.mask = LVIF_TEXT;
    // The present count as index asks for the place after the last row. Callers depend on that
    // order, since a row number serves as an index into m_blocks or m_versionRows.
    item.iItem = (int)::SendMessage(hList, LVM_GETITEMCOUNT, 0, 0);
    item.pszText = const_cast<LPTSTR>((LPCTSTR)cells[0]);
    const int nRow = (int)::SendMessage(hList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    if (nRow < 0)
        return nRow;
    for (int k = 1; k < nCells; ++k) {
        LVITEM cell{};
        cell.iSubItem = k;
        cell.pszText = const_cast<LPTSTR>((LPCTSTR)cells[k]);
        ::SendMessage(hList, LVM_SETITEMTEXT, (WPARAM)nRow, reinterpret_cast<LPARAM>(&cell));
    }
    return nRow;
}

// The width is measured from the header and the rows present, so this is called after the rows are
// added, and again after a cell gets a longer text.
void FitColumns(HWND hList, int nColumns)
{
    for (int k = 0; k < nColumns; ++k)
        ::SendMessage(hList, LVM_SETCOLUMNWIDTH, (WPARAM)k, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
}

// A list view reports the new state with LVN_ITEMCHANGED, so the dialog's handlers can run before
// this returns.
void Select(HWND hList, int nRow)
{
    LVITEM state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(hList, LVM_SETITEMSTATE, (WPARAM)nRow, reinterpret_cast<LPARAM>(&state));
}

// A text's lines shown as they are, but for their control characters.
CString Shown(const std::string& strText)
{
    std::string out;
    size_t at = 0;
    while (at < strText.size()) {
        size_t lf = strText.find('\n', at);
        // A last line without a line feed runs to the end of the text; at then becomes size() + 1,
        // which ends the loop.
        if (lf == std::string::npos)
            lf = strText.size();
        out += ShownLine(strText.substr(at, lf - at)) + (lf < strText.size() ? "\n" : "");
        at = lf + 1;
    }
    // One line feed at the end is dropped, so that "a\n" shows no empty line below it; "a\n\n"
    // keeps one of its two.
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return CString(out);
}
} // namespace

// The blocks and the summary are copied, but pDoc is kept as a pointer: it must not be null and
// must outlive the dialog.
CFindBlocksDlg::CFindBlocksDlg(const std::vector<CSharedBlock>& blocks, const CScanSummary& summary,
                               CMosaikerDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_FIND_BLOCKS, pParent), m_blocks(blocks), m_summary(summary), m_pDoc(pDoc)
{
    m_strRoot = pDoc->m_data.m_strFolder;
    // The separator makes the prefix test in ShownPath stop at a folder's end: with "/web/" as
    // root, "/web2/a.html" is not taken for a page below it. An empty folder stays empty, and
    // paths are then shown whole.
    if (!m_strRoot.IsEmpty() && m_strRoot[m_strRoot.GetLength() - 1] != AFX_PATH_SEP)
        m_strRoot += AFX_PATH_SEP;
}

CString CFindBlocksDlg::ShownPath(const CString& strPage) const
{
    if (!m_strRoot.IsEmpty() && strPage.GetLength() > m_strRoot.GetLength() &&
        strPage.Left(m_strRoot.GetLength()) == m_strRoot)
        return strPage.Mid(m_strRoot.GetLength());
    return strPage;
}

CString CFindBlocksDlg::ScriptName(int nBlock) const
{
    const int n = m_blocks[(size_t)nBlock].nRegistered;
    const CScriptArray& scripts = m_pDoc->m_data.m_scripts;
    // nRegistered is an index into the document's script list. A negative one, or one past the
    // list's end, gives an empty cell.
    return n >= 0 && n < scripts.GetSize() ? PrintableText(scripts.GetAt(n).m_strName) : CString();
}

BOOL CFindBlocksDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND hList = ::GetDlgItem(m_hWnd, IDC_BLOCKS_LIST);
    static const UINT blockTitles[] = {IDS_BLOCKS_COLUMN_BLOCK, IDS_BLOCKS_COLUMN_PAGES,
                                       IDS_BLOCKS_COLUMN_VERSIONS, IDS_BLOCKS_COLUMN_LINES,
                                       IDS_BLOCKS_COLUMN_SCRIPT};
    AddColumns(hList, blockTitles, BLOCK_COLUMNS);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const CSharedBlock& b = m_blocks[i];
        const CString cells[] = {CString(ShownLine(b.strBegin) + " ... " + ShownLine(b.strEnd)),
                                 Number(b.nPages), Number(b.nVersions), Number(b.nLines), ScriptName((int)i)};
        AddRow(hList, cells, BLOCK_COLUMNS);
    }
    FitColumns(hList, BLOCK_COLUMNS);
    static const UINT versionTitles[] = {IDS_BLOCKS_COLUMN_VERSION, IDS_BLOCKS_COLUMN_PAGES,
                                         IDS_BLOCKS_COLUMN_LIKE, IDS_BLOCKS_COLUMN_FOUND};
    AddColumns(::GetDlgItem(m_hWnd, IDC_BLOCKS_VERSIONS), versionTitles, VERSION_COLUMNS);

    CString strSummary = AfxLoadString(IDS_BLOCKS_FOUND, (int)m_blocks.size()) + " " +
                         AfxLoadString(IDS_BLOCKS_IN_PAGES, m_summary.nPages);
    if (m_summary.bTruncated) {
        CString strCap;
        AfxFormatString1(strCap, IDS_BLOCKS_TRUNCATED, Number(CBlockScan::kMaxGroups));
        strSummary += " " + strCap;
    }
    SetDlgItemText(IDC_BLOCKS_SUMMARY, strSummary);

    LOGFONT lf{};
    // A negative height asks for the height of the characters, not of the cell. The fixed pitch
    // keeps indentation and the diff's first column aligned in both panes.
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    // The font is a member because WM_SETFONT does not pass on ownership: it has to exist as long
    // as the panes draw with it.
    m_fontText.CreateFontIndirect(&lf);
    for (int nID : {IDC_BLOCKS_TEXT, IDC_BLOCKS_VARIANTS})
        ::SendMessage(::GetDlgItem(m_hWnd, nID), WM_SETFONT, reinterpret_cast<WPARAM>((HFONT)m_fontText), 0);

    if (!m_blocks.empty())
        Select(hList, 0);
    // Called outright and not left to the notification, so that the no-group case, -1, also
    // empties the panes and disables the button.
    ShowBlock(m_blocks.empty() ? -1 : 0);
    return TRUE;
}

void CFindBlocksDlg::OnBlocksChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pNM = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The notification comes for the item losing the selection and for focus changes too. Only a
    // row gaining the selection counts, and the group already shown is not filled in again.
    if ((pNM->uNewState & LVIS_SELECTED) && pNM->iItem != m_nBlock)
        ShowBlock(pNM->iItem);
    *pResult = 0;
}

void CFindBlocksDlg::OnVersionsChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pNM = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if ((pNM->uNewState & LVIS_SELECTED) && pNM->iItem != m_nVersionRow)
        ShowVersion(pNM->iItem);
    *pResult = 0;
}

// The group's versions, the text with {{root}} first and chosen when there
// is one: it is what the scan proposes.
void CFindBlocksDlg::ShowBlock(int nBlock)
{
    HWND hVersions = ::GetDlgItem(m_hWnd, IDC_BLOCKS_VERSIONS);
    ::SendMessage(hVersions, LVM_DELETEALLITEMS, 0, 0);
    // The list's rows and m_versionRows are emptied together and filled in the same order below,
    // since one row number is used for both.
    m_versionRows.clear();
    m_nVersionRow = -1;
    // An index out of range becomes -1, the state without a group.
    m_nBlock = nBlock >= 0 && nBlock < (int)m_blocks.size() ? nBlock : -1;
    if (CWnd* pMake = GetDlgItem(IDC_MAKE_SCRIPT))
        pMake->EnableWindow(m_nBlock >= 0);
    if (m_nBlock < 0) {
        ShowVersion(-1);
        return;
    }
    const CSharedBlock& b = m_blocks[(size_t)m_nBlock];
    if (!b.strTemplate.empty()) {
        CString strName;
        AfxFormatString1(strName, IDS_BLOCKS_TEMPLATE, Number(b.nTemplateVersions));
        const CString cells[] = {strName, CString(), CString(), CString()};
        AddRow(hVersions, cells, VERSION_COLUMNS);
        // With this row present, versions[0] stands on row 1, so a row number must go through
        // m_versionRows before it is used as a version.
        m_versionRows.push_back(-1);
    }
    for (size_t i = 0; i < b.versions.size(); ++i) {
        const CBlockVersion& v = b.versions[i];
        CString strName;
        AfxFormatString1(strName, IDS_BLOCKS_VERSION, Number((int)i + 1));
        // The division drops the remainder: an nLikeness of 987 shows as 98%.
        const CString cells[] = {strName, Number(v.nPages), Number(v.nLikeness / 10) + "%",
                                 PrintableText(ShownPath(v.strPage)) + ":" + Number(v.nLine)};
        AddRow(hVersions, cells, VERSION_COLUMNS);
        m_versionRows.push_back((int)i);
    }
    FitColumns(hVersions, VERSION_COLUMNS);
    Select(hVersions, 0);
    // Row 0 is the text with {{root}} or else the first version. If the group gave no rows,
    // ShowVersion turns the 0 into -1.
    ShowVersion(0);
}

std::string CFindBlocksDlg::TextFor(int nVersion, int nFor) const
{
    // Needs a chosen group and does not check for one; ShowVersion calls it after its own check.
    const CSharedBlock& b = m_blocks[(size_t)m_nBlock];
    if (nVersion >= 0)
        return b.versions[(size_t)nVersion].strText;
    // The values come from the page's path below the source folder, so the same template can
    // expand differently for each version's page.
    const CPageValues values = PageValues(ShownPath(b.versions[(size_t)nFor].strPage).str());
    return ExpandPlaceholders(b.strTemplate.data(), b.strTemplate.size(), values);
}

std::string CFindBlocksDlg::ChosenText() const
{
    // Without a valid choice the text is empty, which OnMakeScript takes as nothing to write.
    if (m_nBlock < 0 || m_nVersionRow < 0 || m_nVersionRow >= (int)m_versionRows.size())
        return std::string();
    const CSharedBlock& b = m_blocks[(size_t)m_nBlock];
    const int nVersion = m_versionRows[(size_t)m_nVersionRow];
    return nVersion < 0 ? b.strTemplate : b.versions[(size_t)nVersion].strText;
}

std::string CFindBlocksDlg::ScriptText() const
{
    if (m_nBlock < 0 || m_nVersionRow < 0 || m_nVersionRow >= (int)m_versionRows.size())
        return std::string();
    return m_versionRows[(size_t)m_nVersionRow] < 0 ? ChosenText() : EscapeBraces(ChosenText());
}

// The chosen text on the left; on the right each other version and where it
// differs from the chosen text as its page would get it.
void CFindBlocksDlg::ShowVersion(int nRow)
{
    HWND hText = ::GetDlgItem(m_hWnd, IDC_BLOCKS_TEXT);
    HWND hVariants = ::GetDlgItem(m_hWnd, IDC_BLOCKS_VARIANTS);
    ::SendMessage(hText, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    ::SendMessage(hVariants, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // Both panes are already empty here, so a row that is refused leaves nothing of the former
    // choice on show.
    m_nVersionRow = m_nBlock >= 0 && nRow >= 0 && nRow < (int)m_versionRows.size() ? nRow : -1;
    if (m_nVersionRow < 0)
        return;
    const CSharedBlock& b = m_blocks[(size_t)m_nBlock];
    const int nChosen = m_versionRows[(size_t)m_nVersionRow];
    ::SendMessage(hText, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((LPCTSTR)Shown(ChosenText())));
    bool bFirst = true;
    for (size_t i = 0; i < b.versions.size(); ++i) {
        // For the text with {{root}} nChosen is -1, so no version is skipped. With version 2 of 3
        // chosen, nChosen is 1 and versions 1 and 3 are listed.
        if ((int)i == nChosen)
            continue;
        const CBlockVersion& v = b.versions[i];
        CString strName;
        AfxFormatString1(strName, IDS_BLOCKS_VERSION, Number((int)i + 1));
        strName += ", " + PrintableText(ShownPath(v.strPage)) + ":" + Number(v.nLine);
        AppendRichText(hVariants, (bFirst ? "" : "\n\n") + strName, GetSysColor(COLOR_WINDOWTEXT), TRUE);
        bFirst = false;
        // When the template is chosen, it is expanded for this version's own page first, so a root
        // path that is right for that page does not count as a difference.
        const std::string diff = VersionDiff(TextFor(nChosen, (int)i), v.strText, kDiffLines);
        if (diff.empty()) {
            AppendRichText(hVariants, "\n" + AfxLoadString(IDS_BLOCKS_SAME), GetSysColor(COLOR_GRAYTEXT));
            continue;
        }
        size_t at = 0;
        while (at < diff.size()) {
            size_t lf = diff.find('\n', at);
            if (lf == std::string::npos)
                lf = diff.size();
            const std::string line = diff.substr(at, lf - at);
            at = lf + 1;
            // The first character picks the hue. An empty line has none and is drawn as ordinary
            // text.
            const char c = line.empty() ? ' ' : line[0];
            const COLORREF color = c == '-'   ? Shown(kRemoved)
                                   : c == '+' ? Shown(kAdded)
                                   : c == '@' ? Shown(kHunk)
                                              : GetSysColor(COLOR_WINDOWTEXT);
            AppendRichText(hVariants, "\n" + CString(ShownLine(line)), color);
        }
    }
    ::SendMessage(hText, EM_SETSEL, 0, 0);
    ::SendMessage(hVariants, EM_SETSEL, 0, 0);
}

// Writes the chosen text to the file the user names (a file there is
// replaced only when the dialog asked and was told so) and registers it at
// the end of the script list, or takes its marks again when it is there.
void CFindBlocksDlg::OnMakeScript()
{
    const std::string strText = ScriptText();
    if (strText.empty())
        return;
    char szSaved[MAX_PATH];
    const DWORD n = GetCurrentDirectory(MAX_PATH, szSaved);
    if (n && !m_strRoot.IsEmpty())
        SetCurrentDirectory(m_strRoot);
    CFileDialog dlg(FALSE, "js", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    AfxLoadString(IDS_SCRIPT_FILTER), this);
    const intptr_t nResult = dlg.DoModal();
    // Put back before the answer is tested, so that leaving the dialog with Cancel restores the
    // directory as well.
    if (n)
        SetCurrentDirectory(szSaved);
    if (nResult != IDOK)
        return;
    const CString strPath = dlg.GetPathName();
    const DWORD dwAttr = GetFileAttributes(strPath);
    // True only for an existing file, about which OFN_OVERWRITEPROMPT has made the dialog ask. A
    // directory of that name does not count as something to replace.
    const BOOL bReplace = dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
    if (!WriteScriptFile(strPath, strText, bReplace)) {
        CString strError;
        AfxFormatString2(strError, IDS_BLOCKS_WRITE_FAILED, PrintableText(strPath),
                         SystemText(GetLastError()));
        MessageBox(m_hWnd, strError, AfxLoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDataObj& data = m_pDoc->m_data;
    CSctipt entry;
    // The entry is read from the file just written, not built from the text in memory. If that
    // fails, the script list has not been touched yet.
    if (!data.ReadScriptEntry(strPath, entry)) {
        CString strError;
        AfxFormatString1(strError, IDS_SCRIPT_NO_MARKS, PrintableText(strPath));
        MessageBox(m_hWnd, strError, AfxLoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int nEntry = -1;
    // Path and name must both match for an entry to be the same script. The loop ends at the first
    // match, as nEntry is then no longer negative.
    for (int i = 0; i < data.m_scripts.GetSize() && nEntry < 0; ++i)
        if (data.m_scripts[i].m_strPath == entry.m_strPath && data.m_scripts[i].m_strName == entry.m_strName)
            nEntry = i;
    if (nEntry >= 0) {
        data.m_scripts[nEntry] = entry;
    } else {
        data.m_scripts.Add(entry);
        nEntry = data.m_scripts.GetSize() - 1;
    }
    // Repeats the list's size, so it is set after the list has changed and before the change is
    // announced.
    data.m_nCount = data.m_scripts.GetSize();
    m_pDoc->SettingsChanged(2);
    // The dialog's own copy of the group gets the index, from which ScriptName below finds the
    // name for the cell.
    m_blocks[(size_t)m_nBlock].nRegistered = nEntry;
    LVITEM cell{};
    cell.iSubItem = COL_SCRIPT;
    // Kept in a named string because pszText points into its buffer while the message is handled.
    const CString strName = ScriptName(m_nBlock);
    cell.pszText = const_cast<LPTSTR>((LPCTSTR)strName);
    HWND hList = ::GetDlgItem(m_hWnd, IDC_BLOCKS_LIST);
    ::SendMessage(hList, LVM_SETITEMTEXT, (WPARAM)m_nBlock, reinterpret_cast<LPARAM>(&cell));
    FitColumns(hList, BLOCK_COLUMNS);
}

void CFindBlocksDlg::OnSize(UINT, int cx, int cy)
{
    const CDialogLayout layout(this, IDD_FIND_BLOCKS);
    if (!layout.Ready(IDC_BLOCKS_LIST))
        return;
    const int m = layout.X(7), w = cx - 2 * m;
    const int yButtons = cy - layout.Y(7) - layout.Y(14);
    // The lists and the texts share the height: a quarter for the groups,
    // a quarter for the versions, the rest for the texts side by side.
    const int yList = layout.Y(19);
    const int hRest = yButtons - layout.Y(6) - yList;
    // The minimum wins in a low window. If Y(30) is 60 pixels, an hRest of 400 gives a list of
    // 100, and an hRest of 200 gives 60 instead of 50. The texts take what remains, which can fall
    // below 0 and is then made 0 by Move.
    const int hList = std::max(layout.Y(30), hRest / 4);
    const int hVersions = std::max(layout.Y(40), hRest / 4);
    const int yVersions = yList + hList + layout.Y(4);
    const int yTexts = yVersions + hVersions + layout.Y(4);
    const int hTexts = yButtons - layout.Y(6) - yTexts;
    const int wText = (w - layout.X(4)) / 2;
    layout.Move(IDC_BLOCKS_SUMMARY, m, layout.Y(7), w, layout.Y(9));
    layout.Move(IDC_BLOCKS_LIST, m, yList, w, hList);
    layout.Move(IDC_BLOCKS_VERSIONS, m, yVersions, w, hVersions);
    layout.Move(IDC_BLOCKS_TEXT, m, yTexts, wText, hTexts);
    // The width is what the left pane and the gap leave, not wText again, so an odd pixel is not
    // lost: with w 401 and a gap of 8 the panes get 196 and 197.
    layout.Move(IDC_BLOCKS_VARIANTS, m + wText + layout.X(4), yTexts, w - wText - layout.X(4), hTexts);
    // The buttons are placed from the right edge, so they stay in that corner at whatever width
    // the dialog has.
    layout.Move(IDCANCEL, cx - m - layout.X(50), yButtons, layout.X(50), layout.Y(14));
    layout.Move(IDC_MAKE_SCRIPT, cx - m - layout.X(50) - layout.X(4) - layout.X(56), yButtons, layout.X(56),
                layout.Y(14));
}
