/*
 * Shows the report of a preview run as a list of pages, with the diff and the warnings of the
 * chosen row, and takes the user's decision whether to go on. OnInitDialog fills the list and,
 * alongside it, m_rows, which turns a row number into an entry of the report. A change in the list
 * goes through OnPagesChanged to ShowPage, which refills both text boxes and notes the row in
 * m_nShown; OnThreeWay starts from that number. The dialog ends through OnOK, through Cancel, or
 * with CThreeWayDlg::kTaken passed on from the three-way view.
 */
#include "PreviewDlg.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "DialogLayout.h"
#include "DialogTemplate.h"
#include "DialogText.h"
#include "ListView.h"
#include "MosaikerDoc.h"
#include "Printable.h"
#include "RichEdit.h"
#include "ThreeWayDlg.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CPreviewDlg, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(LVN_ITEMCHANGED, IDC_PREVIEW_PAGES, OnPagesChanged)
ON_BN_CLICKED(IDC_PREVIEW_THREE_WAY, OnThreeWay)
END_MESSAGE_MAP()

namespace {
// The values are column numbers: they follow the order of titles and widths in OnInitDialog and
// serve as subitem numbers in SetCell. A new column needs an entry at the same place in both
// arrays and a higher bound in the two loops that run to 5.
enum { COL_PAGE, COL_REPLACED, COL_UNLIKE, COL_WARNINGS, COL_RESULT };

// The hues of the diff and the warnings; each is drawn as AfxReadableColor
// makes it on the box's background, so it reads on a light theme and a dark one.
const COLORREF kRemoved = RGB(176, 0, 0);
const COLORREF kAdded = RGB(0, 120, 0);
const COLORREF kHunk = RGB(0, 0, 160);
const COLORREF kFailure = RGB(192, 0, 0);
const COLORREF kWarning = RGB(128, 128, 0);
// The colour in which a box shows text of hue cr.
// The box's own text colour, and the faint one of a line's CR.
COLORREF Plain()
{
    return GetSysColor(COLOR_WINDOWTEXT);
}
COLORREF Faint()
{
    return GetSysColor(COLOR_GRAYTEXT);
}

// A CR that ends a line shows, faintly, as a backslash and an r: a change
// of line ends can be seen.
const char* const kShownCR = "\\r";

// The row must be in the list already, since LVM_SETITEMTEXT sets a cell and inserts nothing. The
// const_cast is needed because LVITEM uses one pointer for getting and for setting text; setting
// only reads it.
void SetCell(HWND hList, int nRow, int nSubItem, const CString& strText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>((LPCTSTR)strText);
    ::SendMessage(hList, LVM_SETITEMTEXT, (WPARAM)nRow, reinterpret_cast<LPARAM>(&item));
}

// The lines nBegin to nEnd of the page at path as they stand (a preview
// writes nothing), at most kShownLines of them, each cut to kShownBytes.
const int kShownLines = 40;
const size_t kShownBytes = 200;
CString PageLines(const CString& strPath, int nBegin, int nEnd)
{
    std::ifstream page(strPath.str(), std::ios::binary);
    std::string line, out;
    // The page is read from its first line, as nothing tells where line nBegin starts. If it
    // cannot be opened, the first getline fails and the result is empty.
    for (int n = 1; n <= nEnd && std::getline(page, line); ++n) {
        if (n < nBegin)
            continue;
        if (n - nBegin == kShownLines) {
            out += "\n    ...";
            break;
        }
        // The file is opened as binary, so the CR of a CR LF is still here; it is dropped before
        // the size is measured and does not count towards the cut.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kShownBytes)
            line = line.substr(0, kShownBytes) + "...";
        // The break comes before each line, so the result can be appended straight after the
        // message it belongs to.
        out += "\n    " + line;
    }
    return CString(out);
}

// What became of the entry's page, for the Result column.
CString Result(const CSource& source)
{
    CString strResult;
    // Failure is asked first, so a failed entry shows its reason whatever m_bChanged says.
    if (source.m_nState == SOURCE_FAILED)
        AfxFormatString1(strResult, IDS_PREVIEW_FAIL, source.m_strFailure);
    else
        strResult = AfxLoadString(source.m_bChanged ? IDS_PREVIEW_CHANGE : IDS_PREVIEW_UNCHANGED);
    return strResult;
}
} // namespace

// The report is reached through a pointer and not copied, so the document must outlive the dialog;
// the summary and the folder are copies.
CPreviewDlg::CPreviewDlg(const CMosaikerDoc* pPreview, const CRunSummary& summary, const CString& strFolder,
                         CWnd* pParent)
    : CDialog(IDD_PREVIEW, pParent), m_pPreview(pPreview), m_summary(summary), m_strFolder(strFolder)
{
}

intptr_t CPreviewDlg::DoModal()
{
    // The size has to be set before the base runs the dialog; the last one is stored after it
    // returns, whatever the result.
    m_sizeInitial = AfxGetLastSize("Preview");
    const intptr_t nResult = CDialog::DoModal();
    AfxKeepLastSize("Preview", m_sizeLast);
    return nResult;
}

CString CPreviewDlg::ShownPath(const CSource& source) const
{
    CString strPath = source.m_strFolder + source.m_strFileName;
    CString strRoot = m_strFolder;
    // The closing separator keeps out a folder that merely begins alike: with the root /site,
    // /site/a/b.html becomes a/b.html, while /site2/b.html stays whole.
    if (!strRoot.IsEmpty() && strRoot[strRoot.GetLength() - 1] != AFX_PATH_SEP)
        strRoot += AFX_PATH_SEP;
    // The path must be longer than the root, so that the part left to show is not empty.
    if (!strRoot.IsEmpty() && strPath.GetLength() > strRoot.GetLength() &&
        strPath.Left(strRoot.GetLength()) == strRoot)
        return strPath.Mid(strRoot.GetLength());
    return strPath;
}

BOOL CPreviewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND hList = ::GetDlgItem(m_hWnd, IDC_PREVIEW_PAGES);
    ::SendMessage(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    static const UINT titles[] = {IDS_PREVIEW_COLUMN_PAGE, IDS_PREVIEW_COLUMN_REPLACED,
                                  IDS_PREVIEW_COLUMN_UNLIKE, IDS_PREVIEW_COLUMN_WARNINGS,
                                  IDS_PREVIEW_COLUMN_RESULT};
    // These are starting widths; the autosize loop replaces them once the rows are in.
    static const int widths[] = {380, 100, 90, 70, 160};
    for (int k = 0; k < 5; ++k) {
        CString strTitle = AfxLoadString(titles[k]);
        LVCOLUMN col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = k == COL_PAGE || k == COL_RESULT ? LVCFMT_LEFT : LVCFMT_RIGHT;
        col.cx = widths[k];
        col.pszText = const_cast<LPTSTR>((LPCTSTR)strTitle);
        col.iSubItem = k;
        ::SendMessage(hList, LVM_INSERTCOLUMN, (WPARAM)k, reinterpret_cast<LPARAM>(&col));
    }

    // The pages worth a look: those that would change, fail or warn.
    const CReportStore& report = m_pPreview->m_report;
    CSource source;
    // GetSource refills this one object for each entry, so what pSource points to holds until the
    // next turn.
    const CSource* pSource = &source;
    for (int i = 0; i < report.GetSize(); ++i) {
        report.GetSource(i, source);
        // A page that would stay unchanged is listed too if it has a block left unlike or one
        // edited by hand. Without a row, its edited blocks could not be opened in the three-way
        // view.
        if (!(pSource->m_bChanged || pSource->m_nState == SOURCE_FAILED ||
              pSource->m_warnings.GetSize() > 0 || pSource->m_nUnlike > 0 ||
              pSource->m_editedBlocks.GetSize() > 0))
            continue;
        CString strPath = PrintableText(ShownPath(*pSource));
        LVITEM item{};
        item.mask = LVIF_TEXT;
        // The next row number is the size of m_rows, so rows are appended and row n stands for
        // m_rows[n]. Anything that reorders the list must reorder m_rows with it.
        item.iItem = (int)m_rows.size();
        item.pszText = const_cast<LPTSTR>((LPCTSTR)strPath);
        int nRow = (int)::SendMessage(hList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        // A row that was not inserted gets no entry in m_rows either, or the rows after it would
        // no longer match their entries.
        if (nRow < 0)
            continue;
        // The report names the blocks left unlike among the scripts.
        SetCell(hList, nRow, COL_REPLACED, Number(pSource->m_scriptPaths.GetSize() - pSource->m_nUnlike));
        // With 5 script paths of which 2 are unlike, the Replaced cell gets 3 and this one 2.
        SetCell(hList, nRow, COL_UNLIKE, Number(pSource->m_nUnlike));
        SetCell(hList, nRow, COL_WARNINGS, Number(pSource->m_warnings.GetSize()));
        SetCell(hList, nRow, COL_RESULT, Result(*pSource));
        m_rows.push_back(i);
    }

    // Every column as wide as its widest text, heading included.
    for (int k = 0; k < 5; ++k)
        ::SendMessage(hList, LVM_SETCOLUMNWIDTH, (WPARAM)k, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));

    // The counts come from the run's summary and not from the rows listed above.
    CString strSummary = AfxLoadString(IDS_PREVIEW_PAGES_CHANGE, m_summary.nChanged) + ", " +
                         AfxLoadString(IDS_PREVIEW_BLOCKS_UNLIKE, m_summary.nUnlikeBlocks) + ", " +
                         AfxLoadString(IDS_RUN_WARNINGS, m_summary.nWarnings) + ", " +
                         AfxLoadString(IDS_PREVIEW_PAGES_FAIL, m_summary.nFailed);
    SetDlgItemText(IDC_PREVIEW_SUMMARY, strSummary);
    // OnSize places the splitter once this window exists; a WM_SIZE that comes earlier passes it
    // over.
    m_wndSplitter.Create(this, IDC_PREVIEW_SPLITTER, GetDlgItem(IDC_PREVIEW_PAGES),
                         GetDlgItem(IDC_PREVIEW_DIFF));

    // Whether to replace unlike blocks is asked only when there are some.
    CheckDlgButton(IDC_REPLACE_UNLIKE, m_bReplaceUnlike ? BST_CHECKED : BST_UNCHECKED);
    // A disabled box keeps its check mark, so OnOK then hands back the m_bReplaceUnlike that came
    // in.
    if (CWnd* pBox = GetDlgItem(IDC_REPLACE_UNLIKE))
        pBox->EnableWindow(m_summary.nUnlikeBlocks > 0);

    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    // A control does not take ownership of the font WM_SETFONT gives it, so the font is a member
    // and lives as long as the dialog object.
    m_fontDiff.CreateFontIndirect(&lf);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_PREVIEW_DIFF), WM_SETFONT,
                  reinterpret_cast<WPARAM>((HFONT)m_fontDiff), 0);

    if (!m_rows.empty()) {
        LVITEM state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessage(hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    }
    // Selecting the row can already lead to ShowPage by way of the notification. A second call
    // does no harm, as it clears the boxes first; -1 leaves them empty.
    ShowPage(m_rows.empty() ? -1 : 0);
    return TRUE;
}

void CPreviewDlg::OnPagesChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pNM = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The number may be -1, which the control sends when a change applies to all items; ShowPage
    // checks the range.
    ShowPage(pNM->iItem);
    *pResult = 0;
}

void CPreviewDlg::ShowPage(int nRow)
{
    HWND hDiff = ::GetDlgItem(m_hWnd, IDC_PREVIEW_DIFF);
    HWND hWarnings = ::GetDlgItem(m_hWnd, IDC_PREVIEW_WARNINGS);
    ::SendMessage(hDiff, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    ::SendMessage(hWarnings, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // The row is kept even when it is out of range, which is why OnThreeWay checks it again.
    m_nShown = nRow;
    CSource source;
    if (nRow >= 0 && nRow < (int)m_rows.size())
        m_pPreview->m_report.GetSource(m_rows[(size_t)nRow], source);
    if (CWnd* pButton = GetDlgItem(IDC_PREVIEW_THREE_WAY))
        pButton->EnableWindow(source.m_editedBlocks.GetSize() > 0);
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return;
    const CSource* pSource = &source;

    // The diff line by line, each coloured by its first character.
    const CString& strDiff = pSource->m_strDiff;
    int nLine = 0;
    // A last line without a break runs to the end of the text, and nStart then steps past it. A
    // text that ends in a break gives no empty line after it, as nStart equals the length.
    for (int nStart = 0; nStart < strDiff.GetLength(); ++nLine) {
        int nEnd = strDiff.Find('\n', nStart);
        if (nEnd < 0)
            nEnd = strDiff.GetLength();
        CString strLine = strDiff.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        BOOL bCR = !strLine.IsEmpty() && strLine[strLine.GetLength() - 1] == '\r';
        if (bCR)
            strLine = strLine.Left(strLine.GetLength() - 1);
        char c = strLine.IsEmpty() ? ' ' : strLine[0];
        // The two file lines of a unified diff come first, as --- and +++. The line number is part
        // of the test because a removed line whose text begins with two dashes looks the same
        // further down.
        BOOL bHeader = nLine < 2 && (c == '-' || c == '+');
        COLORREF color = bHeader    ? Plain()
                         : c == '-' ? Shown(kRemoved)
                         : c == '+' ? Shown(kAdded)
                         : c == '@' ? Shown(kHunk)
                                    : Plain();
        AppendRichText(hDiff, (nLine > 0 ? "\n" : "") + strLine, color, bHeader);
        if (bCR)
            AppendRichText(hDiff, kShownCR, Faint());
    }
    ::SendMessage(hDiff, EM_SETSEL, 0, 0);

    // Failure, warnings and unlike blocks share one box, so this flag, and no loop counter, tells
    // whether a break must come first.
    BOOL bFirst = TRUE;
    if (pSource->m_nState == SOURCE_FAILED) {
        AppendRichText(hWarnings, "failed: " + PrintableText(pSource->m_strFailure), Shown(kFailure));
        bFirst = FALSE;
    }
    for (int i = 0; i < pSource->m_warnings.GetSize(); ++i) {
        const CReportWarning& warning = pSource->m_warnings.GetAt(i);
        // As the console prints it.
        CString strText = PrintableText(pSource->m_strFolder + pSource->m_strFileName);
        if (warning.m_nLine > 0)
            strText += ":" + Number(warning.m_nLine);
        strText += ": warning: " + PrintableText(warning.m_strText);
        AppendRichText(hWarnings, (bFirst ? "" : "\n") + strText, Shown(kWarning));
        bFirst = FALSE;
    }
    // Each block left unlike: the script it is most like, and its lines.
    const CString strPage = pSource->m_strFolder + pSource->m_strFileName;
    for (int i = 0; i < pSource->m_unlikeBlocks.GetSize(); ++i) {
        const CReportUnlike& unlike = pSource->m_unlikeBlocks.GetAt(i);
        // The division drops the remainder: a score of 873 shows as 87.
        CString strLine = Number(unlike.m_nBeginLine), strPercent = Number(unlike.m_nScore / 10);
        const CString strShown = PrintableText(strPage), strLikest = PrintableText(unlike.m_strLikest);
        // The array holds bare pointers, so the four strings must be named variables that live
        // until the text is formatted. Their order is that of the placeholders in the resource
        // string.
        LPCTSTR rglpsz[] = {strShown, strLine, strLikest, strPercent};
        CString strText;
        AfxFormatStrings(strText, IDS_PREVIEW_UNLIKE, rglpsz, 4);
        AppendRichText(hWarnings, (bFirst ? "" : "\n") + strText, Shown(kWarning));
        // The file is opened by strPage and not by strShown, since a path made printable may no
        // longer name the file.
        AppendRichText(hWarnings, PageLines(strPage, unlike.m_nBeginLine, unlike.m_nEndLine), Plain());
        bFirst = FALSE;
    }
    ::SendMessage(hWarnings, EM_SETSEL, 0, 0);
}

// The fixed parts are placed from the bottom up and the splitter takes the rest. Were a unit one
// pixel, a height of 300 would put the buttons at 279, the summary at 266 and the warnings at 232,
// leaving the splitter 221 from 7 down.
void CPreviewDlg::OnSize(UINT, int cx, int cy)
{
    const CDialogLayout layout(this, IDD_PREVIEW);
    if (!layout.Ready(IDC_PREVIEW_PAGES))
        return;
    int m = layout.X(7), w = cx - 2 * m;
    int yButtons = cy - layout.Y(7) - layout.Y(14);
    int ySummary = yButtons - layout.Y(4) - layout.Y(9);
    int yWarnings = ySummary - layout.Y(4) - layout.Y(30);
    // The list and the diff share what is left, as the splitter divides it.
    if (m_wndSplitter.GetSafeHwnd())
        m_wndSplitter.MoveWindow(m, layout.Y(7), w, std::max(0, yWarnings - layout.Y(4) - layout.Y(7)));
    layout.Move(IDC_PREVIEW_WARNINGS, m, yWarnings, w, layout.Y(30));
    layout.Move(IDC_PREVIEW_SUMMARY, m, ySummary, w, layout.Y(9));
    // Two units down and 10 high, the box sits in the middle of the 14 units of the button row.
    layout.Move(IDC_REPLACE_UNLIKE, m, yButtons + layout.Y(2), layout.X(150), layout.Y(10));
    layout.Move(IDCANCEL, cx - m - layout.X(50), yButtons, layout.X(50), layout.Y(14));
    layout.Move(IDOK, cx - m - layout.X(50) - layout.X(4) - layout.X(50), yButtons, layout.X(50),
                layout.Y(14));
    // Third from the right: with units as pixels and a width of 400, the buttons start at 343, 289
    // and 235.
    layout.Move(IDC_PREVIEW_THREE_WAY, cx - m - 3 * layout.X(50) - 2 * layout.X(4), yButtons, layout.X(50),
                layout.Y(14));
}

void CPreviewDlg::OnThreeWay()
{
    if (m_nShown < 0 || m_nShown >= (int)m_rows.size())
        return;
    // CThreeWayDlg keeps a reference to this object, so it must stay in scope until DoModal
    // returns.
    CSource source;
    m_pPreview->m_report.GetSource(m_rows[(size_t)m_nShown], source);
    if (source.m_editedBlocks.GetSize() == 0)
        return;
    CThreeWayDlg dlg(source, m_strFolder, m_bFollowLinksOut, m_nKeepRuns, this);
    // The code is passed on, so the caller of this dialog learns that a script changed. OnOK is
    // not run on this path, and m_bReplaceUnlike keeps its old value.
    if (dlg.DoModal() == CThreeWayDlg::kTaken)
        EndDialog(CThreeWayDlg::kTaken);
}

void CPreviewDlg::OnDestroy()
{
    m_wndSplitter.DestroyWindow();
    CDialog::OnDestroy();
}

void CPreviewDlg::OnOK()
{
    // The box is read while its window still exists. Cancel does not come through here and leaves
    // the member as it was.
    m_bReplaceUnlike = IsDlgButtonChecked(IDC_REPLACE_UNLIKE) == BST_CHECKED;
    EndDialog(IDOK);
}
