// Painting through a static's WM_PAINT: FillRect leaves out the right and
// bottom edges and only the low 24 bits of a colour reach the screen,
// TextOut is black on an opaque white cell, icons honour their mask, and a
// window can be written as a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "recording_dialog.h"
#include "ui/controls.h"
#include "ui/gdi.h"
#include "ui/icon.h"
#include "ui/window_tools.h"

namespace {

// Checks drawing by reading back pixels. The fixture opens a dialog and subclasses its one static
// with Canvas, whose OnPaint lays a green ground and then calls the test's draw function.
// GrabWindow returns the painted image, so draw has to be set before it, and anything draw stores
// can be read only after it. Pixels that are still green are those the drawing left alone.
constexpr int kCanvas = 601;
constexpr COLORREF kGreen = 0x00FF00;

const ControlTemplate kControls[] = {
    {kCanvas, ControlKind::Static, "", 0, 0, 80, 40, SS_LEFT, 0},
};
const DialogTemplate kTemplate = {9501, "Paint", 80, 40, "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION, 0, kControls, 1};

// Paints whatever the test hands it, on a green ground.
class Canvas : public CStatic {
public:
    // May stay empty; the canvas is then plain green.
    std::function<void(CDC&)> draw;

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect all;
        GetClientRect(&all);
        CBrush ground(kGreen);
        dc.FillRect(&all, &ground);
        if (draw)
            draw(dc);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Canvas, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

struct PaintFixture : ::testing::Test {
    RecordingDialog dlg{kTemplate};
    Canvas canvas;
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Open());
        ASSERT_TRUE(canvas.SubclassWindow(ui::GetDlgItem(dlg, kCanvas)));
        // A fixed size in pixels, so the image does not depend on how dialog units convert.
        canvas.MoveWindow(0, 0, 100, 50);
    }
};

TEST_F(PaintFixture, FillRectExcludesRightAndBottomEdgesAndTheTopByte)
{
    canvas.draw = [](CDC& dc) {
        CBrush blue(0x01FF0000);  // the top byte is not a colour
        // Covers x from 2 to 5 and y from 3 to 7; column 6 and row 8 stay green.
        CRect r(2, 3, 6, 8);
        dc.FillRect(&r, &blue);
    };
    WindowImage image = GrabWindow(canvas);
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    EXPECT_EQ(image.At(2, 3), 0xFF0000u);
    EXPECT_EQ(image.At(5, 7), 0xFF0000u);
    EXPECT_EQ(image.At(6, 3), kGreen) << "right edge excluded";
    EXPECT_EQ(image.At(2, 8), kGreen) << "bottom edge excluded";
    EXPECT_EQ(image.At(1, 3), kGreen);
}

TEST_F(PaintFixture, TextOutIsBlackOnAnOpaqueWhiteCell)
{
    SIZE extent{};
    canvas.draw = [&](CDC& dc) {
        CFont font;
        // The size is in tenths of a point, so 80 means 8 points. A failed ASSERT leaves only this
        // lambda; extent then stays zero and the check after GrabWindow stops the test.
        ASSERT_TRUE(font.CreatePointFont(80, "Arial"));
        CFont* previous = dc.SelectObject(&font);
        dc.TextOut(20, 5, "(83) Linux");
        extent = dc.GetTextExtent("(83) Linux");
        // The font is local to the lambda, so it must be out of the DC before it is destroyed.
        dc.SelectObject(previous);
    };
    WindowImage image = GrabWindow(canvas);
    ASSERT_GT(extent.cx, 0);
    EXPECT_EQ(extent.cy, 13) << "8-point Liberation Sans is 13 pixels high";
    EXPECT_EQ(image.At(20, 5), 0xFFFFFFu) << "the cell starts at the given corner";
    EXPECT_EQ(image.At(19, 5), kGreen);
    EXPECT_EQ(image.At(20, 4), kGreen);
    EXPECT_EQ(image.At(20 + extent.cx, 5), kGreen);
    int dark = 0;
    // Counts pixels whose red and green are both below 0x40, which rules out the white cell and
    // the green ground.
    for (int y = 5; y < 5 + extent.cy; ++y)
        for (int x = 20; x < 20 + extent.cx; ++x)
            dark += (image.At(x, y) & 0xFF) < 0x40 && ((image.At(x, y) >> 8) & 0xFF) < 0x40;
    EXPECT_GT(dark, 20) << "black glyphs";
}

TEST_F(PaintFixture, DrawIconLeavesMaskedPixelsAlone)
{
    static const std::uint32_t palette[] = {0x0000FF, 0xFF0000};
    // Indexes into the palette, row by row: the top row is red, blue and the bottom row blue, red.
    // The mask's 1 hides the top left pixel, so (11, 10) shows blue and (11, 11) red.
    static const std::uint8_t pixels[] = {0, 1, 1, 0};
    static const std::uint8_t mask[] = {1, 0, 0, 0};
    static const IconImage icon = {2, 2, palette, 2, pixels, mask};
    RegisterIcon(9599, &icon);
    canvas.draw = [](CDC& dc) { dc.DrawIcon(10, 10, ui::LoadIcon(9599)); };
    WindowImage image = GrabWindow(canvas);
    EXPECT_EQ(image.At(10, 10), kGreen) << "transparent";
    EXPECT_EQ(image.At(11, 10), 0xFF0000u);
    EXPECT_EQ(image.At(11, 11), 0x0000FFu);
}

TEST_F(PaintFixture, WindowWritesAsPng)
{
    std::string path = ::testing::TempDir() + "ui_paint_test.png";
    ASSERT_TRUE(SaveWindowPng(dlg, path));
    std::ifstream file(path, std::ios::binary);
    std::string head(8, '\0');
    file.read(head.data(), 8);
    // The length is given explicitly, and a file that is too short leaves zeros in head and fails
    // to match.
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
    std::remove(path.c_str());
    EXPECT_FALSE(SaveWindowPng(nullptr, path));
}

}  // namespace
