#include "hostile_disks.h"

#include <cstring>
#include <vector>

#include "partition/partition_table_reader.h"
#include "partition/table_image.h"

namespace {

constexpr std::uint64_t kBase = kHostileBase;
constexpr std::uint64_t kDiskBytes = kHostileDiskSectors * kSectorSize;

EntrySpec Logical(std::uint8_t type, std::uint32_t relative, std::uint32_t count = 100)
{
    return {.type = type, .relativeSectors = relative, .sectorCount = count};
}

// A link to the EBR `relative` sectors past the extended partition's start.
EntrySpec Link(std::uint32_t relative, std::uint32_t count = 2048)
{
    return {.type = kTypeExtended, .relativeSectors = relative, .sectorCount = count};
}

// The MBR of a 1 GiB disk with the extended partition at kBase in slot 0.
void ExtendedMbr(MemoryDisk& disk, std::uint8_t type = kTypeExtended,
                 std::uint32_t length = kHostileExtendedLength)
{
    disk.SetLength(kDiskBytes);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = type, .relativeSectors = kBase, .sectorCount = length,
                        .absoluteStart = kBase});
    WriteSignature(mbr);
}

// A table sector holding the given first two entries.
void Ebr(MemoryDisk& disk, std::uint64_t sector, EntrySpec first, EntrySpec second = {})
{
    Sector& s = disk.At(sector);
    WriteEntry(s, 0, first);
    WriteEntry(s, 1, second);
    WriteSignature(s);
}

// Fills a sector with bytes that follow from a seed and the sector number,
// so that every run builds the same garbage.
void FillGarbage(Sector& s, std::uint64_t seed)
{
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::uint8_t& byte : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
}

// An EBR whose only entry links back to the EBR itself.
void SelfLinkAlone(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Link(0));
}

// The same, with a logical partition before the link.
void SelfLinkWithLogical(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Logical(0x83, 63, 1000), Link(0));
}

// Two EBRs, the second linking back to the first.
void CycleOfTwo(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Logical(0x07, 63), Link(1000));
    Ebr(disk, kBase + 1000, Logical(0x83, 63), Link(0));
}

// Five EBRs 1000 sectors apart, the last linking back to the first.
void CycleOfFive(MemoryDisk& disk)
{
    static constexpr std::uint8_t kTypes[5] = {0x07, 0x83, 0x0B, 0x0C, 0x82};
    ExtendedMbr(disk);
    for (std::uint32_t k = 0; k < 5; ++k)
        Ebr(disk, kBase + 1000 * k, Logical(kTypes[k], 63), Link(1000 * ((k + 1) % 5)));
}

// Three EBRs that put their link first and their logical entry second; the
// last links back to the middle one, so the cycle does not pass the first.
void LinkFirstCycle(MemoryDisk& disk)
{
    static constexpr std::uint32_t kNext[3] = {1000, 2000, 1000};
    ExtendedMbr(disk);
    for (std::uint32_t k = 0; k < 3; ++k)
        Ebr(disk, kBase + 1000 * k, Link(kNext[k]), Logical(0x0B, 63));
}

// EBRs at offsets 0, 5000 and 3000: a step backwards that revisits nothing.
void BackwardLink(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Logical(0x07, 63), Link(5000));
    Ebr(disk, kBase + 5000, Logical(0x83, 63), Link(3000));
    Ebr(disk, kBase + 3000, Logical(0x0B, 63));
}

// An extended partition that starts at sector 0, so that the MBR is read a
// second time as the chain's first EBR.
void ExtendedAtSectorZero(MemoryDisk& disk)
{
    disk.SetLength(kDiskBytes);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 1000, .absoluteStart = 2048});
    WriteEntry(mbr, 1, {.type = kTypeExtended, .relativeSectors = 0,
                        .sectorCount = static_cast<std::uint32_t>(kHostileDiskSectors)});
    WriteSignature(mbr);
}

// A chain 0 -> 1000 -> 2000 whose third EBR links with 0, back to the start.
void ZeroLinkPartway(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Logical(0x07, 63), Link(1000));
    Ebr(disk, kBase + 1000, Logical(0x83, 63), Link(2000));
    Ebr(disk, kBase + 2000, Logical(0x0C, 63), Link(0, 0));
}

// A link beyond the extended partition's 10000 sectors, still on the disk.
void LinkOutsideExtended(MemoryDisk& disk)
{
    ExtendedMbr(disk, kTypeExtended, 10000);
    Ebr(disk, kBase, Logical(0x07, 63), Link(500000));
    Ebr(disk, kBase + 500000, Logical(0x83, 63));
}

// A 2 MiB disk whose first EBR links far past the end: the read fails while
// the EBR buffer still holds the first EBR, link and all. A primary
// partition in slot 1 comes after the chain.
void LinkPastEnd(MemoryDisk& disk)
{
    disk.SetLength(4096 * kSectorSize);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = kTypeExtended, .relativeSectors = 2048, .sectorCount = 2048,
                        .absoluteStart = 2048});
    WriteEntry(mbr, 1, {.type = 0x0C, .relativeSectors = 63, .sectorCount = 1985, .absoluteStart = 63});
    WriteSignature(mbr);
    Ebr(disk, kBase, Logical(0x07, 63), Link(0x10000000));
}

// An extended partition whose first EBR lies past the end of a 2 MiB disk,
// after a primary partition.
void ExtendedPastEnd(MemoryDisk& disk)
{
    disk.SetLength(4096 * kSectorSize);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = 0x0C, .relativeSectors = 63, .sectorCount = 1985, .absoluteStart = 63});
    WriteEntry(mbr, 1, {.type = kTypeExtendedLba, .relativeSectors = 0xFFFFFF00, .sectorCount = 2048});
    WriteSignature(mbr);
}

// An image 100 bytes longer than 4096 sectors, whose second EBR would lie in
// that partial last sector. The sector holds a whole EBR here, as if the
// image had been cut off behind it; a reader must still not take it.
void PartialLastSector(MemoryDisk& disk)
{
    disk.SetLength(4096 * kSectorSize + 100);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = kTypeExtended, .relativeSectors = 2048, .sectorCount = 2049,
                        .absoluteStart = 2048});
    WriteSignature(mbr);
    Ebr(disk, kBase, Logical(0x07, 63), Link(2048, 1));
    Ebr(disk, 4096, Logical(0x83, 0, 1));
}

// Three EBRs, the middle one without its signature.
void MissingSignatureMidChain(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Logical(0x07, 63), Link(1000));
    Ebr(disk, kBase + 1000, Logical(0x83, 63), Link(2000));
    disk.At(kBase + 1000)[kSignatureOffset] = 0;
    Ebr(disk, kBase + 2000, Logical(0x0B, 63));
}

// An extended partition just below 2^32 sectors on a 4 TiB disk, so that
// base + link and base + offset + relative sectors pass 2^32. At the sectors
// where those sums would land if they wrapped at 32 bits lie decoy EBRs with
// partitions of type 0xDE; a sound walk never reads them.
void Wraps32Bits(MemoryDisk& disk)
{
    constexpr std::uint32_t kHighBase = 0xFFFFF000;
    disk.SetLength((1ull << 33) * kSectorSize);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = kTypeExtendedLba, .relativeSectors = kHighBase, .sectorCount = 0x20000});
    WriteSignature(mbr);
    Ebr(disk, kHighBase, Logical(0x83, 0x2000, 0x1000), Link(0x10000));
    Ebr(disk, kHighBase + 0x10000ull, Logical(0x07, 0xFFFFFFFF, 0xFFFFFFFF), Link(0xFFFFFFFF));
    Ebr(disk, (kHighBase + 0x10000ull) & 0xFFFFFFFF, Logical(0xDE, 63));
    Ebr(disk, (kHighBase + 0xFFFFFFFFull) & 0xFFFFFFFF, Logical(0xDE, 63));
}

// Slots 0 and 1 are both extended partitions over the same two-EBR chain.
void SharedChain(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEntry(disk.At(0), 1, {.type = kTypeExtendedLba, .relativeSectors = kBase,
                               .sectorCount = kHostileExtendedLength, .absoluteStart = kBase});
    Ebr(disk, kBase, Logical(0x07, 63), Link(1000));
    Ebr(disk, kBase + 1000, Logical(0x83, 63));
}

// An EBR with two links, to EBRs at offsets 1000 and 2000.
void TwoLinksInOneEbr(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    Ebr(disk, kBase, Link(1000), Link(2000));
    Ebr(disk, kBase + 1000, Logical(0x07, 63));
    Ebr(disk, kBase + 2000, Logical(0x83, 63));
}

// A well-formed chain of `ebrs` logical partitions of one sector each, on a
// 4 GiB disk.
void ChainOf(MemoryDisk& disk, int ebrs)
{
    disk.SetLength(4ull << 30);
    std::vector<std::uint8_t> types(ebrs, 0x83);
    std::vector<std::uint32_t> sizes(ebrs, 1);
    std::uint32_t length = static_cast<std::uint32_t>(ebrs) * 2049;
    WriteLogicalChain(disk, 0, kTypeExtended, static_cast<std::uint32_t>(kBase), length, types.data(),
                      sizes.data(), ebrs);
}

void ChainAtTheCap(MemoryDisk& disk)
{
    ChainOf(disk, kMaxEbrsPerChain);
}

void ChainPastTheCap(MemoryDisk& disk)
{
    ChainOf(disk, kMaxEbrsPerChain + 1);
}

// An MBR of pseudo-random bytes with a valid signature.
void GarbageMbr(MemoryDisk& disk)
{
    disk.SetLength(kDiskBytes);
    FillGarbage(disk.At(0), 1);
    WriteSignature(disk.At(0));
}

// An extended partition whose 16 EBRs are pseudo-random bytes with a valid
// signature, each second entry forced into a link to the next.
void GarbageChain(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    for (std::uint32_t k = 0; k < 16; ++k) {
        Sector& s = disk.At(kBase + 1000 * k);
        FillGarbage(s, 100 + k);
        WriteEntry(s, 1, Link(1000 * (k + 1)));
        WriteSignature(s);
    }
}

// Four MBR entries with every byte 0xFF.
void EveryFieldAtMaximum(MemoryDisk& disk)
{
    disk.SetLength(kDiskBytes);
    Sector& mbr = disk.At(0);
    std::memset(mbr.data() + kTableOffset, 0xFF, kMbrSlots * kEntrySize);
    WriteSignature(mbr);
}

// An extended partition at the last sector of a 2^32-sector disk, its
// entry, its EBR's logical entry and its link all 0xFF but for their types.
void ExtendedAtMaximum(MemoryDisk& disk)
{
    constexpr std::uint64_t kLast = 0xFFFFFFFF;
    disk.SetLength((kLast + 1) * kSectorSize);
    Sector& mbr = disk.At(0);
    std::memset(&MutableEntryAt(mbr, 0), 0xFF, kEntrySize);
    MutableEntryAt(mbr, 0).type = kTypeExtendedLba;
    WriteSignature(mbr);
    Sector& ebr = disk.At(kLast);
    std::memset(ebr.data() + kTableOffset, 0xFF, 2 * kEntrySize);
    MutableEntryAt(ebr, 0).type = 0x83;
    MutableEntryAt(ebr, 1).type = kTypeExtended;
    WriteSignature(ebr);
}

// A GPT protective entry and a Linux extended (0x85) entry over a valid EBR:
// both are ordinary partitions, and neither is followed.
void GptAndLinuxExtended(MemoryDisk& disk)
{
    disk.SetLength(kDiskBytes);
    Sector& mbr = disk.At(0);
    WriteEntry(mbr, 0, {.type = 0xEE, .relativeSectors = 1, .sectorCount = 0xFFFFFFFF});
    WriteEntry(mbr, 1, {.type = 0x85, .relativeSectors = 2048, .sectorCount = 10000,
                        .absoluteStart = 2048});
    WriteSignature(mbr);
    Ebr(disk, kBase, Logical(0x07, 63), Link(1000));
}

constexpr HostileDisk kDisks[] = {
    {"self_link_alone", SelfLinkAlone},
    {"self_link_with_logical", SelfLinkWithLogical},
    {"cycle_of_two", CycleOfTwo},
    {"cycle_of_five", CycleOfFive},
    {"link_first_cycle", LinkFirstCycle},
    {"backward_link", BackwardLink},
    {"extended_at_sector_zero", ExtendedAtSectorZero},
    {"zero_link_partway", ZeroLinkPartway},
    {"link_outside_extended", LinkOutsideExtended},
    {"link_past_end", LinkPastEnd},
    {"extended_past_end", ExtendedPastEnd},
    {"partial_last_sector", PartialLastSector},
    {"missing_signature_mid_chain", MissingSignatureMidChain},
    {"wraps_32_bits", Wraps32Bits},
    {"shared_chain", SharedChain},
    {"two_links_in_one_ebr", TwoLinksInOneEbr},
    {"chain_at_the_cap", ChainAtTheCap},
    {"chain_past_the_cap", ChainPastTheCap},
    {"garbage_mbr", GarbageMbr},
    {"garbage_chain", GarbageChain},
    {"every_field_at_maximum", EveryFieldAtMaximum},
    {"extended_at_maximum", ExtendedAtMaximum},
    {"gpt_and_linux_extended", GptAndLinuxExtended},
};

}  // namespace

std::span<const HostileDisk> HostileDisks()
{
    return kDisks;
}

const HostileDisk* FindHostileDisk(std::string_view name)
{
    for (const HostileDisk& d : kDisks)
        if (name == d.name)
            return &d;
    return nullptr;
}
