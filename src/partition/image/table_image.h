// Builds partition table sectors in memory: the sample disk, and the small
// disk images that tests, benchmarks and the fuzzer's seeds are made of.
// This writes into buffers only, never to a disk.
#pragma once

#include <cstdint>

#include "disk/memory_disk.h"
#include "partition/mbr_layout.h"

struct EntryFields {
    std::uint8_t type = 0;
    std::uint32_t relativeSectors = 0;
    std::uint32_t sectorCount = 0;
    bool active = false;
    // Absolute first sector, from which the CHS fields are computed; for an
    // MBR entry it equals relativeSectors.
    std::uint64_t absoluteStart = 0;
};

// The CHS triple of an absolute sector with 255 heads and 63 sectors per
// track, as partitioning tools write it: 1023/254/63 beyond what CHS holds.
void EncodeChs(std::uint64_t lba, std::uint8_t out[3]);

MbrEntry& MutableEntryAt(Sector& sector, int i);
void WriteEntry(Sector& sector, int i, const EntryFields& fields);
void WriteSignature(Sector& sector);

// Makes `sector` of the disk a table sector (an EBR) whose first two entries
// are the given ones: usually a logical partition and a link, or nothing.
void WriteEbr(MemoryDisk& disk, std::uint64_t sector, const EntryFields& first, const EntryFields& second = {});

// Writes an extended partition at MBR slot `slot` covering
// [start, start + length) and a chain of logical partitions in it, one EBR
// each, laid out as fdisk does: each EBR 2048 sectors (one MiB) before its
// partition, the link to the next EBR in its second entry. Returns the number of EBRs written.
int WriteLogicalChain(MemoryDisk& disk, int slot, std::uint8_t extendedType, std::uint32_t start,
                      std::uint32_t length, const std::uint8_t* logicalTypes,
                      const std::uint32_t* logicalSizes, int count);
