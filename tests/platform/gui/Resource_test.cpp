// Every loader of the window layer finds its resource in the one registry,
// so a missing one fails the same way everywhere: the loader's failure
// value, and ERROR_RESOURCE_NAME_NOT_FOUND as the last error.
#include <functional>

#include "ControlBars.h"
#include "Cursor.h"
#include "Dialog.h"
#include "GuiTest.h"

namespace {
// Asks each loader for a resource that is not registered and checks two things: its own failure
// value and the thread's last error. The one resource registered is a toolbar entry, used to show
// that a toolbar fails in the same way when its bitmap cannot be found. The frame and toolbar
// exist only because some loaders need a window to work on.
const DWORD kSentinel = 0xDEADBEEF;
enum { IDR_MISSING = 7777, IDR_NO_BITMAP = 7778 };

const UINT kButtons[] = {ID_APP_EXIT};
const AFX_TOOLBAR_RESOURCE kToolBar = {16, 16, kButtons, 1};
// A toolbar whose bitmap is missing.
const AFX_RESOURCE kResources[] = {{RT_TOOLBAR, IDR_NO_BITMAP, &kToolBar}};

class ResourceLoaderTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        AfxRegisterResources(kResources, 1);
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_MISSING)) << "a frame needs none of its resources";
        ASSERT_TRUE(m_toolBar.CreateEx(m_pFrame));
    }
    void TearDown() override
    {
        // The toolbar goes before the frame that is its parent.
        m_toolBar.DestroyWindow();
        m_pFrame->DestroyWindow(); // deletes the frame
        AfxUnregisterResources(kResources);
        GuiTest::TearDown();
    }
    CFrameWnd* m_pFrame = nullptr;
    CToolBar m_toolBar;
};

TEST_F(ResourceLoaderTest, AMissingResourceFailsEveryLoaderWithResourceNameNotFound)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    LPCTSTR missing = MAKEINTRESOURCE(IDR_MISSING);
    // Loaders report failure differently: null, an empty string, a null image, FALSE, or -1 from
    // DoModal. Each function turns its own kind into true so that one loop can check them all.
    const struct {
        const char* name;
        std::function<bool()> failed;
    } cases[] = {
        {"string", [] { return AfxLoadString(IDR_MISSING).IsEmpty(); }},
        {"menu", [&] { return ::LoadMenu(hInst, missing) == nullptr; }},
        {"menu object", [] { return !CMenu().LoadMenu(IDR_MISSING); }},
        {"accelerators", [&] { return ::LoadAccelerators(hInst, missing) == nullptr; }},
        {"icon", [] { return AfxLoadIcon(IDR_MISSING).isNull(); }},
        {"cursor", [] { return AfxLoadCursor(IDR_MISSING) == nullptr; }},
        {"bitmap", [] { return AfxLoadBitmap(IDR_MISSING).isNull(); }},
        {"dialog template", [] { return AfxFindDialogTemplate(IDR_MISSING) == nullptr; }},
        {"modal dialog", [] { return CDialog(IDR_MISSING).DoModal() == -1; }},
        {"toolbar", [&] { return !m_toolBar.LoadToolBar(IDR_MISSING); }},
        {"toolbar without its bitmap", [&] { return !m_toolBar.LoadToolBar(IDR_NO_BITMAP); }},
        {"dialog bar", [&] { return !CDialogBar().Create(m_pFrame, IDR_MISSING, CBRS_BOTTOM, IDR_MISSING); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the error left by the previous case; otherwise a loader that set no error at
        // all would still pass.
        SetLastError(kSentinel);
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    }
}
} // namespace
