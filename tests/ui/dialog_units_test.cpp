// Dialog units to pixels: the rounding, the stand-in faces, and the sizes
// a template gets on the screen with Liberation Sans.
#include <gtest/gtest.h>

#include "recording_dialog.h"
#include "ui/dialog_units.h"

namespace {

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int value, numerator, denominator, expected;
    } cases[] = {
        {284, 13, 8, 462},  // 461.5
        {324, 6, 4, 486},
        {7, 13, 8, 11},     // 11.375
        {-3, 1, 2, -2},     // -1.5
        {3, -1, 2, -2},
        {80, 96, 720, 11},  // 10.67: 8 points at 96 dpi
        {5, 1, 0, 0},       // no division by zero
        {2000000000, 2, 2, 2000000000},  // the product exceeds 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::MulDiv(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " * " << c.numerator << " / " << c.denominator;
    EXPECT_EQ(AverageLetterWidth(307), 6);  // (307 / 26 + 1) / 2
}

// A face wider than its base unit is narrowed until its average letter is
// at most the unit: Liberation Sans at 8 points (333.42 pixels for the 52
// letters, base unit 6) to 93%, 310 pixels.
TEST(DialogUnits, StretchBringsTheAverageLetterDownToTheBaseUnit)
{
    struct Case {
        double extent;
        int baseX, expected;
    } cases[] = {
        {333.42, 6, 93},  // 6.41 pixels a letter
        {312.0, 6, 100},  // exactly the unit
        {290.0, 6, 100},  // narrower faces stay as they are
        {1000.0, 6, 50},  // never below half
        {0.0, 6, 100},    // nothing measured
        {333.42, 0, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchToBaseUnit(c.extent, c.baseX), c.expected) << c.extent << " / " << c.baseX;
}

TEST(DialogUnits, WindowsFacesResolveToLiberationSans)
{
    for (const char* face : {"MS Shell Dlg", "ms shell dlg", "MS Shell Dlg 2", "Arial", "Tahoma"})
        EXPECT_EQ(ResolveFontFace(face), "Liberation Sans") << face;
    EXPECT_EQ(ResolveFontFace("DejaVu Serif"), "DejaVu Serif");
}

// The main window's template is 324 x 284 dialog units in 8-point MS Shell
// Dlg; on Windows at 96 dpi its client area is 486 x 462 pixels. A control
// with a border, a client edge and a dialog frame loses 5 pixels a side.
TEST(DialogUnits, TemplateSizesMatchWindows)
{
    static const ControlTemplate controls[] = {
        {1000, ControlKind::Static, "Draw bar", 7, 7, 310, 57, SS_NOTIFY | WS_BORDER,
         WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
    };
    static const DialogTemplate dialog = {9101, "Units", 324, 284, "MS Shell Dlg", 8,
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, controls, 1};
    RecordingDialog dlg(dialog);
    ASSERT_TRUE(dlg.Open());
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 486);
    EXPECT_EQ(client.Height(), 462);

    CWnd* bar = dlg.GetDlgItem(1000);
    ASSERT_NE(bar, nullptr);
    CRect outer;
    bar->GetWindowRect(&outer);
    EXPECT_EQ(outer.left, 11);
    EXPECT_EQ(outer.top, 11);
    EXPECT_EQ(outer.Width(), 465);
    EXPECT_EQ(outer.Height(), 93);
    CRect inner;
    bar->GetClientRect(&inner);
    EXPECT_EQ(inner.Width(), 455);
    EXPECT_EQ(inner.Height(), 83);
}

}  // namespace
