// Reading a drive as the window and slicewatcher-list do: its steps and the
// error each one reports.
#include <gtest/gtest.h>

#include "app/drive_report.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "partition/demo_disk.h"
#include "partition/table_image.h"

namespace {

// Runs a drive through opening, length and table reading, and checks that a failure at one step is
// reported as that step's error with the results of the earlier steps kept. Drives are published
// from memory images and found by their index in the shared DriveMap, which each test empties when
// done. The length failure needs a replaced backend factory, which must be reset before another
// test opens a drive.
TEST(DriveReport, EachStepReportsItsOwnError)
{
    MemoryDisk image(1 << 20);
    WriteSignature(image.At(0));
    WriteEntry(image.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 10,
                                .absoluteStart = 2048});
    MemoryDisk blank(1 << 20);  // no signature
    DriveEntry good, unsigned_;
    ASSERT_TRUE(PublishMemoryDisk(image, "good", &good));
    ASSERT_TRUE(PublishMemoryDisk(blank, "blank", &unsigned_));
    DriveMap::Get().SetEntries({good, unsigned_, {"missing", "/nonexistent/disk.img"}});

    DriveReport ok = RepresentDrive(0, {});
    EXPECT_EQ(ok.error, DriveError::None);
    EXPECT_EQ(ok.bytes, 1u << 20);
    ASSERT_EQ(ok.partitions.size(), 1u);
    // The end is exclusive: 2048 + 10 sectors.
    EXPECT_EQ(ok.partitions[0].lbaEnd, 2058u);

    DriveReport table = RepresentDrive(1, {});
    EXPECT_EQ(table.error, DriveError::Table);
    EXPECT_TRUE(table.haveBytes);
    EXPECT_STREQ(DriveErrorMessage(table.error), "Could not read partition table of this physical disk!");

    DriveReport open = RepresentDrive(2, {});
    EXPECT_EQ(open.error, DriveError::Open);
    // Nothing was opened, so there is no length, and osError carries the system's reason.
    EXPECT_FALSE(open.haveBytes);
    EXPECT_EQ(open.osError, ENOENT);
    EXPECT_STREQ(DriveErrorMessage(open.error), "Could not open physical disk for IO!");

    SetBackendFactoryForTesting([] {
        auto disk = std::make_unique<MemoryDisk>(1 << 20);
        disk->failLength = true;
        return disk;
    });
    DriveSize size;
    // EXPECT rather than ASSERT lets the factory reset below run even when this check fails.
    EXPECT_EQ(QueryDriveLength(0, &size), DriveError::Capacity);
    SetBackendFactoryForTesting(nullptr);
    EXPECT_STREQ(DriveErrorMessage(DriveError::Capacity), "Cannot determine the disk's capacity");
    DriveMap::Get().SetEntries({});
}

TEST(DriveReport, TheSampleDiskHasPrimariesLogicalsAndFreeSpace)
{
    ASSERT_TRUE(InstallDemoDrive());
    DriveReport report = RepresentDrive(0, {});
    ASSERT_EQ(report.error, DriveError::None);
    EXPECT_EQ(DriveMap::Get().Find(0)->path, "(demo)");
    int primaries = 0, logicals = 0;
    std::uint64_t lastEnd = 0;
    // A parentSlot of 0 counts as primary, any other value as logical.
    for (const PartitionInfo& rec : report.partitions) {
        (rec.parentSlot == 0 ? primaries : logicals)++;
        EXPECT_GE(rec.lbaStart, lastEnd) << "partitions do not overlap";
        lastEnd = rec.lbaEnd;
    }
    EXPECT_GE(primaries, 2);
    EXPECT_GE(logicals, 3);
    // Both sides are in 512-byte sectors; the strict comparison demands at least one unused sector
    // after the last partition.
    EXPECT_LT(lastEnd, report.bytes / 512) << "free space at the end";
    DriveMap::Get().SetEntries({});
}

}  // namespace
