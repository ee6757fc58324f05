// The MBR/EBR walk as a function of a sector device: on disks of larger
// sectors, and the helper that tells a protective MBR.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "partition/image/table_image.h"
#include "partition/mbr_reader.h"
#include "support/by_value.h"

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
        EXPECT_EQ(ByValue(records[k].parentSlot), expected[k].parentSlot) << k;
        EXPECT_EQ(ByValue(records[k].lbaStart), expected[k].start) << k;
        EXPECT_EQ(ByValue(records[k].lbaEnd), expected[k].end) << k;
        EXPECT_EQ(ByValue(records[k].sectorsBefore), k == 1 || k == 2 ? 2048u : expected[k].start) << k;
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

// A primary partition and an extended one with six logical partitions, one
// EBR each, the EBRs 4096 sectors apart from sector 8192 on.
void WriteSevenPartitions(MemoryDisk& disk)
{
    disk.SetLength(64ull << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    const std::uint8_t types[] = {0x83, 0x82, 0x0B, 0x0C, 0x83, 0x07};
    const std::uint32_t sizes[] = {2048, 2048, 2048, 2048, 2048, 2048};
    WriteLogicalChain(disk, 1, 0x0F, 8192, 65536, types, sizes, 6);
}

constexpr std::uint64_t kThirdEbr = 8192 + 2 * 4096;

// An EBR that cannot be read ends its chain with what was read before it
// kept, and the walk says where and why; a link past the end of the disk is
// told apart from it, and a later MBR slot is still read.
TEST(ReadMbrTables, AnEbrThatCannotBeReadEndsItsChainAndSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void(MemoryDisk&)> breakIt;
        FindingCode stop;
        std::uint64_t lba;
        int readError;
    } cases[] = {
        {"a bad sector", [](MemoryDisk& d) { d.readErrors[kThirdEbr] = EIO; }, FindingCode::EbrUnreadable,
         kThirdEbr, EIO},
        {"a disk that went away", [](MemoryDisk& d) { d.readErrors[kThirdEbr] = ENXIO; }, FindingCode::EbrUnreadable,
         kThirdEbr, ENXIO},
        {"a link past the end",
         [](MemoryDisk& d) {
             WriteEbr(d, 8192 + 4096, {.type = 0x82, .relativeSectors = 2048, .sectorCount = 2048},
                      {.type = 0x05, .relativeSectors = 1u << 30, .sectorCount = 4096});
         },
         FindingCode::PastEnd, 8192 + (1ull << 30), 0},
    };
    for (const Case& c : cases) {
        MemoryDisk disk;
        WriteSevenPartitions(disk);
        WriteEntry(disk.At(0), 2, {.type = 0x0C, .relativeSectors = 100000, .sectorCount = 10, .absoluteStart = 100000});
        c.breakIt(disk);
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        std::vector<PartitionInfo> records;
        MbrWalkFindings findings;
        EXPECT_TRUE(ReadMbrTables(disk, false, &records, &findings)) << c.what;
        std::vector<std::uint8_t> types;
        for (const PartitionInfo& r : records)
            types.push_back(r.type);
        EXPECT_EQ(types, (std::vector<std::uint8_t>{0x07, 0x83, 0x82, 0x0C})) << c.what;
        EXPECT_FALSE(findings.mbrReadFailed);
        ASSERT_EQ(findings.breaks.size(), 1u) << c.what;
        EXPECT_EQ(findings.breaks[0].finding.code, c.stop) << c.what;
        EXPECT_EQ(findings.breaks[0].slot, 1) << c.what;
        EXPECT_EQ(findings.breaks[0].lba, c.lba) << c.what;
        EXPECT_EQ(findings.breaks[0].readError, c.readError) << c.what;
    }
}

TEST(ReadMbrTables, AWholeChainSaysNothing)
{
    MemoryDisk disk;
    WriteSevenPartitions(disk);
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));
    std::vector<PartitionInfo> records;
    MbrWalkFindings findings;
    findings.breaks.resize(2);  // a walk starts from no findings
    EXPECT_TRUE(ReadMbrTables(disk, false, &records, &findings));
    EXPECT_EQ(records.size(), 7u);
    EXPECT_TRUE(findings.breaks.empty());
    EXPECT_FALSE(findings.mbrReadFailed);
}

// Sector 0 that cannot be read is told apart from one that is no table, and
// from a disk too short to hold one.
TEST(ReadMbrTables, AnUnreadableMbrIsToldApartFromNoTable)
{
    struct Case {
        const char* what;
        std::function<void(MemoryDisk&)> breakIt;
        bool readFailed;
        int readError;
    } cases[] = {
        {"a bad sector", [](MemoryDisk& d) { d.readErrors[0] = EIO; }, true, EIO},
        {"no signature", [](MemoryDisk& d) { d.At(0)[510] = 0; }, false, 0},
        {"100 bytes long", [](MemoryDisk& d) { d.SetLength(100); }, false, 0},
    };
    for (const Case& c : cases) {
        MemoryDisk disk;
        WriteSevenPartitions(disk);
        c.breakIt(disk);
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        std::vector<PartitionInfo> records;
        MbrWalkFindings findings;
        EXPECT_FALSE(ReadMbrTables(disk, false, &records, &findings)) << c.what;
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(findings.mbrReadFailed, c.readFailed) << c.what;
        EXPECT_EQ(findings.mbrReadError, c.readError) << c.what;
    }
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
