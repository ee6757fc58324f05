// The IBM PC partition table sector, as both the master boot record and the
// extended boot records use it: four 16-byte entries at offset 446 and the
// signature 0x55 0xAA at offset 510. Multi-byte fields are little-endian and
// unaligned, so they are read byte by byte through the accessors below.
#pragma once

#include <cstdint>

#include "disk/disk_geometry.h"

// A table fills the first 512 bytes of a sector, whatever the sector's size.
inline constexpr std::uint32_t kTableSectorBytes = 512;
static_assert(kTableSectorBytes == kSectorSize, "the smallest sector holds exactly one table");
inline constexpr std::uint32_t kTableOffset = 446;
inline constexpr std::uint32_t kEntrySize = 16;
inline constexpr std::uint32_t kSignatureOffset = 510;
// The disk signature: four bytes before the table that Windows (and Linux's
// PARTUUID of an MBR partition) tell disks apart by.
inline constexpr std::uint32_t kDiskSignatureOffset = 440;
inline constexpr int kMbrSlots = 4;
// An EBR describes one logical partition and one link; its later entries
// are not part of the format.
inline constexpr int kEbrEntriesExamined = 2;

inline constexpr std::uint8_t kBootActive = 0x80;
inline constexpr std::uint8_t kTypeExtended = 0x05;
inline constexpr std::uint8_t kTypeExtendedLba = 0x0F;
// "EFI GPT": the protective entry that covers a GUID partition table.
inline constexpr std::uint8_t kTypeEfiGpt = 0xEE;

// One raw 16-byte entry as it lies in the sector.
struct MbrEntry {
    std::uint8_t bootIndicator;
    std::uint8_t startChs[3];  // head, sector | cylinder bits 8-9, cylinder bits 0-7
    std::uint8_t type;
    std::uint8_t endChs[3];
    std::uint8_t relativeSectors[4];
    std::uint8_t sectorCount[4];
};
static_assert(sizeof(MbrEntry) == kEntrySize);

inline std::uint32_t ReadLe32(const std::uint8_t b[4])
{
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline std::uint32_t MbrDiskSignature(const std::uint8_t* sector) { return ReadLe32(sector + kDiskSignatureOffset); }

inline std::uint32_t RelativeSectors(const MbrEntry& e) { return ReadLe32(e.relativeSectors); }
inline std::uint32_t SectorCount(const MbrEntry& e) { return ReadLe32(e.sectorCount); }

// Entry i (0-based) of a table sector: its first 512 bytes, whatever the
// device's sector size.
inline const MbrEntry& EntryAt(const std::uint8_t* sector, int i)
{
    return *reinterpret_cast<const MbrEntry*>(sector + kTableOffset + kEntrySize * i);
}

inline bool HasTableSignature(const std::uint8_t* sector)
{
    return sector[kSignatureOffset] == 0x55 && sector[kSignatureOffset + 1] == 0xAA;
}

// True when one of the MBR's four entries has the protective type 0xEE, so a
// GUID partition table stands behind it (alone or beside other entries, as
// in a hybrid MBR). The signature is not consulted.
inline bool HasProtectiveEntry(const std::uint8_t* mbr)
{
    for (int i = 0; i < kMbrSlots; ++i) {
        if (EntryAt(mbr, i).type == kTypeEfiGpt)
            return true;
    }
    return false;
}
