// The in-memory disk in each sector size: where its sectors lie when read
// and when written out as an image file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "disk/memory_disk.h"
#include "support/image_file.h"
#include "support/temp_path.h"

namespace {

// Checks the in-memory disk that stands in for a real drive: sectors are filled through At, then
// read back through ReadSector or saved with WriteImageFile. Tests that depend on the layout run
// once for each of these sizes, since a sector's place in bytes is its number times the size.
// Reads need OpenPhysicalDrive first, while At works on a closed disk.
constexpr std::uint32_t kUnits[] = {512, 1024, 2048, 4096};

TEST(MemoryDisk, ReadsAtSectorTimesItsSectorSize)
{
    for (std::uint32_t unit : kUnits) {
        MemoryDisk disk(10ull * unit, unit);
        EXPECT_EQ(disk.GetSectorSize(), unit);
        Sector& s = disk.At(3);
        ASSERT_EQ(s.size(), unit);
        s[0] = 0xA1;
        s[unit - 1] = 0xB2;
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        // The 0xEE filling shows that the read itself writes zeros for a sector nobody touched.
        std::vector<std::uint8_t> buf(2 * unit, 0xEE);
        // Reads sectors 2 and 3, so sector 3 begins at buf[unit] and its last byte is buf[2 * unit
        // - 1].
        ASSERT_TRUE(disk.ReadSector(2, buf.data(), 2 * unit)) << unit;
        EXPECT_EQ(buf[0], 0) << "sector 2 was never written";
        EXPECT_EQ(buf[unit], 0xA1) << unit;
        EXPECT_EQ(buf[2 * unit - 1], 0xB2) << unit;
        EXPECT_TRUE(disk.ReadSector(9, buf.data(), unit));
        EXPECT_FALSE(disk.ReadSector(10, buf.data(), unit)) << "past the end";
        EXPECT_FALSE(disk.ReadSector(9, buf.data(), 2 * unit)) << "runs past the end";
        DISK_GEOMETRY g{};
        ASSERT_TRUE(disk.GetGeometry(&g));
        EXPECT_EQ(g.BytesPerSector, unit);
    }
}

TEST(MemoryDisk, ReadsFailWithTheErrorOfTheirFirstBadSector)
{
    MemoryDisk disk(16 * 512);
    disk.readErrors = {{5, EIO}, {7, ENXIO}};
    std::vector<std::uint8_t> buf(4 * 512);
    EXPECT_FALSE(disk.ReadSector(0, buf.data(), 512));
    EXPECT_EQ(disk.LastReadError(), EBADF) << "not open";
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));
    // Sectors run from 0 to 15. A read of 4 from sector 2 reaches the bad sector 5, while 4 from
    // sector 1 stop just before it; 3 from sector 14 would need sector 16.
    struct Case {
        std::uint64_t sector;
        std::uint32_t sectors;
        bool ok;
        int error;
    } cases[] = {
        {4, 1, true, 0},  {5, 1, false, EIO},   {2, 4, false, EIO}, {6, 2, false, ENXIO},
        {1, 4, true, 0},  {16, 1, false, kReadEndedEarly}, {14, 3, false, kReadEndedEarly},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disk.ReadSector(c.sector, buf.data(), c.sectors * 512), c.ok) << c.sector;
        if (!c.ok) {
            EXPECT_EQ(disk.LastReadError(), c.error) << c.sector;
        }
    }
}

TEST(MemoryDisk, ChangingTheSectorSizeKeepsWhatWasWritten)
{
    MemoryDisk disk(1 << 20);
    disk.At(1)[511] = 0x55;
    // Contents stay with their sector number, not their byte offset: the marked byte is now at
    // 4096 + 511 = 4607 of the disk.
    disk.SetSectorSize(4096);
    EXPECT_EQ(disk.At(1).size(), 4096u);
    EXPECT_EQ(disk.At(1)[511], 0x55);
    disk.SetSectorSize(1000);
    EXPECT_EQ(disk.SectorSize(), 4096u) << "no disk has 1000-byte sectors";
    // With no earlier size to keep, the constructor falls back to 512.
    EXPECT_EQ(MemoryDisk(0, 3000).SectorSize(), 512u);
}

TEST(MemoryDisk, SavedImageHoldsEachSectorAtSectorTimesItsSize)
{
    TempDir dir;
    for (std::uint32_t unit : kUnits) {
        // The length cuts the last sector short: only its first 100 bytes
        // belong to the image.
        MemoryDisk disk(5ull * unit + 100, unit);
        disk.At(0)[0] = 1;
        disk.At(2)[unit - 1] = 2;
        disk.At(5)[99] = 3;
        disk.At(5)[100] = 4;
        disk.At(9)[0] = 5;  // beyond the length: not written
        std::string path = dir.File("disk-" + std::to_string(unit) + ".img");
        ASSERT_TRUE(WriteImageFile(disk, path));
        FileState state;
        ASSERT_TRUE(ReadFileState(path, &state));
        ASSERT_EQ(state.bytes.size(), 5ull * unit + 100) << unit;
        std::string expected(5ull * unit + 100, '\0');
        expected[0] = 1;
        // The last byte of sector 2: 2 * unit + unit - 1, or 1535 for 512-byte sectors.
        expected[3ull * unit - 1] = 2;
        expected[5ull * unit + 99] = 3;
        EXPECT_TRUE(state.bytes == expected) << unit;
    }
}

}  // namespace
