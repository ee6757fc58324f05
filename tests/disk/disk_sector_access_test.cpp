// The holder's backend selection and forwarding.
#include <gtest/gtest.h>

#include <typeinfo>

#include "disk/disk_sector_access.h"
#include "disk/disk_sector_win9x.h"
#include "disk/memory_disk.h"
#include "disk/platform_version.h"

namespace {

TEST(BackendSelection, TheTopBitSelectsWindows9x)
{
    EXPECT_TRUE(IsNtFamily(0));
    EXPECT_TRUE(IsNtFamily(0x0A280105));
    EXPECT_TRUE(IsNtFamily(0x80000000)) << "exactly 0x80000000 still counts as NT";
    EXPECT_FALSE(IsNtFamily(0x80000001));
    EXPECT_FALSE(IsNtFamily(0xC0000A04));
    EXPECT_TRUE(IsNtFamily(platform::GetVersion())) << "Linux and Wine answer as a supported platform";

    auto nt = MakeBackendFor(0x80000000);
    auto raw = MakePlatformBackend();
    EXPECT_EQ(typeid(*nt), typeid(*raw)) << "the NT family reads through the platform's raw-disk backend";
    auto old = MakeBackendFor(0xC0000A04);
    auto* win9x = dynamic_cast<DiskSectorWin9x*>(old.get());
    ASSERT_NE(win9x, nullptr);
    EXPECT_FALSE(win9x->lockVolume);
}

TEST(BackendSelection, TheWindows9xBackendDoesNothing)
{
    DiskSectorAccess holder(MakeBackendFor(0xC0000A04));
    DISK_GEOMETRY g{};
    std::uint64_t bytes = 0;
    std::uint8_t buf[512];
    EXPECT_FALSE(holder.OpenPhysicalDrive(0));
    EXPECT_FALSE(holder.GetGeometry(&g));
    EXPECT_FALSE(holder.GetLength(&bytes));
    EXPECT_FALSE(holder.ReadSector(0, buf, 512));
    holder.Close();
    holder.Close();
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

}  // namespace
