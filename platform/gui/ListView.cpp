/*
 * Answers list-view messages on top of a QTableWidget. The CListCtrl methods pack their arguments
 * into an LVITEM or LVCOLUMN and send a message, which CListViewImpl::DefProc carries out. Texts
 * and lParam values live in the impl, while selection, focused row and column widths are read from
 * the widget; a row has the same index in both, so rows are added and removed on both sides
 * together. User input runs the other way: the widget's event handlers and its selection signal
 * call the Send methods, which notify the parent window. AfxNewListViewImpl builds the two objects
 * and joins them.
 */
#include "ListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {
class CListViewImpl;

// Passes right clicks and menu keys on to the impl and holds no list data itself.
class CListViewWidget : public QTableWidget {
public:
    CListViewWidget(QWidget* pParent, CListViewImpl* pImpl) : QTableWidget(pParent), m_pImpl(pImpl) {}
    CListViewImpl* m_pImpl;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // A right press comes back as NM_RCLICK on its release, the keyboard's
    // menu keys through keyPressEvent: Qt's own event would open a second.
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
    void changeEvent(QEvent* e) override
    {
        // Row height follows the font by the same formula as in AfxNewListViewImpl; change both
        // together.
        if (e->type() == QEvent::FontChange)
            verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        QTableWidget::changeEvent(e);
    }
};

// The rows' texts are kept here byte for byte; the table shows those that
// have a column.
struct Row {
    // Sparse: a subitem without an entry reads as empty. An entry may exist for a subitem that no
    // column shows yet; it appears once such a column is inserted.
    std::map<int, CString> texts; // by subitem
    LPARAM lParam = 0;
};

// Holds the list's data and translates between messages and the widget. Selecting through a
// message raises the same Qt signal as a click, so the parent may be notified, and may send
// messages back, in the middle of a call.
class CListViewImpl : public CQtControlImpl {
public:
    CListViewImpl(DWORD dwStyle) : CQtControlImpl(nullptr, dwStyle) {}

    // The cast holds because AfxNewListViewImpl sets a CListViewWidget. The result can be null,
    // which DefProc tests before any case uses it.
    CListViewWidget* View() const { return static_cast<CListViewWidget*>(m_pWidget.data()); }

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!View())
            return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
        switch (message) {
        case LVM_GETITEMCOUNT:
            return (LRESULT)m_rows.size();
        case LVM_INSERTITEM:
            return InsertItem(reinterpret_cast<const LVITEM*>(lParam));
        case LVM_SETITEMTEXT: {
            const LVITEM* item = reinterpret_cast<const LVITEM*>(lParam);
            // Only the row is checked. A subitem without a column is accepted, and its text is
            // kept for later.
            if (!item || !ValidRow((int)wParam))
                return FALSE;
            SetText((int)wParam, item->iSubItem, item->pszText);
            return TRUE;
        }
        case LVM_GETITEMTEXT:
            return GetText((int)wParam, reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEM:
            return SetItem(reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEM:
            return GetItem(reinterpret_cast<LVITEM*>(lParam));
        case LVM_DELETEITEM:
            if (!ValidRow((int)wParam))
                return FALSE;
            // Erased here before the widget's row goes: removeRow can raise the selection signal,
            // whose handler walks m_rows and so reports no index past the remaining rows.
            m_rows.erase(m_rows.begin() + (int)wParam);
            View()->removeRow((int)wParam);
            return TRUE;
        case LVM_DELETEALLITEMS:
            // Cleared first, so a selection signal raised by setRowCount finds no rows and reports
            // item -1.
            m_rows.clear();
            View()->setRowCount(0);
            return TRUE;
        case LVM_GETSELECTEDCOUNT: {
            int n = 0;
            for (int i = 0; i < (int)m_rows.size(); ++i)
                n += IsSelected(i) ? 1 : 0;
            return n;
        }
        case LVM_GETNEXTITEM:
            return NextItem((int)wParam, (UINT)lParam);
        case LVM_SETITEMSTATE: {
            const LVITEM* item = reinterpret_cast<const LVITEM*>(lParam);
            if (!item)
                return FALSE;
            int i = (int)wParam;
            // Row -1 addresses all rows at once.
            if (i == -1) {
                for (int r = 0; r < (int)m_rows.size(); ++r)
                    SetState(r, item->state, item->stateMask);
                return TRUE;
            }
            if (!ValidRow(i))
                return FALSE;
            SetState(i, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return ValidRow((int)wParam) ? (LRESULT)(GetState((int)wParam) & (UINT)lParam) : 0;
        case LVM_INSERTCOLUMN:
            return InsertColumn((int)wParam, reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_GETCOLUMN:
            return GetColumn((int)wParam, reinterpret_cast<LVCOLUMN*>(lParam));
        case LVM_DELETECOLUMN:
            if ((int)wParam < 0 || (int)wParam >= (int)m_columnSubItems.size())
                return FALSE;
            m_columnSubItems.erase(m_columnSubItems.begin() + (int)wParam);
            View()->removeColumn((int)wParam);
            return TRUE;
        case LVM_GETCOLUMNWIDTH:
            return (int)wParam >= 0 && (int)wParam < View()->columnCount() ? View()->columnWidth((int)wParam)
                                                                           : 0;
        case LVM_SETCOLUMNWIDTH: {
            // The low word is read as a signed 16-bit number so that the negative LVSCW_ values
            // survive: 0xFFFF becomes -1.
            int c = (int)wParam, cx = (int)(short)LOWORD(lParam);
            if (c < 0 || c >= View()->columnCount())
                return FALSE;
            if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
                // QTableView makes sizeHintForColumn protected, while it is public in
                // QAbstractItemView; the call through the base still reaches the table's version.
                int fit = static_cast<QAbstractItemView*>(View())->sizeHintForColumn(c);
                // A hidden header takes no part in the fit.
                if (cx == LVSCW_AUTOSIZE_USEHEADER && !View()->horizontalHeader()->isHidden())
                    fit = std::max(fit, View()->horizontalHeader()->sectionSizeHint(c));
                cx = fit;
            }
            View()->setColumnWidth(c, std::max(0, cx));
            return TRUE;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return m_dwExStyle;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = m_dwExStyle;
            // A mask of 0 means all bits. Otherwise only masked bits change: with 0x21 set, mask
            // 0x20 and value 0 leave 0x01. The caller gets the former style back.
            DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
            SetExStyle((old & ~mask) | ((DWORD)lParam & mask));
            return old;
        }
        default:
            return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
        }
    }

    // Brings the cells that already exist in line with the style; ShowCell applies the same
    // tooltip and flag rules to cells filled later, so the two must agree.
    void SetExStyle(DWORD dwExStyle)
    {
        m_dwExStyle = dwExStyle;
        CListViewWidget* v = View();
        v->setShowGrid((dwExStyle & LVS_EX_GRIDLINES) != 0);
        for (int r = 0; r < v->rowCount(); ++r)
            for (int c = 0; c < v->columnCount(); ++c)
                if (QTableWidgetItem* it = v->item(r, c))
                    it->setToolTip((dwExStyle & LVS_EX_INFOTIP) ? it->text() : QString());
        bool full = (dwExStyle & LVS_EX_FULLROWSELECT) != 0;
        // Keep which rows are selected across the change of behaviour.
        std::vector<int> selected;
        for (int i = 0; i < (int)m_rows.size(); ++i)
            if (IsSelected(i))
                selected.push_back(i);
        v->setSelectionBehavior(full ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        // The flags must be renewed before rows are selected again, because Qt does not report a
        // cell without ItemIsSelectable as selected.
        for (int r = 0; r < v->rowCount(); ++r)
            for (int c = 0; c < v->columnCount(); ++c)
                if (QTableWidgetItem* it = v->item(r, c))
                    it->setFlags(CellFlags(c));
        // Cleared first, so that cells of other columns do not stay selected when full-row
        // selection is turned off. Select then reads the new m_dwExStyle and takes the whole row
        // or just its first cell.
        v->clearSelection();
        for (int i : selected)
            Select(i, true);
    }

    // Sends one notification per change of the selection, not one per row. It names the topmost
    // selected row, or -1 with a new state of 0 when nothing is selected, so a parent that needs
    // the whole selection must ask for it.
    void SendSelectionChanged()
    {
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = m_hWnd;
        nm.hdr.idFrom = (uintptr_t)AfxGetHandleID(m_hWnd);
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = -1;
        for (int i = 0; i < (int)m_rows.size() && nm.iItem < 0; ++i)
            if (IsSelected(i))
                nm.iItem = i;
        nm.uNewState = nm.iItem >= 0 ? LVIS_SELECTED : 0;
        nm.uChanged = LVIF_STATE;
        HWND hParent = m_hWnd ? AfxGetHandleParent(m_hWnd) : nullptr;
        if (!hParent)
            return;
        try {
            ::SendMessage(hParent, WM_NOTIFY, (WPARAM)nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        } catch (...) {
        }
    }

    // Takes a position in viewport coordinates, as indexAt needs. A click below the last row is
    // still reported, with item -1.
    void SendRClick(const QPoint& pos)
    {
        CListViewWidget* v = View();
        QModelIndex index = v->indexAt(pos);
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = m_hWnd;
        nm.hdr.idFrom = (uintptr_t)AfxGetHandleID(m_hWnd);
        nm.hdr.code = NM_RCLICK;
        nm.iItem = index.isValid() ? index.row() : -1;
        nm.iSubItem = index.isValid() ? index.column() : 0;
        // The viewport starts below the header and inside the frame; mapping to the widget adds
        // both offsets.
        QPoint client = v->viewport()->mapTo(v, pos);
        nm.ptAction = POINT{client.x(), client.y()};
        HWND hParent = AfxGetHandleParent(m_hWnd);
        if (!hParent)
            return;
        // Called from Qt's event handling: nothing may be thrown back into Qt.
        try {
            ::SendMessage(hParent, WM_NOTIFY, (WPARAM)nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        } catch (...) {
        }
    }

    void SendContextMenu()
    {
        CListViewWidget* v = View();
        QModelIndex current = v->currentIndex();
        // The menu opens under the current cell, or at the viewport's top left corner when there
        // is none.
        QPoint at = current.isValid() ? v->visualRect(current).bottomLeft() : QPoint(0, 0);
        at = v->viewport()->mapToGlobal(at);
        HWND hParent = AfxGetHandleParent(m_hWnd);
        if (!hParent)
            return;
        // The position travels as two 16-bit halves in screen coordinates, so a receiver should
        // read them as signed: screens left of or above the main one have negative positions.
        try {
            ::SendMessage(hParent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd),
                          MAKELPARAM(at.x(), at.y()));
        } catch (...) {
        }
    }

private:
    bool ValidRow(int i) const { return i >= 0 && i < (int)m_rows.size(); }

    // Without full-row selection only the first column can be selected. Column 0 is thus
    // selectable in both modes, which lets IsSelected judge a row by that cell alone.
    Qt::ItemFlags CellFlags(int column) const
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if (column == 0 || (m_dwExStyle & LVS_EX_FULLROWSELECT))
            f |= Qt::ItemIsSelectable;
        return f;
    }

    // Turns a subitem number into a table column, or -1 when no column shows it. The two differ
    // when a column was inserted with a subitem of its own.
    int ColumnOfSubItem(int nSubItem) const
    {
        for (int c = 0; c < (int)m_columnSubItems.size(); ++c)
            if (m_columnSubItems[(size_t)c] == nSubItem)
                return c;
        return -1;
    }

    // Rebuilds one cell from the stored data. The row must already be in m_rows and the column in
    // the column vectors, as neither index is checked here.
    void ShowCell(int row, int column)
    {
        CListViewWidget* v = View();
        QTableWidgetItem* it = v->item(row, column);
        if (!it) {
            // The table takes ownership of the item in setItem.
            it = new QTableWidgetItem;
            v->setItem(row, column, it);
        }
        it->setFlags(CellFlags(column));
        it->setTextAlignment(m_columnAlign[(size_t)column] | Qt::AlignVCenter);
        auto t = m_rows[(size_t)row].texts.find(m_columnSubItems[(size_t)column]);
        // Line breaks are kept in the row's text but not drawn.
        QString text = t == m_rows[(size_t)row].texts.end() ? QString() : AfxToQString(t->second);
        text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        it->setText(text);
        it->setToolTip((m_dwExStyle & LVS_EX_INFOTIP) ? text : QString());
    }

    // The stored text is the one read back by GetText; the cell is only a view of it and is
    // skipped when no column shows the subitem.
    void SetText(int row, int nSubItem, LPCTSTR psz)
    {
        m_rows[(size_t)row].texts[nSubItem] = CString(psz);
        int c = ColumnOfSubItem(nSubItem);
        if (c >= 0)
            ShowCell(row, c);
    }

    LRESULT InsertItem(const LVITEM* item)
    {
        // Only a whole row can be inserted; texts of further subitems are set afterwards.
        if (!item || item->iSubItem != 0)
            return -1;
        // Out-of-range positions are pulled in: in a list of 3 rows, 99 becomes 3 and -5 becomes
        // 0. The index really used is returned.
        int i = std::max(0, std::min(item->iItem, (int)m_rows.size()));
        Row row;
        if (item->mask & LVIF_TEXT)
            row.texts[0] = CString(item->pszText);
        if (item->mask & LVIF_PARAM)
            row.lParam = item->lParam;
        // The data goes in before the widget's row, since ShowCell reads m_rows.
        m_rows.insert(m_rows.begin() + i, row);
        View()->insertRow(i);
        for (int c = 0; c < View()->columnCount(); ++c)
            ShowCell(i, c);
        // Comes last, as selecting and focusing act on the widget row made above.
        if (item->mask & LVIF_STATE)
            SetState(i, item->state, item->stateMask);
        return i;
    }

    LRESULT GetText(int row, LVITEM* item) const
    {
        if (!item || !item->pszText || item->cchTextMax <= 0)
            return 0;
        // Emptied before the row is looked up, so a bad row or a missing text leaves an empty
        // string rather than the buffer's old content.
        item->pszText[0] = 0;
        if (!ValidRow(row))
            return 0;
        auto t = m_rows[(size_t)row].texts.find(item->iSubItem);
        if (t == m_rows[(size_t)row].texts.end())
            return 0;
        // One byte is kept for the terminator: "hello" into a buffer of 4 copies 3 bytes, "hel",
        // and returns 3.
        size_t n = std::min((size_t)t->second.GetLength(), (size_t)item->cchTextMax - 1);
        std::memcpy(item->pszText, (LPCTSTR)t->second, n);
        item->pszText[n] = 0;
        return (LRESULT)n;
    }

    LRESULT SetItem(const LVITEM* item)
    {
        if (!item || !ValidRow(item->iItem))
            return FALSE;
        if (item->mask & LVIF_TEXT)
            SetText(item->iItem, item->iSubItem, item->pszText);
        // The lParam and the state belong to the row, so they are taken only when the item
        // addresses subitem 0.
        if ((item->mask & LVIF_PARAM) && item->iSubItem == 0)
            m_rows[(size_t)item->iItem].lParam = item->lParam;
        if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
            SetState(item->iItem, item->state, item->stateMask);
        return TRUE;
    }

    LRESULT GetItem(LVITEM* item)
    {
        if (!item || !ValidRow(item->iItem))
            return FALSE;
        // GetText uses the caller's own iSubItem, buffer and size from the same structure.
        if (item->mask & LVIF_TEXT)
            GetText(item->iItem, item);
        if (item->mask & LVIF_PARAM)
            item->lParam = m_rows[(size_t)item->iItem].lParam;
        if (item->mask & LVIF_STATE)
            item->state = GetState(item->iItem) & item->stateMask;
        return TRUE;
    }

    bool IsSelected(int row) const
    {
        QItemSelectionModel* sm = View()->selectionModel();
        // Qt selects cells, not rows, so a list without columns has no selection.
        return View()->columnCount() > 0 && sm && sm->isSelected(View()->model()->index(row, 0));
    }

    void Select(int row, bool bSelect)
    {
        CListViewWidget* v = View();
        if (v->columnCount() == 0)
            return;
        QModelIndex index = v->model()->index(row, 0);
        QItemSelectionModel::SelectionFlags f =
            bSelect ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        // Extends the change from the first cell to the entire row.
        if (m_dwExStyle & LVS_EX_FULLROWSELECT)
            f |= QItemSelectionModel::Rows;
        v->selectionModel()->select(index, f);
    }

    // The focused row is the one holding Qt's current cell, which need not be selected.
    UINT GetState(int row) const
    {
        UINT state = IsSelected(row) ? LVIS_SELECTED : 0;
        if (View()->currentIndex().isValid() && View()->currentIndex().row() == row)
            state |= LVIS_FOCUSED;
        return state;
    }

    void SetState(int row, UINT state, UINT mask)
    {
        // Bits outside the mask are left alone: mask LVIS_SELECTED with state 0 deselects the row
        // and keeps the focus where it is.
        if (mask & LVIS_SELECTED)
            Select(row, (state & LVIS_SELECTED) != 0);
        // NoUpdate moves the current cell without changing the selection, which the step above has
        // already settled.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && View()->columnCount() > 0)
            View()->selectionModel()->setCurrentIndex(View()->model()->index(row, 0),
                                                      QItemSelectionModel::NoUpdate);
    }

    LRESULT NextItem(int start, UINT flags) const
    {
        // The search begins after start, or at row 0 when start is -1. Passing each result back in
        // therefore walks through all matches until -1 comes back. With both flags a row must meet
        // both; with none, the next row is returned.
        for (int i = start < 0 ? 0 : start + 1; i < (int)m_rows.size(); ++i) {
            UINT state = GetState(i);
            if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
                continue;
            if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
                continue;
            return i;
        }
        return -1;
    }

    LRESULT InsertColumn(int index, const LVCOLUMN* col)
    {
        if (!col)
            return -1;
        CListViewWidget* v = View();
        int c = std::max(0, std::min(index, v->columnCount()));
        // Without an explicit subitem the column shows the one numbered like its position at the
        // time of insertion.
        int sub = (col->mask & LVCF_SUBITEM) ? col->iSubItem : c;
        // The column vectors are filled before ShowCell runs below, because it looks up the
        // subitem and alignment at this position.
        m_columnSubItems.insert(m_columnSubItems.begin() + c, sub);
        Qt::Alignment align = Qt::AlignLeft;
        if (col->mask & LVCF_FMT) {
            // The format may carry other bits; only the justification counts here.
            int j = col->fmt & LVCFMT_JUSTIFYMASK;
            align = j == LVCFMT_RIGHT    ? Qt::AlignRight
                    : j == LVCFMT_CENTER ? Qt::AlignHCenter
                                         : Qt::AlignLeft;
        }
        m_columnAlign.insert(m_columnAlign.begin() + c, align);
        m_columnTexts.insert(m_columnTexts.begin() + c,
                             (col->mask & LVCF_TEXT) ? CString(col->pszText) : CString());
        v->insertColumn(c);
        auto* header = new QTableWidgetItem(AfxToQString(m_columnTexts[(size_t)c]));
        header->setTextAlignment(align | Qt::AlignVCenter);
        v->setHorizontalHeaderItem(c, header);
        // With no width given, Qt's default width stays.
        if ((col->mask & LVCF_WIDTH) && col->cx >= 0)
            v->setColumnWidth(c, col->cx);
        // Rows that already exist get their cells now, including texts stored earlier for this
        // subitem.
        for (int r = 0; r < v->rowCount(); ++r)
            ShowCell(r, c);
        return c;
    }

    LRESULT GetColumn(int c, LVCOLUMN* col) const
    {
        if (!col || c < 0 || c >= (int)m_columnSubItems.size())
            return FALSE;
        if (col->mask & LVCF_SUBITEM)
            col->iSubItem = m_columnSubItems[(size_t)c];
        if (col->mask & LVCF_WIDTH)
            col->cx = View()->columnWidth(c);
        if (col->mask & LVCF_FMT) {
            // The stored value has no vertical part, so it can be compared directly; ShowCell adds
            // AlignVCenter only when drawing.
            Qt::Alignment a = m_columnAlign[(size_t)c];
            col->fmt = a == Qt::AlignRight     ? LVCFMT_RIGHT
                       : a == Qt::AlignHCenter ? LVCFMT_CENTER
                                               : LVCFMT_LEFT;
        }
        // Cut and terminated as in GetText. Without a usable buffer the text is left out and the
        // call still succeeds.
        if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0) {
            const CString& t = m_columnTexts[(size_t)c];
            size_t n = std::min((size_t)t.GetLength(), (size_t)col->cchTextMax - 1);
            std::memcpy(col->pszText, (LPCTSTR)t, n);
            col->pszText[n] = 0;
        }
        return TRUE;
    }

    // Entry i belongs to row i of the widget.
    std::vector<Row> m_rows;
    // For each table column, the subitem it shows.
    std::vector<int> m_columnSubItems;
    std::vector<Qt::Alignment> m_columnAlign;
    std::vector<CString> m_columnTexts;
    // The LVS_EX_ bits now in force; CellFlags, ShowCell and Select read them at each call.
    DWORD m_dwExStyle = 0;
};

void CListViewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt finishes its own handling first, so the parent is told once the click has taken effect.
    QTableWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton)
        m_pImpl->SendRClick(e->position().toPoint());
}
void CListViewWidget::keyPressEvent(QKeyEvent* e)
{
    // Shift must be the only modifier with F10; other combinations go on to Qt.
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
        e->accept();
        m_pImpl->SendContextMenu();
        return;
    }
    QTableWidget::keyPressEvent(e);
}
} // namespace

CQtControlImpl* AfxNewListViewImpl(QWidget* pParent, DWORD dwStyle)
{
    auto* impl = new CListViewImpl(dwStyle);
    auto* v = new CListViewWidget(pParent, impl);
    // From here on View() returns the widget, which SetExStyle below depends on.
    impl->SetWidget(v);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setVisible(!(dwStyle & LVS_NOCOLUMNHEADER));
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setSectionsClickable(false);
    // Qt's own minimum could be taller than a row in a small font, so it is lowered before the
    // height is set.
    v->verticalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
    v->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The connection lasts as long as the widget, so the impl must live at least that long.
    QObject::connect(v, &QTableWidget::itemSelectionChanged, [impl]() { impl->SendSelectionChanged(); });
    // One tab stop, as a list view is: Tab goes on to the next control.
    v->setTabKeyNavigation(false);
    v->setWordWrap(false);
    v->setFrameShape((dwStyle & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    if (!(dwStyle & LVS_SHOWSELALWAYS)) {
        // The selection shows only while the control has the focus.
        QPalette pal = v->palette();
        // Only the painting changes: the rows stay selected and are still counted and reported.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::Text));
        v->setPalette(pal);
    }
    // Puts the widget in the state that no extended styles mean, above all without the grid that
    // Qt draws by default.
    impl->SetExStyle(0);
    return impl;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.fmt = nFormat;
    col.pszText = const_cast<LPTSTR>(lpszHeading);
    // A negative width or subitem leaves its mask bit out, and the control then applies its
    // defaults.
    if (nWidth >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem >= 0) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return (int)SendMessage(LVM_INSERTCOLUMN, (WPARAM)nCol, reinterpret_cast<LPARAM>(&col));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    // The returned index may differ from nItem, which is clamped to the list, and is -1 on
    // failure.
    return (int)SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    // The row travels in wParam, and the mask stays 0 because the text messages do not look at it.
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&item));
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return (int)SendMessage(LVM_GETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&item));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem)
{
    // Holds 1023 bytes of text and the terminator; a longer text comes back cut. Use the overload
    // with a buffer for more.
    char buf[1024];
    GetItemText(nItem, nSubItem, buf, (int)sizeof(buf));
    return CString(buf);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    // Only the bits in nMask change, and an nItem of -1 applies them to all rows.
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)nItem, reinterpret_cast<LPARAM>(&item));
}
