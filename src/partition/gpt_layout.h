// The GUID partition table's on-disk records (UEFI specification, 5.3): the
// 92-byte header and the 128-byte entry, as byte arrays with named
// accessors, because every field is little-endian and may lie unaligned.
#pragma once

#include <cstdint>
#include <cstring>

#include "partition/gpt_guid.h"
#include "partition/mbr_layout.h"

inline constexpr char kGptSignature[8] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};
inline constexpr std::uint32_t kGptHeaderMinSize = 92;
inline constexpr std::uint32_t kGptRevision1_0 = 0x00010000;  // major 1 in the high half
inline constexpr std::uint32_t kGptEntryMinSize = 128;
// Where the header's own CRC field lies; it counts as zero while the header's
// CRC is computed.
inline constexpr std::uint32_t kGptHeaderCrcOffset = 16;
// No real table comes near this (128 entries of 128 bytes are 16 KiB); it
// bounds what a hostile header can make the reader allocate and read.
inline constexpr std::uint64_t kGptMaxArrayBytes = 4ull << 20;
inline constexpr std::uint32_t kGptNameUnits = 36;  // UTF-16 code units

struct GptHeader {
    std::uint8_t signature[8];
    std::uint8_t revision[4];
    std::uint8_t headerSize[4];
    std::uint8_t headerCrc[4];
    std::uint8_t reserved[4];
    std::uint8_t myLba[8];
    std::uint8_t alternateLba[8];
    std::uint8_t firstUsableLba[8];
    std::uint8_t lastUsableLba[8];
    std::uint8_t diskGuid[16];
    std::uint8_t entriesLba[8];
    std::uint8_t entryCount[4];
    std::uint8_t entrySize[4];
    std::uint8_t entriesCrc[4];
};
static_assert(sizeof(GptHeader) == kGptHeaderMinSize);

struct GptEntry {
    std::uint8_t typeGuid[16];
    std::uint8_t partGuid[16];
    std::uint8_t firstLba[8];
    std::uint8_t lastLba[8];  // inclusive
    std::uint8_t attributes[8];
    std::uint8_t name[2 * kGptNameUnits];  // UTF-16LE, NUL-padded
};
static_assert(sizeof(GptEntry) == kGptEntryMinSize);

inline std::uint64_t ReadLe64(const std::uint8_t b[8])
{
    return static_cast<std::uint64_t>(ReadLe32(b)) | static_cast<std::uint64_t>(ReadLe32(b + 4)) << 32;
}

inline GuidBytes ReadGuid(const std::uint8_t b[16])
{
    GuidBytes g;
    std::memcpy(g.data(), b, g.size());
    return g;
}

inline bool HasGptSignature(const GptHeader& h)
{
    return std::memcmp(h.signature, kGptSignature, sizeof kGptSignature) == 0;
}
inline std::uint32_t Revision(const GptHeader& h) { return ReadLe32(h.revision); }
inline std::uint32_t HeaderSize(const GptHeader& h) { return ReadLe32(h.headerSize); }
inline std::uint32_t HeaderCrc(const GptHeader& h) { return ReadLe32(h.headerCrc); }
inline std::uint64_t MyLba(const GptHeader& h) { return ReadLe64(h.myLba); }
inline std::uint64_t AlternateLba(const GptHeader& h) { return ReadLe64(h.alternateLba); }
inline std::uint64_t FirstUsableLba(const GptHeader& h) { return ReadLe64(h.firstUsableLba); }
inline std::uint64_t LastUsableLba(const GptHeader& h) { return ReadLe64(h.lastUsableLba); }
inline GuidBytes DiskGuid(const GptHeader& h) { return ReadGuid(h.diskGuid); }
inline std::uint64_t EntriesLba(const GptHeader& h) { return ReadLe64(h.entriesLba); }
inline std::uint32_t EntryCount(const GptHeader& h) { return ReadLe32(h.entryCount); }
inline std::uint32_t EntrySize(const GptHeader& h) { return ReadLe32(h.entrySize); }
inline std::uint32_t EntriesCrc(const GptHeader& h) { return ReadLe32(h.entriesCrc); }

inline GuidBytes TypeGuid(const GptEntry& e) { return ReadGuid(e.typeGuid); }
inline GuidBytes PartGuid(const GptEntry& e) { return ReadGuid(e.partGuid); }
inline std::uint64_t FirstLba(const GptEntry& e) { return ReadLe64(e.firstLba); }
inline std::uint64_t LastLba(const GptEntry& e) { return ReadLe64(e.lastLba); }
inline std::uint64_t Attributes(const GptEntry& e) { return ReadLe64(e.attributes); }

// The header at the start of a sector buffer, the entry at a byte offset of
// the array buffer. Both structs hold bytes only, so any address will do.
inline const GptHeader& HeaderAt(const std::uint8_t* sector)
{
    return *reinterpret_cast<const GptHeader*>(sector);
}
inline const GptEntry& GptEntryAt(const std::uint8_t* array, std::uint64_t offset)
{
    return *reinterpret_cast<const GptEntry*>(array + offset);
}
