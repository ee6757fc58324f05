// The GPT fuzz input format: a sector size, a disk length and a sparse list
// of 512-byte pieces of the disk, so that a few bytes of input can place a
// header or an array anywhere on a disk of up to 2 TiB, at either sector
// size. The seed generator writes this format from disks built in memory,
// and the fuzz target reads it back into one.
//
//   byte 0      flags: bit 0 sets 4096-byte sectors (else 512); bit 1 and
//               bit 2 make the CRCs of the header at LBA 1 and of the one at
//               the last LBA right after decoding, so that the fuzzer gets
//               past the CRC checks to the rules behind them
//   bytes 1-8   the disk's length in bytes, little-endian
//   then        records of 516 bytes: a piece number (4 bytes,
//               little-endian; the piece starts at byte number × 512) and
//               its 512 bytes. Every byte that no record names reads as
//               zero; a later record for the same piece replaces an earlier
//               one; a partial record at the end is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/memory_disk.h"

inline constexpr std::size_t kGptFuzzHeaderSize = 9;
inline constexpr std::size_t kGptFuzzPiece = 512;
inline constexpr std::size_t kGptFuzzRecordSize = 4 + kGptFuzzPiece;
inline constexpr std::uint8_t kGptFuzz4096 = 1;
inline constexpr std::uint8_t kGptFuzzSealPrimary = 2;
inline constexpr std::uint8_t kGptFuzzSealBackup = 4;

// Fills an empty disk from the input. False when the input is too short to
// hold the header.
bool DecodeGptFuzzDisk(const std::uint8_t* data, std::size_t size, MemoryDisk& disk);

// The input that decodes to this disk (no sealing asked for), as far as the
// format holds it: pieces at 2 TiB or beyond, and pieces of zeros, are left
// out.
std::string EncodeGptFuzzDisk(const MemoryDisk& disk);
