// Device contexts: text drawn at its logical point moved by the viewport
// origin, the background of OPAQUE text, and metrics from the font.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "DC.h"
#include "GuiTest.h"

namespace {

// Draws through CDC into small QImages and compares pixels, recorded calls, font metrics and clip
// boxes with values worked out from Qt. A CDC made with a painter draws on that painter's device;
// one made without a painter still records and measures. The text recorder writes into a local
// vector, so it is set back to null before that vector ends.
class DCTest : public GuiTest {};

// The box of pixels that differ from white.
QRect Inked(const QImage& image, QRgb background = qRgb(255, 255, 255))
{
    // Uniting a null QRect with a rectangle gives that rectangle, so the first differing pixel
    // starts the box. An image without one returns an empty box, which callers must check before
    // they use its edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(DCTest, TextOutDrawsBelowAndRightOfItsPointShiftedByTheOrigin)
{
    const struct {
        const char* name;
        int orgX, orgY;
    } cases[] = {{"no origin", 0, 0}, {"scrolled", -30, -12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        std::vector<AFX_TEXTOUT_RECORD> records;
        AfxSetTextOutRecorder(&records);
        {
            // The inner block ends the painter before the pixels are read; dc is declared later
            // and so goes first, while its painter still exists.
            QPainter painter(&image);
            CDC dc(&painter, QFont());
            dc.SetViewportOrg(c.orgX, c.orgY);
            dc.SetBkMode(TRANSPARENT);
            EXPECT_TRUE(dc.TextOut(60, 40, "HH", 2));
        }
        AfxSetTextOutRecorder(nullptr);
        ASSERT_EQ(records.size(), 1u);
        // The record keeps the logical point in both cases. Only the pixels move: with the origin
        // at -30, -12 the point 60, 40 lands at 30, 28.
        EXPECT_EQ(records[0].x, 60);
        EXPECT_EQ(records[0].y, 40);
        QRect ink = Inked(image);
        QFontMetrics fm((QFont()));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 60 + c.orgX);
        // A letter may start a little right of its point, so the ink is allowed to begin anywhere
        // within one average character width.
        EXPECT_LT(ink.left(), 60 + c.orgX + fm.averageCharWidth());
        EXPECT_GE(ink.top(), 40 + c.orgY);
        EXPECT_LE(ink.bottom(), 40 + c.orgY + fm.height());
    }
}

TEST_F(DCTest, OpaqueTextFillsItsCellWithTheBackgroundColour)
{
    const struct {
        int mode;
        bool filled;
    } cases[] = {{OPAQUE, true}, {TRANSPARENT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CDC dc(&painter, QFont());
            // Read before any SetBkMode, so it shows the mode a new context starts with.
            EXPECT_EQ(dc.GetBkMode(), OPAQUE) << "the Windows default";
            dc.SetBkColor(RGB(255, 0, 0));
            dc.SetTextColor(RGB(0, 0, 255));
            dc.SetBkMode(c.mode);
            dc.TextOut(5, 5, "i", 1);
        }
        // The pixel at the text's own point is the corner of its cell, which the "i" leaves free:
        // red when the cell is filled, white when not.
        EXPECT_EQ(image.pixel(5, 5) == qRgb(255, 0, 0), c.filled);
    }
}

TEST_F(DCTest, TextOutKeepsEveryByteAndMetricsFollowTheFont)
{
    std::vector<AFX_TEXTOUT_RECORD> records;
    AfxSetTextOutRecorder(&records);
    CDC dc; // measures only
    // The length of 3 counts the null in the middle. The expected string is built with a length
    // too, as it would otherwise end after "a".
    EXPECT_TRUE(dc.TextOut(1, 2, "a\0b", 3));
    AfxSetTextOutRecorder(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, std::string("a\0b", 3));

    QFont font;
    font.setPixelSize(20);
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    CDC big(&painter, font);
    TEXTMETRIC tm;
    ASSERT_TRUE(big.GetTextMetrics(&tm));
    QFontMetrics fm(font);
    // The height is ascent plus descent; space between lines is kept out of it and reported as
    // tmExternalLeading.
    EXPECT_EQ(tm.tmHeight, fm.ascent() + fm.descent());
    EXPECT_EQ(tm.tmAscent, fm.ascent());
    EXPECT_EQ(tm.tmAveCharWidth, fm.averageCharWidth());
    EXPECT_GE(tm.tmExternalLeading, 0);
    EXPECT_EQ(big.GetTextExtent("WW", 2).cx, fm.horizontalAdvance("WW"));
}

} // namespace

namespace {
// The clip box: the device less the origin and the painter's clipping; a
// context that draws nowhere reaches everywhere.
TEST_F(DCTest, TheClipBoxIsWhatDrawingCanReachInLogicalUnits)
{
    // Turns a rectangle into a vector, which GoogleTest can compare and print edge by edge.
    auto edges = [](const CRect& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    CDC dc(&painter, QFont());
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(edges(box), (std::vector<LONG>{0, 0, 200, 100}));
    dc.SetViewportOrg(0, -40); // scrolled down by 40
    dc.GetClipBox(&box);
    // Logical is device minus origin: the device rows 0 to 100 with an origin of -40 become 40 to
    // 140.
    EXPECT_EQ(edges(box), (std::vector<LONG>{0, 40, 200, 140}));
    painter.setClipRect(QRect(10, 20, 30, 5));
    dc.GetClipBox(&box);
    // The clip is given in device units as position and size, so its rows 20 to 25 become 60 to 65
    // and its columns 10 to 40 stay.
    EXPECT_EQ(edges(box), (std::vector<LONG>{10, 60, 40, 65}));
    painter.setClipRect(QRect(300, 0, 5, 5));
    // The clip starts at column 300 of an image 200 wide, so nothing is left to draw on.
    EXPECT_EQ(dc.GetClipBox(&box), NULLREGION);

    CDC measuring;
    EXPECT_EQ(measuring.GetClipBox(&box), SIMPLEREGION);
    // Tested as a bound, so the exact limits of a context without a device stay open.
    EXPECT_LT(box.top, -1000000);
    EXPECT_GT(box.bottom, 1000000);
}
} // namespace
