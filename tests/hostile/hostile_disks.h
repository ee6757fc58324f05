// Crafted disks held in memory, one for each way a partition table can be
// broken or built to trap a reader, each with what the walk must make of it
// in its own row. The hostile-table tests check those results, the image
// file tests read the same disks from files, and the fuzzer starts from
// them as seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "disk/memory_disk.h"
#include "partition/finding.h"

// Where the layouts below put their extended partition, and the sector count
// of the disk most of them sit on (1 GiB), so that rows can say where each
// partition must land.
inline constexpr std::uint64_t kHostileBase = 2048;
inline constexpr std::uint64_t kHostileDiskSectors = 2097152;
inline constexpr std::uint32_t kHostileExtendedLength = 1000000;

// What a record must hold; the rest of it follows from the raw entry.
struct Part {
    int parentSlot;
    std::uint8_t type;
    std::uint64_t lbaStart;
    std::uint64_t lbaEnd;
};

bool operator==(const Part& a, const Part& b);
std::ostream& operator<<(std::ostream& os, const Part& p);

// One walk's result: ReadMbrTables' answer, its ReadSector calls (the
// failed ones included) and the records in order.
struct WalkResult {
    bool ok = true;
    std::uint64_t reads = 0;
    std::vector<Part> parts;
};

struct HostileDisk {
    const char* name;
    void (*build)(MemoryDisk& disk);  // fills an empty MemoryDisk, length included
    // The walk's result without and with the extended containers, where the
    // row states it.
    std::optional<WalkResult> without;
    std::optional<WalkResult> with;
    // Pseudo-random bytes: no result is stated, only the bounds that hold
    // for any disk.
    bool boundsOnly = false;
    // The codes of what the walk finds without the containers (where the
    // chains stopped, then the checks), in the order a listing gives them.
    std::vector<FindingCode> findings;
};

// Every kind, each under its own name, in a fixed order.
std::span<const HostileDisk> HostileDisks();

// Test names show the disk's name.
void PrintTo(const HostileDisk& d, std::ostream* os);

// Fills `size` bytes with bytes that follow from the seed alone, so that
// every run builds the same garbage.
void FillGarbage(std::uint8_t* bytes, std::size_t size, std::uint64_t seed);
