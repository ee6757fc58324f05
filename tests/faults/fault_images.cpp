/*
 * Builds an MBR with a logical chain, a GPT and an overlong chain in memory; the positions are
 * fixed because the header's offset helpers must name the bytes written here.
 */
#include "fault_images.h"

#include <vector>

#include "partition/gpt_guid.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"
#include "partition/mbr_reader.h"

void WriteSevenPartitions(MemoryDisk& disk)
{
    disk.SetLength(kSevenPartitionsBytes);
    WriteEntry(disk.At(0), 0, {.type = 0x07, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    const std::uint8_t types[] = {0x83, 0x82, 0x0B, 0x0C, 0x83, 0x07};
    const std::uint32_t sizes[] = {2048, 2048, 2048, 2048, 2048, 2048};
    // A logical partition starts 2048 sectors after its EBR, so a size of 2048 gives EbrSector's
    // step of 4096; another size would move the EBRs after it.
    WriteLogicalChain(disk, 1, 0x0F, static_cast<std::uint32_t>(EbrSector(0)), 65536, types, sizes, 6);
}

void WriteGptDisk(MemoryDisk& disk, std::uint32_t unit)
{
    GptImageLayout layout;
    layout.sectorSize = unit;
    layout.diskSectors = kGptDiskSectors;
    ParseGuid("5C0E1D5A-1111-4222-8333-444455556666", &layout.diskGuid);
    GptEntryFields efi{.slot = 0, .firstLba = 64, .lastLba = 127, .name = u"EFI system partition"};
    ParseGuid("C12A7328-F81F-11D2-BA4B-00A0C93EC93B", &efi.typeGuid);
    ParseGuid("00000001-0000-4000-8000-000000000001", &efi.partGuid);
    // LBA 4000 stays below the backup array, which starts at 4063 with 512-byte units and 4091
    // with 4096.
    GptEntryFields root{.slot = 1, .firstLba = 128, .lastLba = 4000, .name = u"root"};
    ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &root.typeGuid);
    ParseGuid("00000002-0000-4000-8000-000000000002", &root.partGuid);
    layout.entries = {efi, root};
    WriteGptImage(MakeGptImage(layout), disk);
}

void WriteChainPastTheCap(MemoryDisk& disk)
{
    const int ebrs = kMaxEbrsPerChain + 1;
    disk.SetLength(4ull << 30);
    std::vector<std::uint8_t> types(ebrs, 0x83);
    std::vector<std::uint32_t> sizes(ebrs, 1);
    // Each link takes 2048 sectors plus one of data, hence 2049.
    WriteLogicalChain(disk, 0, 0x05, 2048, static_cast<std::uint32_t>(ebrs) * 2049, types.data(), sizes.data(),
                      ebrs);
}
