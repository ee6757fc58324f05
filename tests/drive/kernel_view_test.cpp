// A drive's table against the partitions the system says it uses, through
// a memory disk that plays the system's part: what differs, what is
// missing, what the kernel has beyond the table, and which table the kernel
// is held to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "disk/disk_sector_access.h"
#include "drive/drive_view.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"
#include "partition/kernel_compare.h"

namespace {

// 64 MiB: primary 1 at 2048 for 4096, an extended partition in slot 2 at
// 8192 for 65536 with one logical partition of 8192 sectors.
void MbrDisk(MemoryDisk& disk)
{
    disk.SetLength(64 << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096, .absoluteStart = 2048});
    const std::uint8_t types[] = {0x83};
    const std::uint32_t sizes[] = {8192};
    WriteLogicalChain(disk, 1, kTypeExtendedLba, 8192, 65536, types, sizes, 1);
}

// The kernel's view of MbrDisk: the extended partition as a stub of 2.
const std::vector<KernelPartition> kMbrKernel = {{1, 2048, 4096}, {2, 8192, 2}, {5, 10240, 8192}};

std::vector<Finding> KernelFindings(MemoryDisk* disk, bool gptView = false)
{
    const std::unique_ptr<DiskSectorRW> owned(disk);
    EXPECT_TRUE(disk->OpenPhysicalDrive(0));
    const DriveView view = ReadDriveView(*disk, {.gpt = gptView}, 0);
    EXPECT_EQ(view.error, DriveError::None);
    return view.tables.kernel;
}

std::vector<FindingCode> Codes(const std::vector<Finding>& findings)
{
    std::vector<FindingCode> codes;
    for (const Finding& f : findings)
        codes.push_back(f.code);
    return codes;
}

TEST(KernelView, TheMbrTablePartitionByPartition)
{
    using enum FindingCode;
    struct Case {
        const char* what;
        std::vector<KernelPartition> kernel;
        std::vector<FindingCode> codes;
    } cases[] = {
        {"the same", kMbrKernel, {}},
        {"an extended partition of any stub size", {{1, 2048, 4096}, {2, 8192, 1}, {5, 10240, 8192}}, {}},
        {"a partition the kernel still has at its old size", {{1, 2048, 2048}, {2, 8192, 2}, {5, 10240, 8192}},
         {KernelDiffers}},
        {"an extended partition moved", {{1, 2048, 4096}, {2, 4096, 2}, {5, 10240, 8192}}, {KernelDiffers}},
        {"a logical partition the kernel has not taken", {{1, 2048, 4096}, {2, 8192, 2}}, {KernelMissing}},
        {"a partition added by hand", {{1, 2048, 4096}, {2, 8192, 2}, {5, 10240, 8192}, {3, 90000, 100}},
         {KernelExtra}},
    };
    for (const Case& c : cases) {
        auto* disk = new MemoryDisk;
        MbrDisk(*disk);
        disk->kernelPartitions = c.kernel;
        EXPECT_EQ(Codes(KernelFindings(disk)), c.codes) << c.what;
    }
}

TEST(KernelView, TextsGiveBothRangesAndWhatToDo)
{
    auto* disk = new MemoryDisk;
    MbrDisk(*disk);
    disk->kernelPartitions = std::vector<KernelPartition>{{1, 2048, 2048}, {2, 8192, 2}, {7, 100000, 2048}};
    const std::vector<Finding> found = KernelFindings(disk);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].text, "partition 1 is sectors 2048..6143 in the table on the disk, but sectors 2048..4095 to "
                             "the kernel; the kernel still uses the old table: run partprobe, or reboot");
    EXPECT_EQ(found[0].partition, std::optional<std::size_t>{0});
    EXPECT_EQ(found[1].text, "partition 5 (sectors 10240..18431) is in the table on the disk, but the kernel does "
                             "not use it; the kernel still uses the old table: run partprobe, or reboot");
    EXPECT_EQ(found[1].partition, std::optional<std::size_t>{1});
    EXPECT_EQ(found[2].text, "the kernel uses partition 7 (sectors 100000..102047), which the table on the disk "
                             "does not have; the kernel still uses the old table: run partprobe, or reboot");
    for (const Finding& f : found)
        EXPECT_EQ(f.severity, FindingSeverity::Warning);
}

// The kernel reads the GPT of a disk that has a valid one, in whichever
// view the drive is shown; sizes count 512-byte units on any disk, and the
// texts count the disk's own sectors.
TEST(KernelView, TheGptIsTheKernelsTableInEitherView)
{
    for (std::uint32_t unit : {512u, 4096u}) {
        GptImageLayout layout;
        layout.sectorSize = unit;
        layout.diskSectors = 16384;
        GuidBytes linuxData{};
        ASSERT_TRUE(ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &linuxData));
        layout.entries = {{.slot = 2, .typeGuid = linuxData, .firstLba = 256, .lastLba = 8191, .name = {}}};
        const std::uint64_t k = unit / 512;
        for (bool gptView : {false, true}) {
            auto* same = new MemoryDisk;
            WriteGptImage(MakeGptImage(layout), *same);
            same->kernelPartitions = std::vector<KernelPartition>{{3, 256 * k, 7936 * k}};
            EXPECT_TRUE(KernelFindings(same, gptView).empty()) << unit << " " << gptView;

            auto* stale = new MemoryDisk;
            WriteGptImage(MakeGptImage(layout), *stale);
            stale->kernelPartitions = std::vector<KernelPartition>{{1, 256 * k, 7936 * k}};
            const std::vector<Finding> found = KernelFindings(stale, gptView);
            EXPECT_EQ(Codes(found), (std::vector<FindingCode>{FindingCode::KernelMissing, FindingCode::KernelExtra}))
                << unit << " " << gptView;
            for (const Finding& f : found)
                EXPECT_NE(f.text.find("(sectors 256..8191)"), std::string::npos) << f.text;
        }
    }
}

// A GPT that the disk could not give (both arrays unreadable) is no table
// to hold the kernel to: nothing is compared, in either view, rather than
// every partition the kernel uses called extra.
TEST(KernelView, AGptThatCouldNotBeReadIsNotComparedWith)
{
    GptImageLayout layout;
    layout.diskSectors = 16384;
    GuidBytes linuxData{};
    ASSERT_TRUE(ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &linuxData));
    layout.entries = {{.slot = 2, .typeGuid = linuxData, .firstLba = 256, .lastLba = 8191, .name = {}}};
    for (bool gptView : {false, true}) {
        auto* disk = new MemoryDisk;
        WriteGptImage(MakeGptImage(layout), *disk);
        disk->readErrors = {{2, EIO}, {16384 - 33, EIO}};
        disk->kernelPartitions = std::vector<KernelPartition>{{3, 256, 7936}};
        EXPECT_TRUE(KernelFindings(disk, gptView).empty()) << gptView;
    }
}

// An 0xEE entry with no valid GPT behind it gives the kernel no partitions;
// an image file gives no view at all, so nothing is compared.
TEST(KernelView, NoValidGptMeansNoPartitionsAndNoViewMeansNoFindings)
{
    auto* broken = new MemoryDisk;
    broken->SetLength(8 << 20);
    WriteEntry(broken->At(0), 0, {.type = 0xEE, .relativeSectors = 1, .sectorCount = 16383, .absoluteStart = 1});
    WriteSignature(broken->At(0));
    broken->kernelPartitions = std::vector<KernelPartition>{};
    EXPECT_TRUE(KernelFindings(broken).empty());

    auto* image = new MemoryDisk;
    MbrDisk(*image);
    EXPECT_TRUE(KernelFindings(image).empty());
}

TEST(KernelView, TheComparisonOnItsOwn)
{
    // A container's size is never compared; a number given twice keeps its
    // first partition.
    const std::vector<TablePartition> table = {{.number = 2, .start = 100, .size = 1000, .container = true, .shown = {}},
                                               {.number = 5, .start = 163, .size = 10, .shown = {}}};
    EXPECT_TRUE(CompareWithKernel(table, {{2, 100, 2}, {5, 163, 10}, {5, 999, 1}}).empty());
    EXPECT_EQ(Codes(CompareWithKernel(table, {{2, 101, 1000}, {5, 163, 10}})),
              std::vector<FindingCode>{FindingCode::KernelDiffers});
    EXPECT_EQ(Codes(CompareWithKernel({}, {{1, 2048, 8}})), std::vector<FindingCode>{FindingCode::KernelExtra});
    // On a disk of 4096-byte sectors the texts count its sectors, or say
    // that they count 512-byte units where a range falls off them.
    const struct {
        KernelPartition kernel;
        const char* range;
    } units[] = {{{1, 2048, 8}, "(sectors 256..256)"}, {{1, 2049, 8}, "(512-byte units 2049..2056)"}};
    for (const auto& u : units) {
        const std::vector<Finding> found = CompareWithKernel({}, {u.kernel}, 4096);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].text.find(u.range), std::string::npos) << found[0].text;
    }
    const std::vector<Finding> moved = CompareWithKernel(table, {{2, 104, 2}, {5, 163, 10}}, 4096);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].text.find("from 512-byte unit 100 in the table on the disk, but from sector 13"),
              std::string::npos)
        << moved[0].text;
}

}  // namespace
