// The window on a disk of 4096-byte sectors: the bar counts the drive's own
// sectors, and a partition's size in MB counts bytes.
#include <gtest/gtest.h>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"

namespace {

using namespace apptest;

TEST(SectorSize, TheBarAndTheDetailsCountTheDrivesOwnSectors)
{
    // 1 GiB in 4096-byte sectors, an NTFS partition of 256 MiB at 1 MiB.
    auto disk = std::make_shared<MemoryDisk>(1ull << 30, 4096);
    WriteSignature(disk->At(0));
    WriteEntry(disk->At(0), 0, {.type = 0x07, .relativeSectors = 256, .sectorCount = 65536, .absoluteStart = 256});
    ASSERT_TRUE(UseDrives({disk}));
    RunMainDialog([](HWND dlg) {
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [1024 MB/1 GB]");
        const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].a_start, 256.0);
        EXPECT_EQ(items[0].a_end, 65792.0);
        // A quarter of the drive's 262144 sectors: a quarter of the bar.
        CRect rect;
        Item(dlg, IDC_DRAWBAR)->GetClientRect(&rect);
        EXPECT_NEAR(items[0].s_end - items[0].s_start, rect.Width() / 4.0, 1.0);
        HoverBar(dlg, static_cast<int>((items[0].s_start + items[0].s_end) / 2));
        EXPECT_NE(Details(dlg).find("\r\nNumber of Sectors: 65536\r\nSize: 256 MB\r\n"), std::string::npos)
            << Details(dlg);
    });
}

}  // namespace
