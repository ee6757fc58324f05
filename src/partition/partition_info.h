// One decoded partition table entry, and the pure helpers that decode one.
#pragma once

#include <cstdint>

#include "partition/mbr_layout.h"

struct ChsAddress {
    std::int32_t cylinder;
    std::int32_t head;
    std::int32_t sector;
};

// Byte-packed, fields in this order, so that a record has one layout on
// every compiler.
struct __attribute__((packed)) PartitionInfo {
    // 0 for an MBR entry; for an entry found in an EBR chain, the 1-based
    // MBR slot of the extended partition that holds it.
    std::int32_t parentSlot;
    ChsAddress chsStart;
    ChsAddress chsEnd;
    std::uint8_t type;
    std::uint8_t active;  // boot indicator was exactly 0x80
    const char* typeName;
    std::uint32_t sectorsBefore;  // the relative-sectors field as stored
    std::uint32_t sectorCount;
    std::uint64_t lbaStart;  // absolute first sector
    std::uint64_t lbaEnd;    // lbaStart + sectorCount: one past the last sector
};
static_assert(sizeof(PartitionInfo) == 62);

// CHS packing: the sector number in the low six bits of b1, the cylinder's
// two high bits in its top two bits, the cylinder's low byte in b2.
ChsAddress DecodeChs(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

// True when the boot indicator, the start CHS, the relative sectors and the
// sector count are all zero. The type and the end CHS are not consulted.
bool IsEmptyEntry(const MbrEntry& entry);

// Only 0x05 and 0x0F are followed as extended partitions (0x85 is not).
bool IsExtendedType(std::uint8_t type);

// Everything but parentSlot, which the caller sets. The entry's relative
// sectors count from `reference`, the sector they are relative to (0 for an
// MBR entry, which is then placed where it says); lbaStart is that sum and
// lbaEnd adds the count, both in 64 bits.
PartitionInfo DecodeEntry(const MbrEntry& entry, std::uint64_t reference = 0);
