// Cursors from their image resources, per window, and icons with both sizes.
#include <QPixmap>
#include <QTemporaryDir>

#include "Cursor.h"
#include "GuiTest.h"
#include "QtWnd.h"

namespace {
// Loads cursors and icons from resources that each test registers for itself and unregisters at
// its end. The cursor test follows one handle from loading through use on a window to its
// destruction, and the icon test compares the available sizes.
class CursorTest : public GuiTest {};

TEST_F(CursorTest, ACursorComesFromItsImageWithItsHotSpot)
{
    // An XPM image: its first string gives width, height, number of colours and characters per
    // pixel, so two colour lines and four rows of four follow.
    static const char* const arrow[] = {"4 4 2 1", "  c None", ". c #000000", ".   ", "..  ", "... ", "...."};
    static const AFX_CURSOR_RESOURCE cursor = {arrow, 1, 2};
    static const AFX_RESOURCE resources[] = {{RT_GROUP_CURSOR, 9201, &cursor}};
    AfxRegisterResources(resources, 1);
    EXPECT_EQ(AfxLoadCursor(4711), nullptr);
    // Compared by difference, so cursors that already exist do not matter.
    int before = AfxGetCursorObjectCount();
    HCURSOR h = AfxLoadCursor(9201);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(AfxGetCursorObjectCount(), before + 1);

    CWnd wnd;
    AfxCreateQtHandle(&wnd, new CQtWndImpl(new QWidget));
    QWidget* w = AfxGetWidget(&wnd);
    EXPECT_TRUE(AfxSetWindowCursor(wnd.m_hWnd, h));
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(1, 2));
    EXPECT_TRUE(DestroyCursor(h));
    // A handle can be destroyed once; the second call fails and must not lower the count again.
    EXPECT_FALSE(DestroyCursor(h));
    EXPECT_EQ(AfxGetCursorObjectCount(), before);
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor) << "the window keeps its picture";
    EXPECT_TRUE(AfxSetWindowCursor(wnd.m_hWnd, nullptr));
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    wnd.DestroyWindow();
    AfxUnregisterResources(resources);
}
TEST_F(CursorTest, AnIconHasTheImagesOfBothItsSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string large = (dir.path() + "/large.png").toStdString();
    std::string small = (dir.path() + "/small.png").toStdString();
    ASSERT_TRUE(QPixmap(32, 32).save(QString::fromStdString(large)));
    ASSERT_TRUE(QPixmap(16, 16).save(QString::fromStdString(small)));
    // The resource holds bare pointers into large and small, so both strings must outlive the
    // loading below.
    const AFX_ICON_RESOURCE icon = {large.c_str(), small.c_str()};
    const AFX_RESOURCE resources[] = {{RT_GROUP_ICON, 9202, &icon}};
    AfxRegisterResources(resources, 1);
    EXPECT_EQ(AfxLoadIcon(9202).availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    AfxUnregisterResources(resources);
}
} // namespace
