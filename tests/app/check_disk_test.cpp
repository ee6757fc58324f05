// The window menu's Check Disk item: a box "Checks of Physical Disk N" with
// the lines slicewatcher-list --check prints for the drive, without its path.
#include <gtest/gtest.h>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "partition/image/gpt_image.h"
#include "ui/menu.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

// A 4 MiB disk whose two partitions share sectors.
DiskPtr OverlappingDisk()
{
    return DiskWith(4u << 20, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096},
                               {.type = 0x07, .relativeSectors = 4096, .sectorCount = 2048}});
}

// A GPT image of 4 MiB on a disk that grew to 8 MiB afterwards: the backup
// header is sound, only no longer at the end.
DiskPtr GrownGptDisk()
{
    GptImageLayout layout;
    layout.diskSectors = 8192;
    layout.entries.push_back({.slot = 0, .typeGuid = {1}, .partGuid = {2}, .firstLba = 2048, .lastLba = 4095, .name = {}});
    auto disk = std::make_shared<MemoryDisk>();
    WriteGptImage(MakeGptImage(layout), *disk);
    disk->SetLength(16384 * kSectorSize);
    return disk;
}

TEST(CheckDisk, TheItemFollowsTheViewSwitches)
{
    ASSERT_TRUE(UseDrives({DiskWith(4u << 20, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048}})}));
    RunMainDialog([](HWND dlg) {
        std::vector<MenuItem> menu = SystemMenuItems(dlg);
        ASSERT_GE(menu.size(), 4u);
        EXPECT_EQ(menu[menu.size() - 4].id, IDM_GPTVIEW);
        EXPECT_EQ(menu[menu.size() - 3].id, IDM_CONTENTSVIEW);
        EXPECT_EQ(menu[menu.size() - 2].id, IDM_CHECKDISK);
        EXPECT_EQ(menu[menu.size() - 2].text, "Chec&k Disk...");
    });
}

// Each case: the box's caption, text and icon, in the view the window shows.
TEST(CheckDisk, TheBoxSaysWhatTheListingsCheckSays)
{
    const struct {
        const char* name;
        DiskPtr disk;
        bool gptView;
        std::string text;
        UINT icon;
    } kCases[] = {
        {"clean", DiskWith(4u << 20, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048}}), false,
         "No problems found.", MB_ICONINFORMATION},
        {"overlap", OverlappingDisk(), false,
         "2 errors, 0 warnings, 0 notes\n"
         "  error overlap: partition 1 (LBA 2048..6143) overlaps partition 2 (LBA 4096..6143)\n"
         "  error overlap: partition 2 (LBA 4096..6143) overlaps partition 1 (LBA 2048..6143)",
         MB_ICONERROR},
        // The MBR view reads the GPT behind the 0xEE entry for the check.
        {"grown, MBR view", GrownGptDisk(), false, "", MB_ICONWARNING},
        {"grown, GPT view", GrownGptDisk(), true, "", MB_ICONWARNING},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UseDrives({c.disk}));
        CSlicewatcherDlg::SetGptViewAtStart(c.gptView);
        DialogRun run = RunMainDialog([](HWND dlg) { ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_CHECKDISK)); });
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, "Checks of Physical Disk 0");
        EXPECT_EQ(run.boxes[0].Icon(), c.icon);
        if (!c.text.empty()) {
            EXPECT_EQ(run.boxes[0].text, c.text);
        } else {
            EXPECT_EQ(run.boxes[0].text.rfind("0 errors, 1 warning, 1 note\n", 0), 0u) << run.boxes[0].text;
            EXPECT_NE(run.boxes[0].text.find("\n  warning gpt-backup-misplaced: the backup header is valid at LBA 8191"),
                      std::string::npos)
                << run.boxes[0].text;
        }
    }
    CSlicewatcherDlg::SetGptViewAtStart(false);
}

// Alt+Space, then K (C is the menu's Close) chooses the item.
TEST(CheckDisk, TheKeyKChoosesTheItemInTheWindowMenu)
{
    ASSERT_TRUE(UseDrives({OverlappingDisk()}));
    bool opened = false;
    DialogRun run = RunMainDialog([&](HWND dlg) {
        uitest::WhenMenuOpens([&] {
            opened = true;
            uitest::MenuKey('K');
        });
        uitest::Key(Item(dlg, IDOK)->m_hWnd, VK_SPACE, true);
        uitest::PumpEvents();
    });
    EXPECT_TRUE(opened);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Checks of Physical Disk 0");
}

}  // namespace
