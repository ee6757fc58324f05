// Crafted partition tables: every one must give a bounded list, a bounded
// number of sector reads, and the result that the walk's rules give.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostile_disks.h"
#include "partition/partition_table_reader.h"
#include "partition/partition_types.h"
#include "partition/table_image.h"

namespace {

constexpr std::uint64_t B = kHostileBase;
constexpr std::uint64_t kExtEnd = B + kHostileExtendedLength;

// What a record must hold; the rest of it follows from the raw entry.
struct Part {
    int parentSlot;
    std::uint8_t type;
    std::uint64_t lbaStart;
    std::uint64_t lbaEnd;
};

bool operator==(const Part& a, const Part& b)
{
    return a.parentSlot == b.parentSlot && a.type == b.type && a.lbaStart == b.lbaStart &&
           a.lbaEnd == b.lbaEnd;
}

std::ostream& operator<<(std::ostream& os, const Part& p)
{
    return os << "{slot " << p.parentSlot << ", type 0x" << std::hex << int(p.type) << ", 0x"
              << p.lbaStart << "..0x" << p.lbaEnd << std::dec << "}";
}

struct Walk {
    bool ok = false;
    std::vector<PartitionInfo> records;
    std::vector<Part> parts;
    std::uint64_t reads = 0;
};

Walk ReadWith(std::unique_ptr<DiskSectorRW> device, const std::uint64_t* readCalls, bool showContainers)
{
    PartitionTableReader reader(std::move(device));
    reader.showContainers = showContainers;
    Walk w;
    w.ok = reader.ReadTable(0);
    w.records = reader.partitions;
    for (const PartitionInfo& r : w.records)
        w.parts.push_back({r.parentSlot, r.type, r.lbaStart, r.lbaEnd});
    w.reads = *readCalls;
    return w;
}

Walk ReadHostile(const HostileDisk& hostile, bool showContainers)
{
    auto disk = std::make_unique<MemoryDisk>();
    hostile.build(*disk);
    const std::uint64_t* reads = &disk->readCalls;
    return ReadWith(std::move(disk), reads, showContainers);
}

// The bounds that hold for any disk at all: each of the four chains reads
// at most kMaxEbrsPerChain EBRs and lists at most two entries of each, and
// every record is consistent with its own fields.
void ExpectSound(const Walk& w, bool showContainers)
{
    EXPECT_LE(w.reads, 1u + kMbrSlots * static_cast<std::uint64_t>(kMaxEbrsPerChain));
    EXPECT_LE(w.records.size(), kMbrSlots + kMbrSlots * 2u * kMaxEbrsPerChain);
    for (const PartitionInfo& r : w.records) {
        const std::uint64_t start = r.lbaStart, end = r.lbaEnd;
        EXPECT_EQ(end, start + r.sectorCount) << "the end is carried into 64 bits";
        EXPECT_GE(r.parentSlot, 0);
        EXPECT_LE(r.parentSlot, kMbrSlots);
        EXPECT_STREQ(r.typeName, GetPartitionTypeName(r.type));
        if (!showContainers) {
            EXPECT_FALSE(IsExtendedType(r.type)) << "containers and links are not listed";
        }
    }
}

struct HostileCase {
    const char* disk;
    bool showContainers;
    bool ok;
    std::uint64_t reads;  // ReadSector calls, the failed ones included
    std::vector<Part> parts;
};

std::ostream& operator<<(std::ostream& os, const HostileCase& c)
{
    return os << c.disk << (c.showContainers ? " with containers" : "");
}

const HostileCase kCases[] = {
    // A self-link stops at the second visit of the EBR, before reading it.
    {"self_link_alone", false, true, 2, {}},
    {"self_link_alone", true, true, 2, {{0, 0x05, B, kExtEnd}, {1, 0x05, B, B + 2048}}},
    {"self_link_with_logical", false, true, 2, {{1, 0x83, B + 63, B + 1063}}},
    {"self_link_with_logical", true, true, 2,
     {{0, 0x05, B, kExtEnd}, {1, 0x83, B + 63, B + 1063}, {1, 0x05, B, B + 2048}}},
    // Cycles list each logical partition once.
    {"cycle_of_two", false, true, 3, {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 1063, B + 1163}}},
    {"cycle_of_five", false, true, 6,
     {{1, 0x07, B + 63, B + 163},
      {1, 0x83, B + 1063, B + 1163},
      {1, 0x0B, B + 2063, B + 2163},
      {1, 0x0C, B + 3063, B + 3163},
      {1, 0x82, B + 4063, B + 4163}}},
    // Link-first EBRs: without containers nothing after a link is examined;
    // with them, each logical entry is placed from the next EBR's offset.
    {"link_first_cycle", false, true, 4, {}},
    {"link_first_cycle", true, true, 4,
     {{0, 0x05, B, kExtEnd},
      {1, 0x05, B + 1000, B + 3048},
      {1, 0x0B, B + 1063, B + 1163},
      {1, 0x05, B + 2000, B + 4048},
      {1, 0x0B, B + 2063, B + 2163},
      {1, 0x05, B + 1000, B + 3048},
      {1, 0x0B, B + 1063, B + 1163}}},
    {"backward_link", false, true, 4,
     {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 5063, B + 5163}, {1, 0x0B, B + 3063, B + 3163}}},
    // The MBR read again as an EBR: its entries appear once more, as
    // logical partitions of slot 2, and the chain ends at the revisit.
    {"extended_at_sector_zero", false, true, 2, {{0, 0x83, 2048, 3048}, {2, 0x83, 2048, 3048}}},
    {"extended_at_sector_zero", true, true, 2,
     {{0, 0x83, 2048, 3048},
      {0, 0x05, 0, kHostileDiskSectors},
      {2, 0x83, 2048, 3048},
      {2, 0x05, 0, kHostileDiskSectors}}},
    {"zero_link_partway", false, true, 4,
     {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 1063, B + 1163}, {1, 0x0C, B + 2063, B + 2163}}},
    {"link_outside_extended", false, true, 3, {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 500063, B + 500163}}},
    // A failed read ends the chain; the first EBR, still in the buffer, is
    // not taken again, and the later slot is still read.
    {"link_past_end", false, true, 3, {{1, 0x07, B + 63, B + 163}, {0, 0x0C, 63, 2048}}},
    {"link_past_end", true, true, 3,
     {{0, 0x05, B, B + 2048},
      {1, 0x07, B + 63, B + 163},
      {1, 0x05, B + 0x10000000, B + 0x10000000 + 2048},
      {0, 0x0C, 63, 2048}}},
    {"extended_past_end", false, true, 2, {{0, 0x0C, 63, 2048}}},
    {"extended_past_end", true, true, 2, {{0, 0x0C, 63, 2048}, {0, 0x0F, 0xFFFFFF00, 0xFFFFFF00ull + 2048}}},
    {"partial_last_sector", false, true, 3, {{1, 0x07, B + 63, B + 163}}},
    {"missing_signature_mid_chain", false, true, 3, {{1, 0x07, B + 63, B + 163}}},
    // Sums past 2^32 stay 64-bit: no decoy EBR at a wrapped sector is read,
    // and the fourth read, of sector 0x1FFFFEFFF, finds no signature.
    {"wraps_32_bits", false, true, 4,
     {{1, 0x83, 0x100001000, 0x100002000}, {1, 0x07, 0x20000EFFF, 0x30000EFFE}}},
    {"wraps_32_bits", true, true, 4,
     {{0, 0x0F, 0xFFFFF000, 0x10001F000},
      {1, 0x83, 0x100001000, 0x100002000},
      {1, 0x05, 0x10000F000, 0x10000F800},
      {1, 0x07, 0x20000EFFF, 0x30000EFFE},
      {1, 0x05, 0x1FFFFEFFF, 0x1FFFFF7FF}}},
    // Each extended slot walks the chain on its own.
    {"shared_chain", false, true, 5,
     {{1, 0x07, B + 63, B + 163},
      {1, 0x83, B + 1063, B + 1163},
      {2, 0x07, B + 63, B + 163},
      {2, 0x83, B + 1063, B + 1163}}},
    // Without containers the first link is taken; with them the second.
    {"two_links_in_one_ebr", false, true, 3, {{1, 0x07, B + 1063, B + 1163}}},
    {"two_links_in_one_ebr", true, true, 3,
     {{0, 0x05, B, kExtEnd}, {1, 0x05, B + 1000, B + 3048}, {1, 0x05, B + 2000, B + 4048}, {1, 0x83, B + 2063, B + 2163}}},
    {"every_field_at_maximum", false, true, 1,
     {{0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE},
      {0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE},
      {0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE},
      {0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE}}},
    {"extended_at_maximum", false, true, 3, {{1, 0x83, 0x1FFFFFFFE, 0x2FFFFFFFD}}},
    {"extended_at_maximum", true, true, 3,
     {{0, 0x0F, 0xFFFFFFFF, 0x1FFFFFFFE}, {1, 0x83, 0x1FFFFFFFE, 0x2FFFFFFFD}, {1, 0x05, 0x1FFFFFFFE, 0x2FFFFFFFD}}},
    // Neither 0xEE nor 0x85 is followed: sector 0 is the only read.
    {"gpt_and_linux_extended", false, true, 1, {{0, 0xEE, 1, 0x100000000}, {0, 0x85, 2048, 12048}}},
};

// Disks whose results are checked by the tests further down.
const char* const kCheckedElsewhere[] = {"chain_at_the_cap", "chain_past_the_cap", "garbage_mbr", "garbage_chain"};

class HostileTable : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileTable, GivesTheWalksResult)
{
    const HostileCase& c = GetParam();
    const HostileDisk* hostile = FindHostileDisk(c.disk);
    ASSERT_NE(hostile, nullptr) << c.disk;
    Walk w = ReadHostile(*hostile, c.showContainers);
    EXPECT_EQ(w.ok, c.ok);
    EXPECT_EQ(w.reads, c.reads);
    EXPECT_EQ(w.parts, c.parts);
    ExpectSound(w, c.showContainers);
}

INSTANTIATE_TEST_SUITE_P(Disks, HostileTable, testing::ValuesIn(kCases));

TEST(HostileDisks, EveryDiskHasAStatedResult)
{
    std::set<std::string> stated(std::begin(kCheckedElsewhere), std::end(kCheckedElsewhere));
    for (const HostileCase& c : kCases)
        stated.insert(c.disk);
    std::set<std::string> names;
    for (const HostileDisk& d : HostileDisks()) {
        EXPECT_TRUE(names.insert(d.name).second) << "two disks named " << d.name;
        EXPECT_TRUE(stated.count(d.name)) << d.name << " has no expected result";
    }
}

// Whatever the bytes, both ways of reading stay within the bounds.
TEST(HostileDisks, EveryDiskStaysWithinTheBounds)
{
    for (const HostileDisk& d : HostileDisks()) {
        for (bool showContainers : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (showContainers ? " with containers" : ""));
            Walk w = ReadHostile(d, showContainers);
            EXPECT_TRUE(w.ok) << "every disk here has a valid MBR signature";
            ExpectSound(w, showContainers);
        }
    }
}

TEST(HostileDisks, AChainAtTheCapIsListedWhole)
{
    Walk w = ReadHostile(*FindHostileDisk("chain_at_the_cap"), false);
    ASSERT_EQ(w.parts.size(), static_cast<std::size_t>(kMaxEbrsPerChain));
    EXPECT_EQ(w.reads, 1u + kMaxEbrsPerChain);
    // fdisk's layout: EBR k at 2049 k past the start, its partition 2048 further.
    EXPECT_EQ(w.parts.back(), (Part{1, 0x83, B + 2049ull * (kMaxEbrsPerChain - 1) + 2048,
                                    B + 2049ull * (kMaxEbrsPerChain - 1) + 2049}));
}

TEST(HostileDisks, AChainPastTheCapStopsAtTheCap)
{
    for (bool showContainers : {false, true}) {
        Walk w = ReadHostile(*FindHostileDisk("chain_past_the_cap"), showContainers);
        EXPECT_EQ(w.reads, 1u + kMaxEbrsPerChain) << "the EBR past the cap is never read";
        // With containers: the container, and a logical entry and a link per
        // EBR read.
        std::size_t expected = showContainers ? 1 + 2 * kMaxEbrsPerChain : kMaxEbrsPerChain;
        EXPECT_EQ(w.parts.size(), expected);
    }
}

// A device on which every sector but the MBR is an EBR of garbage bytes with
// a valid signature, a logical entry and a link to the next sector: four
// chains that never end and never meet. Only the cap stops them.
class EndlessChainDisk : public DiskSectorRW {
public:
    static constexpr std::uint64_t kRegion = 1 << 20;  // the chains' bases: 1, 2, 3 and 4 × kRegion

    bool OpenPhysicalDrive(int) override { return open = true; }
    bool OpenVolume(const char*) override { return false; }
    void Close() override { open = false; }
    bool GetGeometry(DISK_GEOMETRY* out) override
    {
        *out = MadeUpGeometry(1ull << 50);
        return open;
    }
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override
    {
        ++readCalls;
        if (!open || bytes != kSectorSize)
            return false;
        Sector s;
        std::uint64_t x = sector * 0x9E3779B97F4A7C15ull | 1;
        for (std::uint8_t& byte : s) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            byte = static_cast<std::uint8_t>(x);
        }
        if (sector == 0) {
            for (int i = 0; i < kMbrSlots; ++i)
                WriteEntry(s, i, {.type = kTypeExtendedLba, .relativeSectors = static_cast<std::uint32_t>((i + 1) * kRegion),
                                  .sectorCount = 1u << 30});
        } else {
            MbrEntry& logical = MutableEntryAt(s, 0);
            if (IsExtendedType(logical.type))
                logical.type = 0x83;
            logical.bootIndicator = 0x80;  // never an empty entry
            std::uint32_t offset = static_cast<std::uint32_t>(sector % kRegion);
            WriteEntry(s, 1, {.type = kTypeExtended, .relativeSectors = offset + 1, .sectorCount = 1});
        }
        WriteSignature(s);
        std::memcpy(buffer, s.data(), kSectorSize);
        return true;
    }

    std::uint64_t readCalls = 0;

private:
    bool open = false;
};

TEST(HostileDisks, FourEndlessChainsOfGarbageStopAtTheCap)
{
    for (bool showContainers : {false, true}) {
        auto disk = std::make_unique<EndlessChainDisk>();
        const std::uint64_t* reads = &disk->readCalls;
        Walk w = ReadWith(std::move(disk), reads, showContainers);
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(w.reads, 1u + kMbrSlots * kMaxEbrsPerChain);
        std::size_t expected = showContainers ? kMbrSlots * (1 + 2 * kMaxEbrsPerChain) : kMbrSlots * kMaxEbrsPerChain;
        EXPECT_EQ(w.records.size(), expected);
        ExpectSound(w, showContainers);
    }
}

}  // namespace
