// Representing a drive: the caption, one segment per partition in its
// legend colour, the details under the pointer, and the three error boxes
// with what each leaves shown.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "app/drive_box_text.h"
#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "partition/mbr_reader.h"
#include "support/missing_path.h"
#include "support/temp_path.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint32_t kMiBSectors = 2048;

// The middle column of those segment k of the bar is painted in.
int MiddleOf(HWND dlg, std::size_t k)
{
    const DrawBarItem& item = DrawBar(dlg).Items().at(k);
    return (static_cast<int>(item.s_start) + static_cast<int>(item.s_end)) / 2;
}

// A 320 MiB disk: the NTFS partition of 2048 sectors at 2048 (wide enough
// to be painted), then an extended partition with one Linux logical
// partition.
DiskPtr PrimaryAndLogical()
{
    DiskPtr disk = DiskWith(320 * kMiBSectors * 512ull, {{.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048}});
    const std::uint8_t types[] = {0x83};
    const std::uint32_t sizes[] = {100 * kMiBSectors};
    WriteLogicalChain(*disk, 1, 0x0F, 64 * kMiBSectors, 200 * kMiBSectors, types, sizes, 1);
    return disk;
}

TEST(Represent, HoveringEachSegmentShowsItsDetails)
{
    ASSERT_TRUE(UseDrives({PrimaryAndLogical()}));
    RunMainDialog([](HWND dlg) {
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [320 MB/0 GB]");
        ASSERT_EQ(DrawBar(dlg).Items().size(), 2u);

        HoverBar(dlg, MiddleOf(dlg, 0));
        EXPECT_EQ(Details(dlg),
                  "CHS_START(0, 32, 33) / CHS_END(0, 65, 1)\r\n"
                  "LBA_START: 2048 / LBA_END: 4096\r\n"
                  "System Name: Installable File System (NTFS, HPFS) [07]\r\n"
                  "Sectors Before: 2048\r\n"
                  "Number of Sectors: 2048\r\n"
                  "Size: 1 MB\r\n"
                  "Partition is: Primary / Is Active: No");

        // The logical partition lies one MiB into the extended partition,
        // which starts at 64 MiB: sector 133120, 204800 sectors long.
        HoverBar(dlg, MiddleOf(dlg, 1));
        EXPECT_EQ(Details(dlg),
                  "CHS_START(8, 73, 2) / CHS_END(21, 8, 51)\r\n"
                  "LBA_START: 133120 / LBA_END: 337920\r\n"
                  "System Name: Linux native file system (Ext2/3) [83]\r\n"
                  "Sectors Before: 2048\r\n"
                  "Number of Sectors: 204800\r\n"
                  "Size: 100 MB\r\n"
                  "Partition is: Extended / Is Active: No");

        // Beyond the last partition the pointer is over no segment.
        const int pastEnd = static_cast<int>(DrawBar(dlg).Items().back().s_end) + 20;
        HoverBar(dlg, pastEnd);
        EXPECT_EQ(Details(dlg), "Free space");
    });
}

TEST(Represent, SelectMessagePutsThePartitionIntoTheCaption)
{
    ASSERT_TRUE(UseDrives({PrimaryAndLogical()}));
    RunMainDialog([](HWND dlg) {
        const std::string driveCaption = Caption(dlg);
        ui::SendMessage(dlg, WM_USER_SELECT, 5, 0);  // no such record: nothing changes
        EXPECT_EQ(Caption(dlg), driveCaption);
        ui::SendMessage(dlg, WM_USER_SELECT, 1, 0);
        EXPECT_EQ(Caption(dlg), "1 - Linux native file system (Ext2/3) - 131");
    });
}

// Two adjacent partitions of one type are told apart by doubling the second
// one's colour; a type the legend lacks gets the legend's "other" colour.
TEST(Represent, SegmentsTakeTheirLegendColours)
{
    ASSERT_TRUE(UseDrives({DiskWith(kGiB, {
                                              {.type = 0x07, .relativeSectors = 2048, .sectorCount = 409600},
                                              {.type = 0x07, .relativeSectors = 411648, .sectorCount = 409600},
                                              {.type = 0xA5, .relativeSectors = 821248, .sectorCount = 204800},
                                          })}));
    RunMainDialog([](HWND dlg) {
        const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
        ASSERT_EQ(items.size(), 3u);
        const COLORREF expected[] = {0x1400C8, 0x280190, 0xFFFFFF};
        HWND bar = Item(dlg, IDC_DRAWBAR)->m_hWnd;
        CRect rect;
        Item(dlg, IDC_DRAWBAR)->GetClientRect(&rect);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(items[k].color, expected[k]) << k;
            EXPECT_EQ(items[k].index, static_cast<int>(k));
            EXPECT_EQ(PixelAt(bar, MiddleOf(dlg, k), rect.Height() / 2), expected[k]) << k;
        }
    });
}

// With nothing listed, one white segment stands for the whole drive and
// hovering it says "Free space", as the record index 0 has no record.
TEST(Represent, NothingListedGivesOneWholeDriveSegment)
{
    const std::uint64_t k500GiB = 500 * kGiB;  // 1048576000 sectors
    DiskPtr emptyMbr = DiskWith(k500GiB, {});
    DiskPtr emptyExtended = DiskWith(k500GiB, {{.type = 0x0F, .relativeSectors = 2048, .sectorCount = 8192}});
    WriteSignature(emptyExtended->At(2048));  // an EBR with no entries
    for (const DiskPtr& disk : {emptyMbr, emptyExtended}) {
        ASSERT_TRUE(UseDrives({disk}));
        RunMainDialog([](HWND dlg) {
            EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [512000 MB/500 GB]");
            const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].a_start, 0.0);
            EXPECT_EQ(items[0].a_end, 1048576000.0);
            EXPECT_EQ(items[0].index, 0);
            EXPECT_EQ(items[0].color, 0xFFFFFFu);
            CRect rect;
            Item(dlg, IDC_DRAWBAR)->GetClientRect(&rect);
            EXPECT_EQ(items[0].s_end, static_cast<double>(rect.Width()));
            HoverBar(dlg, rect.Width() / 2);
            EXPECT_EQ(Details(dlg), "Free space");
        });
    }
}

// Represent reads the selected drive again: a disk partitioned anew while
// the window is open shows its new table, and the bar forgets the segment
// it last had under the pointer.
TEST(Represent, RepresentButtonReadsTheSelectedDriveAgain)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.File("drive.img");
    ASSERT_TRUE(WriteImageFile(*DiskWith(32 * kMiBSectors * 512ull, {{.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048}}), path));
    ASSERT_TRUE(DriveMap::Get().SetPaths({path}));
    std::vector<std::size_t> counts;
    RunMainDialog([&](HWND dlg) {
        counts.push_back(DrawBar(dlg).Items().size());
        HoverBar(dlg, MiddleOf(dlg, 0));
        EXPECT_EQ(DrawBar(dlg).Hovered(), 0);
        ASSERT_TRUE(WriteImageFile(*DiskWith(32 * kMiBSectors * 512ull, {{.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048},
                                                    {.type = 0x83, .relativeSectors = 4096, .sectorCount = 2048}}),
                                   path));
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        uitest::PumpEvents();  // the drive is read in the background
        counts.push_back(DrawBar(dlg).Items().size());
        EXPECT_EQ(DrawBar(dlg).Hovered(), -1);
    });
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
}

struct SegmentSnapshot {
    double start, end;
    COLORREF color;
    bool operator==(const SegmentSnapshot&) const = default;
};

std::vector<SegmentSnapshot> Snapshot(HWND dlg)
{
    std::vector<SegmentSnapshot> out;
    for (const DrawBarItem& item : DrawBar(dlg).Items())
        out.push_back({item.s_start, item.s_end, item.color});
    return out;
}

// One primary partition and six logical ones on 64 MiB, the EBRs 4096
// sectors apart from sector 8192; the third EBR, at 16384, fails to read
// when `failing`.
std::unique_ptr<MemoryDisk> SevenPartitions(bool failing)
{
    auto disk = std::make_unique<MemoryDisk>(64ull << 20);
    WriteEntry(disk->At(0), 0, {.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    const std::uint8_t types[] = {0x83, 0x82, 0x0B, 0x0C, 0x83, 0x07};
    const std::uint32_t sizes[] = {2048, 2048, 2048, 2048, 2048, 2048};
    WriteLogicalChain(*disk, 1, 0x0F, 8192, 65536, types, sizes, 6);
    if (failing)
        disk->readErrors[16384] = EIO;
    return disk;
}

// A drive that was not read whole shows what was read, and says once what
// is missing; representing it again says it again.
TEST(Represent, AnEbrThatCannotBeReadIsToldOnceAndWhatWasReadIsDrawn)
{
    DiskPtr shown = std::shared_ptr<MemoryDisk>(SevenPartitions(false));
    ASSERT_TRUE(UseDrives({shown}));
    SetBackendFactoryForTesting([] { return SevenPartitions(true); });
    const char* text = "the extended boot record at LBA 16384 could not be read (Input/output error); the "
                       "partitions after it are missing";
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_EQ(BoxesSoFar().size(), 1u);
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [64 MB/0 GB]");
        ASSERT_EQ(DrawBar(dlg).Items().size(), 3u) << "the primary partition and two logical ones";
        EXPECT_EQ(DrawBar(dlg).Items()[2].a_start, 12288.0 + 2048);
        HoverBar(dlg, MiddleOf(dlg, 2));
        EXPECT_NE(Details(dlg).find("LBA_START: 14336 / LBA_END: 16384"), std::string::npos) << Details(dlg);
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        uitest::PumpEvents();
        EXPECT_EQ(BoxesSoFar().size(), 2u);
        EXPECT_EQ(DrawBar(dlg).Items().size(), 3u);
    });
    SetBackendFactoryForTesting(nullptr);
    ASSERT_EQ(run.boxes.size(), 2u);
    for (const MessageBoxRequest& box : run.boxes) {
        EXPECT_EQ(box.text, DriveBoxText(DriveMap::Get().Find(0)->path, text));
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.Icon(), MB_ICONERROR);
    }
}

// A chain cut at the cap, or one whose link points past the end of the
// disk, is the table's own: the bar shows what the table holds, and no box
// interrupts it (slicewatcher-list says so on stderr).
TEST(Represent, AChainCutByItsOwnTableShowsNoBox)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<MemoryDisk>()> make;
        std::size_t segments;
    } cases[] = {
        {"longer than the cap",
         [] {
             auto disk = std::make_unique<MemoryDisk>(4ull << 30);
             const int ebrs = kMaxEbrsPerChain + 1;
             std::vector<std::uint8_t> types(ebrs, 0x83);
             std::vector<std::uint32_t> sizes(ebrs, 1);
             WriteLogicalChain(*disk, 0, 0x05, 2048, ebrs * 2049u, types.data(), sizes.data(), ebrs);
             return disk;
         },
         static_cast<std::size_t>(kMaxEbrsPerChain)},
        {"a link past the end",
         [] {
             auto disk = SevenPartitions(false);
             WriteEbr(*disk, 8192 + 4096, {.type = 0x82, .relativeSectors = 2048, .sectorCount = 2048},
                      {.type = 0x05, .relativeSectors = 1u << 30, .sectorCount = 4096});
             return disk;
         },
         3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(UseDrives({std::shared_ptr<MemoryDisk>(SevenPartitions(false))}));
        SetBackendFactoryForTesting(c.make);
        std::size_t segments = 0;
        DialogRun run = RunMainDialog([&](HWND dlg) { segments = DrawBar(dlg).Items().size(); });
        SetBackendFactoryForTesting(nullptr);
        EXPECT_TRUE(run.boxes.empty()) << c.what << ": " << run.boxes.front().text;
        EXPECT_EQ(segments, c.segments) << c.what;
    }
}

// Each failure shows its box and leaves the caption and the bar of the
// drive shown before; after a failed table read the old bar has no records
// behind it, so hovering it says "Free space".
TEST(Represent, ErrorBoxesLeaveThePreviousDriveShown)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string first = dir.File("first.img");
    const std::string second = dir.File("second.img");

    // The box's text: the message, then the path and why where that is
    // known (the platform's words for a missing file).
    struct Case {
        const char* message;
        const char* reason;  // after the path; null: the platform's own words follow
        bool recordsRemain;
        std::function<void()> breakSecondDrive;  // runs while drive 0 is shown
    } cases[] = {
        {"Could not open physical disk for IO!", nullptr, true, [&] { std::remove(second.c_str()); }},
        {"Cannot determine the disk's capacity", "", true,
         [] {
             SetBackendFactoryForTesting([] {
                 auto disk = std::make_unique<MemoryDisk>(kGiB);
                 disk->failLength = true;
                 return disk;
             });
         }},
        {"Could not read partition table of this physical disk!", ": no partition table", false,
         [&] { ASSERT_TRUE(WriteImageFile(MemoryDisk(kGiB), second)); }},  // no signature
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteImageFile(*PrimaryAndLogical(), first));
        ASSERT_TRUE(WriteImageFile(*DiskWith(2 * kGiB, {{.type = 0x0B, .relativeSectors = 2048, .sectorCount = 2048}}),
                                   second));
        ASSERT_TRUE(DriveMap::Get().SetPaths({first, second}));
        DialogRun run = RunMainDialog([&](HWND dlg) {
            const std::string caption = Caption(dlg);
            const std::vector<SegmentSnapshot> bar = Snapshot(dlg);
            ASSERT_EQ(bar.size(), 2u);
            c.breakSecondDrive();
            uitest::Key(DriveList(dlg).m_hWnd, VK_DOWN);
            uitest::PumpEvents();
            SetBackendFactoryForTesting(nullptr);
            ASSERT_EQ(BoxesSoFar().size(), 1u) << c.message;
            EXPECT_EQ(Caption(dlg), caption) << c.message;
            EXPECT_EQ(Snapshot(dlg), bar) << c.message;
            HoverBar(dlg, MiddleOf(dlg, 0));
            EXPECT_EQ(Details(dlg).rfind("CHS_START", 0) == 0, c.recordsRemain) << c.message;
        });
        ASSERT_EQ(run.boxes.size(), 1u) << c.message;
        const std::string named = std::string(c.message) + "\n" + second;
        if (c.reason != nullptr) {
            EXPECT_EQ(run.boxes[0].text, named + c.reason);
        } else {
            EXPECT_EQ(run.boxes[0].text.rfind(named + ": ", 0), 0u) << run.boxes[0].text;
        }
        EXPECT_EQ(run.boxes[0].caption, "Error");
        EXPECT_EQ(run.boxes[0].Icon(), MB_ICONERROR);
    }
}

}  // namespace
