// The legend in a real window: swatches and opaque label cells where the
// grid puts them, and the plain static's painting before Init.
#include <gtest/gtest.h>

#include "bar_window.h"
#include "ui/window_tools.h"

namespace {

const HistoryBarItem kEntries[] = {
    {0x00, 0xFFFFFF, "Free space"}, {0x06, 0x000A64, "FAT16B (>= 32 MB)"}, {0x0C, 0x8000FF, "Win95 FAT32 (LBA)"},
    {0x0E, 0x6E6E00, "Win95 FAT16 (LBA)"}, {0x07, 0x1400C8, "Installable File System (NTFS, HPFS)"},
};
constexpr COLORREF kGround = 0x00FF00;  // not white, so the label cells show

TEST(HistoryBar, PaintsSwatchesAndLabelCellsOnTheGrid)
{
    BarWindow window;
    window.historyConfig.columns = 2;
    window.historyConfig.columnWidth = 200;
    window.historyConfig.leftMargin = 10;
    window.historyConfig.topMargin = 10;
    window.historyConfig.rowGap = 10;
    window.historyConfig.background = kGround;
    ASSERT_TRUE(window.Open(100, 20));
    window.legend.SetEntries(kEntries, 5);
    ASSERT_TRUE(window.legend.Init());
    EXPECT_EQ(window.historyConfig.swatchWidth, 10) << "defaults applied";
    EXPECT_STREQ(window.historyConfig.fontFace, "Arial");

    WindowImage image = GrabWindow(window.legend);
    for (int k = 0; k < 5; ++k) {
        int x = 10 + 215 * (k % 2);
        int y = 10 + 20 * (k / 2);
        COLORREF color = kEntries[k].color;
        EXPECT_EQ(image.At(x, y), color) << k;
        EXPECT_EQ(image.At(x + 9, y + 9), color) << k;
        EXPECT_EQ(image.At(x + 10, y + 5), kGround) << k;
        EXPECT_EQ(image.At(x, y + 10), kGround) << k;
        // The label's white cell starts at (x + 15, y - 2).
        EXPECT_EQ(image.At(x + 15, y - 2), 0xFFFFFFu) << k;
        EXPECT_EQ(image.At(x + 14, y - 2), kGround) << k;
        EXPECT_EQ(image.At(x + 15, y - 3), kGround) << k;
    }
    EXPECT_EQ(window.legend.Entries().size(), 5u);
}

// A label longer than its column is cut at the column's edge: nothing of it,
// its white cell included, reaches the next column's swatch or the gap after
// it, while it is drawn right up to that edge.
TEST(HistoryBar, ALongLabelIsClippedAtItsColumnsEdge)
{
    const HistoryBarItem entries[] = {{0x07, 0x1400C8, "Installable File System (NTFS, HPFS)"},
                                      {0x0B, 0x00640A, "Win95 FAT32"}};
    const struct {
        int columnWidth;
    } kCases[] = {{60}, {120}};  // both narrower than the first label
    for (const auto& c : kCases) {
        BarWindow window;
        window.historyConfig.columns = 2;
        window.historyConfig.columnWidth = c.columnWidth;
        window.historyConfig.leftMargin = 10;
        window.historyConfig.topMargin = 10;
        window.historyConfig.background = kGround;
        ASSERT_TRUE(window.Open(100, 20));
        window.legend.SetEntries(entries, 2);
        ASSERT_TRUE(window.legend.Init());
        WindowImage image = GrabWindow(window.legend);

        const int edge = 10 + 15 + c.columnWidth;  // where the second swatch starts
        EXPECT_EQ(image.At(edge - 1, 8), 0xFFFFFFu) << "the first label's cell reaches the edge";
        for (int y = 8; y < 22; ++y)
            for (int x = edge; x < edge + 15; ++x) {
                const COLORREF pixel = image.At(x, y);
                const bool swatch = x < edge + 10 && y >= 10 && y < 20;
                EXPECT_EQ(pixel, swatch ? entries[1].color : kGround) << c.columnWidth << ": " << x << ", " << y;
            }
    }
}

TEST(HistoryBar, BeforeInitPaintsAsAPlainStatic)
{
    BarWindow window;
    ASSERT_TRUE(window.Open(100, 20));
    EXPECT_FALSE(window.historyConfig.initialized);
    window.legend.SetEntries(kEntries, 5);
    WindowImage image = GrabWindow(window.legend);
    // The dialog's face colour, not the legend's white, with its text on it.
    EXPECT_EQ(image.At(image.width - 1, image.height - 1), 0xF0F0F0u);
    int dark = 0;
    for (COLORREF c : image.pixels)
        dark += (c & 0xFF) < 0x40;
    EXPECT_GT(dark, 10) << "the static's own text \"History bar\"";
}

}  // namespace
