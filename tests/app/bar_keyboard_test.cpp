// The main window without a mouse: the partition bar is a tab stop after
// the drive list, its keys show each segment's details exactly as hovering
// does, and a screen reader hears each segment named by its partition.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/resources.h"
#include "app_test_support.h"
#include "partition/image/table_image.h"
#include "ui/accessible.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint32_t kMiBSectors = 2048;

// An active NTFS partition, a FAT32 one, and an extended partition holding
// a Linux logical partition.
DiskPtr ThreeSegments()
{
    DiskPtr disk = DiskWith(kGiB, {{.type = 0x07, .relativeSectors = 2048, .sectorCount = 100 * kMiBSectors,
                                    .active = true},
                                   {.type = 0x0C, .relativeSectors = 101 * kMiBSectors, .sectorCount = 200 * kMiBSectors}});
    const std::uint8_t types[] = {0x83};
    const std::uint32_t sizes[] = {300 * kMiBSectors};
    WriteLogicalChain(*disk, 2, 0x0F, 400 * kMiBSectors, 400 * kMiBSectors, types, sizes, 1);
    return disk;
}

// Tab goes Exit, About, the drive list, the bar, Represent, the details box
// and round again; the bar is the one stop the window gained.
TEST(BarKeyboard, TheBarIsATabStopAfterTheDriveList)
{
    ASSERT_TRUE(UseDrives({ThreeSegments()}));
    RunMainDialog([](HWND dlg) {
        EXPECT_EQ(uitest::FocusedWindow(), Item(dlg, IDOK)->m_hWnd) << "the focus starts on Exit, as before";
        const int order[] = {IDC_ABOUT, IDC_DRIVES, IDC_DRAWBAR, IDC_REPRESENT, IDC_PARTINFO, IDOK};
        for (int id : order) {
            ASSERT_TRUE(uitest::Key(dlg, VK_TAB));
            uitest::PumpEvents();
            EXPECT_EQ(uitest::FocusedWindow(), Item(dlg, id)->m_hWnd) << "expected control " << id;
        }
    });
}

// Each key shows the details hovering the same segment shows, in disk order.
TEST(BarKeyboard, TheKeysShowTheDetailsHoveringShows)
{
    ASSERT_TRUE(UseDrives({ThreeSegments()}));
    RunMainDialog([](HWND dlg) {
        const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
        ASSERT_EQ(items.size(), 3u);
        std::vector<std::string> hovered;
        for (const DrawBarItem& item : items) {
            HoverBar(dlg, static_cast<int>((item.s_start + item.s_end) / 2));
            hovered.push_back(Details(dlg));
        }
        // Off the segments (the disk's end is free) the box says so.
        HoverBar(dlg, static_cast<int>(items.back().s_end) + 5);
        ASSERT_EQ(Details(dlg), "Free space");

        HWND bar = Item(dlg, IDC_DRAWBAR)->m_hWnd;
        ASSERT_TRUE(uitest::Key(bar, VK_HOME));
        uitest::PumpEvents();
        EXPECT_EQ(Details(dlg), hovered[0]);
        for (std::size_t k = 1; k < items.size(); ++k) {
            ASSERT_TRUE(uitest::Key(bar, VK_RIGHT));
            uitest::PumpEvents();
            EXPECT_EQ(Details(dlg), hovered[k]) << k;
        }
        ASSERT_TRUE(uitest::Key(bar, VK_HOME));
        uitest::PumpEvents();
        EXPECT_EQ(Details(dlg), hovered[0]);
        ASSERT_TRUE(uitest::Key(bar, VK_END));
        uitest::PumpEvents();
        EXPECT_EQ(Details(dlg), hovered[2]);
    });
}

// The bar names each segment by its partition, with the details a hover
// shows as its description; the legend names its rows by label and colour.
TEST(BarKeyboard, AScreenReaderHearsEachSegmentByItsPartition)
{
    ASSERT_TRUE(UseDrives({ThreeSegments()}));
    RunMainDialog([](HWND dlg) {
        AccessibleDescription bar;
        ASSERT_TRUE(ui::DescribeAccessible(Item(dlg, IDC_DRAWBAR)->m_hWnd, &bar));
        EXPECT_EQ(bar.name, "Partitions");
        ASSERT_EQ(bar.items.size(), 3u);
        EXPECT_EQ(bar.items[0].name, "Partition 1: Installable File System (NTFS, HPFS), 100 MB, primary, active");
        EXPECT_EQ(bar.items[1].name, "Partition 2: Win95 FAT32 (LBA), 200 MB, primary");
        EXPECT_EQ(bar.items[2].name, "Partition 3: Linux native file system (Ext2/3), 300 MB, logical");
        const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
        for (std::size_t k = 0; k < items.size(); ++k) {
            HoverBar(dlg, static_cast<int>((items[k].s_start + items[k].s_end) / 2));
            std::string details = Details(dlg);
            // The edit box's line breaks are CR LF, the description's LF.
            details.erase(std::remove(details.begin(), details.end(), '\r'), details.end());
            EXPECT_EQ(bar.items[k].description, details) << k;
        }

        AccessibleDescription legend;
        ASSERT_TRUE(ui::DescribeAccessible(Item(dlg, IDC_HISTORYBAR)->m_hWnd, &legend));
        EXPECT_EQ(legend.name, "Legend");
        ASSERT_EQ(legend.items.size(), 12u);
        EXPECT_EQ(legend.items[0].name, "(00) Free space, colour white");
        EXPECT_EQ(legend.items[4].name, "(07) Installable File System (NTFS, HPFS), colour red");
        EXPECT_EQ(legend.items[8].name, "(82) Linux swap / Solaris, colour purple");
    });
}

// A drive with nothing listed is one segment of free space.
TEST(BarKeyboard, AWholeFreeDriveIsNamedAsFreeSpace)
{
    ASSERT_TRUE(UseDrives({DiskWith(kGiB, {})}));
    RunMainDialog([](HWND dlg) {
        AccessibleDescription bar;
        ASSERT_TRUE(ui::DescribeAccessible(Item(dlg, IDC_DRAWBAR)->m_hWnd, &bar));
        ASSERT_EQ(bar.items.size(), 1u);
        EXPECT_EQ(bar.items[0].name, "Free space, 1024 MB");
        EXPECT_EQ(bar.items[0].description, "Free space");
    });
}

}  // namespace
