// The MBR and EBR walk over small disks built in memory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "partition/image/table_image.h"
#include "partition/partition_table_reader.h"
#include "support/by_value.h"

namespace {

// Runs PartitionTableReader over small disks in memory and checks which partitions it lists, in
// what order, and how many sectors it reads to find them. A test starts from a disk with a signed
// MBR, adds entries and EBRs, and gives the disk to ReadAll, which returns a Walk. Tests that call
// ReadTable twice build the reader themselves and keep a raw pointer to the disk, so they can
// change it between calls. Positions follow the EBR rules: a logical partition counts from its own
// EBR, a link from the start of the extended partition.
constexpr std::uint64_t kDiskBytes = 64ull << 20;  // 131072 sectors

// What is left of one run after the reader and its disk are gone. The read count shows whether a
// sector was visited even when it added nothing to the list.
struct Walk {
    bool ok;
    std::vector<PartitionInfo> list;
    std::uint64_t reads;
};

// A disk with a valid, empty MBR; tests add entries and EBRs to it.
std::unique_ptr<MemoryDisk> NewDisk(std::uint64_t bytes = kDiskBytes)
{
    auto disk = std::make_unique<MemoryDisk>(bytes);
    WriteSignature(disk->At(0));
    return disk;
}

// Takes ownership of the disk and passes it on to the reader. The result is built before the
// reader goes out of scope, so list and read count outlive both.
Walk ReadAll(std::unique_ptr<MemoryDisk> disk, bool showContainers = false)
{
    // Taken before the move, which leaves the unique_ptr null; the pointer stays usable as long as
    // the reader holds the disk.
    MemoryDisk* raw = disk.get();
    PartitionTableReader reader(std::move(disk));
    reader.showContainers = showContainers;
    bool ok = reader.ReadTable(0);
    EXPECT_FALSE(raw->IsOpen()) << "ReadTable closes the drive";
    return {ok, reader.partitions, raw->readCalls};
}

// Sets absoluteStart to the relative number, which is exact for an MBR slot because it counts from
// sector 0. In an EBR the two differ, and the expected bounds there come from the relative field.
EntryFields Part(std::uint8_t type, std::uint32_t relative, std::uint32_t count)
{
    return {.type = type, .relativeSectors = relative, .sectorCount = count, .absoluteStart = relative};
}

TEST(PartitionWalk, RejectsAMissingOrSwappedSignature)
{
    auto swapped = std::make_unique<MemoryDisk>(kDiskBytes);
    // Both signature bytes are present but in the wrong order; on disk 0x55 comes first, at offset
    // 510.
    swapped->At(0)[510] = 0xAA;
    swapped->At(0)[511] = 0x55;
    WriteEntry(swapped->At(0), 0, Part(0x83, 2048, 100));
    Walk w = ReadAll(std::move(swapped));
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.list.empty());

    // A disk shorter than one sector cannot even be read.
    EXPECT_FALSE(ReadAll(NewDisk(100)).ok);
}

TEST(PartitionWalk, FourEmptySlotsGiveAnEmptyList)
{
    Walk w = ReadAll(NewDisk());
    EXPECT_TRUE(w.ok);
    EXPECT_TRUE(w.list.empty());
}

TEST(PartitionWalk, OneLogicalPartitionWithAndWithoutTheContainer)
{
    for (bool show : {false, true}) {
        auto disk = NewDisk();
        WriteEntry(disk->At(0), 0, Part(0x0F, 2048, 10000));
        // The logical partition starts at 2048 + 63 = 2111 and ends before 2111 + 1000 = 3111.
        WriteEbr(*disk, 2048, Part(0x07, 63, 1000));
        Walk w = ReadAll(std::move(disk), show);
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(w.list.size(), show ? 2u : 1u);
        if (show) {
            EXPECT_EQ(ByValue(w.list[0].parentSlot), 0);
            EXPECT_EQ(w.list[0].type, 0x0F);
            EXPECT_EQ(ByValue(w.list[0].lbaStart), 2048u);
        }
        const PartitionInfo& logical = w.list.back();
        // parentSlot is the MBR slot plus one, so slot 0 gives 1; 0 is left to mean an entry of
        // the MBR itself.
        EXPECT_EQ(ByValue(logical.parentSlot), 1);
        EXPECT_EQ(ByValue(logical.lbaStart), 2111u);
        EXPECT_EQ(ByValue(logical.lbaEnd), 3111u);
        EXPECT_EQ(ByValue(logical.sectorsBefore), 63u);
        // One read for the MBR and one for the EBR, whether or not the container is listed.
        EXPECT_EQ(w.reads, 2u);
    }
}

TEST(PartitionWalk, ThreeEbrsInChainOrderAfterTheirSlot)
{
    auto disk = NewDisk();
    Sector& mbr = disk->At(0);
    WriteEntry(mbr, 0, Part(0x83, 2048, 1000));
    // Slot 1 is empty and skipped; the chain lives behind slot 2.
    WriteEntry(mbr, 2, Part(0x05, 10000, 90000));
    WriteEntry(mbr, 3, Part(0x82, 100000, 500));
    // Both links count from sector 10000, where the extended partition starts: 10000 + 5000 =
    // 15000, then 10000 + 20000 = 30000. Counting the second from its own EBR would give 35000,
    // where no EBR was written.
    WriteEbr(*disk, 10000, Part(0x83, 63, 100), Part(0x05, 5000, 200));
    WriteEbr(*disk, 15000, Part(0x07, 63, 200), Part(0x05, 20000, 300));
    WriteEbr(*disk, 30000, Part(0x0B, 100, 300));
    Walk w = ReadAll(std::move(disk));
    ASSERT_TRUE(w.ok);
    struct Expected {
        std::uint8_t type;
        int parentSlot;
        std::uint64_t start, end;
    } expected[] = {
        {0x83, 0, 2048, 3048},
        {0x83, 3, 10063, 10163},
        {0x07, 3, 15063, 15263},
        {0x0B, 3, 30100, 30400},
        {0x82, 0, 100000, 100500},
    };
    ASSERT_EQ(w.list.size(), std::size(expected));
    for (std::size_t k = 0; k < w.list.size(); ++k) {
        EXPECT_EQ(w.list[k].type, expected[k].type) << k;
        EXPECT_EQ(ByValue(w.list[k].parentSlot), expected[k].parentSlot) << k;
        EXPECT_EQ(ByValue(w.list[k].lbaStart), expected[k].start) << k;
        EXPECT_EQ(ByValue(w.list[k].lbaEnd), expected[k].end) << k;
    }
    EXPECT_EQ(w.reads, 1u + 3u) << "one read for the MBR and one per EBR";
}

TEST(PartitionWalk, LinuxExtendedIsAnOrdinaryPartition)
{
    // The EBR at 2048 is valid, so a walk that took 0x85 for a container would list a second
    // partition and read two sectors.
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x85, 2048, 10000));
    WriteEbr(*disk, 2048, Part(0x83, 63, 100));
    Walk w = ReadAll(std::move(disk));
    ASSERT_EQ(w.list.size(), 1u);
    EXPECT_EQ(w.list[0].type, 0x85);
    EXPECT_EQ(w.reads, 1u);
}

TEST(PartitionWalk, AnEmptyFirstEntryEndsTheChain)
{
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x05, 2048, 50000));
    // The second entry still links to 2048 + 5000 = 7048, where a good EBR waits, yet the empty
    // first entry stops the walk before the link is used.
    WriteEbr(*disk, 2048, EntryFields{}, Part(0x05, 5000, 100));
    WriteEbr(*disk, 7048, Part(0x83, 63, 100));
    Walk w = ReadAll(std::move(disk));
    EXPECT_TRUE(w.ok);
    EXPECT_TRUE(w.list.empty());
    EXPECT_EQ(w.reads, 2u) << "the EBR behind the empty one is never read";
}

TEST(PartitionWalk, ALinkFirstEbr)
{
    // The link stands first and a logical partition second: with containers
    // shown both are listed, placed from the new offset; without, the EBR
    // lists nothing and the walk moves straight to the next one.
    for (bool show : {false, true}) {
        auto disk = NewDisk();
        WriteEntry(disk->At(0), 0, Part(0x0F, 2048, 60000));
        WriteEbr(*disk, 2048, Part(0x05, 10000, 5000), Part(0x07, 63, 1000));
        WriteEbr(*disk, 12048, Part(0x83, 63, 10));
        Walk w = ReadAll(std::move(disk), show);
        ASSERT_TRUE(w.ok);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> bounds;
        for (const PartitionInfo& rec : w.list)
            bounds.emplace_back(ByValue(rec.lbaStart), ByValue(rec.lbaEnd));
        using Bounds = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
        // The link moves the offset to 2048 + 10000 = 12048 before the second entry is placed, so
        // that entry starts at 12048 + 63 = 12111, not at 2111. The EBR at 12048 then lists its
        // own partition from the same sector.
        if (show)
            EXPECT_EQ(bounds, (Bounds{{2048, 62048}, {12048, 17048}, {12111, 13111}, {12111, 12121}}));
        else
            EXPECT_EQ(bounds, (Bounds{{12111, 12121}}));
    }
}

TEST(PartitionWalk, AMissingSignatureEndsOnlyThatChain)
{
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x05, 2048, 50000));
    WriteEntry(disk->At(0), 1, Part(0x07, 60000, 100));
    WriteEbr(*disk, 2048, Part(0x83, 63, 100), Part(0x05, 5000, 100));
    // Writing one byte gives the sector content without a signature, so the read succeeds and the
    // signature check is what ends the chain. Slot 1 of the MBR is still listed after it.
    disk->At(7048)[0] = 1;  // no signature
    Walk w = ReadAll(std::move(disk));
    EXPECT_TRUE(w.ok);
    ASSERT_EQ(w.list.size(), 2u);
    EXPECT_EQ(ByValue(w.list[0].lbaStart), 2111u);
    EXPECT_EQ(w.list[1].type, 0x07);
}

TEST(PartitionWalk, ACycleListsEachLogicalPartitionOnce)
{
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x05, 2048, 50000));
    WriteEbr(*disk, 2048, Part(0x83, 63, 100), Part(0x05, 5000, 100));
    // A relative value of 0 leads to 2048 + 0, the first EBR.
    WriteEbr(*disk, 7048, Part(0x82, 63, 100), Part(0x05, 0, 100));  // back to the first EBR
    Walk w = ReadAll(std::move(disk));
    EXPECT_TRUE(w.ok);
    ASSERT_EQ(w.list.size(), 2u);
    EXPECT_EQ(w.list[0].type, 0x83);
    EXPECT_EQ(w.list[1].type, 0x82);
    // The MBR and two EBRs: the repeat is noticed before the first EBR would be read again.
    EXPECT_EQ(w.reads, 3u);
}

TEST(PartitionWalk, ABackwardLinkThatIsNoCycleIsFollowed)
{
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x05, 2048, 50000));
    WriteEbr(*disk, 2048, Part(0x83, 63, 100), Part(0x05, 20000, 100));
    // Goes from 22048 back to 2048 + 10000 = 12048, a sector not yet visited. Stopping at links
    // that merely point backwards would lose the third partition.
    WriteEbr(*disk, 22048, Part(0x83, 63, 100), Part(0x05, 10000, 100));
    WriteEbr(*disk, 12048, Part(0x07, 63, 100));
    Walk w = ReadAll(std::move(disk));
    ASSERT_EQ(w.list.size(), 3u);
    EXPECT_EQ(ByValue(w.list[2].lbaStart), 12111u);
}

TEST(PartitionWalk, AFailedEbrReadNeverReusesThePreviousEbr)
{
    // The second link points past the end of the disk, so its read fails
    // while the buffer still holds the first EBR.
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x05, 2048, 50000));
    // The link leads to sector 0xFFFF0000 + 2048, which still fits in 32 bits and lies far beyond
    // the disk's 131072 sectors.
    WriteEbr(*disk, 2048, Part(0x83, 63, 100), Part(0x05, 0xFFFF0000, 100));
    Walk w = ReadAll(std::move(disk));
    EXPECT_TRUE(w.ok);
    ASSERT_EQ(w.list.size(), 1u);
    EXPECT_EQ(ByValue(w.list[0].lbaStart), 2111u);
}

TEST(PartitionWalk, OpenAndGeometryFailuresLeaveTheListAsItWas)
{
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x83, 2048, 100));
    MemoryDisk* raw = disk.get();
    PartitionTableReader reader(std::move(disk));
    ASSERT_TRUE(reader.ReadTable(0));
    ASSERT_EQ(reader.Count(), 1u);

    // The drive fails before any sector is read, so the list from the earlier successful call has
    // to survive.
    raw->failOpen = true;
    EXPECT_FALSE(reader.ReadTable(0));
    EXPECT_EQ(reader.Count(), 1u);

    // Opening must work again here, or the geometry query would not be reached.
    raw->failOpen = false;
    raw->failGeometry = true;
    EXPECT_FALSE(reader.ReadTable(0));
    EXPECT_EQ(reader.Count(), 1u);
    EXPECT_FALSE(raw->IsOpen()) << "a failed geometry query closes the drive";
}

TEST(PartitionWalk, ABrokenMbrEmptiesTheList)
{
    auto disk = NewDisk();
    WriteEntry(disk->At(0), 0, Part(0x83, 2048, 100));
    MemoryDisk* raw = disk.get();
    PartitionTableReader reader(std::move(disk));
    ASSERT_TRUE(reader.ReadTable(0));
    // In contrast to a failed open, the sector is read this time and turns out to be no table, so
    // the old list is dropped instead of kept.
    raw->At(0)[510] = 0;
    EXPECT_FALSE(reader.ReadTable(0));
    EXPECT_EQ(reader.Count(), 0u);
}

}  // namespace
