// Crafted partition tables: every one must give a bounded list, a bounded
// number of sector reads, and the result its row in hostile_disks.cpp states.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hostile_disks.h"
#include "partition/image/table_image.h"
#include "partition/mbr_reader.h"
#include "walk_invariants.h"

namespace {

std::vector<Part> PartsOf(const std::vector<PartitionInfo>& records)
{
    std::vector<Part> parts;
    for (const PartitionInfo& r : records)
        parts.push_back({r.parentSlot, r.type, r.lbaStart, r.lbaEnd});
    return parts;
}

// The disk as its row builds it, or the same tables at the same sector
// numbers of a disk whose sectors are `unit` bytes: its length grows with
// the unit, and a partial last sector stays partial.
WalkRun WalkHostile(const HostileDisk& hostile, bool showContainers, std::uint32_t unit = kSectorSize)
{
    CountingDisk disk;
    hostile.build(disk);
    std::uint64_t length = disk.Length();
    disk.SetSectorSize(unit);
    disk.SetLength(length / kSectorSize * unit + length % kSectorSize);
    return WalkDisk(disk, showContainers);
}

class HostileTable : public testing::TestWithParam<HostileDisk> {};

// The row's stated results, and whatever the bytes, the bounds for any disk.
TEST_P(HostileTable, GivesTheResultOfItsRowWithinTheBounds)
{
    const HostileDisk& hostile = GetParam();
    for (bool showContainers : {false, true}) {
        SCOPED_TRACE(showContainers ? "with containers" : "without containers");
        WalkRun run = WalkHostile(hostile, showContainers);
        const char* broken = BrokenWalkRule(run, showContainers);
        EXPECT_EQ(broken, nullptr) << broken;
        EXPECT_TRUE(run.ok) << "every disk here has a valid MBR signature";
        const std::optional<WalkResult>& stated = showContainers ? hostile.with : hostile.without;
        if (!stated)
            continue;
        EXPECT_EQ(run.ok, stated->ok);
        EXPECT_EQ(run.reads, stated->reads);
        EXPECT_EQ(PartsOf(run.records), stated->parts);
    }
}

// Sector numbers count the device's own sectors: on 4096-byte sectors the
// same tables give the same walk, read for read.
TEST_P(HostileTable, GivesTheSameWalkOn4096ByteSectors)
{
    for (bool showContainers : {false, true}) {
        SCOPED_TRACE(showContainers ? "with containers" : "without containers");
        WalkRun small = WalkHostile(GetParam(), showContainers);
        WalkRun large = WalkHostile(GetParam(), showContainers, 4096);
        const char* broken = BrokenWalkRule(large, showContainers);
        EXPECT_EQ(broken, nullptr) << broken;
        EXPECT_EQ(large.ok, small.ok);
        EXPECT_EQ(large.reads, small.reads);
        EXPECT_EQ(PartsOf(large.records), PartsOf(small.records));
    }
}

// A row states a result, or says that it holds garbage, which has none.
TEST_P(HostileTable, StatesAResultOrHoldsGarbage)
{
    const HostileDisk& hostile = GetParam();
    EXPECT_NE(hostile.boundsOnly, hostile.without || hostile.with);
}

INSTANTIATE_TEST_SUITE_P(Disks, HostileTable, testing::ValuesIn(HostileDisks().begin(), HostileDisks().end()),
                         [](const testing::TestParamInfo<HostileDisk>& info) { return std::string(info.param.name); });

TEST(HostileDisks, NamesAreUnique)
{
    std::set<std::string> names;
    for (const HostileDisk& d : HostileDisks())
        EXPECT_TRUE(names.insert(d.name).second) << "two disks named " << d.name;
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
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override
    {
        ++readCalls;
        ++readsOf[sector];
        if (!open || bytes != kSectorSize)
            return false;
        Sector s;
        FillGarbage(s.data(), s.size(), sector);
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
    std::unordered_map<std::uint64_t, int> readsOf;

private:
    bool open = false;
};

TEST(HostileDisks, FourEndlessChainsOfGarbageStopAtTheCap)
{
    for (bool showContainers : {false, true}) {
        EndlessChainDisk disk;
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        WalkRun run;
        run.ok = ReadMbrTables(disk, showContainers, &run.records, &run.findings);
        run.reads = disk.readCalls;
        run.readsOf = disk.readsOf;
        run.chains = kMbrSlots;
        run.mbrIsTable = true;
        EXPECT_TRUE(run.ok);
        EXPECT_EQ(run.reads, 1u + kMbrSlots * kMaxEbrsPerChain);
        std::size_t expected = showContainers ? kMbrSlots * (1 + 2 * kMaxEbrsPerChain) : kMbrSlots * kMaxEbrsPerChain;
        EXPECT_EQ(run.records.size(), expected);
        const char* broken = BrokenWalkRule(run, showContainers);
        EXPECT_EQ(broken, nullptr) << broken;
        // Each chain says that the cap cut it.
        ASSERT_EQ(run.findings.breaks.size(), static_cast<std::size_t>(kMbrSlots));
        for (int i = 0; i < kMbrSlots; ++i) {
            EXPECT_EQ(run.findings.breaks[i].finding.code, FindingCode::EbrCap) << i;
            EXPECT_EQ(run.findings.breaks[i].slot, i);
        }
    }
}

const HostileDisk& Named(const char* name)
{
    for (const HostileDisk& d : HostileDisks())
        if (std::string(d.name) == name)
            return d;
    ADD_FAILURE() << "no hostile disk " << name;
    return HostileDisks().front();
}

// Where a chain stops early the walk says why: the cap, a link that points
// past the end of the disk (the table's fault, not the disk's), a link back
// to an EBR already read or to a sector that is no table. A chain that ends
// in its own way, at the cap exactly, says nothing.
TEST(HostileDisks, ChainsThatStopEarlySayWhy)
{
    struct Case {
        const char* disk;
        bool stops;
        FindingCode stop;
        std::uint64_t lba;
    } cases[] = {
        {"chain_past_the_cap", true, FindingCode::EbrCap, kHostileBase + 2049ull * kMaxEbrsPerChain},
        {"link_past_end", true, FindingCode::PastEnd, kHostileBase + 0x10000000},
        {"extended_past_end", true, FindingCode::PastEnd, 0xFFFFFF00},
        {"chain_at_the_cap", false, {}, 0},
        {"missing_signature_mid_chain", true, FindingCode::EbrNoSignature, kHostileBase + 1000},
        {"cycle_of_five", true, FindingCode::EbrLoop, kHostileBase},
    };
    for (const Case& c : cases) {
        for (bool showContainers : {false, true}) {
            WalkRun run = WalkHostile(Named(c.disk), showContainers);
            ASSERT_EQ(run.findings.breaks.size(), c.stops ? 1u : 0u) << c.disk;
            EXPECT_FALSE(run.findings.mbrReadFailed);
            if (!c.stops)
                continue;
            EXPECT_EQ(run.findings.breaks[0].finding.code, c.stop) << c.disk;
            EXPECT_EQ(run.findings.breaks[0].lba, c.lba) << c.disk;
        }
    }
}

}  // namespace

namespace {

// Each row's findings: the codes the chains' stops and the checks of the
// tables give, each once, in a listing's order.
TEST(HostileDisks, EachRowFindsWhatItStates)
{
    for (const HostileDisk& hostile : HostileDisks()) {
        if (hostile.boundsOnly)
            continue;
        WalkRun run = WalkHostile(hostile, false);
        std::vector<Finding> all = run.findings.findings;
        for (const ChainBreak& b : run.findings.breaks)
            all.push_back(b.finding);
        SortFindings(&all);
        std::vector<FindingCode> codes;
        std::string texts;
        for (const Finding& f : all) {
            if (codes.empty() || codes.back() != f.code)
                codes.push_back(f.code);
            texts += std::string("\n  ") + FindingCodeName(f.code) + ": " + f.text;
        }
        EXPECT_EQ(codes, hostile.findings) << hostile.name << texts;
    }
}

}  // namespace
