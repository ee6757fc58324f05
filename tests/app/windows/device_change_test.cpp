// WM_DEVICECHANGE through the real window procedure: a disk's arrival makes
// the window read the machine's disks ("\\.\PhysicalDriveN") again, keeping
// the image dropped on it and the drive it shows.
#include <gtest/gtest.h>

#include <string>

#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "support/skip_or_fail.h"
#include "support/temp_path.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

TEST(DeviceChange, ADisksArrivalReadsTheMachinesDisksAgain)
{
    DriveMap& map = DriveMap::Get();
    if (map.ScanSystemDrives() == 0)
        SKIP_OR_FAIL_IN_CI() << "no \\\\.\\PhysicalDriveN here (Wine makes PhysicalDrive0)";
    // The map as it was before the disk arrived: without it.
    const std::string arrived = map.Entries().front().path;
    ASSERT_TRUE(map.Remove(map.Entries().front().number));
    ASSERT_TRUE(map.ListsSystemDrives());
    const int before = map.Count();

    TempDir dir;
    const std::string image = dir.File("dropped.img");
    ASSERT_TRUE(WriteImageFile(*DiskWith(5ull << 20, {{.type = 0x07, .relativeSectors = 2048, .sectorCount = 4096}}),
                               image));
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {image}));
        uitest::PumpEvents();
        const std::string shown = Caption(dlg);
        ASSERT_NE(shown.find("[5 MB/0 GB]"), std::string::npos) << shown;
        ASSERT_EQ(map.Count(), before + 1);

        ::SendMessageW(dlg, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        EXPECT_EQ(map.Count(), before + 2) << "the disk that arrived is listed";
        ASSERT_GE(map.Count(), 2);
        EXPECT_EQ(map.Entries().front().path, arrived);
        EXPECT_EQ(map.Entries().back().path, image) << "the dropped image stays";
        // The drive shown stays shown, under the number the list gives it
        // now: the disk that arrived took the number the image had.
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk " + std::to_string(map.Entries().back().number), 5));
        EXPECT_NE(Caption(dlg), shown);

        // Other notices (a configuration change) are no reason to look.
        map.Remove(map.Entries().front().number);
        ::SendMessageW(dlg, WM_DEVICECHANGE, DBT_CONFIGCHANGED, 0);
        EXPECT_EQ(map.Count(), before + 1);
    });
    for (const MessageBoxRequest& box : run.boxes)
        EXPECT_EQ(box.caption, "Error") << box.text;
}

}  // namespace
