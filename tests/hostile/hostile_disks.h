// Crafted disks held in memory, one for each way a partition table can be
// broken or built to trap a reader. The hostile-table tests state what the
// reader must make of each, and the fuzzer starts from them as seeds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "disk/memory_disk.h"

// Where the layouts below put their extended partition, and the sector count
// of the disk most of them sit on (1 GiB), so that tests can say where each
// partition must land.
inline constexpr std::uint64_t kHostileBase = 2048;
inline constexpr std::uint64_t kHostileDiskSectors = 2097152;
inline constexpr std::uint32_t kHostileExtendedLength = 1000000;

struct HostileDisk {
    const char* name;
    void (*build)(MemoryDisk& disk);  // fills an empty MemoryDisk, length included
};

// Every kind, each under its own name, in a fixed order.
std::span<const HostileDisk> HostileDisks();

// The entry of that name, or null.
const HostileDisk* FindHostileDisk(std::string_view name);
