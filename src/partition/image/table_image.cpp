/*
 * Encodes partition entries straight into the sectors of a MemoryDisk. WriteEntry fills one
 * 16-byte entry, WriteEbr puts two entries and a signature in a sector, and WriteLogicalChain
 * links such sectors behind one MBR slot. Sectors are changed in place, so bytes that no call
 * touches, such as the MBR's other slots, keep what they held.
 */
#include "partition/image/table_image.h"

#include <cstring>

namespace {

constexpr std::uint64_t kHeads = 255;
constexpr std::uint64_t kSectorsPerTrack = 63;
constexpr std::uint64_t kMaxCylinder = 1023;

void WriteLe32(std::uint8_t out[4], std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// fdisk leaves 2048 sectors (one MiB) before each logical partition, with
// its EBR at the start of that gap.
constexpr std::uint32_t kLogicalGap = 2048;

}  // namespace

void EncodeChs(std::uint64_t lba, std::uint8_t out[3])
{
    // Sectors count from 1 in CHS, cylinders and heads from 0: LBA 2048 becomes cylinder 0, head
    // 32, sector 33.
    std::uint64_t cylinder = lba / (kHeads * kSectorsPerTrack);
    std::uint64_t head = (lba / kSectorsPerTrack) % kHeads;
    std::uint64_t sector = lba % kSectorsPerTrack + 1;
    if (cylinder > kMaxCylinder) {
        cylinder = kMaxCylinder;
        head = kHeads - 1;
        sector = kSectorsPerTrack;
    }
    out[0] = static_cast<std::uint8_t>(head);
    // Cylinder bits 8-9 sit above the 6-bit sector: 1023 >> 2 is 0xFF, masked to 0xC0, and with
    // sector 63 the byte is 0xFF.
    out[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 2) & 0xC0));
    out[2] = static_cast<std::uint8_t>(cylinder & 0xFF);
}

MbrEntry& MutableEntryAt(Sector& sector, int i)
{
    return *reinterpret_cast<MbrEntry*>(sector.data() + kTableOffset + kEntrySize * i);
}

void WriteEntry(Sector& sector, int i, const EntryFields& fields)
{
    MbrEntry& e = MutableEntryAt(sector, i);
    std::memset(&e, 0, sizeof e);
    e.bootIndicator = fields.active ? kBootActive : 0;
    e.type = fields.type;
    WriteLe32(e.relativeSectors, fields.relativeSectors);
    WriteLe32(e.sectorCount, fields.sectorCount);
    // An entry of no sectors has no last sector, and 0 + 0 - 1 would wrap, so its CHS fields keep
    // the zeros from memset.
    if (fields.sectorCount != 0) {
        EncodeChs(fields.absoluteStart, e.startChs);
        EncodeChs(fields.absoluteStart + fields.sectorCount - 1, e.endChs);
    }
}

void WriteSignature(Sector& sector)
{
    sector[kSignatureOffset] = 0x55;
    sector[kSignatureOffset + 1] = 0xAA;
}

void WriteEbr(MemoryDisk& disk, std::uint64_t sector, const EntryFields& first, const EntryFields& second)
{
    Sector& ebr = disk.At(sector);
    WriteEntry(ebr, 0, first);
    WriteEntry(ebr, 1, second);
    WriteSignature(ebr);
}

int WriteLogicalChain(MemoryDisk& disk, int slot, std::uint8_t extendedType, std::uint32_t start,
                      std::uint32_t length, const std::uint8_t* logicalTypes,
                      const std::uint32_t* logicalSizes, int count)
{
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, slot, {.type = extendedType, .relativeSectors = start, .sectorCount = length,
                           .absoluteStart = start});
    WriteSignature(mbr);
    std::uint32_t offset = 0;  // of the current EBR from start
    for (int k = 0; k < count; ++k) {
        EntryFields logical = {.type = logicalTypes[k], .relativeSectors = kLogicalGap,
                             .sectorCount = logicalSizes[k],
                             .absoluteStart = static_cast<std::uint64_t>(start) + offset + kLogicalGap};
        // Links count from start, not from the current EBR. With start 2048 and sizes 1000 and
        // 500, the first partition begins at 4096 and next is 3048, so the second EBR lies at 5096
        // and its partition at 7144.
        std::uint32_t next = offset + kLogicalGap + logicalSizes[k];
        EntryFields link;  // the last EBR links nowhere
        if (k + 1 < count) {
            link = {.type = kTypeExtended, .relativeSectors = next, .sectorCount = kLogicalGap + logicalSizes[k + 1],
                    .absoluteStart = static_cast<std::uint64_t>(start) + next};
        }
        WriteEbr(disk, start + static_cast<std::uint64_t>(offset), logical, link);
        offset = next;
    }
    return count;
}
