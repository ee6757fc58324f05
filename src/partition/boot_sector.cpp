#include "partition/boot_sector.h"

#include <cstring>

#include "partition/mbr_layout.h"
#include "partition/partition_info.h"

namespace {

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool PowerOfTwo(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// The BIOS parameter block of a FAT volume, held to what every FAT driver
// needs (Linux's fat_valid_media and the reserved and FAT counts its msdos
// partition code looks at, with the sector and cluster sizes beside).
const char* FatName(const std::uint8_t* s)
{
    const std::uint16_t bytesPerSector = Le16(s + 11);
    const std::uint8_t sectorsPerCluster = s[13];
    const std::uint16_t reserved = Le16(s + 14);
    const std::uint8_t fats = s[16];
    const std::uint8_t media = s[21];
    const bool jump = s[0] == 0xE9 || (s[0] == 0xEB && s[2] == 0x90);
    if (!jump || bytesPerSector < 512 || bytesPerSector > 4096 || !PowerOfTwo(bytesPerSector) ||
        !PowerOfTwo(sectorsPerCluster) || reserved == 0 || fats == 0 || (media != 0xF0 && media < 0xF8))
        return nullptr;
    // A FAT32 volume gives no root directory entries and no 16-bit FAT size.
    if (Le16(s + 17) == 0 && Le16(s + 22) == 0)
        return "FAT32";
    return std::memcmp(s + 54, "FAT12", 5) == 0 ? "FAT12" : "FAT16";
}

const char* FileSystemName(const std::uint8_t* s)
{
    if (std::memcmp(s + 3, "NTFS    ", 8) == 0)
        return "NTFS";
    if (std::memcmp(s + 3, "EXFAT   ", 8) == 0)
        return "exFAT";
    return FatName(s);
}

}  // namespace

const char* WholeDiskFileSystemName(const std::uint8_t* sector0)
{
    if (!HasTableSignature(sector0))
        return nullptr;
    bool badIndicator = false, anyEntry = false;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(sector0, i);
        badIndicator = badIndicator || (entry.bootIndicator != 0 && entry.bootIndicator != kBootActive);
        anyEntry = anyEntry || !IsEmptyEntry(entry);
    }
    if (anyEntry && !badIndicator)
        return nullptr;
    return FileSystemName(sector0);
}
