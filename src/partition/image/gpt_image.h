// Builds GUID partition tables in memory, laid out as sgdisk lays them out:
// a protective MBR, the primary header at LBA 1 with its array from LBA 2,
// the backup array just before the backup header at the last LBA. Tests,
// the fuzzer's seeds and the sample disk use it; it writes into a
// MemoryDisk only, never to a disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/memory_disk.h"
#include "partition/gpt_layout.h"

struct GptEntryFields {
    std::uint32_t slot = 0;  // 0-based place in the array
    GuidBytes typeGuid{};
    GuidBytes partGuid{};
    std::uint64_t firstLba = 0;
    std::uint64_t lastLba = 0;  // inclusive
    std::uint64_t attributes = 0;
    std::u16string name;        // UTF-16 code units; the first 36 are kept
};

struct GptImageLayout {
    std::uint32_t sectorSize = kSectorSize;
    std::uint64_t diskSectors = 0;  // the disk's length in its own sectors
    GuidBytes diskGuid{};
    std::uint32_t entryCount = 128;
    std::uint32_t entrySize = 128;
    std::vector<GptEntryFields> entries;
};

// A table before it is written: both header sectors and the entry array as
// bytes, so that a test can change any field and seal it again.
struct GptImage {
    std::uint32_t sectorSize = kSectorSize;
    std::uint64_t diskSectors = 0;
    Sector mbr;                       // protective: one 0xEE entry from LBA 1
    std::vector<std::uint8_t> primary;  // one sector
    std::vector<std::uint8_t> backup;   // one sector
    std::vector<std::uint8_t> entries;  // entryCount × entrySize bytes
};

// A sound table: usable range from the first sector after the array to the
// last before the backup array, CRCs filled in. diskSectors must leave room
// for both arrays and headers.
GptImage MakeGptImage(const GptImageLayout& layout);

void WriteLe32(std::uint8_t out[4], std::uint32_t v);
void WriteLe64(std::uint8_t out[8], std::uint64_t v);
GptHeader& MutableHeaderAt(std::vector<std::uint8_t>& sector);
GptEntry& MutableGptEntryAt(std::vector<std::uint8_t>& entries, std::uint64_t offset);

// Recomputes a header's CRCs: the array's over `entries` (as many bytes as
// the header's count × size, no more than there are), then the header's
// over its declared size (no more than its sector).
void SealGptHeader(std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& entries);
// Recomputes the header's own CRC only.
void SealHeaderCrc(std::vector<std::uint8_t>& header);

// Writes the MBR, both headers and each header's array (at the LBA that
// header names, when it fits on the disk) into a disk of the image's sector
// size and length. A disk of two sectors gets only the primary header.
void WriteGptImage(const GptImage& image, MemoryDisk& disk);
