#include "partition/partition_table_reader.h"

#include <unordered_set>

PartitionTableReader::PartitionTableReader() = default;

PartitionTableReader::PartitionTableReader(std::unique_ptr<DiskSectorRW> backend)
    : DiskSectorAccess(std::move(backend))
{
}

PartitionTableReader::~PartitionTableReader()
{
    partitions.clear();
    partitions.shrink_to_fit();
}

bool PartitionTableReader::Open(int driveNumber)
{
    if (!OpenPhysicalDrive(driveNumber))
        return false;
    if (!GetGeometry(&geometry)) {
        Close();
        return false;
    }
    return true;
}

bool PartitionTableReader::ReadTable(int driveNumber)
{
    if (!Open(driveNumber))
        return false;
    bool ok = ReadPartitions();
    Close();
    return ok;
}

bool PartitionTableReader::ReadPartitions()
{
    partitions.clear();
    std::uint8_t mbr[kSectorSize];
    if (!ReadSector(0, mbr, kSectorSize) || !HasTableSignature(mbr))
        return false;

    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        if (IsEmptyEntry(entry))
            continue;
        PartitionInfo rec = DecodeEntry(entry);
        rec.parentSlot = 0;
        if (!IsExtendedType(rec.type) || showContainers)
            partitions.push_back(rec);
        if (IsExtendedType(rec.type))
            WalkChain(i, rec.lbaStart);
    }
    return true;
}

// One extended partition's chain. It is a loop, not a recursion, because a
// chain is a list: each EBR names at most one next EBR. Positions inside the
// chain are offsets from the extended partition's first sector (base); a
// logical partition is placed relative to its own EBR.
void PartitionTableReader::WalkChain(int slot, std::uint64_t base)
{
    std::uint8_t ebr[kSectorSize];
    std::uint32_t d = 0;  // offset of the current EBR from base
    std::unordered_set<std::uint64_t> visited;
    bool more = true;
    // A chain ends at the first EBR sector already visited, so a cycle lists
    // each logical partition once, and after kMaxEbrsPerChain EBRs.
    for (int ebrsRead = 0; more && ebrsRead < kMaxEbrsPerChain; ++ebrsRead) {
        more = false;
        std::uint64_t sector = base + d;
        if (!visited.insert(sector).second)
            return;
        // A failed read ends the chain like a missing signature, so the
        // previous EBR's contents are never taken for this one.
        if (!ReadSector(sector, ebr, kSectorSize) || !HasTableSignature(ebr))
            return;
        for (int j = 0; j < kEbrEntriesExamined; ++j) {
            const MbrEntry& entry = EntryAt(ebr, j);
            PartitionInfo rec = DecodeEntry(entry);
            rec.lbaStart = d;
            if (IsExtendedType(entry.type)) {
                // A link: its relative sectors count from base, and it names
                // the next EBR.
                rec.lbaStart = 0;
                d = RelativeSectors(entry);
                more = true;
                if (!showContainers)
                    break;
            } else if (IsEmptyEntry(entry)) {
                break;
            }
            rec.lbaStart = rec.lbaStart + RelativeSectors(entry) + base;
            rec.lbaEnd = rec.lbaStart + SectorCount(entry);
            rec.parentSlot = slot + 1;
            partitions.push_back(rec);
        }
    }
}
