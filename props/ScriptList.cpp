// CDataObj's operations on the Scripts page's list view. A row is tied to
// its entry by its "File" and "Path" texts, never by index, and every row
// goes in at the top, so the view shows the script list in reverse.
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

// Inserts a row for the entry at the top; the row index, or -1.
int InsertTopRow(HWND hWndList, const CSctipt& script)
{
    LVITEM item{};
    item.mask = LVIF_TEXT;
    // Row 0 pushes the existing rows down: entries A, B, C inserted in that order end up as rows
    // C, B, A.
    item.iItem = 0;
    item.pszText = const_cast<LPTSTR>((LPCTSTR)script.m_strName);
    int nRow = (int)::SendMessage(hWndList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    if (nRow < 0)
        return -1;
    // LVM_INSERTITEM fills only column 0, so the other texts can be set only once the row exists,
    // at the index the view returned.
    SetRowText(hWndList, nRow, SUB_BEGIN, script.m_strBeginMark);
    SetRowText(hWndList, nRow, SUB_END, script.m_strEndMark);
    SetRowText(hWndList, nRow, SUB_PATH, script.m_strPath);
    return nRow;
}

// The first selected row with its "File" and "Path" texts, or -1 when the
// view has no rows or no row is selected.
int SelectedRow(HWND hWndList, char* szName, char* szPath)
{
    if (!hWndList || ::SendMessage(hWndList, LVM_GETITEMCOUNT) == 0 ||
        ::SendMessage(hWndList, LVM_GETSELECTEDCOUNT) == 0)
        return -1;
    // Starting from -1 makes the search include row 0. With several rows selected, the topmost one
    // is used.
    int nRow = (int)::SendMessage(hWndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (nRow < 0)
        return -1;
    GetRowText(hWndList, nRow, SUB_FILE, szName);
    GetRowText(hWndList, nRow, SUB_PATH, szPath);
    return nRow;
}

// The first entry whose name and path equal the row's texts, or -1.
int FindEntry(const CScriptArray& scripts, const char* pszName, const char* pszPath)
{
    // Name and path are compared together because one file name may occur in two folders. Of
    // entries equal in both, the lowest index wins.
    for (int i = 0; i < scripts.GetSize(); ++i)
        if (_mbscmp(scripts[i].m_strName, pszName) == 0 && _mbscmp(scripts[i].m_strPath, pszPath) == 0)
            return i;
    return -1;
}
} // namespace

int CDataObj::InsertColumns(HWND hWndList)
{
    if (!hWndList)
        return 0;
    // The order must match the SUB_ values, since k serves both as column index and as subitem
    // number: k = 3 is the path column, SUB_PATH.
    static const UINT titles[] = {IDS_COLUMN_FILE, IDS_COLUMN_BEGIN, IDS_COLUMN_END, IDS_COLUMN_PATH};
    for (int k = 0; k < 4; ++k) {
        CString strTitle = AfxLoadString(titles[k]);
        LVCOLUMN col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = LVCFMT_LEFT;
        col.cx = 73;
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
    // Rows are added to whatever the view already holds, so a second call would show the entries
    // twice. m_nCount is left alone, unlike in AppendLastRow.
    for (int i = 0; i < m_scripts.GetSize(); ++i)
        InsertTopRow(hWndList, m_scripts[i]);
    return 1;
}

// Expects the new entry to be the last of m_scripts already. m_nCount goes up only once its row is
// in the view.
int CDataObj::AppendLastRow(HWND hWndList)
{
    if (!hWndList || m_scripts.GetSize() == 0)
        return 0;
    if (InsertTopRow(hWndList, m_scripts[m_scripts.GetSize() - 1]) < 0)
        return 0;
    ++m_nCount;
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
    char szName[kTextSize], szPath[kTextSize];
    int nRow = SelectedRow(hWndList, szName, szPath);
    if (nRow < 0)
        return 0;
    // The row's old texts are the key to the entry, so the lookup has to come before SetRowText
    // overwrites them. Entry and row then get the same new texts.
    int i = FindEntry(m_scripts, szName, szPath);
    if (i < 0)
        return 0;
    CSctipt& script = m_scripts.ElementAt(i);
    script.m_strName = strName;
    script.m_strBeginMark = strBeginMark;
    script.m_strEndMark = strEndMark;
    script.m_strPath = strPath;
    SetRowText(hWndList, nRow, SUB_FILE, script.m_strName);
    SetRowText(hWndList, nRow, SUB_BEGIN, script.m_strBeginMark);
    SetRowText(hWndList, nRow, SUB_END, script.m_strEndMark);
    SetRowText(hWndList, nRow, SUB_PATH, script.m_strPath);
    return 1;
}

int CDataObj::DeleteScript(HWND hWndList)
{
    char szName[kTextSize], szPath[kTextSize];
    // The texts are copied out before the row is deleted; afterwards nothing in the view would
    // name the entry to remove.
    int nRow = SelectedRow(hWndList, szName, szPath);
    if (nRow < 0)
        return 0;
    if (!::SendMessage(hWndList, LVM_DELETEITEM, (WPARAM)nRow))
        return 0;
    int i = FindEntry(m_scripts, szName, szPath);
    if (i < 0)
        return 0;
    m_scripts.RemoveAt(i);
    --m_nCount;
    return 1;
}

// Works in two passes: the first rereads the marks from the rows' files and notes rows whose file
// is gone, the second removes those if the user agrees. The result is 1 when an entry was changed
// or removed, otherwise 0.
int CDataObj::UpdateAllScripts(HWND hWndList)
{
    if (!hWndList)
        return 0;
    int nRows = (int)::SendMessage(hWndList, LVM_GETITEMCOUNT);
    if (nRows == 0)
        return 0;
    int changed = 0;
    std::vector<int> missing;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        char szName[kTextSize], szBegin[kTextSize], szEnd[kTextSize], szPath[kTextSize];
        GetRowText(hWndList, nRow, SUB_FILE, szName);
        GetRowText(hWndList, nRow, SUB_BEGIN, szBegin);
        GetRowText(hWndList, nRow, SUB_END, szEnd);
        GetRowText(hWndList, nRow, SUB_PATH, szPath);
        // Folder and name are joined without a separator, so the path text has to end in one:
        // "js/" and "a.js" give "js/a.js".
        CString strFull = CString(szPath) + szName;
        if (!m_fileUpdater.FileExists(strFull)) {
            // Only noted here: deleting now would shift the rows the loop has yet to visit.
            missing.push_back(nRow);
            continue;
        }
        CString strBegin, strEnd;
        // A file that exists but yields no marks leaves its row as it was and is not offered for
        // deletion.
        if (!ReadMarks(strFull, strBegin, strEnd))
            continue;
        if (_mbscmp(strBegin, szBegin) == 0 && _mbscmp(strEnd, szEnd) == 0)
            continue;
        int i = FindEntry(m_scripts, szName, szPath);
        if (i < 0)
            continue;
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
        // With rows 1 and 3 noted, row 3 goes first and row 1 keeps its index. The texts must be
        // read before the deletion, as they find the entry.
        char szName[kTextSize], szPath[kTextSize];
        GetRowText(hWndList, *it, SUB_FILE, szName);
        GetRowText(hWndList, *it, SUB_PATH, szPath);
        ::SendMessage(hWndList, LVM_DELETEITEM, (WPARAM)*it);
        int i = FindEntry(m_scripts, szName, szPath);
        if (i >= 0) {
            m_scripts.RemoveAt(i);
            changed = 1;
        }
    }
    m_nCount -= (int)missing.size();
    return changed;
}
