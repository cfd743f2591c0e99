// CDataObj's operations on the Scripts page's list view. The view shows the
// script list in its stored order, top first, so row i is entry i: the order
// the user sees is the order that breaks ties between equally like scripts.
#include "DataObj.h"

#include <vector>

#include "ListView.h"
#include "resource.h"

namespace {
const int kTextSize = 260; // row texts, terminator included

enum { SUB_FILE = 0, SUB_BEGIN = 1, SUB_END = 2, SUB_PATH = 3 };

// LVM_SETITEMTEXT takes the row from wParam and reads only iSubItem and pszText here, so iItem and
// mask can stay zero.
void SetRowText(HWND hWndList, int nRow, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    ::SendMessage(hWndList, LVM_SETITEMTEXT, (WPARAM)nRow, reinterpret_cast<LPARAM>(&item));
}

// pszBuf must have room for kTextSize characters, the limit passed to the view. It is emptied
// first, so a message that fills nothing leaves an empty string rather than stray bytes.
void GetRowText(HWND hWndList, int nRow, int nSubItem, char* pszBuf)
{
    pszBuf[0] = 0;
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = pszBuf;
    item.cchTextMax = kTextSize;
    ::SendMessage(hWndList, LVM_GETITEMTEXT, (WPARAM)nRow, reinterpret_cast<LPARAM>(&item));
}

// Inserts a row for the entry at nAt; the row index, or -1.
int InsertRow(HWND hWndList, int nAt, const CSctipt& script)
{
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nAt;
    item.pszText = const_cast<LPTSTR>((LPCTSTR)script.m_strName);
    int nRow = (int)::SendMessage(hWndList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    if (nRow < 0)
        return -1;
    SetRowText(hWndList, nRow, SUB_BEGIN, script.m_strBeginMark);
    SetRowText(hWndList, nRow, SUB_END, script.m_strEndMark);
    SetRowText(hWndList, nRow, SUB_PATH, script.m_strPath);
    return nRow;
}

// The first selected row, or -1 when the view has no rows, no row is
// selected, or the rows are not the entries (then nothing is touched).
int SelectedRow(HWND hWndList, const CScriptArray& scripts)
{
    if (!hWndList || ::SendMessage(hWndList, LVM_GETITEMCOUNT) != scripts.GetSize() ||
        ::SendMessage(hWndList, LVM_GETSELECTEDCOUNT) == 0)
        return -1;
    return (int)::SendMessage(hWndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

void SelectOnly(HWND hWndList, int nRow)
{
    LVITEM none{};
    none.stateMask = LVIS_SELECTED;
    ::SendMessage(hWndList, LVM_SETITEMSTATE, (WPARAM)-1, reinterpret_cast<LPARAM>(&none));
    LVITEM item{};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(hWndList, LVM_SETITEMSTATE, (WPARAM)nRow, reinterpret_cast<LPARAM>(&item));
}

void FitColumns(HWND hWndList)
{
    for (int k = 0; k <= SUB_PATH; ++k)
        ::SendMessage(hWndList, LVM_SETCOLUMNWIDTH, (WPARAM)k, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
}
} // namespace

int CDataObj::InsertColumns(HWND hWndList)
{
    if (!hWndList)
        return 0;
    static const UINT titles[] = {IDS_COLUMN_FILE, IDS_COLUMN_BEGIN, IDS_COLUMN_END, IDS_COLUMN_PATH};
    for (int k = 0; k < 4; ++k) {
        CString strTitle = AfxLoadString(titles[k]);
        LVCOLUMN col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = LVCFMT_LEFT;
        col.cx = 73; // until the rows come: then each column fits its texts
        col.pszText = const_cast<LPTSTR>((LPCTSTR)strTitle);
        col.iSubItem = k;
        ::SendMessage(hWndList, LVM_INSERTCOLUMN, (WPARAM)k, reinterpret_cast<LPARAM>(&col));
    }
    return 1;
}

int CDataObj::FillList(HWND hWndList)
{
    if (!hWndList)
        return 0;
    for (int i = 0; i < m_scripts.GetSize(); ++i)
        InsertRow(hWndList, i, m_scripts[i]);
    FitColumns(hWndList);
    return 1;
}

// The new entry's row goes at the bottom and becomes the selection, so the
// next Add goes on after it and Move Up takes it at once.
int CDataObj::AppendLastRow(HWND hWndList)
{
    if (!hWndList || m_scripts.GetSize() == 0)
        return 0;
    int nRow = InsertRow(hWndList, m_scripts.GetSize() - 1, m_scripts[m_scripts.GetSize() - 1]);
    if (nRow < 0)
        return 0;
    ++m_nCount;
    SelectOnly(hWndList, nRow);
    FitColumns(hWndList);
    return 1;
}

int CDataObj::AddScript(HWND hWndList, CString strPath)
{
    if (!hWndList)
        return 0;
    CSctipt entry;
    // Reading comes first, so a file that gives no entry leaves both the list and the view
    // unchanged.
    if (!ReadScriptEntry(strPath, entry))
        return 0;
    m_scripts.Add(entry);
    return AppendLastRow(hWndList);
}

int CDataObj::ReplaceScript(HWND hWndList, CString strPath)
{
    if (!hWndList)
        return 0;
    // The file is read before the selection is looked at.
    CSctipt entry;
    if (!ReadScriptEntry(strPath, entry))
        return 0;
    return SetSelectedScript(hWndList, entry.m_strName, entry.m_strBeginMark, entry.m_strEndMark,
                             entry.m_strPath);
}

int CDataObj::SetSelectedScript(HWND hWndList, CString strName, CString strBeginMark, CString strEndMark,
                                CString strPath)
{
    int nRow = SelectedRow(hWndList, m_scripts);
    if (nRow < 0)
        return 0;
    CSctipt& script = m_scripts.ElementAt(nRow);
    script.m_strName = strName;
    script.m_strBeginMark = strBeginMark;
    script.m_strEndMark = strEndMark;
    script.m_strPath = strPath;
    SetRowText(hWndList, nRow, SUB_FILE, script.m_strName);
    SetRowText(hWndList, nRow, SUB_BEGIN, script.m_strBeginMark);
    SetRowText(hWndList, nRow, SUB_END, script.m_strEndMark);
    SetRowText(hWndList, nRow, SUB_PATH, script.m_strPath);
    FitColumns(hWndList);
    return 1;
}

// The row below takes the selection (the one above when the last went), so
// Delete pressed again goes on down the list.
int CDataObj::DeleteScript(HWND hWndList)
{
    int nRow = SelectedRow(hWndList, m_scripts);
    if (nRow < 0)
        return 0;
    if (!::SendMessage(hWndList, LVM_DELETEITEM, (WPARAM)nRow))
        return 0;
    m_scripts.RemoveAt(nRow);
    --m_nCount;
    if (m_scripts.GetSize() > 0)
        SelectOnly(hWndList, nRow < m_scripts.GetSize() ? nRow : m_scripts.GetSize() - 1);
    return 1;
}

int CDataObj::MoveScript(HWND hWndList, int nBy)
{
    int nRow = SelectedRow(hWndList, m_scripts);
    int nTo = nRow + (nBy < 0 ? -1 : 1);
    if (nRow < 0 || nBy == 0 || nTo < 0 || nTo >= m_scripts.GetSize())
        return 0;
    CSctipt moved = m_scripts[nRow];
    m_scripts.RemoveAt(nRow);
    m_scripts.InsertAt(nTo, moved);
    ::SendMessage(hWndList, LVM_DELETEITEM, (WPARAM)nRow);
    InsertRow(hWndList, nTo, moved);
    SelectOnly(hWndList, nTo);
    return 1;
}

int CDataObj::UpdateAllScripts(HWND hWndList)
{
    if (!hWndList)
        return 0;
    int nRows = (int)::SendMessage(hWndList, LVM_GETITEMCOUNT);
    if (nRows == 0 || nRows != m_scripts.GetSize())
        return 0;
    int changed = 0;
    std::vector<int> missing;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        char szName[kTextSize], szBegin[kTextSize], szEnd[kTextSize], szPath[kTextSize];
        GetRowText(hWndList, nRow, SUB_FILE, szName);
        GetRowText(hWndList, nRow, SUB_BEGIN, szBegin);
        GetRowText(hWndList, nRow, SUB_END, szEnd);
        GetRowText(hWndList, nRow, SUB_PATH, szPath);
        CString strFull = CString(szPath) + szName;
        if (!m_fileUpdater.FileExists(strFull)) {
            missing.push_back(nRow);
            continue;
        }
        CString strBegin, strEnd;
        if (!ReadMarks(strFull, strBegin, strEnd))
            continue;
        if (_mbscmp(strBegin, szBegin) == 0 && _mbscmp(strEnd, szEnd) == 0)
            continue;
        int i = nRow;
        m_scripts.ElementAt(i).m_strBeginMark = strBegin;
        m_scripts.ElementAt(i).m_strEndMark = strEnd;
        SetRowText(hWndList, nRow, SUB_BEGIN, strBegin);
        SetRowText(hWndList, nRow, SUB_END, strEnd);
        changed = 1;
    }
    if (missing.empty())
        return changed;
    MessageBeep(0xFFFFFFFF);
    if (MessageBox(nullptr, AfxLoadString(IDS_MISSING_SCRIPTS), AfxLoadString(IDS_CONFIRM_DELETE),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return changed;
    // From the highest row down, so the lower indices stay valid.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        ::SendMessage(hWndList, LVM_DELETEITEM, (WPARAM)*it);
        m_scripts.RemoveAt(*it);
        changed = 1;
    }
    m_nCount -= (int)missing.size();
    return changed;
}
