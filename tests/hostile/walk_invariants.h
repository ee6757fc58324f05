// What a walk of the partition tables must satisfy on any disk at all,
// however its bytes were made: the hostile-table tests check it on crafted
// disks and the fuzzer on every input, through this one copy.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "disk/memory_disk.h"
#include "partition/mbr_reader.h"
#include "partition/partition_info.h"

// A memory disk that counts the reads of each sector.
class CountingDisk : public MemoryDisk {
public:
    using MemoryDisk::MemoryDisk;
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;

    std::unordered_map<std::uint64_t, int> readsOf;
};

// One walk: its result and what it read.
struct WalkRun {
    bool ok = false;
    std::vector<PartitionInfo> records;
    std::uint64_t reads = 0;  // ReadSector calls, the failed ones included
    // Reads of each sector, and the chains walked (the MBR's extended
    // slots); when readsOf is empty, the rule on rereads is not checked.
    std::unordered_map<std::uint64_t, int> readsOf;
    int chains = 0;
    // Sector 0 alone decides the result: it must be read and be a table.
    bool mbrIsTable = false;
    // Where chains stopped early, and the disk's length in sectors (0 when
    // not known). A memory disk without readErrors fails reads only past
    // its end, so no sector inside it may be reported unreadable.
    MbrWalkFindings findings;
    std::uint64_t diskSectors = 0;
    bool readsFailOnlyPastEnd = false;
};

// Opens the disk, walks it with ReadMbrTables, closes it, and says what the
// walk did. The counters start from zero.
WalkRun WalkDisk(CountingDisk& disk, bool showContainers);

// Whether sector 0 can be read whole and carries the table signature.
bool MbrIsTable(const MemoryDisk& disk);
// The MBR's extended slots: one chain is walked for each. 0 when sector 0
// is no table.
int ExtendedSlots(const MemoryDisk& disk);

// The first rule that the walk broke, or null when it kept them all.
const char* BrokenWalkRule(const WalkRun& run, bool showContainers);
