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
        const std::vector<Finding> found = CompareWithKernel({}, {u.kernel}, {}, KernelTableFacts{.sectorBytes = 4096});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].text.find(u.range), std::string::npos) << found[0].text;
    }
    const std::vector<Finding> moved = CompareWithKernel(table, {{2, 104, 2}, {5, 163, 10}}, {}, KernelTableFacts{.sectorBytes = 4096});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].text.find("from 512-byte unit 100 in the table on the disk, but from sector 13"),
              std::string::npos)
        << moved[0].text;
}

// The kernel's own rules against the same disk: a device that reads no
// tables, the partition limit, the partitions it adds from a BSD label, a
// partition in use, one the disk cannot hold; each case says which
// findings stand and which fix goes with the first.
TEST(KernelView, TheKernelsOwnRules)
{
    using enum FindingCode;
    KernelRules noScanLoop;
    noScanLoop.scansTables = false;
    noScanLoop.loopBackingFile = "/images/disk.img";
    KernelRules limitOfFive;
    limitOfFive.partitionLimit = 5;
    const KernelRules plain;
    KernelRules oneMinor;
    oneMinor.scansTables = false;
    oneMinor.partitionLimit = 1;
    struct Case {
        const char* what;
        std::uint8_t firstType;
        std::vector<KernelPartition> kernel;
        KernelRules rules;
        std::vector<FindingCode> codes;
        std::vector<std::string> fix;
    } cases[] = {
        {"a loop device that reads no tables", 0x83, {}, noScanLoop, {KernelNoScan},
         {"partx", "-a", kFixDevicePath}},
        {"a device of one minor", 0x83, {}, oneMinor, {KernelNoScan}, {}},
        {"partitions registered by hand there are compared", 0x83, {{1, 2048, 4096}, {2, 8192, 2}}, noScanLoop,
         {KernelMissing}, {"partx", "-u", kFixDevicePath}},
        {"all of them registered", 0x83, kMbrKernel, noScanLoop, {}, {}},
        {"a logical partition past the limit", 0x83, {{1, 2048, 4096}, {2, 8192, 2}}, limitOfFive,
         {KernelPartitionLimit}, {}},
        {"partitions from the label in a FreeBSD slice", 0xA5,
         {{1, 2048, 4096}, {2, 8192, 2}, {5, 10240, 8192}, {6, 2048, 1024}, {7, 3072, 3072}}, plain,
         {KernelLabelPartitions}, {}},
        {"the same in a Linux partition", 0x83,
         {{1, 2048, 4096}, {2, 8192, 2}, {5, 10240, 8192}, {6, 2048, 1024}}, plain, {KernelExtra},
         {"partx", "-u", kFixDevicePath}},
        {"a partition in use at its old size", 0x83,
         {{1, 2048, 2048, 8, 1, "mounted on /boot"}, {2, 8192, 2}, {5, 10240, 8192}}, plain, {KernelDiffers}, {}},
        {"the same not in use", 0x83, {{1, 2048, 2048}, {2, 8192, 2}, {5, 10240, 8192}}, plain, {KernelDiffers},
         {"partx", "-u", kFixDevicePath}},
    };
    for (const Case& c : cases) {
        auto* disk = new MemoryDisk;
        MbrDisk(*disk);
        MutableEntryAt(disk->At(0), 0).type = c.firstType;
        disk->kernelPartitions = c.kernel;
        disk->kernelRules = c.rules;
        const std::vector<Finding> found = KernelFindings(disk);
        EXPECT_EQ(Codes(found), c.codes) << c.what;
        if (!found.empty()) {
            EXPECT_EQ(found[0].fix, c.fix) << c.what;
        }
    }
}

TEST(KernelView, TextsNameTheRuleAndTheRemedy)
{
    auto* inUse = new MemoryDisk;
    MbrDisk(*inUse);
    inUse->kernelPartitions = std::vector<KernelPartition>{{1, 2048, 2048, 8, 1, "swap"}, {2, 8192, 2}, {5, 10240, 8192}};
    EXPECT_EQ(KernelFindings(inUse).at(0).text,
              "partition 1 is sectors 2048..6143 in the table on the disk, but sectors 2048..4095 to the kernel; "
              "partition 1 is in use (swap), and the kernel cannot update it while it is: stop using it, then run "
              "partprobe, or reboot");

    auto* noScan = new MemoryDisk;
    MbrDisk(*noScan);
    noScan->kernelPartitions = std::vector<KernelPartition>{};
    noScan->kernelRules.scansTables = false;
    const std::vector<Finding> notScanned = KernelFindings(noScan);
    ASSERT_EQ(notScanned.size(), 1u);
    EXPECT_EQ(notScanned[0].text, "the kernel does not read partition tables on this device: attach it with losetup -P");
    EXPECT_EQ(notScanned[0].severity, FindingSeverity::Note);

    auto* limited = new MemoryDisk;
    MbrDisk(*limited);
    limited->kernelPartitions = std::vector<KernelPartition>{{1, 2048, 4096}, {2, 8192, 2}};
    limited->kernelRules.partitionLimit = 5;
    EXPECT_EQ(KernelFindings(limited).at(0).text,
              "the kernel numbers partitions up to 4 on this device and does not use the table's 1 partition from 5");

    auto* bsd = new MemoryDisk;
    MbrDisk(*bsd);
    MutableEntryAt(bsd->At(0), 0).type = 0xA6;
    bsd->kernelPartitions = std::vector<KernelPartition>{{1, 2048, 4096}, {2, 8192, 2}, {5, 10240, 8192},
                                                         {6, 2048, 1024}, {7, 3072, 3072}};
    EXPECT_EQ(KernelFindings(bsd).at(0).text,
              "the kernel adds partitions 6..7 from the label inside partition 1, after the table's own");
}

// A partition that starts past the disk's end is past-end alone; one that
// ends past it the kernel cuts at the end, and that is no difference.
TEST(KernelView, ATableThatCannotFitTheDiskIsNotToldAgain)
{
    auto* disk = new MemoryDisk;
    disk->SetLength(8 << 20);  // 16384 sectors
    WriteEntry(disk->At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 20000, .absoluteStart = 2048});
    WriteEntry(disk->At(0), 1, {.type = 0x83, .relativeSectors = 30000, .sectorCount = 100, .absoluteStart = 30000});
    WriteSignature(disk->At(0));
    disk->kernelPartitions = std::vector<KernelPartition>{{1, 2048, 16384 - 2048}};
    EXPECT_TRUE(KernelFindings(disk).empty());
}

// Linux reads the EBR chain by rules of its own: every data entry of an
// EBR counts, and after as many EBRs in a row without a partition as its
// partition limit it reads no further.
MemoryDisk* LongChainDisk()
{
    auto* disk = new MemoryDisk;
    disk->SetLength(64 << 20);
    WriteEntry(disk->At(0), 1, {.type = kTypeExtendedLba, .relativeSectors = 8192, .sectorCount = 65536,
                                .absoluteStart = 8192});
    WriteSignature(disk->At(0));
    // Ten EBRs in a row, the first and the last with a partition.
    for (std::uint32_t k = 0; k < 10; ++k) {
        const std::uint64_t at = 8192 + 2048 * k;
        EntryFields logical{};
        if (k == 0 || k == 9)
            logical = {.type = 0x83, .relativeSectors = 1024, .sectorCount = 512, .absoluteStart = at + 1024};
        EntryFields link{};
        if (k < 9)
            link = {.type = kTypeExtended, .relativeSectors = 2048 * (k + 1), .sectorCount = 2048,
                    .absoluteStart = at + 2048};
        WriteEbr(*disk, at, k == 0 || k == 9 ? logical : link, k == 0 || k == 9 ? link : EntryFields{});
    }
    return disk;
}

TEST(KernelView, TheKernelsReadingOfTheEbrChain)
{
    auto* disk = LongChainDisk();
    disk->kernelPartitions = std::vector<KernelPartition>{{2, 8192, 2}, {5, 9216, 512}};
    disk->kernelRules.partitionLimit = 8;
    const std::vector<Finding> found = KernelFindings(disk);
    EXPECT_EQ(Codes(found), std::vector<FindingCode>{FindingCode::KernelEbrRules});
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found[0].text.find("logical partition 6 is beyond what the kernel reads"), std::string::npos)
        << found[0].text;
    // With room for them all the kernel reads the last one too.
    auto* roomy = LongChainDisk();
    roomy->kernelPartitions = std::vector<KernelPartition>{{2, 8192, 2}, {5, 9216, 512}, {6, 27648, 512}};
    EXPECT_TRUE(KernelFindings(roomy).empty());
}

// The kernel counts 512-byte units; the texts count the disk's own sectors.
TEST(KernelView, TextsCountTheDisksOwnSectors)
{
    const std::vector<TablePartition> table = {{.number = 1, .start = 2048, .size = 8192, .shown = {}}};
    const std::vector<Finding> found = CompareWithKernel(table, {{1, 2048, 4096}}, {}, {.sectorBytes = 4096});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text.substr(0, 75),
              "partition 1 is sectors 256..1279 in the table on the disk, but sectors 256.");
    const std::vector<Finding> odd = CompareWithKernel(table, {{1, 2049, 4096}}, {}, {.sectorBytes = 4096});
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_NE(odd[0].text.find("but 512-byte units 2049..6144 to the kernel"), std::string::npos) << odd[0].text;
}

TEST(FixCommand, QuotedForAShell)
{
    const std::vector<std::string> fix = {"sgdisk", "-e", kFixDevicePath};
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
#ifdef _WIN32
        {"\\\\.\\PhysicalDrive1", "sgdisk -e \\\\.\\PhysicalDrive1"},
        {"C:\\images\\my disk.img", "sgdisk -e \"C:\\images\\my disk.img\""},
        {"", "sgdisk -e \"\""},
#else
        {"/dev/sdb", "sgdisk -e /dev/sdb"},
        {"/images/my disk.img", "sgdisk -e '/images/my disk.img'"},
        {"/images/it's $HOME;rm", "sgdisk -e '/images/it'\\''s $HOME;rm'"},
        {"/images/a\nb'\\", "sgdisk -e $'/images/a\\x0ab\\x27\\x5c'"},
        {"", "sgdisk -e ''"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixCommandLine(fix, c.path), c.line) << c.path;
}

}  // namespace
