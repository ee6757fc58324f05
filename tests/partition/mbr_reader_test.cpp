// The MBR/EBR walk as a function of a sector device: on disks of larger
// sectors, and the helper that tells a protective MBR.
#include <gtest/gtest.h>

#include <vector>

#include "partition/mbr_reader.h"
#include "partition/table_image.h"

namespace {

// A memory disk that notes the size of every read, to show the walk reads
// whole sectors of the device's unit.
class ReadSizeDisk : public MemoryDisk {
public:
    using MemoryDisk::MemoryDisk;
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override
    {
        readSizes.push_back(bytes);
        return MemoryDisk::ReadSector(sector, buffer, bytes);
    }
    std::vector<std::uint32_t> readSizes;
};

TEST(ReadMbrTables, FindsPrimaryAndLogicalPartitionsInSectorsOf4096Bytes)
{
    // 1 GiB in 4096-byte sectors: 262144 of them. Positions in the table
    // count those sectors, so the EBRs lie at sector x 4096 bytes.
    ReadSizeDisk disk(1ull << 30, 4096);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = 0x07, .relativeSectors = 256, .sectorCount = 25600, .active = true,
                        .absoluteStart = 256});
    const std::uint8_t types[] = {0x83, 0x82};
    const std::uint32_t sizes[] = {10000, 5000};
    // EBRs at 30000 and 30000 + 2048 + 10000; each logical 2048 after its EBR.
    WriteLogicalChain(disk, 1, 0x0F, 30000, 40000, types, sizes, 2);
    WriteEntry(mbr, 2, {.type = 0x0C, .relativeSectors = 100000, .sectorCount = 1000,
                        .absoluteStart = 100000});
    // Bytes past the first 512 of a table sector are no part of the table.
    mbr[4094] = 0x55;
    mbr[4095] = 0xAA;
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));

    std::vector<PartitionInfo> records;
    ASSERT_TRUE(ReadMbrTables(disk, false, &records));
    struct Expected {
        std::uint8_t type;
        int parentSlot;
        std::uint64_t start, end;
    } expected[] = {
        {0x07, 0, 256, 25856},
        {0x83, 2, 32048, 42048},
        {0x82, 2, 44096, 49096},
        {0x0C, 0, 100000, 101000},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(records[k].type, expected[k].type) << k;
        EXPECT_EQ(records[k].parentSlot, expected[k].parentSlot) << k;
        EXPECT_EQ(records[k].lbaStart, expected[k].start) << k;
        EXPECT_EQ(records[k].lbaEnd, expected[k].end) << k;
        EXPECT_EQ(records[k].sectorsBefore, k == 1 || k == 2 ? 2048u : expected[k].start) << k;
    }
    EXPECT_EQ(disk.readSizes, (std::vector<std::uint32_t>{4096, 4096, 4096}))
        << "the MBR and two EBRs, each one whole sector";
}

TEST(ReadMbrTables, TheSignatureIsLookedForInTheFirst512BytesOnly)
{
    MemoryDisk disk(1 << 20, 4096);
    disk.At(0)[4094] = 0x55;
    disk.At(0)[4095] = 0xAA;
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));
    std::vector<PartitionInfo> records(3);
    EXPECT_FALSE(ReadMbrTables(disk, false, &records));
    EXPECT_TRUE(records.empty());
}

// A device that claims a sector size no disk has.
class OddUnitDisk : public MemoryDisk {
public:
    OddUnitDisk(std::uint32_t unit) : MemoryDisk(1 << 20), unit(unit) { WriteSignature(At(0)); }
    std::uint32_t GetSectorSize() const override { return unit; }
    std::uint32_t unit;
};

TEST(ReadMbrTables, RefusesAUnitThatCannotHoldATableOrNoDiskHas)
{
    for (std::uint32_t unit : {0u, 256u, 511u, 1000u, 1u << 17, ~0u}) {
        OddUnitDisk disk(unit);
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        std::vector<PartitionInfo> records;
        EXPECT_FALSE(ReadMbrTables(disk, false, &records)) << unit;
        EXPECT_EQ(disk.readCalls, 0u) << unit;
    }
}

TEST(HasProtectiveEntry, AnyOfTheFourSlotsOfTypeEE)
{
    struct Case {
        const char* what;
        std::uint8_t types[4];
        bool protective;
    } cases[] = {
        {"a protective MBR", {0xEE, 0, 0, 0}, true},
        {"a hybrid MBR", {0x07, 0x83, 0xEE, 0}, true},
        {"in the last slot", {0, 0, 0, 0xEE}, true},
        {"an ordinary MBR", {0x07, 0x05, 0x83, 0x82}, false},
        {"EFI System, not GPT", {0xEF, 0, 0, 0}, false},
        {"no entries", {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Sector mbr;
        for (int i = 0; i < kMbrSlots; ++i) {
            if (c.types[i] != 0)
                WriteEntry(mbr, i, {.type = c.types[i], .relativeSectors = 1u + i, .sectorCount = 1,
                                    .absoluteStart = 1u + i});
        }
        EXPECT_EQ(HasProtectiveEntry(mbr.data()), c.protective) << c.what;
    }
}

}  // namespace
