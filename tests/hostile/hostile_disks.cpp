#include "hostile_disks.h"

#include <cstring>
#include <vector>

#include "partition/image/table_image.h"
#include "partition/mbr_reader.h"

namespace {

constexpr std::uint64_t kBase = kHostileBase;
constexpr std::uint64_t kDiskBytes = kHostileDiskSectors * kSectorSize;

EntryFields Logical(std::uint8_t type, std::uint32_t relative, std::uint32_t count = 100)
{
    return {.type = type, .relativeSectors = relative, .sectorCount = count};
}

// A link to the EBR `relative` sectors past the extended partition's start.
EntryFields Link(std::uint32_t relative, std::uint32_t count = 2048)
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

// An EBR whose only entry links back to the EBR itself.
void SelfLinkAlone(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEbr(disk, kBase, Link(0));
}

// The same, with a logical partition before the link.
void SelfLinkWithLogical(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEbr(disk, kBase, Logical(0x83, 63, 1000), Link(0));
}

// Two EBRs, the second linking back to the first.
void CycleOfTwo(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(1000));
    WriteEbr(disk, kBase + 1000, Logical(0x83, 63), Link(0));
}

// Five EBRs 1000 sectors apart, the last linking back to the first.
void CycleOfFive(MemoryDisk& disk)
{
    static constexpr std::uint8_t kTypes[5] = {0x07, 0x83, 0x0B, 0x0C, 0x82};
    ExtendedMbr(disk);
    for (std::uint32_t k = 0; k < 5; ++k)
        WriteEbr(disk, kBase + 1000 * k, Logical(kTypes[k], 63), Link(1000 * ((k + 1) % 5)));
}

// Three EBRs that put their link first and their logical entry second; the
// last links back to the middle one, so the cycle does not pass the first.
void LinkFirstCycle(MemoryDisk& disk)
{
    static constexpr std::uint32_t kNext[3] = {1000, 2000, 1000};
    ExtendedMbr(disk);
    for (std::uint32_t k = 0; k < 3; ++k)
        WriteEbr(disk, kBase + 1000 * k, Link(kNext[k]), Logical(0x0B, 63));
}

// EBRs at offsets 0, 5000 and 3000: a step backwards that revisits nothing.
void BackwardLink(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(5000));
    WriteEbr(disk, kBase + 5000, Logical(0x83, 63), Link(3000));
    WriteEbr(disk, kBase + 3000, Logical(0x0B, 63));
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
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(1000));
    WriteEbr(disk, kBase + 1000, Logical(0x83, 63), Link(2000));
    WriteEbr(disk, kBase + 2000, Logical(0x0C, 63), Link(0, 0));
}

// A link beyond the extended partition's 10000 sectors, still on the disk.
void LinkOutsideExtended(MemoryDisk& disk)
{
    ExtendedMbr(disk, kTypeExtended, 10000);
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(500000));
    WriteEbr(disk, kBase + 500000, Logical(0x83, 63));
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
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(0x10000000));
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
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(2048, 1));
    WriteEbr(disk, 4096, Logical(0x83, 0, 1));
}

// Three EBRs, the middle one without its signature.
void MissingSignatureMidChain(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(1000));
    WriteEbr(disk, kBase + 1000, Logical(0x83, 63), Link(2000));
    disk.At(kBase + 1000)[kSignatureOffset] = 0;
    WriteEbr(disk, kBase + 2000, Logical(0x0B, 63));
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
    WriteEbr(disk, kHighBase, Logical(0x83, 0x2000, 0x1000), Link(0x10000));
    WriteEbr(disk, kHighBase + 0x10000ull, Logical(0x07, 0xFFFFFFFF, 0xFFFFFFFF), Link(0xFFFFFFFF));
    WriteEbr(disk, (kHighBase + 0x10000ull) & 0xFFFFFFFF, Logical(0xDE, 63));
    WriteEbr(disk, (kHighBase + 0xFFFFFFFFull) & 0xFFFFFFFF, Logical(0xDE, 63));
}

// Slots 0 and 1 are both extended partitions over the same two-EBR chain.
void SharedChain(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEntry(disk.At(0), 1, {.type = kTypeExtendedLba, .relativeSectors = kBase,
                               .sectorCount = kHostileExtendedLength, .absoluteStart = kBase});
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(1000));
    WriteEbr(disk, kBase + 1000, Logical(0x83, 63));
}

// An EBR with two links, to EBRs at offsets 1000 and 2000.
void TwoLinksInOneEbr(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    WriteEbr(disk, kBase, Link(1000), Link(2000));
    WriteEbr(disk, kBase + 1000, Logical(0x07, 63));
    WriteEbr(disk, kBase + 2000, Logical(0x83, 63));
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
    FillGarbage(disk.At(0).data(), disk.At(0).size(), 1);
    WriteSignature(disk.At(0));
}

// An extended partition whose 16 EBRs are pseudo-random bytes with a valid
// signature, each second entry forced into a link to the next.
void GarbageChain(MemoryDisk& disk)
{
    ExtendedMbr(disk);
    for (std::uint32_t k = 0; k < 16; ++k) {
        Sector& s = disk.At(kBase + 1000 * k);
        FillGarbage(s.data(), s.size(), 100 + k);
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
    WriteEbr(disk, kBase, Logical(0x07, 63), Link(1000));
}

constexpr std::uint64_t B = kBase;
constexpr std::uint64_t kExtEnd = B + kHostileExtendedLength;

// What the walk makes of ChainOf(ebrs): fdisk's layout, EBR k at 2049 k past
// the start and its one-sector partition 2048 further, the link to EBR k + 1
// in its second entry; only the first kMaxEbrsPerChain EBRs are ever read.
WalkResult ChainResult(int ebrs, bool showContainers)
{
    const int read = ebrs < kMaxEbrsPerChain ? ebrs : kMaxEbrsPerChain;
    WalkResult r{.ok = true, .reads = 1u + read, .parts = {}};
    if (showContainers)
        r.parts.push_back({0, kTypeExtended, B, B + 2049ull * ebrs});
    for (int k = 0; k < read; ++k) {
        r.parts.push_back({1, 0x83, B + 2049ull * k + 2048, B + 2049ull * k + 2049});
        if (showContainers && k + 1 < ebrs)
            r.parts.push_back({1, kTypeExtended, B + 2049ull * (k + 1), B + 2049ull * (k + 2)});
    }
    return r;
}

std::vector<HostileDisk> MakeDisks()
{
    return {
        // A self-link stops at the second visit of the EBR, before reading it.
        {"self_link_alone", SelfLinkAlone, WalkResult{true, 2, {}},
         WalkResult{true, 2, {{0, 0x05, B, kExtEnd}, {1, 0x05, B, B + 2048}}}, false, {FindingCode::EbrLoop}},
        {"self_link_with_logical", SelfLinkWithLogical, WalkResult{true, 2, {{1, 0x83, B + 63, B + 1063}}},
         WalkResult{true, 2, {{0, 0x05, B, kExtEnd}, {1, 0x83, B + 63, B + 1063}, {1, 0x05, B, B + 2048}}},
         false, {FindingCode::EbrLoop, FindingCode::NotMibAligned}},
        // Cycles list each logical partition once.
        {"cycle_of_two", CycleOfTwo,
         WalkResult{true, 3, {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 1063, B + 1163}}}, {},
         false, {FindingCode::EbrLoop, FindingCode::NotMibAligned}},
        {"cycle_of_five", CycleOfFive,
         WalkResult{true, 6,
                    {{1, 0x07, B + 63, B + 163},
                     {1, 0x83, B + 1063, B + 1163},
                     {1, 0x0B, B + 2063, B + 2163},
                     {1, 0x0C, B + 3063, B + 3163},
                     {1, 0x82, B + 4063, B + 4163}}},
         {}, false, {FindingCode::EbrLoop, FindingCode::NotMibAligned}},
        // Link-first EBRs: without containers nothing after a link is
        // examined; with them, each logical entry is placed from the next
        // EBR's offset.
        {"link_first_cycle", LinkFirstCycle, WalkResult{true, 4, {}},
         WalkResult{true, 4,
                    {{0, 0x05, B, kExtEnd},
                     {1, 0x05, B + 1000, B + 3048},
                     {1, 0x0B, B + 1063, B + 1163},
                     {1, 0x05, B + 2000, B + 4048},
                     {1, 0x0B, B + 2063, B + 2163},
                     {1, 0x05, B + 1000, B + 3048},
                     {1, 0x0B, B + 1063, B + 1163}}}, false, {FindingCode::EbrLoop}},
        {"backward_link", BackwardLink,
         WalkResult{true, 4,
                    {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 5063, B + 5163}, {1, 0x0B, B + 3063, B + 3163}}},
         {}, false, {FindingCode::NotMibAligned}},
        // The MBR read again as an EBR: its entries appear once more, as
        // logical partitions of slot 2, and the chain ends at the revisit.
        {"extended_at_sector_zero", ExtendedAtSectorZero,
         WalkResult{true, 2, {{0, 0x83, 2048, 3048}, {2, 0x83, 2048, 3048}}},
         WalkResult{true, 2,
                    {{0, 0x83, 2048, 3048},
                     {0, 0x05, 0, kHostileDiskSectors},
                     {2, 0x83, 2048, 3048},
                     {2, 0x05, 0, kHostileDiskSectors}}}, false, {FindingCode::Overlap, FindingCode::EbrLoop}},
        {"zero_link_partway", ZeroLinkPartway,
         WalkResult{true, 4,
                    {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 1063, B + 1163}, {1, 0x0C, B + 2063, B + 2163}}},
         {}, false, {FindingCode::EbrLoop, FindingCode::NotMibAligned}},
        {"link_outside_extended", LinkOutsideExtended,
         WalkResult{true, 3, {{1, 0x07, B + 63, B + 163}, {1, 0x83, B + 500063, B + 500163}}}, {},
         false, {FindingCode::LogicalOutsideExtended, FindingCode::EbrLinkOutside, FindingCode::NotMibAligned}},
        // A failed read ends the chain; the first EBR, still in the buffer,
        // is not taken again, and the later slot is still read.
        {"link_past_end", LinkPastEnd, WalkResult{true, 3, {{1, 0x07, B + 63, B + 163}, {0, 0x0C, 63, 2048}}},
         WalkResult{true, 3,
                    {{0, 0x05, B, B + 2048},
                     {1, 0x07, B + 63, B + 163},
                     {1, 0x05, B + 0x10000000, B + 0x10000000 + 2048},
                     {0, 0x0C, 63, 2048}}},
         false, {FindingCode::PastEnd, FindingCode::EbrLinkOutside, FindingCode::NotMibAligned}},
        {"extended_past_end", ExtendedPastEnd, WalkResult{true, 2, {{0, 0x0C, 63, 2048}}},
         WalkResult{true, 2, {{0, 0x0C, 63, 2048}, {0, 0x0F, 0xFFFFFF00, 0xFFFFFF00ull + 2048}}},
         false, {FindingCode::PastEnd, FindingCode::NotMibAligned}},
        {"partial_last_sector", PartialLastSector, WalkResult{true, 3, {{1, 0x07, B + 63, B + 163}}}, {},
         false, {FindingCode::PastEnd, FindingCode::NotMibAligned}},
        {"missing_signature_mid_chain", MissingSignatureMidChain,
         WalkResult{true, 3, {{1, 0x07, B + 63, B + 163}}}, {},
         false, {FindingCode::EbrNoSignature, FindingCode::NotMibAligned}},
        // Sums past 2^32 stay 64-bit: no decoy EBR at a wrapped sector is
        // read, and the fourth read, of sector 0x1FFFFEFFF, finds no
        // signature.
        {"wraps_32_bits", Wraps32Bits,
         WalkResult{true, 4, {{1, 0x83, 0x100001000, 0x100002000}, {1, 0x07, 0x20000EFFF, 0x30000EFFE}}},
         WalkResult{true, 4,
                    {{0, 0x0F, 0xFFFFF000, 0x10001F000},
                     {1, 0x83, 0x100001000, 0x100002000},
                     {1, 0x05, 0x10000F000, 0x10000F800},
                     {1, 0x07, 0x20000EFFF, 0x30000EFFE},
                     {1, 0x05, 0x1FFFFEFFF, 0x1FFFFF7FF}}},
         false, {FindingCode::PastEnd, FindingCode::LogicalOutsideExtended, FindingCode::EbrLinkOutside,
                 FindingCode::EbrNoSignature, FindingCode::NotMibAligned}},
        // Each extended slot walks the chain on its own.
        {"shared_chain", SharedChain,
         WalkResult{true, 5,
                    {{1, 0x07, B + 63, B + 163},
                     {1, 0x83, B + 1063, B + 1163},
                     {2, 0x07, B + 63, B + 163},
                     {2, 0x83, B + 1063, B + 1163}}},
         {}, false, {FindingCode::Overlap, FindingCode::ExtendedCount, FindingCode::NotMibAligned}},
        // Without containers the first link is taken; with them the second.
        {"two_links_in_one_ebr", TwoLinksInOneEbr, WalkResult{true, 3, {{1, 0x07, B + 1063, B + 1163}}},
         WalkResult{true, 3,
                    {{0, 0x05, B, kExtEnd},
                     {1, 0x05, B + 1000, B + 3048},
                     {1, 0x05, B + 2000, B + 4048},
                     {1, 0x83, B + 2063, B + 2163}}},
         false, {FindingCode::ExtendedCount, FindingCode::NotMibAligned}},
        // A chain at the cap is listed whole; past it, the EBR beyond the
        // cap is never read.
        {"chain_at_the_cap", ChainAtTheCap, ChainResult(kMaxEbrsPerChain, false),
         ChainResult(kMaxEbrsPerChain, true), false, {FindingCode::NotMibAligned}},
        {"chain_past_the_cap", ChainPastTheCap, ChainResult(kMaxEbrsPerChain + 1, false),
         ChainResult(kMaxEbrsPerChain + 1, true), false, {FindingCode::EbrCap, FindingCode::NotMibAligned}},
        {"garbage_mbr", GarbageMbr, {}, {}, true, {}},
        {"garbage_chain", GarbageChain, {}, {}, true, {}},
        {"every_field_at_maximum", EveryFieldAtMaximum,
         WalkResult{true, 1,
                    {{0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE},
                     {0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE},
                     {0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE},
                     {0, 0xFF, 0xFFFFFFFF, 0x1FFFFFFFE}}},
         {}, false,
         {FindingCode::Overlap, FindingCode::PastEnd, FindingCode::BadBootIndicator, FindingCode::NotMibAligned}},
        {"extended_at_maximum", ExtendedAtMaximum, WalkResult{true, 3, {{1, 0x83, 0x1FFFFFFFE, 0x2FFFFFFFD}}},
         WalkResult{true, 3,
                    {{0, 0x0F, 0xFFFFFFFF, 0x1FFFFFFFE},
                     {1, 0x83, 0x1FFFFFFFE, 0x2FFFFFFFD},
                     {1, 0x05, 0x1FFFFFFFE, 0x2FFFFFFFD}}},
         false, {FindingCode::PastEnd, FindingCode::LogicalOutsideExtended, FindingCode::EbrLinkOutside,
                 FindingCode::EbrSelf, FindingCode::BadBootIndicator, FindingCode::NotMibAligned}},
        // Neither 0xEE nor 0x85 is followed: sector 0 is the only read.
        {"gpt_and_linux_extended", GptAndLinuxExtended,
         WalkResult{true, 1, {{0, 0xEE, 1, 0x100000000}, {0, 0x85, 2048, 12048}}}, {},
         false, {FindingCode::HybridMbr, FindingCode::PmbrOverlap}},
    };
}

}  // namespace

bool operator==(const Part& a, const Part& b)
{
    return a.parentSlot == b.parentSlot && a.type == b.type && a.lbaStart == b.lbaStart &&
           a.lbaEnd == b.lbaEnd;
}

std::ostream& operator<<(std::ostream& os, const Part& p)
{
    return os << "{slot " << p.parentSlot << ", type 0x" << std::hex << int(p.type) << ", 0x"
              << p.lbaStart << "..0x" << p.lbaEnd << std::dec << "}";
}

void PrintTo(const HostileDisk& d, std::ostream* os)
{
    *os << d.name;
}

std::span<const HostileDisk> HostileDisks()
{
    static const std::vector<HostileDisk> disks = MakeDisks();
    return disks;
}

void FillGarbage(std::uint8_t* bytes, std::size_t size, std::uint64_t seed)
{
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = static_cast<std::uint8_t>(x >> 24);
    }
}
