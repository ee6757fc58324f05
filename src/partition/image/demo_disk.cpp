#include "partition/image/demo_disk.h"

#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"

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

namespace {

GuidBytes Guid(const char* text)
{
    GuidBytes guid{};
    ParseGuid(text, &guid);
    return guid;
}

}  // namespace

void BuildGptDemoDisk(MemoryDisk& disk)
{
    constexpr std::uint64_t kMiB = 2048;  // in sectors
    const GuidBytes efi = Guid("C12A7328-F81F-11D2-BA4B-00A0C93EC93B");
    const GuidBytes basicData = Guid("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7");
    const GuidBytes linuxData = Guid("0FC63DAF-8483-4772-8E79-3D69D8477DE4");
    const GuidBytes linuxSwap = Guid("0657FD6D-A4AB-43C4-84E5-0933C84B4F4F");
    struct Part {
        const GuidBytes& type;
        std::uint64_t sizeMiB;
        const char* partGuid;
        const char16_t* name;
        std::uint64_t attributes;
    };
    // Two Linux filesystems side by side, which the bar tells apart by
    // colour; the root one carries the legacy BIOS bootable bit.
    const Part parts[] = {
        {efi, 512, "3B1D8A4E-2C6F-4B7A-9E51-0D4C8F2A6B10", u"EFI System Partition", 0},
        {basicData, 8192, "7A5C3E21-9B4D-4F60-8A17-2E6D5B3C9F42", u"Windows", 0},
        {linuxData, 10240, "5C0E1D5A-6B2F-4C83-9D4E-1F7A8B3C2D64", u"root", 1ull << 2},
        {linuxData, 6144, "9E4F2A7B-3C5D-4E16-8F29-4A6B1C7D3E85", u"home", 0},
        {linuxSwap, 2048, "2D8B6C4A-1E3F-4A57-B068-5C9D2E4F1A96", u"swap", 0},
    };
    GptImageLayout layout;
    layout.diskSectors = 32 * 1024 * kMiB;
    layout.diskGuid = Guid("8F3A2B1C-4D5E-4F60-9A7B-8C9D0E1F2A3B");
    std::uint64_t next = kMiB;
    std::uint32_t slot = 0;
    for (const Part& p : parts) {
        layout.entries.push_back({.slot = slot++, .typeGuid = p.type, .partGuid = Guid(p.partGuid),
                                .firstLba = next, .lastLba = next + p.sizeMiB * kMiB - 1,
                                .attributes = p.attributes, .name = p.name});
        next += p.sizeMiB * kMiB;
    }
    // The rest, about 5.5 GiB, is free space.
    WriteGptImage(MakeGptImage(layout), disk);
}

bool InstallDemoDrive()
{
    return InstallDemoDrives(false);
}

bool InstallDemoDrives(bool withGptDisk)
{
    std::vector<DriveEntry> entries;
    if (withGptDisk) {
        MemoryDisk gpt;
        BuildGptDemoDisk(gpt);
        DriveEntry entry;
        if (!PublishMemoryDisk(gpt, kDemoGptDrivePath, &entry))
            return false;
        entries.push_back(entry);
    }
    MemoryDisk disk;
    BuildDemoDisk(disk);
    DriveEntry entry;
    if (!PublishMemoryDisk(disk, kDemoDrivePath, &entry))
        return false;
    entries.push_back(entry);
    DriveMap::Get().SetEntries(std::move(entries));
    return true;
}
