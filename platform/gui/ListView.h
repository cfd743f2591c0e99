// The list view ("SysListView32") in report mode on a QTableWidget with a
// header, driven by the LVM_* messages. Rows can be selected several at a
// time; LVS_EX_FULLROWSELECT makes a click select the whole row (otherwise
// only the first column selects) and LVS_EX_GRIDLINES draws grid lines;
// LVS_EX_INFOTIP shows each cell's whole text as its tooltip. A right click
// sends NM_RCLICK in WM_NOTIFY to the parent; the Menu key and Shift+F10 send
// it WM_CONTEXTMENU with the list view's handle and the screen point below
// the focused row (or the view's top left corner), where a menu should open.
#pragma once

#include "Controls.h"

#define WC_LISTVIEW "SysListView32"

// List view styles.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_INFOTIP 0x00000400

#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEM (LVM_FIRST + 5)
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETCOLUMN (LVM_FIRST + 25)
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
// LVM_SETCOLUMNWIDTH's widths that fit the column to its texts, with or
// without its heading.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)

#define LVIF_TEXT 0x0001
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003

// Common notifications in WM_NOTIFY.
#define NM_FIRST 0U
#define NM_CLICK (NM_FIRST - 2U)
#define NM_DBLCLK (NM_FIRST - 3U)
#define NM_RCLICK (NM_FIRST - 5U)
// The selection changed; it carries an NMLISTVIEW whose iItem is the row
// now selected (-1 when none is) with uChanged LVIF_STATE.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGED (LVN_FIRST - 1U)

struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEM* LPLVITEM;

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPTSTR pszText;
    int cchTextMax;
    int iSubItem;
};
typedef LVCOLUMN* LPLVCOLUMN;

// What LVN_ITEMCHANGED carries: the row, and the state that changed.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
// What NM_CLICK and NM_RCLICK carry: the row and column under the pointer
// (-1 when none) and the point in the control's client coordinates.
struct NMITEMACTIVATE : NMLISTVIEW {
    UINT uKeyFlags;
};

// The control's impl, for AfxCreateControl.
CQtControlImpl* AfxNewListViewImpl(QWidget* pParent, DWORD dwStyle);

// The class library's wrapper: each call is one message to the control.
class CListCtrl : public CWnd {
public:
    int InsertColumn(int nCol, LPCTSTR lpszHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertItem(int nItem, LPCTSTR lpszItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem);
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen);
    BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)nItem); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
    int GetItemCount() { return (int)SendMessage(LVM_GETITEMCOUNT); }
    UINT GetSelectedCount() { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
    int GetNextItem(int nItem, int nFlags)
    {
        return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)nItem, nFlags);
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask)
    {
        return (UINT)SendMessage(LVM_GETITEMSTATE, (WPARAM)nItem, nMask);
    }
    DWORD GetExtendedStyle() { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    DWORD SetExtendedStyle(DWORD dwNewStyle)
    {
        return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dwNewStyle);
    }
    int GetColumnWidth(int nCol) { return (int)SendMessage(LVM_GETCOLUMNWIDTH, (WPARAM)nCol); }
};
