/*
 * Shows the hand-edited blocks of one page, one at a time, as three texts side by side, and can
 * make the page's text the script's. ShowBlock does the main work: it fetches the written text
 * from the site's memory, reads the page and the script from disk, lines the three up and decides
 * whether the Take button is enabled. OnInitDialog and OnNext call it for the block m_nBlock
 * names, and OnTake calls it again after a failure. A successful take ends the dialog with kTaken.
 */
#include "ThreeWayDlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "Check.h"
#include "DialogLayout.h"
#include "DialogText.h"
#include "Printable.h"
#include "RichEdit.h"
#include "SiteMemory.h"
#include "TakeIntoScript.h"
#include "ThreeWay.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CThreeWayDlg, CDialog)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_THREE_WAY_NEXT, OnNext)
ON_BN_CLICKED(IDC_TAKE_INTO_SCRIPT, OnTake)
END_MESSAGE_MAP()

namespace {
// The hues of a line that is not the written one: the page's and the
// script's, each made readable on the box's background.
const COLORREF kPageHue = RGB(0, 120, 0);
const COLORREF kScriptHue = RGB(0, 0, 160);
// A block of more rows is shown up to this many.
const size_t kMaxRows = 2000;

// Gives the part after the last separator: /a/b/x.js becomes x.js, and a path without a separator
// comes back whole.
CString NameOf(const CString& strPath)
{
    const int nSep = strPath.ReverseFind(AFX_PATH_SEP);
    return nSep < 0 ? strPath : strPath.Mid(nSep + 1);
}
} // namespace

// m_source is a reference, so the caller must keep the entry alive for as long as the dialog is in
// use.
CThreeWayDlg::CThreeWayDlg(const CSource& source, const CString& strSite, BOOL bFollowLinksOut, int nKeepRuns,
                           CWnd* pParent)
    : CDialog(IDD_THREE_WAY, pParent), m_source(source), m_strSite(strSite),
      m_bFollowLinksOut(bFollowLinksOut), m_nKeepRuns(nKeepRuns)
{
}

intptr_t CThreeWayDlg::DoModal()
{
    // It opens at the size it last had, as the Preview does.
    m_sizeInitial = AfxGetLastSize("HandEdits");
    const intptr_t nResult = CDialog::DoModal();
    AfxKeepLastSize("HandEdits", m_sizeLast);
    return nResult;
}

// The three texts share the width and take the height the title, their
// captions, the note and the buttons leave.
void CThreeWayDlg::OnSize(UINT, int cx, int cy)
{
    const CDialogLayout layout(this, IDD_THREE_WAY);
    if (!layout.Ready(IDC_THREE_WAY_WRITTEN))
        return;
    const int m = layout.X(7), gap = layout.X(6), w = cx - 2 * m;
    // With units as pixels and a width of 400, w is 386 and each box (386 - 12) / 3 = 124 wide, at
    // 7, 137 and 267. The division's remainder, 2 here, stays free at the right.
    const int cxBox = (w - 2 * gap) / 3;
    const int yButtons = cy - layout.Y(7) - layout.Y(14);
    const int yNote = yButtons - layout.Y(6) - layout.Y(18);
    const int yBoxes = layout.Y(31);
    layout.Move(IDC_THREE_WAY_TITLE, m, layout.Y(7), w, layout.Y(9));
    const int nCaptions[3] = {IDC_THREE_WAY_WRITTEN_CAPTION, IDC_THREE_WAY_PAGE_CAPTION,
                              IDC_THREE_WAY_SCRIPT_CAPTION};
    // The order must match nCaptions, as one index places a caption and the box below it.
    const int nBoxes[3] = {IDC_THREE_WAY_WRITTEN, IDC_THREE_WAY_PAGE, IDC_THREE_WAY_SCRIPT};
    for (int i = 0; i < 3; ++i) {
        const int x = m + i * (cxBox + gap);
        layout.Move(nCaptions[i], x, layout.Y(20), cxBox, layout.Y(9));
        layout.Move(nBoxes[i], x, yBoxes, cxBox, yNote - layout.Y(4) - yBoxes);
    }
    layout.Move(IDC_THREE_WAY_NOTE, m, yNote, w, layout.Y(18));
    layout.Move(IDC_THREE_WAY_NEXT, m, yButtons, layout.X(60), layout.Y(14));
    layout.Move(IDCANCEL, cx - m - layout.X(50), yButtons, layout.X(50), layout.Y(14));
    layout.Move(IDC_TAKE_INTO_SCRIPT, cx - m - layout.X(50) - layout.X(4) - layout.X(90), yButtons,
                layout.X(90), layout.Y(14));
}

BOOL CThreeWayDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    // The three boxes share this font without owning it, so it is a member and not a local.
    m_font.CreateFontIndirect(&lf);
    for (int nID : {IDC_THREE_WAY_WRITTEN, IDC_THREE_WAY_PAGE, IDC_THREE_WAY_SCRIPT})
        ::SendMessage(::GetDlgItem(m_hWnd, nID), WM_SETFONT, reinterpret_cast<WPARAM>((HFONT)m_font), 0);
    // With a single block, Next would come back to the same one.
    if (CWnd* pNext = GetDlgItem(IDC_THREE_WAY_NEXT))
        pNext->EnableWindow(m_source.m_editedBlocks.GetSize() > 1);
    ShowBlock();
    return TRUE;
}

void CThreeWayDlg::OnNext()
{
    const int nBlocks = (int)m_source.m_editedBlocks.GetSize();
    // The step wraps round: of three blocks, number 2 is followed by 0. The test keeps the
    // remainder from dividing by zero.
    if (nBlocks > 0)
        m_nBlock = (m_nBlock + 1) % nBlocks;
    ShowBlock();
}

void CThreeWayDlg::ShowBlock()
{
    HWND hBoxes[3] = {::GetDlgItem(m_hWnd, IDC_THREE_WAY_WRITTEN), ::GetDlgItem(m_hWnd, IDC_THREE_WAY_PAGE),
                      ::GetDlgItem(m_hWnd, IDC_THREE_WAY_SCRIPT)};
    for (HWND hBox : hBoxes)
        ::SendMessage(hBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // The boxes are already cleared here, so a number out of range leaves them empty.
    if (m_nBlock < 0 || m_nBlock >= (int)m_source.m_editedBlocks.GetSize())
        return;
    const CReportEdited& e = m_source.m_editedBlocks.GetAt(m_nBlock);
    const CString strPage = m_source.m_strFolder + m_source.m_strFileName;
    // The page named as the Preview names it: below the site's folder.
    CString strRoot = m_strSite;
    if (!strRoot.IsEmpty() && strRoot[strRoot.GetLength() - 1] != AFX_PATH_SEP)
        strRoot += AFX_PATH_SEP;
    // The root ends in a separator by now, so a neighbouring folder whose name begins alike does
    // not count as below it.
    const BOOL bBelow = !strRoot.IsEmpty() && strPage.GetLength() > strRoot.GetLength() &&
                        strPage.Left(strRoot.GetLength()) == strRoot;
    const CString strScript = PrintableText(e.m_strScript),
                  strShownPage = PrintableText(bBelow ? strPage.Mid(strRoot.GetLength()) : strPage);
    const CString strBegin = Number(e.m_nBeginLine), strEnd = Number(e.m_nEndLine);
    // The pointers refer to the named strings above and to the entry itself, which all outlive the
    // call. Their order is that of the placeholders in the title.
    LPCTSTR rglpsz[] = {strScript, strShownPage, strBegin, strEnd, e.m_strSince};
    CString strText;
    AfxFormatStrings(strText, IDS_THREE_WAY_TITLE, rglpsz, 5);
    SetDlgItemText(IDC_THREE_WAY_TITLE, strText);
    AfxFormatString1(strText, IDS_THREE_WAY_WRITTEN, e.m_strSince);
    SetDlgItemText(IDC_THREE_WAY_WRITTEN_CAPTION, strText);
    SetDlgItemText(IDC_THREE_WAY_PAGE_CAPTION, AfxLoadString(IDS_THREE_WAY_PAGE));
    SetDlgItemText(IDC_THREE_WAY_SCRIPT_CAPTION, AfxLoadString(IDS_THREE_WAY_SCRIPT) + " (" +
                                                     PrintableText(NameOf(e.m_strScriptFile)) + ")");

    // The three texts, each as its inner lines; what cannot be had is said.
    CString strNote;
    // A digest is made of the hex text and the line count the report holds. The one in written
    // finds the text in the site's memory; the one in current tells whether the page's block is
    // still the one the preview saw.
    CTextDigest written, current;
    AfxParseDigestHex(e.m_strWritten.str(), e.m_nWrittenLines, written);
    AfxParseDigestHex(e.m_strCurrent.str(), e.m_nCurrentLines, current);
    std::vector<std::string> base, page, script;
    std::string text;
    BOOL bDamaged = FALSE;
    // A failed read has two outcomes: a damaged text is reported with its file, any other failure
    // as a text not known.
    const BOOL bWritten = CSiteMemory::ReadText(m_strSite, written, text, &bDamaged);
    if (bWritten)
        base = AfxTextLines(text);
    else if (bDamaged)
        AfxFormatString1(strNote, IDS_THREE_WAY_DAMAGED,
                         PrintableText(CSiteMemory::TextFile(m_strSite, written)));
    else
        strNote = AfxLoadString(IDS_THREE_WAY_UNKNOWN);
    // The line numbers date from the preview, so lines that can be read may by now be others. The
    // digest settles it; on a mismatch the lines are still shown, with a note, but cannot be
    // taken.
    const BOOL bPage =
        AfxReadBlockLines(strPage, e.m_nBeginLine, e.m_nEndLine, page) && AfxDigestOfLines(page) == current;
    if (!bPage)
        strNote += (strNote.IsEmpty() ? "" : " ") + AfxLoadString(IDS_THREE_WAY_PAGE_CHANGED);
    const BOOL bScript = AfxReadScriptLines(e.m_strScriptFile, script);
    if (!bScript) {
        // errno is turned into text before anything else is called, as a later call could
        // overwrite it.
        CString strWhy = SystemText(AfxErrnoToWin32(errno));
        AfxFormatString2(strText, IDS_THREE_WAY_UNREADABLE, PrintableText(e.m_strScriptFile), strWhy);
        strNote += (strNote.IsEmpty() ? "" : " ") + strText;
    }
    SetDlgItemText(IDC_THREE_WAY_NOTE, strNote);

    // A row for each line of the three lined up; a line of the page or the
    // script that is not the written one's in its hue.
    // Without the written text the script's is lined up against the page's.
    std::vector<CThreeWayRow> rows = AfxAlignThree(bWritten ? base : page, page, script);
    // Without the written text the page stood in as the first text, so nBase counts lines of page
    // while base is empty. Setting it to -1 keeps the loop below from reading past the end of
    // base.
    if (!bWritten)
        for (CThreeWayRow& row : rows)
            row.nBase = -1;
    const COLORREF crPlain = GetSysColor(COLOR_WINDOWTEXT);
    if (!bWritten)
        AppendRichText(hBoxes[0], AfxLoadString(IDS_THREE_WAY_NOT_KNOWN), GetSysColor(COLOR_GRAYTEXT));
    // An index of -1 means that a text has no line in this row. An empty line is added for it, so
    // that the lines that belong together stay level in the three boxes.
    for (size_t r = 0; r < rows.size() && r < kMaxRows; ++r) {
        const CThreeWayRow& row = rows[r];
        // When the written text is missing, its box already holds the message, so even the first
        // row needs a break there.
        const CString strBreak = r > 0 || !bWritten ? "\n" : "";
        AppendRichText(hBoxes[0], strBreak + CString(row.nBase >= 0 ? base[(size_t)row.nBase].c_str() : ""),
                       crPlain);
        AppendRichText(hBoxes[1],
                       (r > 0 ? "\n" : "") + CString(row.nA >= 0 ? page[(size_t)row.nA].c_str() : ""),
                       row.bASame ? crPlain : Shown(kPageHue));
        AppendRichText(hBoxes[2],
                       (r > 0 ? "\n" : "") + CString(row.nB >= 0 ? script[(size_t)row.nB].c_str() : ""),
                       row.bBSame ? crPlain : Shown(kScriptHue));
    }
    // Of 2300 rows, 2000 are shown and the closing line gives the number 300.
    if (rows.size() > kMaxRows)
        for (HWND hBox : hBoxes)
            AppendRichText(hBox, "\n" + AfxLoadString(IDS_THREE_WAY_MORE, (int)(rows.size() - kMaxRows)),
                           GetSysColor(COLOR_GRAYTEXT));
    for (HWND hBox : hBoxes)
        ::SendMessage(hBox, EM_SETSEL, 0, 0);
    // The written text is not needed to take a block, so its absence does not disable the button.
    if (CWnd* pTake = GetDlgItem(IDC_TAKE_INTO_SCRIPT))
        pTake->EnableWindow(bPage && bScript);
}

// Nothing is written before the user answers Yes; any other answer returns and leaves the dialog
// as it is.
void CThreeWayDlg::OnTake()
{
    if (m_nBlock < 0 || m_nBlock >= (int)m_source.m_editedBlocks.GetSize())
        return;
    const CReportEdited& e = m_source.m_editedBlocks.GetAt(m_nBlock);
    CString strText;
    AfxFormatString1(strText, IDS_THREE_WAY_TAKE_ASK, PrintableText(e.m_strScriptFile));
    // Writing a script is asked, No the answer at hand.
    if (MessageBox(m_hWnd, strText, "Mosaiker", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CTakeBlock take;
    take.strSiteFolder = m_strSite;
    take.bFollowLinksOut = m_bFollowLinksOut;
    take.nKeepRuns = m_nKeepRuns;
    take.strPage = m_source.m_strFolder + m_source.m_strFileName;
    take.nBeginLine = e.m_nBeginLine;
    take.nEndLine = e.m_nEndLine;
    // The request carries the digest from the preview and not one of the page as it is now, so it
    // names the text the user was shown.
    AfxParseDigestHex(e.m_strCurrent.str(), e.m_nCurrentLines, take.current);
    take.strScript = e.m_strScriptFile;
    CString strError, strNote;
    if (!AfxTakeIntoScript(take, strError, &strNote)) {
        MessageBox(m_hWnd, PrintableText(strError), "Mosaiker", MB_OK | MB_ICONEXCLAMATION);
        // After a failure the dialog stays open, and reading everything again brings the texts,
        // the note and the button in line with what is on disk now.
        ShowBlock();
        return;
    }
    AfxFormatString1(strText, IDS_THREE_WAY_TAKEN, PrintableText(e.m_strScriptFile));
    // A take that succeeded can still have something to tell, which follows as a paragraph of its
    // own.
    if (!strNote.IsEmpty())
        strText += "\n\n" + PrintableText(strNote);
    MessageBox(m_hWnd, strText, "Mosaiker", MB_OK | MB_ICONINFORMATION);
    // CPreviewDlg::OnThreeWay looks for this value and closes the preview with it as well.
    EndDialog(kTaken);
}
