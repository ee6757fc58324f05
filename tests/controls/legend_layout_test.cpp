// The legend's grid and labels on their own.
#include <gtest/gtest.h>

#include <climits>

#include "controls/history_bar_layout.h"

namespace {

// Checks the rectangles and label text of a legend as plain numbers and strings, with no window or
// drawing involved. LegendCells turns one LegendMetrics and an entry count into cells filled row
// by row, while LegendLabel formats a single item. The tests share no state.
TEST(LegendLayout, DialogSettingsPlaceEntriesOnA215By20Grid)
{
    // 2 columns, 10 x 10 swatches, column width 200, margins 10, row gap 10.
    LegendMetrics m{2, 200, 10, 10, 10, 10, 10};
    std::vector<LegendCell> cells = LegendCells(m, 12);
    ASSERT_EQ(cells.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        int x = 10 + 215 * (k % 2);
        int y = 10 + 20 * (k / 2);
        const LegendCell& c = cells[static_cast<std::size_t>(k)];
        EXPECT_EQ(c.swatchLeft, x) << k;
        EXPECT_EQ(c.swatchTop, y) << k;
        EXPECT_EQ(c.swatchRight, x + 10) << k;
        EXPECT_EQ(c.swatchBottom, y + 10) << k;
        EXPECT_EQ(c.labelX, x + 15) << k;
        EXPECT_EQ(c.labelY, y - 2) << k;
        // The column ends where the next one's swatch starts.
        EXPECT_EQ(c.labelRight, x + 215) << k;
    }
}

TEST(LegendLayout, DefaultThreeColumnsWrapAtTheFourthEntry)
{
    LegendMetrics m{3, 120, 10, 10, 3, 3, 5};
    std::vector<LegendCell> cells = LegendCells(m, 4);
    // The column step is width 120 + swatch 10 + 5 = 135, so the third cell starts at 3 + 270 =
    // 273.
    EXPECT_EQ(cells[2].swatchLeft, 3 + 2 * 135);
    EXPECT_EQ(cells[2].swatchTop, 3);
    EXPECT_EQ(cells[3].swatchLeft, 3);
    // Entry 3 lands in column 0 of row 1: margin 3 + swatch height 10 + gap 5 = 18.
    EXPECT_EQ(cells[3].swatchTop, 18);
    // A zero column count (set after the defaults) never divides by zero.
    EXPECT_EQ(LegendCells(LegendMetrics{0, 1, 1, 1, 0, 0, 0}, 3)[2].swatchTop, 0);
}

TEST(LegendLayout, EveryLengthScalesWithTheDpiBeforeItIsSummed)
{
    // The dialog's settings: each length at the DPI, rounded as MulDiv
    // rounds (12.5 to 13 at 120 DPI), then the grid walked as at 96.
    struct Case {
        int dpi;
        int margin, swatch, gap, column, raise, rowGap;
    } cases[] = {
        {96, 10, 10, 5, 200, 2, 10},
        {120, 13, 13, 6, 250, 3, 13},
        {144, 15, 15, 8, 300, 3, 15},
        {192, 20, 20, 10, 400, 4, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        std::vector<LegendCell> cells = LegendCells(LegendMetrics{2, 200, 10, 10, 10, 10, 10, c.dpi}, 3);
        EXPECT_EQ(cells[0].swatchLeft, c.margin);
        EXPECT_EQ(cells[0].swatchRight, c.margin + c.swatch);
        EXPECT_EQ(cells[0].swatchBottom, c.margin + c.swatch);
        EXPECT_EQ(cells[0].labelX, c.margin + c.swatch + c.gap);
        EXPECT_EQ(cells[0].labelY, c.margin - c.raise);
        EXPECT_EQ(cells[1].swatchLeft, c.margin + c.swatch + c.gap + c.column);
        EXPECT_EQ(cells[2].swatchTop, c.margin + c.swatch + c.rowGap);
    }
}

TEST(LegendLayout, HugeMeasuresClampInsteadOfOverflowing)
{
    LegendMetrics m{1, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    std::vector<LegendCell> cells = LegendCells(m, 2);
    EXPECT_EQ(cells[0].swatchRight, INT_MAX);
    EXPECT_EQ(cells[1].swatchTop, INT_MAX);
    // Scaled to a high DPI, they still clamp.
    m.dpi = 480;
    cells = LegendCells(m, 2);
    EXPECT_EQ(cells[0].swatchRight, INT_MAX);
    EXPECT_EQ(cells[1].swatchTop, INT_MAX);
}

TEST(LegendLayout, LabelsPrintTheIdInHexadecimal)
{
    struct Case {
        std::int32_t id;
        const char* expected;
    } cases[] = {
        {0x83, "(83) Linux"},
        {0, "(00) Linux"},
        {0x0C, "(0C) Linux"},
        {0x1A5, "(1A5) Linux"},
        {-1, "(FFFFFFFF) Linux"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegendLabel(HistoryBarItem{c.id, 0, "Linux"}), c.expected);
    // A null name prints as empty text, and the space after the bracket stays.
    EXPECT_EQ(LegendLabel(HistoryBarItem{7, 0, nullptr}), "(07) ");
}

}  // namespace
