// Frames made by a single-document template: the command route and the
// state of commands nobody handles, the caption, accelerators, control bars
// and their layout, and closing, which takes the document with it.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "ControlBars.h"
#include "DocTemplate.h"
#include "GuiTest.h"
#include "Progress.h"
#include "View.h"

namespace {

// Runs a small application whose menu, keys, toolbar, strings and dialog bar come from the tables
// below. SetUp registers the tables, adds a document template and lets OnFileNew build the
// document, frame and view from their runtime classes. The command handlers of these classes
// append a word to the shared g_handled, so a test sends a command, triggers an action or closes
// the frame and compares the list with what it expects. The ids tie a menu item, button, key and
// string to a handler, so they must agree across the tables and message maps.
enum {
    IDR_TEST = 300,
    ID_FRAME_CMD = 1001,
    ID_VIEW_CMD, // handled by the view and by the frame: the view wins
    ID_DOC_CMD,
    ID_APP_CMD, // handled by the application and by the frame: the frame wins
    ID_NOBODY_CMD,
    ID_CHECKED_CMD, // an update handler checks it
    ID_BAR_PANE,
    IDD_TEST_BAR = 310,
    IDC_TEST_PROGRESS = 311,
};

// One word per handler call, in call order, plus "doc deleted" from the document's destructor. It
// is global because the template makes the objects itself; SetUp and TearDown empty it so that no
// test sees another's words.
std::vector<std::string> g_handled;

// A flat table: MF_END marks the last entry of a level, so it stands on the popup, alone in the
// menu bar, and on the popup's last item. The tests find items by position, with the separator
// counted.
const AFX_MENU_ITEM kMenu[] = {
    {MF_POPUP | MF_END, 0, "&Commands"}, {0, ID_FRAME_CMD, "&Frame"},          {0, ID_VIEW_CMD, "&View"},
    {0, ID_DOC_CMD, "&Document"},        {0, ID_APP_CMD, "&Application"},      {MF_SEPARATOR, 0, nullptr},
    {0, ID_NOBODY_CMD, "&Nobody"},       {MF_END, ID_CHECKED_CMD, "&Checked"},
};
// The count takes in the popup row, six commands and the separator: 1 + 6 + 1 = 8. It must change
// with the table.
const AFX_MENU_RESOURCE kMenuResource = {kMenu, 8};

const ACCEL kAccel[] = {
    {FVIRTKEY | FCONTROL, '1', ID_FRAME_CMD},
    {FVIRTKEY | FCONTROL, '5', ID_NOBODY_CMD},
};
const AFX_ACCEL_RESOURCE kAccelResource = {kAccel, 2};

const UINT kButtons[] = {ID_FRAME_CMD, ID_SEPARATOR, ID_NOBODY_CMD};
const AFX_TOOLBAR_RESOURCE kToolBarResource = {16, 16, kButtons, 3};

const DLGITEMTEMPLATE_ kBarItems[] = {
    {PROGRESS_CLASS, IDC_TEST_PROGRESS, "", WS_CHILD | WS_VISIBLE, 0, 1, 1, 100, 8},
};
// Without WS_VISIBLE the bar starts hidden, which the layout test relies on before it calls
// ShowControlBar.
const DLGTEMPLATE_ kBarTemplate = {WS_CHILD | DS_SETFONT, 102, 10, "", 8, "MS Sans Serif", kBarItems, 1};

// IDR_TEST names a string, a menu, an accelerator table and a toolbar, so an id is unique only
// within its type. In a command's string the part before the newline is the prompt and the part
// after it the tooltip.
const AFX_RESOURCE kResources[] = {
    {RT_STRING, IDR_TEST, "Test\n\nTst\n\n\nTest.Document\nTst Document"},
    {RT_STRING, AFX_IDS_IDLEMESSAGE, "Ready"},
    {RT_STRING, ID_FRAME_CMD, "Runs the frame's command\nFrame"},
    {RT_STRING, ID_NOBODY_CMD, "Nobody takes this\nNobody"},
    {RT_STRING, ID_INDICATOR_CAPS, "CAP"},
    {RT_MENU, IDR_TEST, &kMenuResource},
    {RT_ACCELERATOR, IDR_TEST, &kAccelResource},
    {RT_TOOLBAR, IDR_TEST, &kToolBarResource},
    {RT_DIALOG, IDD_TEST_BAR, &kBarTemplate},
};

class CTestDoc : public CDocument {
    // The template creates the object from its runtime class, which needs this macro, its
    // IMPLEMENT_DYNCREATE partner and a default constructor.
    DECLARE_DYNCREATE(CTestDoc)
public:
    ~CTestDoc() override { g_handled.push_back("doc deleted"); }
    BOOL OnNewDocument() override
    {
        if (!CDocument::OnNewDocument())
            return FALSE;
        ++m_nNewCount;
        SetTitle(m_strNextTitle);
        return TRUE;
    }
    void OnDocCmd() { g_handled.push_back("doc"); }
    int m_nNewCount = 0;
    // Read at each OnNewDocument, so a test sets it before calling OnFileNew.
    CString m_strNextTitle = "Doc";
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    void OnDraw(CDC* pDC) override { pDC->TextOut(0, 0, "drawn"); }
    void OnInitialUpdate() override
    {
        ++m_nInitialUpdates;
        CView::OnInitialUpdate();
    }
    void OnViewCmd() { g_handled.push_back("view"); }
    int m_nInitialUpdates = 0;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CDialogBar m_wndDialogBar;

    // The base call comes first. A result of -1 tells the framework to give up the window, so a
    // bar that cannot be made fails the whole frame.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The separator makes pane 0 the message pane; the other pane takes its text, CAP, from
        // the string table.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        // The order matters: a bar must exist before its buttons or panes are loaded, and the ||
        // chain stops at the first failure.
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                                   WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !m_wndToolBar.LoadToolBar(IDR_TEST) || !m_wndStatusBar.Create(this) ||
            !m_wndStatusBar.SetIndicators(indicators, 2))
            return -1;
        return 0;
    }
    // Serves ID_CHECKED_CMD as well, which gives that item a handler and so keeps it enabled.
    void OnFrameCmd() { g_handled.push_back("frame"); }
    // Differs from the application's word, so the list tells which of the two classes took the
    // command.
    void OnAppCmd() { g_handled.push_back("frame takes app"); }
    void OnViewCmdToo() { g_handled.push_back("frame takes view"); }
    void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
ON_COMMAND(ID_APP_CMD, OnAppCmd)
ON_COMMAND(ID_VIEW_CMD, OnViewCmdToo)
ON_COMMAND(ID_CHECKED_CMD, OnFrameCmd)
ON_UPDATE_COMMAND_UI(ID_CHECKED_CMD, OnUpdateChecked)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("FrameTest") {}
    // Mapped to two commands that the frame or the document takes earlier on the route, so "app"
    // in the list means the route has changed.
    void OnAppCmd() { g_handled.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_CMD, OnAppCmd)
ON_COMMAND(ID_DOC_CMD, OnAppCmd)
END_MESSAGE_MAP()

class FrameTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_handled.clear();
        AfxRegisterResources(kResources, (int)(sizeof(kResources) / sizeof(kResources[0])));
        // Two images of 16 by 16, one for each real button; the separator has none.
        QPixmap bitmap(32, 16);
        bitmap.fill(Qt::darkBlue);
        m_strBitmap = (m_images.path() + "/bar.png").toStdString();
        ASSERT_TRUE(bitmap.save(QString::fromStdString(m_strBitmap)));
        // The entry holds a bare pointer into m_strBitmap, so that string must stay unchanged
        // while the entry is registered.
        m_bitmap[0] = {RT_BITMAP, IDR_TEST, m_strBitmap.c_str()};
        AfxRegisterResources(m_bitmap, 1);
        m_app.AddDocTemplate(new CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(CTestDoc),
                                                    RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
        m_app.OnFileNew();
        // A failed assertion in SetUp skips the test body, which would otherwise use the null
        // frame.
        ASSERT_NE(Frame(), nullptr);
    }
    void TearDown() override
    {
        // Goes before the tables are withdrawn and before the base TearDown, which fails the test
        // for any top-level window still there.
        AfxWinTerm();
        g_handled.clear();
        AfxUnregisterResources(kResources);
        AfxUnregisterResources(m_bitmap);
        GuiTest::TearDown();
    }

    // Null once the main window is gone. Doc and View use the result unchecked, so they are only
    // for a test whose frame is open.
    CTestFrame* Frame() const { return dynamic_cast<CTestFrame*>(m_app.m_pMainWnd); }
    CTestDoc* Doc() const { return dynamic_cast<CTestDoc*>(Frame()->GetActiveDocument()); }
    CTestView* View() const { return dynamic_cast<CTestView*>(Frame()->GetActiveView()); }
    QMainWindow* Window() const { return qobject_cast<QMainWindow*>(AfxGetWidget(Frame())); }
    QMenu* CommandsMenu() const { return Window()->menuBar()->actions().at(0)->menu(); }
    std::string Caption() const
    {
        CString text;
        Frame()->GetWindowText(text);
        return text.str();
    }

    CTestApp m_app;
    QTemporaryDir m_images;
    std::string m_strBitmap;
    // An array because registering takes a table; its address is also what TearDown hands back to
    // unregister it.
    AFX_RESOURCE m_bitmap[1];
};

TEST_F(FrameTest, TemplateMakesDocumentFrameAndViewAndShowsTheFrame)
{
    ASSERT_NE(Doc(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetDocument(), Doc());
    EXPECT_EQ(View()->GetParentFrame(), Frame());
    EXPECT_EQ(Doc()->m_nNewCount, 1);
    EXPECT_EQ(View()->m_nInitialUpdates, 1);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Frame()->m_strTitle, "Test");
    EXPECT_EQ(Caption(), "Doc - Test");

    // New re-initialises the same document and updates the view again.
    CTestDoc* pDoc = Doc();
    // An empty title leaves only the separator and the frame's name in the caption, " - Test".
    pDoc->m_strNextTitle = "";
    m_app.OnFileNew();
    EXPECT_EQ(Doc(), pDoc);
    EXPECT_EQ(pDoc->m_nNewCount, 2);
    EXPECT_EQ(View()->m_nInitialUpdates, 2);
    EXPECT_EQ(Caption(), " - Test");
}

// Commands route frame -> active view -> document -> frame -> application;
// the first handler wins.
TEST_F(FrameTest, CommandsTakeTheRouteAndTheFirstHandlerWins)
{
    const struct {
        UINT nID;
        const char* handler;
    } cases[] = {
        {ID_FRAME_CMD, "frame"},         {ID_VIEW_CMD, "view"},    {ID_DOC_CMD, "doc"},
        {ID_APP_CMD, "frame takes app"}, {ID_NOBODY_CMD, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        g_handled.clear();
        LRESULT handled = Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(c.nID, 0), 0);
        // The result is nonzero only when some handler took the command; the exact list then shows
        // that no later handler ran too.
        EXPECT_EQ(handled != 0, c.handler != nullptr);
        EXPECT_EQ(g_handled, c.handler ? std::vector<std::string>{c.handler} : std::vector<std::string>{});
    }
}

TEST_F(FrameTest, MenuItemsOfCommandsNobodyHandlesAreDisabledWhenThePopupOpens)
{
    QMenu* menu = CommandsMenu();
    // popup() returns at once, and opening the menu brings the item states up to date for the
    // checks below.
    menu->popup(QPoint(0, 0));
    std::vector<std::pair<std::string, bool>> states;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            states.push_back({a->text().toStdString(), a->isEnabled()});
    EXPECT_EQ(states, (std::vector<std::pair<std::string, bool>>{
                          {"&Frame", true},
                          {"&View", true},
                          {"&Document", true},
                          {"&Application", true},
                          {"&Nobody", false},
                          {"&Checked", true},
                      }));
    EXPECT_TRUE(menu->actions().last()->isChecked());
    // The item under the pointer shows its prompt; closing shows the idle text.
    menu->setActiveAction(menu->actions().at(0));
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Runs the frame's command");
    menu->hide();
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Ready");
    // Choosing an item runs its command.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(g_handled, std::vector<std::string>{"frame"});
}

TEST_F(FrameTest, TheKeysMoveOntoAGrayedItemAndItsPromptShows)
{
    QMenu* menu = CommandsMenu();
    menu->popup(QPoint(0, 0));
    // Positions count the separator: Application is 3, the separator 4 and Nobody 5.
    QAction* nobody = menu->actions().at(5);
    ASSERT_FALSE(nobody->isEnabled());
    menu->setActiveAction(menu->actions().at(3));
    QTest::keyClick(menu, Qt::Key_Down); // over the separator, onto the grayed item
    EXPECT_EQ(menu->activeAction(), nobody);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Nobody takes this");
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(g_handled.empty()) << "a grayed item runs nothing";
    menu->hide();
}

TEST_F(FrameTest, AcceleratorsRunOnlyCommandsThatSomeoneHandles)
{
    std::vector<std::string> keys;
    for (QAction* a : Window()->actions()) {
        if (!a->objectName().startsWith("accel_"))
            continue; // the menu bar's F10
        keys.push_back(a->shortcut().toString().toStdString());
        // Both actions are triggered, yet only Ctrl+1 adds a word, as the command of Ctrl+5 has no
        // handler.
        a->trigger();
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+1", "Ctrl+5"}));
    EXPECT_EQ(g_handled, std::vector<std::string>{"frame"});
}

TEST_F(FrameTest, ToolbarButtonsCarryTheirStringsAndIdleStates)
{
    CToolBar& bar = Frame()->m_wndToolBar;
    ASSERT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.GetItemID(1), (UINT)ID_SEPARATOR);
    QAction* frameButton = bar.GetButtonAction(0);
    QAction* nobodyButton = bar.GetButtonAction(2);
    ASSERT_TRUE(frameButton && nobodyButton);
    EXPECT_EQ(frameButton->toolTip(), "Frame");
    EXPECT_EQ(frameButton->statusTip(), "Runs the frame's command");
    EXPECT_EQ(nobodyButton->toolTip(), "Nobody");
    // Button states are refreshed on idle, so this call must come before the checks.
    m_app.OnIdle(0);
    EXPECT_TRUE(frameButton->isEnabled());
    EXPECT_FALSE(nobodyButton->isEnabled());
    frameButton->trigger();
    EXPECT_EQ(g_handled, std::vector<std::string>{"frame"});
}

TEST_F(FrameTest, StatusBarIndicatorsShowTheirTextOnlyWhileOn)
{
    CStatusBar& bar = Frame()->m_wndStatusBar;
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    // This is the text the pane stores, on or off; GetPaneDisplayText below gives what it shows.
    EXPECT_EQ(bar.GetPaneText(1), "CAP");
    m_app.OnIdle(0);
    // Caps Lock is off until a key event says otherwise.
    EXPECT_EQ(bar.GetPaneDisplayText(1), "");
    bar.SetPaneStyle(1, 0);
    EXPECT_EQ(bar.GetPaneDisplayText(1), "CAP");
    // An indicator needs a string.
    const UINT ids[] = {ID_SEPARATOR, ID_BAR_PANE};
    // ID_BAR_PANE has no string in kResources, so the call fails.
    EXPECT_FALSE(bar.SetIndicators(ids, 2));
}

TEST_F(FrameTest, BottomBarsStackInCreationOrderAndTheViewTakesTheRest)
{
    CTestFrame* pFrame = Frame();
    // The same id names the template and the bar, so GetControlBar can find the bar by it later.
    ASSERT_TRUE(pFrame->m_wndDialogBar.Create(pFrame, IDD_TEST_BAR, CBRS_BOTTOM, IDD_TEST_BAR));
    QWidget* status = AfxGetWidget(&pFrame->m_wndStatusBar);
    QWidget* dialog = AfxGetWidget(&pFrame->m_wndDialogBar);
    QWidget* view = AfxGetWidget(View());
    QWidget* client = pFrame->GetClientWidget();
    // Made from the template's dialog units; hidden, as the template is.
    EXPECT_GT(pFrame->m_wndDialogBar.m_sizeDefault.cy, 0);
    EXPECT_FALSE(pFrame->m_wndDialogBar.IsVisible());
    EXPECT_NE(::GetDlgItem(pFrame->m_wndDialogBar.m_hWnd, IDC_TEST_PROGRESS), nullptr);

    pFrame->ShowControlBar(&pFrame->m_wndDialogBar, TRUE, FALSE);
    EXPECT_EQ(status->geometry().bottom(), client->rect().bottom());
    // A QRect's bottom() is top + height - 1, so touching widgets differ by one: top 0 and height
    // 20 give bottom 19, and the next top is 20.
    EXPECT_EQ(dialog->geometry().bottom() + 1, status->geometry().top());
    EXPECT_EQ(dialog->width(), client->width());
    EXPECT_EQ(dialog->height(), pFrame->m_wndDialogBar.m_sizeDefault.cy);
    EXPECT_EQ(view->geometry().bottom() + 1, dialog->geometry().top());
    // The frame's toolbar takes no height from the client area.
    EXPECT_EQ(view->geometry().top(), 0);

    // Laid out at once, without any event handled.
    pFrame->ShowControlBar(&pFrame->m_wndStatusBar, FALSE, FALSE);
    EXPECT_EQ(dialog->geometry().bottom(), client->rect().bottom());
    EXPECT_EQ(view->geometry().bottom() + 1, dialog->geometry().top());

    // Its controls go with the bar; the object stays for the next window.
    EXPECT_TRUE(pFrame->m_wndDialogBar.DestroyWindow());
    EXPECT_EQ(pFrame->GetControlBar(IDD_TEST_BAR), nullptr);
    EXPECT_TRUE(pFrame->m_wndDialogBar.Create(pFrame, IDD_TEST_BAR, CBRS_BOTTOM, IDD_TEST_BAR));
    EXPECT_EQ(pFrame->GetControlBar(IDD_TEST_BAR), &pFrame->m_wndDialogBar);
}

TEST_F(FrameTest, ClosingTheMainFrameDestroysItsWindowsThenTheDocument)
{
    // Fetched first, because Frame() gives null after the close.
    QWidget* window = Window();
    Frame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_handled, std::vector<std::string>{"doc deleted"});
    EXPECT_FALSE(window->isVisible());
}

} // namespace
