// GDI fonts, brushes and system colours of the layer.
#include <QPalette>

#include "Gdi.h"
#include "GuiTest.h"

namespace {
// Checks the layer's GDI calls against results worked out by hand and against Qt's fonts and
// palette. The font tests compare the count of live font objects before and after, so a font that
// is not released shows up as a difference. The colour test at the end needs no fixture: it holds
// each adjusted colour to a minimum contrast with its background.
class GdiTest : public GuiTest {};

TEST_F(GdiTest, MulDivRoundsToTheNearest)
{
    // Halves round away from zero: 7*1/2 = 3.5 gives 4, -3.5 gives -4 and 9*-1/2 = -4.5 gives -5,
    // while 235*7/4 = 411.25 gives 411. A zero divisor gives -1.
    struct Case {
        int a, b, c, result;
    } cases[] = {{7, 1, 2, 4}, {-7, 1, 2, -4}, {5, 6, 4, 8}, {235, 7, 4, 411}, {1, 1, 0, -1}, {9, -1, 2, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result);
    }
}

TEST_F(GdiTest, AFontKeepsItsDescriptionUntilDeleted)
{
    int before = AfxGetFontObjectCount();
    LOGFONT lf = AfxMakeLogFont(8, "MS Sans Serif");
    EXPECT_LT(lf.lfHeight, 0) << "a character height";
    lf.lfUnderline = TRUE;
    lf.lfWeight = FW_BOLD;
    HFONT h = CreateFontIndirect(&lf);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(AfxGetFontObjectCount(), before + 1);

    LOGFONT back;
    // Filled with ones so that the memcmp below passes only if GetObject writes the whole
    // structure.
    std::memset(&back, 0xFF, sizeof(back));
    EXPECT_EQ(GetObject(h, sizeof(back), &back), (int)sizeof(LOGFONT));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof(lf)), 0);
    QFont qf = AfxGetQFont(h);
    EXPECT_TRUE(qf.underline());
    EXPECT_EQ(qf.weight(), QFont::Bold);
    // A negative lfHeight is a character height in pixels, so its negation is Qt's pixel size.
    EXPECT_EQ(qf.pixelSize(), -lf.lfHeight);
    EXPECT_NE(qf.family(), QStringLiteral("MS Sans Serif")) << "the desktop's sans-serif font stands in";

    EXPECT_TRUE(DeleteObject(h));
    // A deleted handle is no longer known: a second delete fails and GetObject gives 0.
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_EQ(GetObject(h, sizeof(back), &back), 0);
    EXPECT_EQ(AfxGetFontObjectCount(), before);
}

TEST_F(GdiTest, CFontDeletesWhatItHolds)
{
    int before = AfxGetFontObjectCount();
    {
        CFont font;
        // The size is in tenths of a point, so 90 is 9 points.
        ASSERT_TRUE(font.CreatePointFont(90, "Arial"));
        EXPECT_FALSE(font.CreatePointFont(90, "Arial")) << "one font per object";
        LOGFONT lf;
        EXPECT_GT(font.GetLogFont(&lf), 0);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        EXPECT_EQ(AfxGetFontObjectCount(), before + 1);
    }
    EXPECT_EQ(AfxGetFontObjectCount(), before);
}

TEST_F(GdiTest, TheButtonFaceIsTheDialogBackground)
{
    EXPECT_EQ(AfxToQColor(GetSysColor(COLOR_BTNFACE)), QApplication::palette().color(QPalette::Window));
    COLORREF c = 0;
    ASSERT_TRUE(AfxGetBrushColor(GetSysColorBrush(COLOR_BTNFACE), &c));
    EXPECT_EQ(c, GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE))) << "a system brush is never deleted";
    CBrush red(RGB(255, 0, 0));
    ASSERT_TRUE(AfxGetBrushColor(red, &c));
    EXPECT_EQ(c, RGB(255, 0, 0));
}
} // namespace

namespace {
// A hue that already reads stays; one that does not is taken lighter on a
// dark background and darker on a light one until it reads.
TEST(ReadableColorTest, KeepsWhatReadsAndMovesWhatDoesNot)
{
    const struct {
        COLORREF cr, back;
        bool kept;
    } cases[] = {
        {RGB(176, 0, 0), RGB(255, 255, 255), true},      {RGB(0, 0, 255), RGB(53, 53, 53), false},
        {RGB(192, 0, 0), RGB(35, 35, 35), false},        {RGB(255, 255, 0), RGB(255, 255, 255), false},
        {RGB(128, 128, 128), RGB(128, 128, 128), false},
    };
    for (const auto& c : cases) {
        COLORREF out = AfxReadableColor(c.cr, c.back);
        SCOPED_TRACE(std::to_string(c.cr) + " on " + std::to_string(c.back));
        EXPECT_EQ(out == c.cr, c.kept);
        // Holds for kept and moved colours alike. Grey on the same grey starts at a ratio of 1, so
        // it has to move.
        EXPECT_GE(AfxContrastRatio(out, c.back), 4.5);
    }
    // The largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(AfxContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 0.01);
}
} // namespace
