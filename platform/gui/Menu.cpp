/*
 * Keeps each menu as a plain list of items behind an HMENU and mirrors it into a QMenu when one
 * has to be shown. Handles passed in are checked against one shared set of live menus before they
 * are followed. A change to an item's state goes into the list first and is then pushed to its
 * QAction by SyncAction, while inserting and removing rebuild the QMenu through Refill. SetMenu
 * and TrackPopupMenu build the QMenus and turn what the user does there back into window messages.
 * CMenu forwards to these functions and, unless it is a temporary wrapper, destroys the menu it
 * holds.
 */
#include "Menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "QtWnd.h"

struct MenuItem {
    UINT nFlags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT nID = 0;
    CString strText;
    // Belongs to the menu holding this item: DestroyMenu and DeleteMenu destroy it along with the
    // item.
    HMENU hSubMenu = nullptr;
    // Null until a QMenu is built, and null again once Qt deletes the action, so an item can
    // outlive its QMenu.
    QPointer<QAction> pAction;
};

// What an HMENU points to. Pointers to its items last only until the vector next grows or shrinks.
struct HMENU__ {
    std::vector<MenuItem> items;
    // The QMenu most recently built for this menu. Qt owns it through its parent widget, and this
    // pointer clears itself when the widget goes.
    QPointer<QMenu> pQMenu;
    // Made on the first CMenu::FromHandle and deleted with the menu, so pointers from FromHandle
    // end with it.
    std::unique_ptr<CMenu> pWrapper;
};

namespace {
// The dynamic property in which a QMenu carries its HMENU as a number; AfxGetQMenuHandle reads it
// back.
const char* const kHandleProperty = "afxHMenu";

// Every menu made by NewMenu and not yet destroyed. Being a local static, the set is built on
// first use.
std::set<HMENU>& Live()
{
    static std::set<HMENU> live;
    return live;
}

HMENU NewMenu()
{
    HMENU h = new HMENU__;
    Live().insert(h);
    return h;
}

// Compares the handle by address only and never follows it, so a handle whose menu is already
// deleted can be passed and gives null.
HMENU Valid(HMENU h)
{
    return h && Live().count(h) ? h : nullptr;
}

// The item named by uItem (a position with MF_BYPOSITION, else a command id
// searched in submenus too, as Windows does).
MenuItem* FindItem(HMENU h, UINT uItem, UINT uFlags)
{
    if (!Valid(h))
        return nullptr;
    // A position counts in this menu alone; submenus are searched only for command ids.
    if (uFlags & MF_BYPOSITION)
        return uItem < h->items.size() ? &h->items[uItem] : nullptr;
    for (MenuItem& item : h->items) {
        // Popups and separators never match by id. The search is depth first in item order, so
        // with duplicate ids the first one met wins.
        if (!(item.nFlags & (MF_POPUP | MF_SEPARATOR)) && item.nID == uItem)
            return &item;
        if (item.hSubMenu)
            if (MenuItem* found = FindItem(item.hSubMenu, uItem, uFlags))
                return found;
    }
    return nullptr;
}

// Reads one level of the flat item list starting at i, calls itself for each popup, and returns
// the index after the last item read. With a popup at 0 whose items are 1 and 2 (2 has MF_END),
// the inner call starts at 1 and returns 3, where the outer level goes on.
int Parse(HMENU h, const AFX_MENU_ITEM* pItems, int nItems, int i)
{
    while (i < nItems) {
        const AFX_MENU_ITEM& src = pItems[i++];
        MenuItem item;
        item.nFlags = src.nFlags & ~MF_END;
        item.nID = (src.nFlags & MF_POPUP) ? (UINT)-1 : src.nID;
        // A loaded menu holds its texts in the user's language, as a menu
        // resource of that language would.
        item.strText = AfxTranslate("Menus", src.lpszText);
        if (src.nFlags & MF_POPUP) {
            item.hSubMenu = NewMenu();
            i = Parse(item.hSubMenu, pItems, nItems, i);
        }
        // Pushed only after its popup has been parsed; the item's own MF_END is tested last, so a
        // popup that ends its level still gets its items.
        h->items.push_back(item);
        if (src.nFlags & MF_END)
            break;
    }
    return i;
}

// Grayed items can be moved onto, as on Windows, so that their prompt shows.
class CMenuStyle : public QProxyStyle {
public:
    explicit CMenuStyle(QStyle* pBase) : QProxyStyle(pBase) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style shared by the menus, since QWidget::setStyle takes no ownership. It is a child of the
// application, and the QPointer turns null with it, so a later application gets a new style. Gives
// null while there is no application.
QStyle* MenuStyle()
{
    static QPointer<CMenuStyle> style;
    if (!style && qApp) {
        // A style of the application's kind of its own: a proxy owns its base.
        style = new CMenuStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style.data();
}

QString ActionText(const CString& text)
{
    return AfxToQString(text);
}

// Brings an existing action in line with its item; does nothing when no QMenu has been built.
void SyncAction(const MenuItem& item)
{
    QAction* a = item.pAction.data();
    if (!a)
        return;
    a->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
    // An action becomes checkable only once its item is checked, and stays so. Clearing MF_CHECKED
    // later then unchecks it through the next test.
    if (item.nFlags & MF_CHECKED)
        a->setCheckable(true);
    if (a->isCheckable())
        a->setChecked((item.nFlags & MF_CHECKED) != 0);
    // A popup's text is the title of its QMenu, set in Fill, so it is left alone here.
    if (!(item.nFlags & MF_POPUP))
        a->setText(ActionText(item.strText));
}

// Rebuilds the whole QMenu from the item list. It and AfxCreateQMenu call each other to build
// submenus, one level per call.
void Fill(HMENU h, QMenu* pMenu)
{
    // Deletes the actions the QMenu owns; the items' QPointers to them turn null until they are
    // set again below.
    pMenu->clear();
    for (MenuItem& item : h->items) {
        if (item.nFlags & MF_SEPARATOR) {
            item.pAction = pMenu->addSeparator();
        } else if (item.nFlags & MF_POPUP) {
            QMenu* sub = AfxCreateQMenu(item.hSubMenu, pMenu);
            sub->setTitle(ActionText(item.strText));
            item.pAction = pMenu->addMenu(sub);
        } else {
            QAction* a = pMenu->addAction(ActionText(item.strText));
            // Only command items get data. The signal handlers and TrackPopupMenu use this to tell
            // a command from a separator or popup.
            a->setData(QVariant((uint)item.nID));
            // The prompt is the part of the command's string before "\n".
            CString prompt = AfxLoadString(item.nID);
            // For "Open a file\nOpen" the status tip is "Open a file"; without a newline the whole
            // string is used.
            int nl = prompt.Find('\n');
            a->setStatusTip(AfxToQString(nl >= 0 ? prompt.Left(nl) : prompt));
            item.pAction = a;
        }
        SyncAction(item);
    }
}

void Refill(HMENU h)
{
    if (h->pQMenu)
        Fill(h, h->pQMenu.data());
}
} // namespace

HMENU LoadMenu(HINSTANCE, LPCTSTR lpMenuName)
{
    auto* res = static_cast<const AFX_MENU_RESOURCE*>(AfxFindResourceData(lpMenuName, RT_MENU));
    if (!res)
        return nullptr;
    // The items are copied into the new menu, so changing it leaves the resource as it was.
    HMENU h = NewMenu();
    Parse(h, res->pItems, res->nItems, 0);
    return h;
}

HMENU CreateMenu()
{
    return NewMenu();
}

HMENU CreatePopupMenu()
{
    return NewMenu();
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, uintptr_t uIDNewItem, LPCTSTR lpNewItem)
{
    if (!Valid(hMenu))
        return FALSE;
    MenuItem item;
    // Only these bits are kept; others, such as MF_BYPOSITION, concern the call and not the item.
    item.nFlags = uFlags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (uFlags & MF_POPUP) {
        // With MF_POPUP the id argument is itself an HMENU. It must be live, and from here on it
        // is destroyed together with hMenu.
        item.hSubMenu = Valid(reinterpret_cast<HMENU>(uIDNewItem));
        if (!item.hSubMenu)
            return FALSE;
        item.nID = (UINT)-1;
    } else {
        item.nID = (UINT)uIDNewItem;
    }
    item.strText = (uFlags & MF_SEPARATOR) ? "" : lpNewItem;
    hMenu->items.push_back(item);
    Refill(hMenu);
    return TRUE;
}

// The menu that holds the item named by uItem and its place there, as
// FindItem finds it.
static HMENU FindOwner(HMENU h, UINT uItem, UINT uFlags, size_t& nAt)
{
    if (!Valid(h))
        return nullptr;
    if (uFlags & MF_BYPOSITION) {
        // Written even when the position turns out to be past the end, so nAt counts only if a
        // menu is returned.
        nAt = uItem;
        return uItem < h->items.size() ? h : nullptr;
    }
    for (size_t i = 0; i < h->items.size(); ++i) {
        const MenuItem& item = h->items[i];
        if (!(item.nFlags & (MF_POPUP | MF_SEPARATOR)) && item.nID == uItem) {
            nAt = i;
            return h;
        }
        if (item.hSubMenu)
            if (HMENU owner = FindOwner(item.hSubMenu, uItem, uFlags, nAt))
                return owner;
    }
    return nullptr;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, uintptr_t uIDNewItem, LPCTSTR lpNewItem)
{
    if (!Valid(hMenu) || (uFlags & MF_POPUP))
        return FALSE; // inserting popups is never needed
    size_t nAt = hMenu->items.size();
    HMENU hOwner = hMenu;
    // A position past the end appends, as on Windows.
    if (uPosition != (UINT)-1 || !(uFlags & MF_BYPOSITION)) {
        // Kept apart from nAt, because FindOwner may set it for a position it rejects. With 3
        // items and position 7, nAt stays 3 and the item is appended; an unknown command id fails
        // instead.
        size_t nFound = 0;
        if (HMENU h = FindOwner(hMenu, uPosition, uFlags, nFound)) {
            hOwner = h;
            nAt = nFound;
        } else if (!(uFlags & MF_BYPOSITION)) {
            return FALSE;
        }
    }
    MenuItem item;
    item.nFlags = uFlags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item.nID = (UINT)uIDNewItem;
    item.strText = (uFlags & MF_SEPARATOR) ? "" : lpNewItem;
    // The new item goes into the menu that holds the one found, which for a command id may be a
    // submenu of hMenu.
    hOwner->items.insert(hOwner->items.begin() + (std::ptrdiff_t)std::min(nAt, hOwner->items.size()), item);
    Refill(hOwner);
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    size_t nAt = 0;
    HMENU hOwner = FindOwner(hMenu, uPosition, uFlags, nAt);
    if (!hOwner)
        return FALSE;
    // Read before the erase, which destroys the item. The submenu is destroyed only once no item
    // of the owner refers to it.
    HMENU hSub = hOwner->items[nAt].hSubMenu;
    hOwner->items.erase(hOwner->items.begin() + (std::ptrdiff_t)nAt);
    if (hSub)
        DestroyMenu(hSub);
    Refill(hOwner);
    return TRUE;
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!Valid(hMenu))
        return FALSE;
    // Taken out of the set first, so from here on the handle counts as invalid, even to calls made
    // while the submenus are being destroyed.
    Live().erase(hMenu);
    for (MenuItem& item : hMenu->items)
        if (item.hSubMenu)
            DestroyMenu(item.hSubMenu);
    // The QMenu may live on in its parent widget; without the property AfxGetQMenuHandle gives
    // null for it.
    if (hMenu->pQMenu)
        hMenu->pQMenu->setProperty(kHandleProperty, QVariant());
    if (hMenu->pWrapper)
        hMenu->pWrapper->m_hMenu = nullptr;
    // Also deletes the temporary CMenu, if FromHandle made one.
    delete hMenu;
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    return Valid(hMenu) != nullptr;
}

int GetMenuItemCount(HMENU hMenu)
{
    return Valid(hMenu) ? (int)hMenu->items.size() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    if (!Valid(hMenu) || nPos < 0 || (size_t)nPos >= hMenu->items.size())
        return (UINT)-1;
    const MenuItem& item = hMenu->items[(size_t)nPos];
    if (item.nFlags & MF_SEPARATOR)
        return 0;
    return (item.nFlags & MF_POPUP) ? (UINT)-1 : item.nID;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    if (!Valid(hMenu) || nPos < 0 || (size_t)nPos >= hMenu->items.size())
        return nullptr;
    return hMenu->items[(size_t)nPos].hSubMenu;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    MenuItem* item = FindItem(hMenu, uId, uFlags);
    if (!item)
        return (UINT)-1;
    // A popup's state holds its item count from bit 8 up: a plain popup with 3 items gives 0x0010
    // | 0x0300 = 0x0310.
    UINT state = item->nFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
    if (item->hSubMenu)
        state |= (UINT)item->hSubMenu->items.size() << 8;
    return state;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags)
{
    MenuItem* item = FindItem(hMenu, uIDItem, flags);
    if (!item)
        return 0;
    int n = item->strText.GetLength();
    // Without a buffer the full length is returned, which CMenu::GetMenuString uses to size its
    // own.
    if (!lpString || cchMax <= 0)
        return n;
    // Leaves room for the final zero: "Open" with cchMax 3 is copied as "Op" and returns 2.
    n = n < cchMax - 1 ? n : cchMax - 1;
    for (int i = 0; i < n; ++i)
        lpString[i] = item->strText[i];
    lpString[n] = 0;
    return n;
}

// uEnable both says how to find the item (MF_BYPOSITION) and gives the new state. MF_ENABLED is 0,
// so passing it clears both the grayed and the disabled bit.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    MenuItem* item = FindItem(hMenu, uIDEnableItem, uEnable);
    if (!item)
        return (UINT)-1;
    UINT old = item->nFlags & (MF_GRAYED | MF_DISABLED);
    item->nFlags = (item->nFlags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    SyncAction(*item);
    return old;
}

UINT CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    MenuItem* item = FindItem(hMenu, uIDCheckItem, uCheck);
    if (!item)
        return (UINT)-1;
    UINT old = item->nFlags & MF_CHECKED;
    // Only the check bit is replaced. MF_UNCHECKED is 0, so passing it clears the mark.
    item->nFlags = (item->nFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    SyncAction(*item);
    return old;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, uintptr_t uIDNewItem, LPCTSTR lpNewItem)
{
    MenuItem* item = FindItem(hMenu, uPosition, uFlags);
    if (!item || (uFlags & MF_POPUP) || (item->nFlags & MF_POPUP))
        return FALSE; // replacing popups is never needed
    item->nFlags = uFlags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item->nID = (UINT)uIDNewItem;
    item->strText = (uFlags & MF_SEPARATOR) ? "" : lpNewItem;
    // True when exactly one of the old action and the new flags is a separator: a separator action
    // gives true, and new flags without MF_SEPARATOR give true as well. From command to command it
    // is false, and the action is updated in place below.
    if (item->pAction && item->pAction->isSeparator() == !(uFlags & MF_SEPARATOR)) {
        // The kind of item changed: its menu is built again.
        for (HMENU h : Live())
            if (!h->items.empty() && item >= &h->items.front() && item <= &h->items.back()) {
                // The owner is the menu whose item storage contains the item's address; items lie
                // in one block per menu, so one menu at most matches.
                Refill(h);
                break;
            }
        return TRUE;
    }
    // Handlers read the command id from the action, so it must follow the item's new id.
    if (item->pAction)
        item->pAction->setData(QVariant((uint)item->nID));
    SyncAction(*item);
    return TRUE;
}

// Never gives null: an invalid handle yields an empty QMenu with no link to a menu.
QMenu* AfxCreateQMenu(HMENU hMenu, QWidget* pParent)
{
    QMenu* m = new QMenu(pParent);
    if (QStyle* style = MenuStyle())
        m->setStyle(style);
    if (!Valid(hMenu))
        return m;
    m->setProperty(kHandleProperty, QVariant((qulonglong)(uintptr_t)hMenu));
    // A menu tracks one QMenu at a time; building another makes that one the target of later
    // updates.
    hMenu->pQMenu = m;
    Fill(hMenu, m);
    return m;
}

HMENU AfxGetQMenuHandle(const QMenu* pMenu)
{
    if (!pMenu)
        return nullptr;
    QVariant v = pMenu->property(kHandleProperty);
    // The stored number is checked against the live menus before it is handed out.
    return v.isValid() ? Valid(reinterpret_cast<HMENU>((uintptr_t)v.toULongLong())) : nullptr;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    if (!Valid(hMenu) || !IsWindow(hWnd))
        return FALSE;
    // Sent before the QMenu is built, so items the window enables, checks or adds in reply show up
    // in the popup.
    if (!(uFlags & TPM_NONOTIFY))
        ::SendMessage(hWnd, WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(0, FALSE));
    // Checked again because the window's handler may have destroyed the menu or the window itself.
    if (!Valid(hMenu) || !IsWindow(hWnd))
        return FALSE;
    UINT nID = 0;
    try {
        // A child of the owner's widget, so its status tips reach the owner's window.
        QPointer<QMenu> menu = AfxCreateQMenu(hMenu, AfxGetWidget(hWnd));
        QPoint pos(x, y);
        if (uFlags & (TPM_CENTERALIGN | TPM_RIGHTALIGN)) {
            // The width moves the left edge: at x = 500 and a width of 200, right alignment starts
            // at 300 and centre alignment at 400.
            int w = menu->sizeHint().width();
            pos.rx() -= (uFlags & TPM_RIGHTALIGN) ? w : w / 2;
        }
        QAction* chosen = menu->exec(pos);
        // The id is copied out here because the action goes away with the menu below. 0 stands for
        // nothing chosen.
        if (chosen && chosen->data().isValid())
            nID = chosen->data().toUInt();
        // Cleared only if the menu still tracks this popup and not a QMenu built since.
        if (Valid(hMenu) && hMenu->pQMenu == menu)
            hMenu->pQMenu = nullptr;
        delete menu.data();
    } catch (...) {
        return FALSE;
    }
    if (uFlags & TPM_RETURNCMD)
        return (BOOL)nID;
    // Sent once the popup is gone, so the command's handler runs outside the popup's event loop.
    if (nID)
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(nID, 0), 0);
    return TRUE;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    auto* window = qobject_cast<QMainWindow*>(AfxGetWidget(hWnd));
    if (!window || (hMenu && !Valid(hMenu)))
        return FALSE;
    try {
        QMenuBar* bar = window->menuBar();
        bar->clear();
        // QMenuBar::clear removes the actions but leaves the old QMenus, which are children of the
        // bar. Deleting the direct children takes their submenus along.
        qDeleteAll(bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
        for (int i = 0; hMenu && i < (int)hMenu->items.size(); ++i) {
            const MenuItem& item = hMenu->items[(size_t)i];
            // Items without a popup get no place in the bar, but i still counts them and so stays
            // the position in hMenu.
            if (!item.hSubMenu)
                continue;
            QMenu* menu = AfxCreateQMenu(item.hSubMenu, bar);
            menu->setTitle(ActionText(item.strText));
            bar->addMenu(menu);
            // Fill makes each submenu a child of its parent QMenu, so this recursive search finds
            // every depth.
            QList<QMenu*> menus = menu->findChildren<QMenu*>();
            menus.prepend(menu);
            for (QMenu* m : menus) {
                QObject::connect(m, &QMenu::aboutToShow, m, [hWnd, m, i]() {
                    // The handle is looked up when the signal comes, so no message is sent for a
                    // menu destroyed in the meantime.
                    if (HMENU h = AfxGetQMenuHandle(m))
                        ::SendMessage(hWnd, WM_INITMENUPOPUP, (WPARAM)h, MAKELPARAM(i, FALSE));
                });
                QObject::connect(m, &QMenu::hovered, m, [hWnd, m](QAction* a) {
                    // Popups and separators have no data and report id 0, told apart by the flags.
                    UINT id = a->data().isValid() ? a->data().toUInt() : 0;
                    UINT flags = a->menu() ? MF_POPUP : (a->isSeparator() ? MF_SEPARATOR : 0);
                    ::SendMessage(hWnd, WM_MENUSELECT, MAKEWPARAM(id, flags), (LPARAM)AfxGetQMenuHandle(m));
                });
            }
            // Connected to the top menu only, so closing a submenu does not report the whole menu
            // as closed.
            QObject::connect(menu, &QMenu::aboutToHide, menu,
                             [hWnd]() { ::SendMessage(hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0); });
            // Actions of submenus trigger through their top menu too.
            QObject::connect(menu, &QMenu::triggered, menu, [hWnd](QAction* a) {
                if (a->data().isValid())
                    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a->data().toUInt(), 0), 0);
            });
        }
        // F10 goes into the menu bar, as on Windows: its first menu opens, and
        // the arrows move on from there.
        const QString kF10 = QStringLiteral("afx_menubar_f10");
        // Found by name, so calling SetMenu again reuses the one action and does not add a second
        // F10 shortcut.
        QAction* f10 = window->findChild<QAction*>(kF10, Qt::FindDirectChildrenOnly);
        if (!f10) {
            f10 = new QAction(window);
            f10->setObjectName(kF10);
            f10->setShortcut(QKeySequence(Qt::Key_F10));
            f10->setShortcutContext(Qt::WindowShortcut);
            window->addAction(f10);
            QObject::connect(f10, &QAction::triggered, window, [window]() {
                // The bar is fetched at each key press, since the action outlives the menus set
                // here.
                QMenuBar* menuBar = window->menuBar();
                if (!menuBar->actions().isEmpty())
                    menuBar->setActiveAction(menuBar->actions().first());
            });
        }
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* lpPoint)
{
    if (!lpPoint)
        return FALSE;
    QPoint p = QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

CMenu::~CMenu()
{
    // A temporary wrapper is itself deleted by DestroyMenu, so it must not destroy the menu in
    // turn.
    if (!m_bTemporary)
        DestroyMenu();
}

// Repeated calls for one menu give the same wrapper, which the menu owns; callers must not delete
// it.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!Valid(hMenu))
        return nullptr;
    if (!hMenu->pWrapper) {
        hMenu->pWrapper.reset(new CMenu);
        hMenu->pWrapper->m_bTemporary = true;
        hMenu->pWrapper->m_hMenu = hMenu;
    }
    return hMenu->pWrapper.get();
}

// Refuses when a menu is already held, so the object must be empty before any of the load and
// create calls. A null handle from a failed load is refused too and so becomes FALSE.
BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !Valid(hMenu))
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

// Hands the menu to the caller, who has to destroy it from then on.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCE(nIDResource));
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    return Attach(::LoadMenu(AfxFindResourceHandle(lpszResourceName, RT_MENU), lpszResourceName));
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu()
{
    // Emptied first, because for a temporary wrapper the call below deletes this object; for
    // others it keeps the destructor from using the old handle.
    HMENU h = Detach();
    // A temporary wrapper goes with its menu; nothing of it is used after.
    return ::DestroyMenu(h);
}

BOOL CMenu::AppendMenu(UINT nFlags, uintptr_t nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    // Gives null when the item at nPos is no popup, as FromHandle refuses a null handle.
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call only measures: for "Open" it gives 4, so the buffer takes 5 with the final
    // zero. For an item not found both calls give 0 and rString ends up empty.
    int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    LPTSTR buf = rString.GetBuffer(n + 1);
    n = ::GetMenuString(m_hMenu, nIDItem, buf, n + 1, nFlags);
    rString.ReleaseBuffer(n);
    return n;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, uintptr_t nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, uintptr_t nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // Without a window the handle is null and nothing is shown. With TPM_RETURNCMD the result is
    // the command id, not just TRUE or FALSE.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
