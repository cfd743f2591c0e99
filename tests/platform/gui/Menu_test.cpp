// Menus from resource data, item states kept in step with their QActions,
// and popups tracked as real QMenus that send the chosen command.
#include <QAction>
#include <QMenu>
#include <QTest>

#include "ControlTest.h"
#include "Menu.h"

namespace {

// Loads menus from static tables through the resource registry and checks the same menu from three
// sides: the CMenu wrappers, the QActions of a QMenu built on its handle, and the commands an
// owner window receives. The tables must be registered before LoadMenu is called, so the fixture
// registers them and creates the owner ahead of each test, then undoes both. The tracking test has
// to hand its user actions to WhenPopup before it calls TrackPopupMenu, because that call returns
// only once the popup has closed.
enum { IDR_POPUP = 400, IDR_NESTED = 401, IDR_EMPTY_LIST = 402, ID_A = 2001, ID_B, ID_C, ID_D };

// A menu is one flat list read depth first: MF_POPUP opens a level whose items follow directly,
// and MF_END marks the last item of a level. "Popup" carries both flags, so it is the only
// top-level item, and the four entries after it are its children at positions 0 to 3: Alpha, the
// separator, Beta, Gamma.
const AFX_MENU_ITEM kPopup[] = {
    {MF_POPUP | MF_END, 0, "Popup"}, {0, ID_A, "&Alpha\tCtrl+A"},           {MF_SEPARATOR, 0, nullptr},
    {MF_GRAYED, ID_B, "&Beta"},      {MF_END | MF_CHECKED, ID_C, "&Gamma"},
};
// Here levels close at different depths. "&Deep" ends "&Inner", "&After inner" then ends "&First",
// and "&Second" is the last top-level item with "&Only" inside it. A loader that lost track of its
// level after "&Deep" would put "&After inner" in the wrong menu.
const AFX_MENU_ITEM kNested[] = {
    {MF_POPUP, 0, "&First"},        {MF_POPUP, 0, "&Inner"},           {MF_END, ID_D, "&Deep"},
    {MF_END, ID_A, "&After inner"}, {MF_POPUP | MF_END, 0, "&Second"}, {MF_END, ID_B, "&Only"},
};
// The number counts every entry of the flat table, popups and separators included, not just the
// top-level items.
const AFX_MENU_RESOURCE kPopupResource = {kPopup, 5};
const AFX_MENU_RESOURCE kNestedResource = {kNested, 6};
const AFX_RESOURCE kMenus[] = {{RT_MENU, IDR_POPUP, &kPopupResource},
                               {RT_MENU, IDR_NESTED, &kNestedResource}};

class MenuTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        AfxRegisterResources(kMenus, 2);
        ASSERT_TRUE(owner.Create());
    }
    void TearDown() override
    {
        AfxUnregisterResources(kMenus);
        owner.DestroyWindow();
        GuiTest::TearDown();
    }

    // Records WM_INITMENUPOPUP too; commands land in owner.notes.
    class COwner : public CRecordingWnd {
    public:
        int initPopups = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // Handled here and not passed on, so the message is counted but leaves nothing in
            // notes, which the tracking test compares with the expected commands.
            if (message == WM_INITMENUPOPUP) {
                ++initPopups;
                // The owner may still change items, as a frame's update does.
                ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), ID_A, MF_BYCOMMAND | MF_GRAYED);
                return 0;
            }
            return CRecordingWnd::WindowProc(message, wParam, lParam);
        }
    } owner;
};

TEST_F(MenuTest, LoadsTheResourceAsPopupsItemsAndSeparators)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_NESTED));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), (UINT)-1) << "a popup has no id";
    CMenu* first = menu.GetSubMenu(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetMenuItemCount(), 2);
    EXPECT_EQ(first->GetSubMenu(0)->GetMenuItemID(0), (UINT)ID_D);
    EXPECT_EQ(first->GetMenuItemID(1), (UINT)ID_A);
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(0), (UINT)ID_B);
    CString text;
    menu.GetMenuString(ID_D, text, MF_BYCOMMAND); // found in a submenu
    EXPECT_EQ(text, "&Deep");
    EXPECT_EQ(menu.GetSubMenu(2), nullptr);

    CMenu missing;
    // IDR_EMPTY_LIST has no entry in kMenus, so the load fails. The object then holds no menu, and
    // its count is -1 rather than the 0 of an empty one.
    EXPECT_FALSE(missing.LoadMenu(IDR_EMPTY_LIST));
    EXPECT_EQ(missing.GetMenuItemCount(), -1);

    // The handle is copied first so that it can still be asked about after DestroyMenu.
    HMENU h = menu.m_hMenu;
    menu.DestroyMenu();
    EXPECT_FALSE(IsMenu(h));
}

TEST_F(MenuTest, ItemStatesChangeByCommandOrPositionAndReachTheirActions)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_POPUP));
    CMenu* popup = menu.GetSubMenu(0);
    EXPECT_EQ(popup->GetMenuItemID(1), 0u) << "a separator";
    EXPECT_EQ(popup->GetMenuState(ID_B, MF_BYCOMMAND), (UINT)MF_GRAYED);
    EXPECT_EQ(popup->GetMenuState(ID_C, MF_BYCOMMAND), (UINT)MF_CHECKED);

    // Built before the states change, so the checks below show that a change to the HMENU reaches
    // a QMenu that already exists.
    QMenu* q = AfxCreateQMenu(popup->m_hMenu, AfxGetWidget(&owner));
    QList<QAction*> actions = q->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "&Alpha\tCtrl+A");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[3]->isChecked());

    // Enable and check calls return the state from before the call: Alpha was enabled, so this
    // gives MF_ENABLED although it is now grayed.
    EXPECT_EQ(popup->EnableMenuItem(ID_A, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), (UINT)MF_ENABLED);
    EXPECT_FALSE(actions[0]->isEnabled());
    // Positions count the separator, so 2 is Beta, the same index as in the action list.
    EXPECT_EQ(popup->EnableMenuItem(2, MF_BYPOSITION | MF_ENABLED), (UINT)MF_GRAYED);
    EXPECT_TRUE(actions[2]->isEnabled());
    EXPECT_EQ(popup->CheckMenuItem(ID_C, MF_BYCOMMAND | MF_UNCHECKED), (UINT)MF_CHECKED);
    EXPECT_FALSE(actions[3]->isChecked());
    EXPECT_EQ(popup->EnableMenuItem(9999, MF_BYCOMMAND), (UINT)-1);
    EXPECT_EQ(AfxGetQMenuHandle(q), popup->m_hMenu);
    delete q;
}

// What the user does with a tracked popup, and what the owner then gets.
struct TrackCase {
    const char* name;
    UINT flags;
    int pick; // action to choose, -1 for Escape
    UINT result;
    std::vector<int> commands;
};

TEST_F(MenuTest, TrackPopupMenuSendsTheChosenCommandToTheOwner)
{
    // Pick 3 is Gamma, whose id is ID_C. Without TPM_RETURNCMD the call returns TRUE even after
    // Escape, so only the recorded commands tell the first two cases apart.
    const TrackCase cases[] = {
        {"chosen item", TPM_RIGHTBUTTON, 3, TRUE, {ID_C}},
        {"escape", TPM_RIGHTBUTTON, -1, TRUE, {}},
        {"returned, not sent", TPM_RETURNCMD, 3, ID_C, {}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner is shared by all cases, so its records are cleared for each one.
        owner.notes.clear();
        owner.initPopups = 0;
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_POPUP));
        // Starts as true so that the false expected below can only come from the callback having
        // seen a grayed item.
        bool alphaEnabled = true;
        WhenPopup([&](QMenu* q) {
            alphaEnabled = q->actions().at(0)->isEnabled();
            if (c.pick >= 0) {
                q->setActiveAction(q->actions().at(c.pick));
                QTest::keyClick(q, Qt::Key_Return);
            } else {
                QTest::keyClick(q, Qt::Key_Escape);
            }
        });
        UINT result = (UINT)menu.GetSubMenu(0)->TrackPopupMenu(c.flags, 10, 10, &owner);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(owner.initPopups, 1);
        EXPECT_FALSE(alphaEnabled) << "the owner's WM_INITMENUPOPUP comes first";
        std::vector<int> commands;
        for (const Notification& n : owner.notes)
            commands.push_back(n.id);
        EXPECT_EQ(commands, c.commands);
    }
}

} // namespace
