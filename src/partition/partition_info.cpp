/*
 * Decodes the packed bytes of one table entry into plain numbers; DecodeEntry gathers what
 * DecodeChs and the field readers return into one record.
 */
#include "partition/partition_info.h"

#include "partition/partition_types.h"

ChsAddress DecodeChs(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    ChsAddress chs{};
    chs.head = b0;
    chs.sector = b1 & 0x3F;
    // Shifting the top two bits of b1 left by two makes them bits 8 and 9: b1 = 0xC1 and b2 = 0xFF
    // give sector 1 and cylinder 0x300 | 0xFF = 1023.
    chs.cylinder = ((b1 & 0xC0) << 2) | b2;
    return chs;
}

bool IsEmptyEntry(const MbrEntry& entry)
{
    return entry.bootIndicator == 0 && entry.startChs[0] == 0 && entry.startChs[1] == 0 &&
           entry.startChs[2] == 0 && RelativeSectors(entry) == 0 && SectorCount(entry) == 0;
}

bool IsExtendedType(std::uint8_t type)
{
    return type == kTypeExtended || type == kTypeExtendedLba;
}

PartitionInfo DecodeEntry(const MbrEntry& entry, std::uint64_t reference)
{
    // Zeroed first, so parentSlot already reads as an MBR entry's until the caller sets it.
    PartitionInfo rec{};
    rec.active = entry.bootIndicator == kBootActive;
    rec.chsStart = DecodeChs(entry.startChs[0], entry.startChs[1], entry.startChs[2]);
    rec.chsEnd = DecodeChs(entry.endChs[0], entry.endChs[1], entry.endChs[2]);
    rec.sectorsBefore = RelativeSectors(entry);
    rec.sectorCount = SectorCount(entry);
    rec.lbaStart = reference + rec.sectorsBefore;
    rec.lbaEnd = rec.lbaStart + rec.sectorCount;
    rec.type = entry.type;
    rec.typeName = GetPartitionTypeName(entry.type);
    return rec;
}
