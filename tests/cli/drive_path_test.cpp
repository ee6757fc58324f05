// The drive path shared by the window and slicewatcher-list: its steps, its
// errors and the texts it builds.
#include <gtest/gtest.h>

#include "app/drive_path.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "partition/demo_disk.h"
#include "partition/table_image.h"

namespace {

// Checks the texts built for a drive and the steps of reading one. The text tests write an MBR
// entry into a zeroed sector and decode it again, so the LBA and CHS values come from the real
// decoder; only parentSlot is set by hand. The drive tests fill the shared DriveMap, pass
// RepresentDrive an index into it, and empty it again at the end so that no later test sees their
// drives.
PartitionInfo Record(std::uint8_t type, std::uint32_t relative, std::uint32_t count, int parentSlot,
                     bool active)
{
    Sector s{};
    WriteEntry(s, 0, {.type = type, .relativeSectors = relative, .sectorCount = count, .active = active,
                      .absoluteStart = relative});
    PartitionInfo rec = DecodeEntry(EntryAt(s.data(), 0));
    rec.parentSlot = parentSlot;
    return rec;
}

// Sizes are cut down to whole units of 2^20 and 2^30 bytes: one byte short of 1 GiB reads as 1023
// MB and 0 GB.
TEST(DrivePath, CaptionTruncatesMegabytesAndGigabytes)
{
    EXPECT_EQ(FormatCaption("Physical Disk 0", 536870912000ull),
              "Slicewatch 1.0.0: \"Physical Disk 0\" [512000 MB/500 GB]");
    EXPECT_EQ(FormatCaption("Physical Disk 10", (1ull << 30) - 1),
              "Slicewatch 1.0.0: \"Physical Disk 10\" [1023 MB/0 GB]");
    EXPECT_EQ(DriveEntryText(7), "Physical Disk 7");
}

// LBA_END is one past the last sector (2048 + 2048 = 4096), while CHS_END names the last sector
// itself: 4095 = 65 * 63, which is head 65, sector 1, as sectors count from 1.
TEST(DrivePath, DetailsOfAPrimaryNtfsPartition)
{
    EXPECT_EQ(FormatDetails(Record(0x07, 2048, 2048, 0, false)),
              "CHS_START(0, 32, 33) / CHS_END(0, 65, 1)\r\n"
              "LBA_START: 2048 / LBA_END: 4096\r\n"
              "System Name: Installable File System (NTFS, HPFS) [07]\r\n"
              "Sectors Before: 2048\r\n"
              "Number of Sectors: 2048\r\n"
              "Size: 1 MB\r\n"
              "Partition is: Primary / Is Active: No");
}

TEST(DrivePath, DetailsOfAHugeLogicalPartitionAsUnsignedNumbers)
{
    std::string text = FormatDetails(Record(0xA5, 4000000000u, 3000000000u, 2, true), "\n");
    // The end, 4000000000 + 3000000000, exceeds 32 bits, so the sum has to be made in 64.
    EXPECT_NE(text.find("LBA_START: 4000000000 / LBA_END: 7000000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("System Name: FreeBSD [A5]\n"), std::string::npos);
    EXPECT_NE(text.find("Sectors Before: 4000000000\n"), std::string::npos);
    EXPECT_NE(text.find("Number of Sectors: 3000000000\nSize: 1464843 MB\n"), std::string::npos);
    EXPECT_NE(text.find("Partition is: Extended / Is Active: Yes"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(DrivePath, EachStepReportsItsOwnError)
{
    MemoryDisk image(1 << 20);
    WriteSignature(image.At(0));
    WriteEntry(image.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 10,
                                .absoluteStart = 2048});
    MemoryDisk blank(1 << 20);  // no signature
    DriveEntry good, unsigned_;
    ASSERT_TRUE(PublishMemoryDisk(image, "good", &good));
    ASSERT_TRUE(PublishMemoryDisk(blank, "blank", &unsigned_));
    // The order matters: the calls below pick each drive by its position here.
    DriveMap::Get().SetEntries({good, unsigned_, {"missing", "/nonexistent/disk.img"}});

    DriveReport ok = RepresentDrive(0, false);
    EXPECT_EQ(ok.error, DriveError::None);
    EXPECT_EQ(ok.bytes, 1u << 20);
    ASSERT_EQ(ok.partitions.size(), 1u);
    EXPECT_EQ(ok.partitions[0].lbaEnd, 2058u);

    DriveReport table = RepresentDrive(1, false);
    EXPECT_EQ(table.error, DriveError::Table);
    // The length is already known when the table fails, so a caller can still show the size.
    EXPECT_TRUE(table.haveBytes);
    EXPECT_STREQ(DriveErrorMessage(table.error), "Could not read partition table of this physical disk!");

    DriveReport open = RepresentDrive(2, false);
    EXPECT_EQ(open.error, DriveError::Open);
    EXPECT_FALSE(open.haveBytes);
    EXPECT_EQ(open.osError, ENOENT);
    EXPECT_STREQ(DriveErrorMessage(open.error), "Could not open physical disk for IO!");

    // From here every opened backend is this one, whose length query fails, whatever path entry 0
    // holds.
    SetBackendFactoryForTesting([] {
        auto disk = std::make_unique<MemoryDisk>(1 << 20);
        disk->failLength = true;
        return disk;
    });
    std::uint64_t bytes = 0;
    EXPECT_EQ(QueryDriveLength(0, &bytes), DriveError::Capacity);
    SetBackendFactoryForTesting(nullptr);
    EXPECT_STREQ(DriveErrorMessage(DriveError::Capacity), "Cannot determine the disk's capacity");
    DriveMap::Get().SetEntries({});
}

TEST(DrivePath, TheSampleDiskHasPrimariesLogicalsAndFreeSpace)
{
    ASSERT_TRUE(InstallDemoDrive());
    DriveReport report = RepresentDrive(0, false);
    ASSERT_EQ(report.error, DriveError::None);
    EXPECT_EQ(DriveMap::Get().Find(0)->path, "(demo)");
    int primaries = 0, logicals = 0;
    std::uint64_t lastEnd = 0;
    // This relies on the partitions coming in ascending order; as lbaEnd is exclusive, a neighbour
    // starting right at lastEnd passes.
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

}  // namespace
