// The partition bar from the keyboard: the keys move the same selection the
// pointer moves, in disk order, and tell the owner as hovering does; the
// focus mark shows it only while the bar has the focus; and the bar
// describes its segments, in the same order, to a screen reader.
#include <gtest/gtest.h>

#include "bar_window.h"
#include "ui/accessible.h"
#include "ui/window_tools.h"

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

constexpr LPARAM Packed(int x, int y) { return static_cast<LPARAM>((y << 16) | x); }
constexpr COLORREF Inverted(COLORREF c) { return ~c & 0xFFFFFF; }

// Three segments of 100 pixels each, handed over out of disk order.
struct BarKeys : ::testing::Test {
    BarWindow window;
    void SetUp() override
    {
        window.drawConfig.fullHeight = true;
        ASSERT_TRUE(window.Open(300, 32));
        window.drawConfig.notifyWnd = window.m_hWnd;
        window.drawConfig.hoverMsg = kHoverMsg;
        window.drawConfig.totalUnits = 300;
        window.Show({Segment(200, 300, 12, kBlue), Segment(0, 100, 10, kRed), Segment(100, 200, 11, kGreen)});
        window.notifications.clear();
    }
    void Press(UINT key)
    {
        ASSERT_TRUE(uitest::Key(window.bar, key));
        uitest::PumpEvents();
    }
    WindowImage Image() { return GrabWindow(window.bar); }
};

TEST_F(BarKeys, MoveTheSelectionInDiskOrderAndTellTheOwnerAsHoverDoes)
{
    // Taking the focus selects the first segment; the hover notification
    // carries the segment's index and its middle as the pointer's place.
    Press(VK_RIGHT);
    ASSERT_EQ(window.notifications.size(), 2u);
    EXPECT_EQ(window.notifications[0].message, kHoverMsg);
    EXPECT_EQ(window.notifications[0].wParam, 10u);
    EXPECT_EQ(window.notifications[0].lParam, Packed(50, 16));
    EXPECT_EQ(window.notifications[1].wParam, 11u);
    EXPECT_EQ(window.notifications[1].lParam, Packed(150, 16));

    struct Step {
        UINT key;
        int selected;       // place from the left
        WPARAM index;       // the owner's index told
    };
    const Step steps[] = {
        {VK_RIGHT, 2, 12}, {VK_RIGHT, 2, 12},  // stops at the last
        {VK_HOME, 0, 10},  {VK_LEFT, 0, 10},   // stops at the first
        {VK_END, 2, 12},   {VK_LEFT, 1, 11},
    };
    for (const Step& step : steps) {
        window.notifications.clear();
        Press(step.key);
        EXPECT_EQ(window.bar.Selected(), step.selected) << step.key;
        EXPECT_EQ(window.bar.Hovered(), static_cast<int>(step.index)) << step.key;
        ASSERT_EQ(window.notifications.size(), 1u) << step.key;
        EXPECT_EQ(window.notifications[0].wParam, step.index) << step.key;
    }
    // Up and Down are the bar's too (the dialog does not move the focus
    // with them), but move nothing.
    window.notifications.clear();
    Press(VK_UP);
    Press(VK_DOWN);
    EXPECT_TRUE(window.notifications.empty());
    EXPECT_EQ(window.bar.Selected(), 1);
}

TEST_F(BarKeys, HoverMovesTheSelectionTheKeysGoOnFrom)
{
    ASSERT_TRUE(uitest::MouseMove(window.bar, 250, 10));
    uitest::PumpEvents();
    EXPECT_EQ(window.bar.Selected(), 2);
    Press(VK_LEFT);
    EXPECT_EQ(window.bar.Selected(), 1) << "the focus kept the hovered segment, Left went on from it";
    ASSERT_TRUE(uitest::MouseMove(window.bar, 40, 10));
    uitest::PumpEvents();
    EXPECT_EQ(window.bar.Selected(), 0);
    EXPECT_EQ(window.bar.Hovered(), 10);
    // Over no segment (past the last) nothing is selected.
    window.drawConfig.totalUnits = 600;
    window.Show({Segment(0, 100, 10, kRed)});
    ASSERT_TRUE(uitest::MouseMove(window.bar, 200, 10));
    uitest::PumpEvents();
    EXPECT_EQ(window.bar.Selected(), -1);
    EXPECT_EQ(window.bar.Hovered(), -1);
}

// The mark is every other pixel (x + y odd, as Windows' DrawFocusRect has
// it) of a dotted outline 2 pixels inside the selected segment, inverted;
// without the focus the bar is drawn exactly as it is without a keyboard.
TEST_F(BarKeys, TheFocusMarkShowsOnlyWhileTheBarHasTheFocus)
{
    const WindowImage plain = Image();
    ASSERT_EQ(plain.At(2, 2), kRed);
    ASSERT_TRUE(uitest::MouseMove(window.bar, 150, 10));
    uitest::PumpEvents();
    EXPECT_EQ(Image().pixels, plain.pixels) << "hovering alone draws no mark";

    Press(VK_HOME);
    WindowImage marked = Image();
    struct Dot {
        int x, y;
        COLORREF color;
    };
    const Dot first[] = {
        {3, 2, Inverted(kRed)},  {2, 2, kRed},  {5, 2, Inverted(kRed)},  // dotted along the top
        {2, 3, Inverted(kRed)},  {2, 4, kRed},                           // and down the left
        {97, 28, Inverted(kRed)}, {97, 29, kRed}, {96, 29, Inverted(kRed)},  // the far corner
        {99, 2, kRed},  {1, 2, kRed},  {50, 16, kRed},                   // outside and inside it
        {150, 3, kGreen}, {250, 3, kBlue},                               // other segments unmarked
    };
    for (const Dot& d : first)
        EXPECT_EQ(marked.At(d.x, d.y), d.color) << d.x << "," << d.y;

    Press(VK_RIGHT);
    marked = Image();
    EXPECT_EQ(marked.At(3, 2), kRed) << "the mark left the first segment";
    EXPECT_EQ(marked.At(103, 2), Inverted(kGreen));
    EXPECT_EQ(marked.At(102, 2), kGreen);

    window.legend.SetFocus();
    uitest::PumpEvents();
    EXPECT_EQ(Image().pixels, plain.pixels) << "the mark went with the focus";
}

TEST_F(BarKeys, DescribesItsSegmentsInDiskOrderWithTheOwnersTexts)
{
    window.bar.SetAccessibleTexts("Partitions", {{12, "third", "last one"}, {10, "first", "line 1\nline 2"}});
    AccessibleDescription d;
    ASSERT_TRUE(ui::DescribeAccessible(window.bar, &d));
    EXPECT_EQ(d.role, AccessibleRole::List);
    EXPECT_EQ(d.name, "Partitions");
    EXPECT_TRUE(d.itemsFocusable);
    EXPECT_EQ(d.focusedItem, -1);
    ASSERT_EQ(d.items.size(), 3u);
    struct Expected {
        const char* name;
        const char* description;
        RECT bounds;
    };
    const Expected expected[] = {
        {"first", "line 1\nline 2", {0, 0, 100, 32}},
        {"Segment 2", "", {100, 0, 200, 32}},  // no text given for index 11
        {"third", "last one", {200, 0, 300, 32}},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(d.items[k].name, expected[k].name);
        EXPECT_EQ(d.items[k].description, expected[k].description);
        EXPECT_EQ(d.items[k].bounds.left, expected[k].bounds.left) << k;
        EXPECT_EQ(d.items[k].bounds.right, expected[k].bounds.right) << k;
        EXPECT_EQ(d.items[k].bounds.bottom, expected[k].bounds.bottom) << k;
    }
    Press(VK_END);
    ASSERT_TRUE(ui::DescribeAccessible(window.bar, &d));
    EXPECT_EQ(d.focusedItem, 2);
}

TEST(LegendRows, AreNamedByTheirLabelAndColour)
{
    EXPECT_EQ(LegendRowName({0x07, 0x1400C8, "Installable File System (NTFS, HPFS)"}),
              "(07) Installable File System (NTFS, HPFS), colour red");
    EXPECT_EQ(LegendRowName({0x00, 0xFFFFFF, "Free space"}), "(00) Free space, colour white");
}

}  // namespace
