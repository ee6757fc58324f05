// The holder's backend selection and forwarding.
#include <gtest/gtest.h>

#include <ios>
#include <string>

#include "disk/disk_sector_access.h"
#include "disk/disk_sector_win9x.h"
#include "disk/drive_map.h"
#include "disk/memory_disk.h"
#include "disk/platform_version.h"
#include "support/image_file.h"
#include "support/temp_path.h"

namespace {

// A one-drive map over an image file whose sector 3 carries a marker: a
// backend that reads raw disks opens it as drive 0, one that cannot does not.
class OneImageDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        MemoryDisk disk(8 * 512);
        disk.At(3)[0] = 0x5A;
        ASSERT_TRUE(WriteImageFile(disk, dir.File("disk.img")));
        ASSERT_TRUE(DriveMap::Get().SetPaths({dir.File("disk.img")}));
    }
    void TearDown() override { DriveMap::Get().SetEntries({}); }

    // Whether a holder over this backend opens drive 0 and reads the marker;
    // every other operation must then fail once it is closed again.
    static bool ReadsTheMarker(DiskSectorAccess& holder)
    {
        std::uint8_t buf[512] = {};
        if (!holder.OpenPhysicalDrive(0) || !holder.ReadSector(3, buf, 512))
            return false;
        holder.Close();
        return buf[0] == 0x5A;
    }

    TempDir dir;
};

TEST_F(OneImageDrive, TheTopBitOfTheVersionSelectsTheBackendThatReads)
{
    const struct {
        std::uint32_t version;
        bool ntFamily;
    } kCases[] = {
        {0, true},
        {0x0A280105, true},  // Windows 10's value
        {0x80000000, true},  // exactly the top bit alone still counts as NT
        {0x80000001, false},
        {0xC0000A04, false},  // Windows 98's value
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsNtFamily(c.version), c.ntFamily) << std::hex << c.version;
        DiskSectorAccess holder(MakeBackendFor(c.version));
        EXPECT_EQ(ReadsTheMarker(holder), c.ntFamily) << std::hex << c.version;
        if (!c.ntFamily) {
            // The 9x backend reads one fixed volume, never under the locks.
            auto* win9x = dynamic_cast<DiskSectorWin9x*>(&holder.Device());
            ASSERT_NE(win9x, nullptr) << std::hex << c.version;
            EXPECT_FALSE(win9x->lockVolume);
        }
    }
    EXPECT_TRUE(IsNtFamily(platform::GetVersion())) << "Linux and Wine answer as a supported platform";
    DiskSectorAccess platformHolder(MakePlatformBackend());
    EXPECT_TRUE(ReadsTheMarker(platformHolder)) << "the platform's own backend reads raw disks";
    DiskSectorAccess defaultHolder;
    EXPECT_TRUE(ReadsTheMarker(defaultHolder)) << "the running system selects a backend that reads";
}

TEST_F(OneImageDrive, TheWindows9xBackendDoesNothingAndStaysClosed)
{
    DiskSectorAccess holder(MakeBackendFor(0xC0000A04));
    auto& win9x = dynamic_cast<DiskSectorWin9x&>(holder.Device());
    DISK_GEOMETRY g{};
    std::uint64_t bytes = 0;
    std::uint8_t buf[512];
    EXPECT_FALSE(holder.OpenPhysicalDrive(0));
    EXPECT_FALSE(holder.GetGeometry(&g));
    EXPECT_FALSE(holder.GetLength(&bytes));
    EXPECT_FALSE(holder.ReadSector(0, buf, 512));
    // Closing what never opened, twice, leaves it closed and unable to read.
    holder.Close();
    holder.Close();
    EXPECT_FALSE(win9x.IsOpen());
    EXPECT_FALSE(holder.ReadSector(0, buf, 512));
}

TEST(DiskSectorAccess, ForwardsToItsBackendAndTheTestFactory)
{
    SetBackendFactoryForTesting([] {
        auto disk = std::make_unique<MemoryDisk>(8192);
        disk->At(3)[0] = 0x5A;
        return disk;
    });
    DiskSectorAccess holder;
    SetBackendFactoryForTesting(nullptr);
    ASSERT_TRUE(holder.OpenPhysicalDrive(7));
    std::uint64_t bytes = 0;
    ASSERT_TRUE(holder.GetLength(&bytes));
    EXPECT_EQ(bytes, 8192u);
    std::uint8_t buf[512] = {};
    ASSERT_TRUE(holder.ReadSector(3, buf, 512));
    EXPECT_EQ(buf[0], 0x5A);
    holder.Close();
    EXPECT_FALSE(holder.ReadSector(3, buf, 512));
}

// A holder opens drive numbers in the map it was given, not the program's:
// two holders over two maps read two disks under the same number.
TEST(DiskSectorAccess, OpensTheDrivesOfTheMapItIsGiven)
{
    TempDir dir;
    DriveMap maps[2];
    for (int k = 0; k < 2; ++k) {
        MemoryDisk disk(8 * 512);
        disk.At(3)[0] = static_cast<std::uint8_t>(0x30 + k);
        const std::string path = dir.File("disk" + std::to_string(k) + ".img");
        ASSERT_TRUE(WriteImageFile(disk, path));
        ASSERT_TRUE(maps[k].SetPaths({path}));
    }
    for (int k = 0; k < 2; ++k) {
        DiskSectorAccess holder(MakePlatformBackend(), maps[k]);
        std::uint8_t buf[512] = {};
        ASSERT_TRUE(holder.OpenPhysicalDrive(0)) << k;
        ASSERT_TRUE(holder.ReadSector(3, buf, 512)) << k;
        EXPECT_EQ(buf[0], 0x30 + k);
        EXPECT_FALSE(holder.OpenPhysicalDrive(1)) << k;
    }
    DiskSectorAccess programs(MakePlatformBackend());
    EXPECT_FALSE(programs.OpenPhysicalDrive(0)) << "the program's map is empty here";
}

}  // namespace
