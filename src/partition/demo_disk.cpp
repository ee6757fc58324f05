#include "partition/demo_disk.h"

#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "partition/table_image.h"

namespace {

constexpr std::uint64_t kDemoBytes = 64ull << 30;
constexpr std::uint32_t kGiB = 2u * 1024 * 1024;  // in sectors

}  // namespace

void BuildDemoDisk(MemoryDisk& disk)
{
    disk.SetLength(kDemoBytes);
    Sector& mbr = disk.At(0);
    WriteSignature(mbr);
    // An active NTFS system partition and a FAT32 data partition.
    WriteEntry(mbr, 0, {.type = 0x07, .relativeSectors = 2048, .sectorCount = 16 * kGiB,
                        .active = true, .absoluteStart = 2048});
    WriteEntry(mbr, 1, {.type = 0x0C, .relativeSectors = 2048 + 16 * kGiB, .sectorCount = 6 * kGiB,
                        .absoluteStart = 2048 + 16 * kGiB});
    // Logical partitions: two Linux ones side by side (the bar tells them
    // apart by colour), swap, a hidden NTFS and a FreeBSD partition, whose
    // type the legend does not know.
    const std::uint8_t types[] = {0x83, 0x83, 0x82, 0x17, 0xA5};
    const std::uint32_t sizes[] = {12 * kGiB, 8 * kGiB, 2 * kGiB, 4 * kGiB, 3 * kGiB};
    std::uint32_t extStart = 2048 + 22 * kGiB;
    std::uint32_t extLength = 29 * kGiB + 5 * 2048;
    WriteLogicalChain(disk, 2, 0x0F, extStart, extLength, types, sizes, 5);
    // The rest, about 13 GiB, is free space.
}

bool InstallDemoDrive()
{
    MemoryDisk disk;
    BuildDemoDisk(disk);
    DriveEntry entry;
    if (!PublishMemoryDisk(disk, kDemoDrivePath, &entry))
        return false;
    DriveMap::Get().SetEntries({entry});
    return true;
}
