// The fuzz input format: a disk's length and a sparse list of its sectors,
// so that a few bytes of input can place EBRs anywhere on a disk of up to
// 2^32 sectors. The seed generator writes this format from disks built in
// memory, and the fuzz target reads it back into one.
//
//   bytes 0-3   the disk's length in whole sectors, little-endian
//   bytes 4-5   little-endian: the top bit set makes the sectors 4096 bytes
//               long instead of 512; the other 15 bits, taken modulo the
//               sector size, are the bytes beyond the last whole sector
//   then        records of 70 bytes: a sector number (4 bytes, little-endian)
//               and the 66 bytes at offset 446 of that sector, which are all
//               that the walk reads of a table sector: the four entries and
//               the signature. The rest of each sector, and every sector
//               that no record names, reads as zeros. A later record for the
//               same sector replaces an earlier one; a partial record at the
//               end is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/memory_disk.h"

inline constexpr std::size_t kFuzzHeaderSize = 6;
inline constexpr std::size_t kFuzzTableBytes = kSectorSize - 446;
inline constexpr std::size_t kFuzzRecordSize = 4 + kFuzzTableBytes;
inline constexpr std::uint32_t kFuzzLargeSectorFlag = 0x8000;
inline constexpr std::uint32_t kFuzzLargeSectorSize = 4096;

// Fills an empty disk from the input. False when the input is too short to
// hold the header.
bool DecodeFuzzDisk(const std::uint8_t* data, std::size_t size, MemoryDisk& disk);

// The input that decodes to this disk, as far as the format holds it: the
// length is cut to fewer than 2^32 whole sectors, sectors numbered 2^32 or
// higher are left out, and a sector size other than 4096 is taken as 512.
std::string EncodeFuzzDisk(const MemoryDisk& disk);
