#include "partition/mbr_reader.h"

#include <array>
#include <cstring>
#include <unordered_set>

namespace {

// One extended partition's chain. It is a loop, not a recursion, because a
// chain is a list: each EBR names at most one next EBR. Positions inside the
// chain are offsets from the extended partition's first sector (base); a
// logical partition is placed relative to its own EBR, a link relative to
// base. `ebr` is one whole sector of the device, reused for every EBR.
// The disk's length in sectors as the walk starts, so that a read that fails
// can be told apart: past that end the table points nowhere, inside it the
// disk failed to give what it holds (a bad sector, a file that shrank).
struct DiskEnd {
    bool known = false;
    std::uint64_t sectors = 0;
    bool Holds(std::uint64_t sector) const { return !known || sector < sectors; }
};

// The chain's end: what was read stays listed, and the walk says why there
// is no more.
void NoteBreak(MbrWalkFindings* findings, ChainStop stop, int slot, std::uint64_t lba, int readError)
{
    if (findings != nullptr)
        findings->breaks.push_back({.stop = stop, .slot = slot, .lba = lba, .readError = readError});
}

void WalkChain(DiskSectorRW& disk, bool showContainers, int slot, std::uint64_t base, const DiskEnd& end,
               std::vector<std::uint8_t>& ebr, std::vector<PartitionInfo>* records, MbrWalkFindings* findings)
{
    const auto sectorBytes = static_cast<std::uint32_t>(ebr.size());
    std::uint32_t ebrOffset = 0;  // of the current EBR from base
    std::unordered_set<std::uint64_t> visited;
    bool more = true;
    // A chain ends at the first EBR sector already visited, so a cycle lists
    // each logical partition once, and after kMaxEbrsPerChain EBRs.
    int ebrsRead = 0;
    for (; more && ebrsRead < kMaxEbrsPerChain; ++ebrsRead) {
        more = false;
        std::uint64_t sector = base + ebrOffset;
        if (!visited.insert(sector).second)
            return;
        // A failed read ends the chain, so the previous EBR's contents are
        // never taken for this one; unlike a missing signature it is no
        // table's last word, and the walk says so.
        if (!disk.ReadSector(sector, ebr.data(), sectorBytes)) {
            if (end.Holds(sector))
                NoteBreak(findings, ChainStop::ReadFailed, slot, sector, disk.LastReadError());
            else
                NoteBreak(findings, ChainStop::PastTheEnd, slot, sector, 0);
            return;
        }
        if (!HasTableSignature(ebr.data()))
            return;
        for (int j = 0; j < kEbrEntriesExamined; ++j) {
            const MbrEntry& entry = EntryAt(ebr.data(), j);
            // What the entry's relative sectors count from. A logical
            // partition counts from the current EBR; for an entry after a
            // link in the same EBR that is already the next EBR, as the walk
            // has always placed such an entry.
            std::uint64_t reference = base + ebrOffset;
            if (IsExtendedType(entry.type)) {
                // A link: its relative sectors count from base, and it names
                // the next EBR.
                reference = base;
                ebrOffset = RelativeSectors(entry);
                more = true;
                if (!showContainers)
                    break;
            } else if (IsEmptyEntry(entry)) {
                break;
            }
            PartitionInfo rec = DecodeEntry(entry, reference);
            rec.parentSlot = slot + 1;
            records->push_back(rec);
        }
    }
    // The cap, not the chain, ended the walk: a further EBR is named but
    // not read.
    if (more && ebrsRead == kMaxEbrsPerChain && !visited.contains(base + ebrOffset))
        NoteBreak(findings, ChainStop::Cut, slot, base + ebrOffset, 0);
}

}  // namespace

bool ReadMbrTables(DiskSectorRW& disk, bool showContainers, std::vector<PartitionInfo>* records,
                   MbrWalkFindings* findings)
{
    records->clear();
    if (findings != nullptr)
        *findings = MbrWalkFindings{};
    // A device of any unit holds its table in the first 512 bytes of each
    // sector; one whose unit cannot hold a table, or is larger than any disk
    // has, is refused before anything is allocated for it.
    const std::uint32_t sectorBytes = disk.GetSectorSize();
    if (!IsSectorSizeInRange(sectorBytes))
        return false;
    std::vector<std::uint8_t> sector(sectorBytes);
    if (!disk.ReadSector(0, sector.data(), sectorBytes)) {
        // A disk shorter than one sector holds no table; one that is long
        // enough failed to give it.
        std::uint64_t bytes = 0;
        const bool tooShort = disk.GetLength(&bytes) && bytes < sectorBytes;
        if (findings != nullptr && !tooShort) {
            findings->mbrReadFailed = true;
            findings->mbrReadError = disk.LastReadError();
        }
        return false;
    }
    if (!HasTableSignature(sector.data()))
        return false;
    DiskEnd end;
    std::uint64_t bytes = 0;
    if (disk.GetLength(&bytes))
        end = {.known = true, .sectors = bytes / sectorBytes};
    // The MBR is kept apart: the same sector buffer then serves every EBR.
    std::array<std::uint8_t, kTableSectorBytes> mbr;
    std::memcpy(mbr.data(), sector.data(), kTableSectorBytes);

    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr.data(), i);
        if (IsEmptyEntry(entry))
            continue;
        PartitionInfo rec = DecodeEntry(entry);
        rec.parentSlot = 0;
        if (!IsExtendedType(rec.type) || showContainers)
            records->push_back(rec);
        if (IsExtendedType(rec.type))
            WalkChain(disk, showContainers, i, rec.lbaStart, end, sector, records, findings);
    }
    return true;
}
