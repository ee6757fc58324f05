// WM_DPICHANGED through the real window procedure: the window moved to a
// monitor of twice the DPI draws its legend there at twice the size, its
// text too, and its controls are laid out again from the template.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/resources.h"
#include "app_test_support.h"
#include "ui/window_tools.h"

namespace {

using namespace apptest;

// The legend's first swatch of the NTFS red, and the height of the dark
// pixels of the legend's label row beside it.
struct SwatchAndText {
    int width = 0;
    int height = 0;
    int textHeight = 0;
};

SwatchAndText FirstRedSwatch(HWND legend)
{
    constexpr COLORREF kRed = 0x1400C8;
    const WindowImage image = GrabWindow(legend);
    SwatchAndText found;
    for (int y = 0; y < image.height && found.width == 0; ++y)
        for (int x = 0; x < image.width && found.width == 0; ++x) {
            if (image.At(x, y) != kRed)
                continue;
            while (x + found.width < image.width && image.At(x + found.width, y) == kRed)
                ++found.width;
            while (y + found.height < image.height && image.At(x, y + found.height) == kRed)
                ++found.height;
            int top = -1, bottom = -1;
            for (int row = std::max(0, y - found.height / 2); row < std::min(image.height, y + found.height * 3 / 2); ++row)
                for (int col = x + found.width; col < std::min(image.width, x + 12 * found.width); ++col)
                    if (GetRValue(image.At(col, row)) < 0x80 && GetGValue(image.At(col, row)) < 0x80 &&
                        GetBValue(image.At(col, row)) < 0x80) {
                        top = top < 0 ? row : top;
                        bottom = row;
                        break;
                    }
            found.textHeight = top < 0 ? 0 : bottom - top + 1;
        }
    return found;
}

TEST(DpiChange, TheWindowDrawsAtTheDpiOfTheMonitorItMovedTo)
{
    ASSERT_TRUE(UseDrives({DiskWith(1ull << 30, {{.type = 0x07, .relativeSectors = 2048, .sectorCount = 4096}})}));
    RunMainDialog([&](HWND dlg) {
        HWND legend = ::GetDlgItem(dlg, IDC_HISTORYBAR);
        const int before = WindowDpi(dlg);
        const SwatchAndText small = FirstRedSwatch(legend);
        RECT client{}, legendRect{};
        ::GetClientRect(dlg, &client);
        ::GetClientRect(legend, &legendRect);
        ASSERT_GT(small.width, 0) << "no legend swatch drawn";

        RECT suggested{};
        ::GetWindowRect(dlg, &suggested);
        const int after = 2 * before;
        ::SendMessageW(dlg, WM_DPICHANGED, MAKEWPARAM(after, after), reinterpret_cast<LPARAM>(&suggested));
        ::UpdateWindow(dlg);
        EXPECT_EQ(WindowDpi(dlg), after);
        EXPECT_EQ(WindowDpi(legend), after) << "a control draws at its window's DPI";

        const SwatchAndText large = FirstRedSwatch(legend);
        EXPECT_EQ(large.width, 2 * small.width);
        EXPECT_EQ(large.height, 2 * small.height);
        EXPECT_NEAR(large.textHeight, 2 * small.textHeight, 2);
        // The dialog and its controls grow as the font does: about twice.
        RECT grown{}, grownLegend{};
        ::GetClientRect(dlg, &grown);
        ::GetClientRect(legend, &grownLegend);
        EXPECT_NEAR(grown.right, 2 * client.right, client.right / 10);
        EXPECT_NEAR(grown.bottom, 2 * client.bottom, client.bottom / 10);
        EXPECT_NEAR(grownLegend.right, 2 * legendRect.right, legendRect.right / 10);
        RECT place{};
        ::GetWindowRect(dlg, &place);
        EXPECT_EQ(place.left, suggested.left);
        EXPECT_EQ(place.top, suggested.top);
    });
}

}  // namespace
