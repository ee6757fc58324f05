/*
 * Walks the partition tables of an in-memory disk while counting sector reads, then checks the
 * result against rules that hold whatever the disk contains. WalkDisk resets the counters, runs
 * ReadMbrTables and gathers records, findings and read counts into a WalkRun. It also works out
 * from the stored sectors, apart from the walk, whether sector 0 is a table and how many chains it
 * starts. BrokenWalkRule compares the two views and names the first rule that fails.
 */
#include "walk_invariants.h"

#include <utility>

#include "partition/mbr_reader.h"
#include "partition/partition_types.h"

bool CountingDisk::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    // Counted before the read is passed on, so a failing read counts as well.
    ++readsOf[sector];
    return MemoryDisk::ReadSector(sector, buffer, bytes);
}

bool MbrIsTable(const MemoryDisk& disk)
{
    auto mbr = disk.Sectors().find(0);
    // The order matters: the iterator may be used only after the test that sector 0 is stored.
    return disk.Length() >= disk.SectorSize() && mbr != disk.Sectors().end() &&
           HasTableSignature(mbr->second.data());
}

int ExtendedSlots(const MemoryDisk& disk)
{
    if (!MbrIsTable(disk))
        return 0;
    // MbrIsTable has just found sector 0, so this iterator can be used without another test.
    auto mbr = disk.Sectors().find(0);
    int chains = 0;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr->second.data(), i);
        // The condition adds 0 or 1, so an empty slot counts for nothing even if its type byte is
        // an extended one.
        chains += !IsEmptyEntry(entry) && IsExtendedType(entry.type);
    }
    return chains;
}

WalkRun WalkDisk(CountingDisk& disk, bool showContainers)
{
    // A disk may be walked more than once, and counts left from an earlier walk would break the
    // read limits.
    disk.readCalls = 0;
    disk.readsOf.clear();
    WalkRun run;
    if (disk.OpenPhysicalDrive(0))
        run.ok = ReadMbrTables(disk, showContainers, &run.records, &run.findings);
    disk.Close();
    run.diskSectors = disk.Length() / disk.SectorSize();
    run.readsFailOnlyPastEnd = disk.readErrors.empty();
    run.reads = disk.readCalls;
    run.readsOf = std::move(disk.readsOf);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    disk.readsOf.clear();
    run.chains = ExtendedSlots(disk);
    run.mbrIsTable = MbrIsTable(disk);
    return run;
}

const char* BrokenWalkRule(const WalkRun& run, bool showContainers)
{
    // One read for the MBR, at most kMaxEbrsPerChain per extended slot.
    if (run.reads > 1u + kMbrSlots * static_cast<std::uint64_t>(kMaxEbrsPerChain))
        return "more reads than the MBR and kMaxEbrsPerChain EBRs per slot";
    // Four MBR entries, and at most two listed entries per EBR read.
    if (run.records.size() > kMbrSlots + kMbrSlots * 2u * kMaxEbrsPerChain)
        return "more records than four MBR entries and two per EBR";
    if (run.ok != run.mbrIsTable)
        return "a result that is not whether sector 0 is a table";
    if (!run.ok && !run.records.empty())
        return "a failed walk left records";
    // Each chain stops once; a walk that found no table walked no chain.
    if (run.findings.breaks.size() > static_cast<std::size_t>(run.chains))
        return "more early chain ends than chains";
    if (!run.ok && !run.findings.breaks.empty())
        return "a failed walk with chains that stopped early";
    if (run.findings.mbrReadFailed && run.ok)
        return "sector 0 unread, yet a table";
    for (const ChainBreak& b : run.findings.breaks) {
        if (b.slot < 0 || b.slot >= kMbrSlots)
            return "a chain stop outside slots 0..3";
        // On a disk of 100 sectors, a PastEnd stop at LBA 99 breaks the rule and one at LBA 100
        // does not. A length of 0 means unknown and turns the check off.
        if (b.finding.code == FindingCode::PastEnd && run.diskSectors != 0 && b.lba < run.diskSectors)
            return "a sector on the disk said to lie past its end";
        if (b.finding.code == FindingCode::EbrUnreadable && run.readsFailOnlyPastEnd)
            return "a read failure on a disk whose reads fail only past its end";
    }
    // No chain reads a sector twice: the MBR is read once more for each
    // chain that starts at sector 0, every other sector once per chain.
    for (const auto& [sector, reads] : run.readsOf) {
        // With two chains, sector 0 may be read three times and any other sector twice.
        if (reads > run.chains + (sector == 0 ? 1 : 0))
            return "a chain read a sector twice";
    }
    for (const PartitionInfo& r : run.records) {
        const std::uint64_t start = r.lbaStart, end = r.lbaEnd;
        // The end is exclusive. A start of 0xFFFFFFFF with 2 sectors must end at 0x100000001; a
        // sum cut to 32 bits would give 1.
        if (end != start + r.sectorCount)
            return "an end that is not the start plus the count in 64 bits";
        // The base, the EBR's offset and the relative sectors are each below 2^32.
        if (start >= 3 * (1ull << 32))
            return "a start beyond what three 32-bit fields add up to";
        // Unlike the slot of a chain stop, kMbrSlots itself is allowed here, which makes five
        // possible values.
        if (r.parentSlot < 0 || r.parentSlot > kMbrSlots)
            return "a parent slot outside 0..4";
        if (r.typeName != GetPartitionTypeName(r.type))
            return "a type name that is not the type's";
        if (!showContainers && IsExtendedType(r.type))
            return "a container or link listed without showContainers";
    }
    return nullptr;
}
