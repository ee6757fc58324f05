// The window's GPT view: the menu item that switches it, the caption, the
// segments and their colours, the details under the pointer, and the error
// box for a GPT that cannot be used.
#include <gtest/gtest.h>

#include "app/drive_box_text.h"
#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "partition/image/gpt_image.h"
#include "ui/menu.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kMiB = 2048;  // in sectors

GuidBytes Guid(const char* text)
{
    GuidBytes guid{};
    EXPECT_TRUE(ParseGuid(text, &guid)) << text;
    return guid;
}

// A 1 GiB GPT disk: Microsoft basic data, two Linux filesystems side by
// side, a type no table names, Linux swap, and an EFI System partition
// (whose code EF00 names no legend row).
GptImage SampleGpt()
{
    const GuidBytes basicData = Guid("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7");
    const GuidBytes linuxData = Guid("0FC63DAF-8483-4772-8E79-3D69D8477DE4");
    const GuidBytes unknown = Guid("01234567-89AB-CDEF-0123-456789ABCDEF");
    const GuidBytes swap = Guid("0657FD6D-A4AB-43C4-84E5-0933C84B4F4F");
    const GuidBytes efi = Guid("C12A7328-F81F-11D2-BA4B-00A0C93EC93B");
    GptImageLayout layout;
    layout.diskSectors = 1024 * kMiB;
    layout.diskGuid = Guid("8F3A2B1C-4D5E-4F60-9A7B-8C9D0E1F2A3B");
    const GuidBytes* types[] = {&basicData, &linuxData, &linuxData, &unknown, &swap, &efi};
    for (std::uint32_t k = 0; k < 6; ++k) {
        layout.entries.push_back({.slot = k, .typeGuid = *types[k], .partGuid = Guid("5C0E1D5A-6B2F-4C83-9D4E-1F7A8B3C2D64"),
                                .firstLba = (1 + 100 * k) * kMiB, .lastLba = (1 + 100 * k + 100) * kMiB - 1,
                                .name = u"part"});
    }
    layout.entries[1].name = u"root";
    layout.entries[1].partGuid[15] ^= 1;
    layout.entries[1].attributes = 0xD000000000000000ull;
    return MakeGptImage(layout);
}

DiskPtr DiskOf(const GptImage& image)
{
    auto disk = std::make_shared<MemoryDisk>();
    WriteGptImage(image, *disk);
    return disk;
}

int MiddleOf(HWND dlg, std::size_t k)
{
    const DrawBarItem& item = DrawBar(dlg).Items().at(k);
    return static_cast<int>((item.s_start + item.s_end) / 2);
}

UINT GptItemFlags(HWND dlg)
{
    for (const MenuItem& item : SystemMenuItems(dlg)) {
        if (item.id == IDM_GPTVIEW)
            return item.flags;
    }
    ADD_FAILURE() << "no GPT view item";
    return 0;
}

// Whether the details box has its vertical scroll bar.
DWORD DetailsScroll(HWND dlg)
{
    return Item(dlg, IDC_PARTINFO)->GetStyle() & WS_VSCROLL;
}

const std::string kCaption = "Slicewatch 1.0.0: \"Physical Disk 0\" [1024 MB/1 GB]";

TEST(GptView, TheMenuItemSwitchesTheViewAtOnce)
{
    ASSERT_TRUE(UseDrives({DiskOf(SampleGpt())}));
    DialogRun run = RunMainDialog([](HWND dlg) {
        // Off at start: the MBR view, one protective entry over the disk.
        EXPECT_EQ(Caption(dlg), kCaption);
        EXPECT_EQ(GptItemFlags(dlg) & MF_CHECKED, 0u);
        EXPECT_EQ(DetailsScroll(dlg), 0u) << "an MBR entry's details fit the box";
        ASSERT_EQ(DrawBar(dlg).Items().size(), 1u);
        HoverBar(dlg, MiddleOf(dlg, 0));
        EXPECT_NE(Details(dlg).find("System Name: EFI GPT [EE]"), std::string::npos) << Details(dlg);

        ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_GPTVIEW));
        EXPECT_EQ(GptItemFlags(dlg) & MF_CHECKED, MF_CHECKED);
        EXPECT_EQ(Caption(dlg), kCaption + " - GPT");
        EXPECT_EQ(DrawBar(dlg).Items().size(), 6u);
        EXPECT_EQ(DrawBar(dlg).Hovered(), -1);
        EXPECT_EQ(DetailsScroll(dlg), WS_VSCROLL) << "a GPT entry's details run longer than the box";

        ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_GPTVIEW));
        EXPECT_EQ(GptItemFlags(dlg) & MF_CHECKED, 0u);
        EXPECT_EQ(Caption(dlg), kCaption);
        EXPECT_EQ(DrawBar(dlg).Items().size(), 1u);
        EXPECT_EQ(DetailsScroll(dlg), 0u);
    });
    EXPECT_TRUE(run.boxes.empty());
}

// The item chosen with the keys in the menu that Alt+Space opens, as a user
// chooses it: once from the MBR view, once from the GPT view.
TEST(GptView, TheKeysChooseTheItemInTheWindowMenu)
{
    ASSERT_TRUE(UseDrives({DiskOf(SampleGpt())}));
    for (bool gptAtStart : {false, true}) {
        SCOPED_TRACE(gptAtStart);
        CSlicewatcherDlg::SetGptViewAtStart(gptAtStart);
        bool opened = false;
        RunMainDialog([&](HWND dlg) {
            EXPECT_EQ(Caption(dlg), kCaption + (gptAtStart ? " - GPT" : ""));
            uitest::WhenMenuOpens([&] {
                opened = true;
                // Close, (separator), About, Open Image, GPT
                for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN})
                    uitest::MenuKey(key);
            });
            uitest::Key(Item(dlg, IDOK)->m_hWnd, VK_SPACE, true);
            uitest::PumpEvents();
            EXPECT_TRUE(opened);
            EXPECT_EQ(Caption(dlg), kCaption + (gptAtStart ? "" : " - GPT"));
            EXPECT_EQ(GptItemFlags(dlg) & MF_CHECKED, gptAtStart ? 0u : MF_CHECKED);
        });
    }
    CSlicewatcherDlg::SetGptViewAtStart(false);
}

TEST(GptView, SegmentsTakeTheLegendColourOfTheCodesHighByte)
{
    ASSERT_TRUE(UseDrives({DiskOf(SampleGpt())}));
    CSlicewatcherDlg::SetGptViewAtStart(true);
    RunMainDialog([](HWND dlg) {
        EXPECT_EQ(GptItemFlags(dlg) & MF_CHECKED, MF_CHECKED);
        const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
        ASSERT_EQ(items.size(), 6u);
        // 0700, 8300, 8300 again (the second shade: the colour doubled),
        // unknown, 8200, EF00 (no legend row).
        const COLORREF expected[] = {0x1400C8, 0x00C814, 0x019028, 0xFFFFFF, 0x820C65, 0xFFFFFF};
        HWND bar = Item(dlg, IDC_DRAWBAR)->m_hWnd;
        CRect rect;
        Item(dlg, IDC_DRAWBAR)->GetClientRect(&rect);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(items[k].color, expected[k]) << k;
            EXPECT_EQ(items[k].a_start, static_cast<double>((1 + 100 * k) * kMiB)) << k;
            EXPECT_EQ(PixelAt(bar, MiddleOf(dlg, k), rect.Height() / 2), expected[k]) << k;
        }
    });
    CSlicewatcherDlg::SetGptViewAtStart(false);
}

TEST(GptView, HoveringAnEntryShowsItsGptDetails)
{
    ASSERT_TRUE(UseDrives({DiskOf(SampleGpt())}));
    CSlicewatcherDlg::SetGptViewAtStart(true);
    RunMainDialog([](HWND dlg) {
        HoverBar(dlg, MiddleOf(dlg, 1));
        EXPECT_EQ(Details(dlg),
                  "GPT_ENTRY: 2 of 128 / HEADER: Primary\r\n"
                  "LBA_START: 206848 / LBA_END: 411648\r\n"
                  "System Name: Linux filesystem [8300]\r\n"
                  "Type GUID: 0FC63DAF-8483-4772-8E79-3D69D8477DE4\r\n"
                  "Partition GUID: 5C0E1D5A-6B2F-4C83-9D4E-1F7A8B3C2D65\r\n"
                  "Name: root\r\n"
                  "Sectors Before: 206848\r\n"
                  "Number of Sectors: 204800\r\n"
                  "Size: 100 MB\r\n"
                  "Attributes: D000000000000000 (GUID:60,62,63)\r\n"
                  "Partition is: GPT / Is Active: No");
        HoverBar(dlg, MiddleOf(dlg, 3));
        EXPECT_NE(Details(dlg).find("System Name: unknown [----]\r\n"), std::string::npos) << Details(dlg);
        HoverBar(dlg, static_cast<int>(DrawBar(dlg).Items().back().s_end) + 20);
        EXPECT_EQ(Details(dlg), "Free space");
        ui::SendMessage(dlg, WM_USER_SELECT, 4, 0);
        EXPECT_EQ(Caption(dlg), "4 - Linux swap - 130");
    });
    CSlicewatcherDlg::SetGptViewAtStart(false);
}

// The backup header in use and a hybrid MBR both show in the caption; an
// entry past the disk is drawn up to the disk's end, a reversed one with no
// width.
TEST(GptView, CaptionAndClampedEntriesOfAnOddTable)
{
    GptImageLayout layout;
    layout.diskSectors = 64 * kMiB;
    const GuidBytes linuxData = Guid("0FC63DAF-8483-4772-8E79-3D69D8477DE4");
    layout.entries = {{.slot = 0, .typeGuid = linuxData, .firstLba = 60 * kMiB, .lastLba = 100 * kMiB, .name = u"past the end"},
                    {.slot = 1, .typeGuid = linuxData, .firstLba = 10 * kMiB, .lastLba = 5 * kMiB, .name = u"reversed"}};
    GptImage image = MakeGptImage(layout);
    image.primary[0] ^= 1;  // the primary header's signature broken
    // A hybrid MBR: an NTFS entry beside the protective one.
    WriteEntry(image.mbr, 1, {.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    ASSERT_TRUE(UseDrives({DiskOf(image)}));
    CSlicewatcherDlg::SetGptViewAtStart(true);
    RunMainDialog([](HWND dlg) {
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [64 MB/0 GB] - GPT (backup header, hybrid MBR)");
        // The bar orders its segments by start: the reversed entry comes first.
        const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].index, 1);
        EXPECT_EQ(items[0].a_start, 10.0 * kMiB);
        EXPECT_EQ(items[0].a_end, 10.0 * kMiB);
        EXPECT_EQ(items[1].index, 0);
        EXPECT_EQ(items[1].a_start, 60.0 * kMiB);
        EXPECT_EQ(items[1].a_end, 64.0 * kMiB);
        HoverBar(dlg, MiddleOf(dlg, 1));
        EXPECT_NE(Details(dlg).find("HEADER: Backup\r\n"), std::string::npos) << Details(dlg);
        EXPECT_NE(Details(dlg).find("\r\nProblems: "), std::string::npos) << Details(dlg);
    });
    CSlicewatcherDlg::SetGptViewAtStart(false);
}

TEST(GptView, AnInvalidGptShowsTheMbrViewAndSaysWhy)
{
    GptImage image = SampleGpt();
    image.primary[0] ^= 1;
    image.backup[0] ^= 1;
    ASSERT_TRUE(UseDrives({DiskOf(image)}));
    CSlicewatcherDlg::SetGptViewAtStart(true);
    DialogRun run = RunMainDialog([](HWND dlg) {
        EXPECT_EQ(Caption(dlg), kCaption);
        ASSERT_EQ(DrawBar(dlg).Items().size(), 1u);
        HoverBar(dlg, MiddleOf(dlg, 0));
        EXPECT_NE(Details(dlg).find("System Name: EFI GPT [EE]"), std::string::npos) << Details(dlg);
    });
    CSlicewatcherDlg::SetGptViewAtStart(false);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(run.boxes[0].Icon(), MB_ICONERROR);
    const std::string named = DriveBoxText(DriveMap::Get().Find(0)->path, "");
    ASSERT_EQ(run.boxes[0].text.rfind(named, 0), 0u) << run.boxes[0].text;
    const std::string text = run.boxes[0].text.substr(named.size());
    EXPECT_EQ(text.rfind("No valid GUID partition table on this disk (", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("No valid GUID partition table on this disk (); showing its MBR.").size());
    EXPECT_TRUE(text.ends_with("); showing its MBR.")) << text;
}

}  // namespace
