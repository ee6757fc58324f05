// The bars as the window system's accessibility layer shows them to a
// screen reader: lists whose items are the segments and the legend's rows,
// and the focus that follows the keys from item to item.
#include <gtest/gtest.h>

#include "bar_window.h"

namespace {

struct BarsToAScreenReader : ::testing::Test {
    BarWindow window;
    void SetUp() override
    {
        window.drawConfig.fullHeight = true;
        ASSERT_TRUE(window.Open(300, 32));
        window.drawConfig.notifyWnd = window.m_hWnd;
        window.drawConfig.totalUnits = 300;
        window.historyConfig.columns = 2;
        window.historyConfig.columnWidth = 200;
        window.legend.Init();
        window.Show({Segment(100, 300, 11, 0x00FF00), Segment(0, 100, 10, 0x0000FF)});
        window.bar.SetAccessibleTexts("Partitions", {{10, "first", "one\ntwo"}, {11, "second", "three"}});
    }
};

TEST_F(BarsToAScreenReader, TheBarIsAListOfItsSegments)
{
    uitest::AccessibleNode bar;
    ASSERT_TRUE(uitest::PlatformAccessible(window.bar, &bar));
    EXPECT_EQ(bar.role, "list");
    EXPECT_EQ(bar.name, "Partitions");
    ASSERT_EQ(bar.children.size(), 2u);
    EXPECT_EQ(bar.children[0].role, "list item");
    EXPECT_EQ(bar.children[0].name, "first");
    EXPECT_EQ(bar.children[0].description, "one\ntwo");
    EXPECT_EQ(bar.children[0].bounds.left, 0);
    EXPECT_EQ(bar.children[0].bounds.right, 100);
    EXPECT_EQ(bar.children[1].name, "second");
    EXPECT_EQ(bar.children[1].bounds.left, 100);
    EXPECT_EQ(bar.children[1].bounds.right, 300);
    EXPECT_FALSE(bar.children[0].focused);
    EXPECT_FALSE(bar.children[1].focused);
}

// The item a key moves to is the one the reader is told has the focus,
// while the bar has it.
TEST_F(BarsToAScreenReader, TheFocusFollowsTheKeysFromSegmentToSegment)
{
    uitest::AccessibleNode bar;
    ASSERT_TRUE(uitest::PlatformAccessible(window.bar, &bar));
    EXPECT_EQ(bar.focusedChild, -1);
    struct Step {
        UINT key;
        int focused;
    };
    for (const Step& step : {Step{VK_RIGHT, 1}, Step{VK_HOME, 0}, Step{VK_END, 1}}) {
        ASSERT_TRUE(uitest::Key(window.bar, step.key));
        uitest::PumpEvents();
        ASSERT_TRUE(uitest::PlatformAccessible(window.bar, &bar));
        ASSERT_EQ(bar.children.size(), 2u);
        EXPECT_TRUE(bar.focused);
        EXPECT_EQ(bar.focusedChild, step.focused) << step.key;
        EXPECT_EQ(bar.children[0].focused, step.focused == 0) << step.key;
        EXPECT_EQ(bar.children[1].focused, step.focused == 1) << step.key;
    }
    window.legend.SetFocus();
    uitest::PumpEvents();
    ASSERT_TRUE(uitest::PlatformAccessible(window.bar, &bar));
    EXPECT_EQ(bar.focusedChild, -1) << "no item has the focus once the bar lost it";
    EXPECT_FALSE(bar.children[1].focused);
}

TEST_F(BarsToAScreenReader, TheLegendIsAListOfItsRowsByLabelAndColour)
{
    const HistoryBarItem rows[] = {{0x07, 0x1400C8, "Installable File System (NTFS, HPFS)"},
                                   {0x82, 0x820C65, "Linux swap / Solaris"}};
    window.legend.SetEntries(rows, 2);
    window.legend.SetAccessibleName("Legend");
    uitest::AccessibleNode legend;
    ASSERT_TRUE(uitest::PlatformAccessible(window.legend, &legend));
    EXPECT_EQ(legend.role, "list");
    EXPECT_EQ(legend.name, "Legend");
    ASSERT_EQ(legend.children.size(), 2u);
    EXPECT_EQ(legend.children[0].name, "(07) Installable File System (NTFS, HPFS), colour red");
    EXPECT_EQ(legend.children[1].name, "(82) Linux swap / Solaris, colour purple");
    // Each row where it shows: the swatch at the left margin of its column.
    EXPECT_EQ(legend.children[0].bounds.left, 3);
    EXPECT_EQ(legend.children[1].bounds.left, 3 + 10 + 5 + 200);
}

}  // namespace
