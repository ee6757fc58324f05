// Reading a drive as the window and slicewatcher-list do: its steps and the
// error each one reports.
#include <gtest/gtest.h>

#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "drive/drive_view.h"
#include "partition/image/demo_disk.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"
#include "support/missing_path.h"

namespace {

// Drives 0, 1 and 2 are the places in the list given to SetEntries: one that reads, one without a
// signature and one whose path does not exist. A fourth read fails at the length, which takes a
// special backend.
TEST(DriveReport, EachStepReportsItsOwnError)
{
    MemoryDisk image(1 << 20);
    WriteSignature(image.At(0));
    // With 512-byte sectors a 1 MiB image ends at sector 2047, so this partition starts just past
    // the disk. The read still succeeds and lists it: a record's place is no reason for a
    // DriveError here.
    WriteEntry(image.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 10,
                                .absoluteStart = 2048});
    MemoryDisk blank(1 << 20);  // no signature
    DriveEntry good, unsigned_;
    ASSERT_TRUE(PublishMemoryDisk(image, "good", &good));
    ASSERT_TRUE(PublishMemoryDisk(blank, "blank", &unsigned_));
    DriveMap::Get().SetEntries({good, unsigned_, {"missing", "/nonexistent/disk.img"}});

    DriveView ok = ReadDriveView(0, {});
    EXPECT_EQ(ok.error, DriveError::None);
    EXPECT_EQ(ok.bytes, 1u << 20);
    ASSERT_EQ(ok.partitions.size(), 1u);
    // lbaEnd is the first sector after the partition: 2048 + 10 = 2058.
    EXPECT_EQ(ok.partitions[0].lbaEnd, 2058u);

    // The table is read after the length, so this failure still leaves a valid size behind, while
    // a failed open or a failed length query leaves none.
    DriveView table = ReadDriveView(1, {});
    EXPECT_EQ(table.error, DriveError::Table);
    EXPECT_TRUE(table.haveBytes);
    EXPECT_STREQ(DriveErrorMessage(table.error), "Could not read partition table of this physical disk!");

    DriveView open = ReadDriveView(2, {});
    EXPECT_EQ(open.error, DriveError::Open);
    EXPECT_FALSE(open.haveBytes);
    // The folder is missing as well as the file, and systems can report that with a different code
    // than a missing file, so the expected value comes from the helper.
    EXPECT_EQ(open.osError, missing_path::FolderError());
    EXPECT_STREQ(DriveErrorMessage(open.error), "Could not open physical disk for IO!");

    // Drive 0 was readable above; the factory now puts a disk in its place that opens but fails
    // its length query. That isolates the step between opening and reading the table.
    SetBackendFactoryForTesting([] {
        auto disk = std::make_unique<MemoryDisk>(1 << 20);
        disk->failLength = true;
        return disk;
    });
    const DriveView length = ReadDriveView(0, {});
    EXPECT_EQ(length.error, DriveError::Capacity);
    EXPECT_FALSE(length.haveBytes);
    // The factory and the drive map outlive this test, so both are put back, or the next test
    // would read this failing disk.
    SetBackendFactoryForTesting(nullptr);
    EXPECT_STREQ(DriveErrorMessage(DriveError::Capacity), "Cannot determine the disk's capacity");
    DriveMap::Get().SetEntries({});
}

TEST(DriveReport, TheSampleDiskHasPrimariesLogicalsAndFreeSpace)
{
    ASSERT_TRUE(InstallDemoDrive());
    DriveView report = ReadDriveView(0, {});
    ASSERT_EQ(report.error, DriveError::None);
    EXPECT_EQ(DriveMap::Get().Find(0)->path, "(demo)");
    int primaries = 0, logicals = 0;
    std::uint64_t lastEnd = 0;
    // A parentSlot of 0 marks a primary, any other value a logical. As lbaEnd is exclusive, a
    // partition may start exactly where the one before it ended; the check also needs the list to
    // come in disk order.
    for (const PartitionInfo& rec : report.partitions) {
        (rec.parentSlot == 0 ? primaries : logicals)++;
        EXPECT_GE(rec.lbaStart, lastEnd) << "partitions do not overlap";
        lastEnd = rec.lbaEnd;
    }
    EXPECT_GE(primaries, 2);
    EXPECT_GE(logicals, 3);
    EXPECT_LT(lastEnd, report.bytes / 512) << "free space at the end";
    DriveMap::Get().SetEntries({});
}

// A GPT disk of `sectors` sectors with a Linux partition in entry 1 and an
// EFI System partition in entry 3, laid out as sgdisk does.
GptImage TwoPartitionGpt(std::uint32_t sectorSize, std::uint64_t sectors)
{
    GptImageLayout layout;
    layout.sectorSize = sectorSize;
    layout.diskSectors = sectors;
    ParseGuid("8F3A2B1C-4D5E-4F60-9A7B-8C9D0E1F2A3B", &layout.diskGuid);
    GuidBytes linuxData{}, efi{};
    ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &linuxData);
    ParseGuid("C12A7328-F81F-11D2-BA4B-00A0C93EC93B", &efi);
    // Slots count from 0 but are read back as entries counted from 1, so slot 2 becomes entry 3.
    // Slot 1 stays empty to show that a partition keeps its entry number instead of being
    // renumbered by its place in the list. lastLba is inclusive: 256 to 511 is 256 sectors, and
    // the next partition starts at 512.
    layout.entries = {{.slot = 0, .typeGuid = linuxData, .firstLba = 256, .lastLba = 511, .name = u"root"},
                    {.slot = 2, .typeGuid = efi, .firstLba = 512, .lastLba = 767, .name = u"EFI"}};
    return MakeGptImage(layout);
}

// Offers the image as drive 0 through the holder's backend factory, so that
// every read of it is counted.
struct CountedDrive {
    explicit CountedDrive(const GptImage& image)
    {
        DriveMap::Get().SetEntries({{"counted", "counted"}});
        // The image is captured by value, so a temporary may be passed in, and each open gets a
        // fresh disk written from that copy. The captured this means that the CountedDrive must
        // stay where it is while the factory is installed.
        SetBackendFactoryForTesting([this, image] {
            struct Counting : MemoryDisk {
                std::uint64_t* total;
                explicit Counting(std::uint64_t* t) : total(t) {}
                // Reads are added to the total when the backend is destroyed, so the count is
                // complete once ReadDriveView has let go of its disk, not while one is still open.
                ~Counting() override { *total += readCalls; }
            };
            auto disk = std::make_unique<Counting>(&reads);
            WriteGptImage(image, *disk);
            return disk;
        });
    }
    ~CountedDrive()
    {
        // The factory holds a pointer to this object and must be gone before the object is.
        SetBackendFactoryForTesting(nullptr);
        DriveMap::Get().SetEntries({});
    }
    std::uint64_t reads = 0;
};

TEST(DriveReport, TheGptViewListsTheUsedEntriesInBothSectorSizes)
{
    // The sector numbers stay the same in both sizes and just the bytes change: 4096 sectors make
    // 2 MiB at 512 bytes and 16 MiB at 4096. A new CountedDrive in each round starts the read
    // count at 0 again.
    for (std::uint32_t unit : {512u, 4096u}) {
        CountedDrive drive(TwoPartitionGpt(unit, 4096));
        DriveView report = ReadDriveView(0, {.gpt = true});
        ASSERT_EQ(report.error, DriveError::None) << unit;
        EXPECT_EQ(report.sectorSize, unit);
        EXPECT_EQ(report.bytes, 4096ull * unit);
        ASSERT_EQ(report.tables.table, DriveTable::Gpt);
        EXPECT_TRUE(report.tables.protectiveMbr);
        const auto& parts = report.tables.gpt.partitions;
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].index, 1u);
        EXPECT_EQ(parts[0].name, "root");
        EXPECT_EQ(parts[1].index, 3u);
        EXPECT_EQ(parts[1].firstLba, 512u);
        EXPECT_TRUE(report.partitions.empty()) << "no MBR walk behind a valid GPT";
        // The MBR, the header, the array in one read, the backup header and
        // its array; the length query reads nothing.
        EXPECT_LE(drive.reads, 5u) << unit;
    }
}

TEST(DriveReport, WithoutTheGptViewAProtectiveMbrIsListedAsItIs)
{
    CountedDrive drive(TwoPartitionGpt(512, 4096));
    DriveView report = ReadDriveView(0, {});
    ASSERT_EQ(report.error, DriveError::None);
    EXPECT_EQ(report.tables.table, DriveTable::Mbr);
    // False here does not mean that the disk has no protective MBR: the same image gives true once
    // the GPT view is asked for. Without that option its 0xEE record is listed like any other
    // partition.
    EXPECT_FALSE(report.tables.protectiveMbr);
    ASSERT_EQ(report.partitions.size(), 1u);
    EXPECT_EQ(report.partitions[0].type, 0xEE);
}

TEST(DriveReport, AnInvalidGptLeavesTheMbrViewAndSaysWhy)
{
    // Both copies are damaged, so that neither header can stand in for the other.
    GptImage image = TwoPartitionGpt(512, 4096);
    image.primary[0] ^= 1;  // both signatures broken
    image.backup[0] ^= 1;
    CountedDrive drive(image);
    DriveView report = ReadDriveView(0, {.gpt = true});
    // A broken GPT is no drive error. The read falls back to the MBR, and protectiveMbr together
    // with the GPT's error text tells this disk from a plain MBR one.
    ASSERT_EQ(report.error, DriveError::None);
    EXPECT_EQ(report.tables.table, DriveTable::Mbr);
    EXPECT_TRUE(report.tables.protectiveMbr);
    EXPECT_FALSE(report.tables.gpt.error.empty());
    ASSERT_EQ(report.partitions.size(), 1u);
    EXPECT_EQ(report.partitions[0].type, 0xEE);
}

TEST(DriveReport, TheGptViewOfAnMbrDiskIsItsMbrView)
{
    ASSERT_TRUE(InstallDemoDrive());
    DriveView mbr = ReadDriveView(0, {});
    DriveView gpt = ReadDriveView(0, {.gpt = true});
    ASSERT_EQ(gpt.error, DriveError::None);
    EXPECT_EQ(gpt.tables.table, DriveTable::Mbr);
    EXPECT_FALSE(gpt.tables.protectiveMbr);
    // The sizes must match before the loop, which indexes both lists by the same k.
    ASSERT_EQ(gpt.partitions.size(), mbr.partitions.size());
    for (std::size_t k = 0; k < mbr.partitions.size(); ++k)
        EXPECT_EQ(gpt.partitions[k].lbaStart, mbr.partitions[k].lbaStart);
    DriveMap::Get().SetEntries({});
}

TEST(DriveReport, TheGptSampleDiskComesFirstWithTheMbrOneBehindIt)
{
    ASSERT_TRUE(InstallDemoDrives(true));
    ASSERT_EQ(DriveMap::Get().Count(), 2);
    DriveView gpt = ReadDriveView(0, {.gpt = true});
    ASSERT_EQ(gpt.tables.table, DriveTable::Gpt) << gpt.tables.gpt.error;
    EXPECT_TRUE(gpt.tables.gpt.warnings.empty());
    const auto& parts = gpt.tables.gpt.partitions;
    ASSERT_EQ(parts.size(), 5u);
    std::uint64_t lastEnd = 0;
    for (const GptPartition& part : parts) {
        EXPECT_TRUE(part.problems.empty());
        // lastLba is inclusive, so the next partition must start strictly after it, unlike the MBR
        // walk above, where an exclusive end allows equality.
        EXPECT_GT(part.firstLba, lastEnd);
        lastEnd = part.lastLba;
    }
    // More than 2048 sectors must stay free between the last partition and the last usable sector.
    EXPECT_LT(lastEnd + 2048, gpt.tables.gpt.lastUsable) << "free space at the end";
    DriveView mbr = ReadDriveView(1, {.gpt = true});
    EXPECT_EQ(mbr.tables.table, DriveTable::Mbr);
    EXPECT_EQ(DriveMap::Get().Find(1)->path, "(demo)");
    DriveMap::Get().SetEntries({});
}

}  // namespace
