// libFuzzer target: the MBR and EBR walk over a disk whose sectors come from
// the fuzz input (see fuzz_disk_image.h), read both without and with the
// extended containers. Besides what the sanitizers catch, every run must stay
// within the walk's bounds and give records consistent with their entries.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "app/drive_texts.h"
#include "fuzz_disk_image.h"
#include "partition/partition_table_reader.h"
#include "partition/partition_types.h"

namespace {

void Fail(const char* what, bool showContainers)
{
    std::fprintf(stderr, "walk broke a rule (showContainers %d): %s\n", showContainers, what);
    std::abort();
}

#define WALK_CHECK(condition)             \
    do {                                  \
        if (!(condition))                 \
            Fail(#condition, showContainers); \
    } while (0)

// Sector 0 decides the result alone: it must be read and carry the signature.
bool ExpectedResult(const MemoryDisk& disk)
{
    auto mbr = disk.Sectors().find(0);
    return disk.Length() >= kSectorSize && mbr != disk.Sectors().end() &&
           mbr->second[kSignatureOffset] == 0x55 && mbr->second[kSignatureOffset + 1] == 0xAA;
}

// The number of extended partitions in the MBR: one chain is walked for each.
int ChainCount(const MemoryDisk& disk, bool haveTable)
{
    if (!haveTable)
        return 0;
    const Sector& mbr = disk.Sectors().at(0);
    int chains = 0;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr.data(), i);
        chains += !IsEmptyEntry(entry) && IsExtendedType(entry.type);
    }
    return chains;
}

// Lends the one decoded disk to each reader, which owns its device, so that
// the input is decoded once for both walks, and counts the reads of each
// sector.
class BorrowedDisk : public DiskSectorRW {
public:
    BorrowedDisk(MemoryDisk& disk, std::unordered_map<std::uint64_t, int>& readsOf)
        : disk(disk), readsOf(readsOf)
    {
    }
    bool GetGeometry(DISK_GEOMETRY* out) override { return disk.GetGeometry(out); }
    bool OpenPhysicalDrive(int n) override { return disk.OpenPhysicalDrive(n); }
    bool OpenVolume(const char* v) override { return disk.OpenVolume(v); }
    void Close() override { disk.Close(); }
    bool ReadSector(std::uint64_t s, void* b, std::uint32_t n) override
    {
        ++readsOf[s];
        return disk.ReadSector(s, b, n);
    }
    bool WriteSector(std::uint64_t s, const void* b, std::uint32_t n) override { return disk.WriteSector(s, b, n); }
    bool GetLength(std::uint64_t* out) override { return disk.GetLength(out); }

private:
    MemoryDisk& disk;
    std::unordered_map<std::uint64_t, int>& readsOf;
};

void WalkOnce(MemoryDisk& device, bool expected, int chains, bool showContainers)
{
    device.readCalls = 0;
    std::unordered_map<std::uint64_t, int> readsOf;
    PartitionTableReader reader(std::make_unique<BorrowedDisk>(device, readsOf));
    reader.showContainers = showContainers;
    const bool ok = reader.ReadTable(0);

    // No chain reads a sector twice: the MBR is read once more for each
    // chain that starts at sector 0, every other sector once per chain.
    for (const auto& [sector, reads] : readsOf)
        WALK_CHECK(reads <= chains + (sector == 0 ? 1 : 0));

    WALK_CHECK(ok == expected);
    WALK_CHECK(!device.IsOpen());
    // One read for the MBR, at most kMaxEbrsPerChain per extended slot.
    WALK_CHECK(device.readCalls <= 1u + kMbrSlots * static_cast<std::uint64_t>(kMaxEbrsPerChain));
    // Four MBR entries, and at most two listed entries per EBR read.
    WALK_CHECK(reader.Count() <= kMbrSlots + kMbrSlots * 2u * kMaxEbrsPerChain);
    if (!ok)
        WALK_CHECK(reader.Count() == 0);
    for (const PartitionInfo& rec : reader.partitions) {
        const std::uint64_t start = rec.lbaStart, end = rec.lbaEnd;
        WALK_CHECK(end == start + rec.sectorCount);
        // base, offset and relative sectors are each below 2^32.
        WALK_CHECK(start < 3 * (1ull << 32));
        WALK_CHECK(rec.parentSlot >= 0 && rec.parentSlot <= kMbrSlots);
        WALK_CHECK(rec.typeName == GetPartitionTypeName(rec.type));
        WALK_CHECK(showContainers || !IsExtendedType(rec.type));
        WALK_CHECK(!FormatDetails(rec).empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryDisk disk;
    if (!DecodeFuzzDisk(data, size, disk))
        return 0;
    const bool expected = ExpectedResult(disk);
    const int chains = ChainCount(disk, expected);
    WalkOnce(disk, expected, chains, false);
    WalkOnce(disk, expected, chains, true);
    return 0;
}
