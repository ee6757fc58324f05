/*
 * Converts between fuzz input bytes and an in-memory disk, in both directions. Decoding sets the
 * sector size, then the length, then lays each record's table bytes into its sector; encoding
 * writes the same fields in the same order from the sectors the disk lists. Both directions
 * assemble integers byte by byte, so the host's byte order does not matter.
 */
#include "fuzz_disk_image.h"

#include <cstring>

#include "partition/mbr_layout.h"

static_assert(kFuzzTableBytes == kSectorSize - kTableOffset);

namespace {

// Takes at most 4 bytes; with more, the highest would be shifted out.
std::uint32_t Le(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void PutLe(std::string& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

bool DecodeFuzzDisk(const std::uint8_t* data, std::size_t size, MemoryDisk& disk)
{
    if (size < kFuzzHeaderSize)
        return false;
    std::uint64_t sectors = Le(data, 4);
    std::uint32_t sizeAndTail = Le(data + 4, 2);
    // For 512-byte sectors the tail is the value modulo 512 whether or not
    // the top bit is counted, so inputs from before the flag decode as then.
    const std::uint32_t unit = sizeAndTail & kFuzzLargeSectorFlag ? kFuzzLargeSectorSize : kSectorSize;
    disk.SetSectorSize(unit);
    // The flag is masked off first: 2 sectors with 0x8003 give 2 * 4096 + 3 = 8195 bytes.
    disk.SetLength(sectors * unit + (sizeAndTail & ~kFuzzLargeSectorFlag) % unit);
    for (std::size_t at = kFuzzHeaderSize; at + kFuzzRecordSize <= size; at += kFuzzRecordSize) {
        Sector& s = disk.At(Le(data + at, 4));
        s.fill(0);
        std::memcpy(s.data() + kTableOffset, data + at + 4, kFuzzTableBytes);
    }
    return true;
}

std::string EncodeFuzzDisk(const MemoryDisk& disk)
{
    constexpr std::uint64_t kMaxSectors = 0xFFFFFFFF;
    std::string out;
    const bool large = disk.SectorSize() == kFuzzLargeSectorSize;
    const std::uint32_t unit = large ? kFuzzLargeSectorSize : kSectorSize;
    std::uint64_t sectors = disk.Length() / unit;
    PutLe(out, static_cast<std::uint32_t>(sectors < kMaxSectors ? sectors : kMaxSectors), 4);
    // The remainder is at most 4095, so it cannot touch the flag's bit.
    PutLe(out, static_cast<std::uint32_t>(disk.Length() % unit) | (large ? kFuzzLargeSectorFlag : 0), 2);
    for (const auto& [number, bytes] : disk.Sectors()) {
        // Cut to four bytes, number 2^32 would decode as sector 0.
        if (number > kMaxSectors)
            continue;
        PutLe(out, static_cast<std::uint32_t>(number), 4);
        out.append(reinterpret_cast<const char*>(bytes.data()) + kTableOffset, kFuzzTableBytes);
    }
    return out;
}
