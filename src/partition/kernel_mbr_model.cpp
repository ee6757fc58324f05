/*
 * Replays how Linux reads an MBR and its EBR chains, and matches the result with this program's
 * own walk. Run reads sector 0, rejects or accepts the table as a whole, then takes the slots in
 * order and enters Extended for each link type. All reads share one sector buffer, one read count
 * and one running logical number, so the order of the slots decides the numbers. KernelReadsOfMbr
 * then carries the walk's display indexes over to the model's partitions and reports the logical
 * partitions that the model did not reach.
 */
#include "partition/kernel_mbr_model.h"

#include <algorithm>

#include "partition/mbr_layout.h"

namespace {

// The link types Linux follows: 0x05, 0x0F and Linux's own 0x85.
bool IsLink(std::uint8_t type)
{
    return type == kTypeExtended || type == kTypeExtendedLba || type == 0x85;
}

class Model {
public:
    // Positions are kept in 512-byte units and divided by factor only to read; the floor of 1
    // keeps it usable as a divisor.
    Model(DiskSectorRW& disk, std::uint32_t limit, std::vector<TablePartition>* out)
        : disk(disk), factor(std::max<std::uint32_t>(disk.GetSectorSize() / 512, 1)), limit(limit), out(out),
          sector(disk.GetSectorSize())
    {
    }

    // The sector at 512-byte unit `unit`, or false.
    bool Read(std::uint64_t unit)
    {
        // Bounded: a chain that comes back to itself is read no more often
        // than the kernel would, and never without end.
        if (++reads > kMaxReads || unit % factor != 0 || sector.size() < kTableSectorBytes)
            return false;
        // Overwrites the shared buffer, so an entry reference taken before this call shows the new
        // sector's bytes after it.
        return disk.ReadSector(unit / factor, sector.data(), static_cast<std::uint32_t>(sector.size()));
    }

    void Put(std::uint32_t number, std::uint64_t start, std::uint64_t size, bool container = false)
    {
        // The limit itself is excluded: with a limit of 16, numbers 1 to 15 are kept.
        if (number < limit)
            out->push_back({.number = number, .start = start, .size = size, .container = container, .shown = {}});
    }

    // Follows one chain from the extended partition's first sector. True means the chain ended by
    // a rule, and what it gave so far counts; false means a read failed, which discards the whole
    // model.
    bool Extended(std::uint64_t firstSector, std::uint64_t firstSize)
    {
        std::uint64_t thisSector = firstSector, thisSize = firstSize;
        std::uint32_t loops = 0;
        while (true) {
            // Counts EBRs since the last partition found: with a limit of 16, sixteen empty ones
            // in a row are read and the seventeenth is not.
            if (++loops > limit || next >= limit)
                return true;
            if (!Read(thisSector))
                return false;
            if (!HasTableSignature(sector.data()))
                return true;
            for (int i = 0; i < kMbrSlots; ++i) {
                const MbrEntry& e = EntryAt(sector.data(), i);
                if (SectorCount(e) == 0 || IsLink(e.type))
                    continue;
                // A partition's offset counts from its own EBR, but a link's, further down, from
                // the start of the extended partition. With 512-byte sectors and an extended
                // partition at 2048, a link of 4096 leads to the EBR at 6144, and an offset of
                // 2048 there puts the partition at 8192.
                const std::uint64_t offs = std::uint64_t{RelativeSectors(e)} * factor;
                const std::uint64_t size = std::uint64_t{SectorCount(e)} * factor;
                const std::uint64_t start = thisSector + offs;
                // The third and fourth entries often hold garbage.
                if (i >= 2 && (offs + size > thisSize || start < firstSector || start + size > firstSector + firstSize))
                    continue;
                Put(next, start, size);
                loops = 0;
                // The number advances for each entry taken, so one EBR can give several
                // partitions; reaching the limit stops in the middle of a sector.
                if (++next >= limit)
                    return true;
            }
            // Only the first link with a size is followed; further links in the same EBR are
            // ignored.
            int link = 0;
            while (link < kMbrSlots && !(SectorCount(EntryAt(sector.data(), link)) != 0 &&
                                         IsLink(EntryAt(sector.data(), link).type)))
                ++link;
            if (link == kMbrSlots)
                return true;
            const MbrEntry& e = EntryAt(sector.data(), link);
            thisSector = firstSector + std::uint64_t{RelativeSectors(e)} * factor;
            // The link's own size becomes the bound for the third and fourth entries of the next
            // EBR.
            thisSize = std::uint64_t{SectorCount(e)} * factor;
        }
    }

    bool Run()
    {
        if (!Read(0))
            return false;
        if (!HasTableSignature(sector.data()))
            return true;
        // Copied out, because Extended reads EBRs into the same buffer while the slots are still
        // being worked through. All four are checked before any is put out, so a rejected table
        // leaves nothing behind.
        MbrEntry entries[kMbrSlots];
        for (int i = 0; i < kMbrSlots; ++i) {
            entries[i] = EntryAt(sector.data(), i);
            // The whole table is rejected (or taken for a FAT boot sector),
            // and an 0xEE entry hands the disk to the GPT reader.
            if ((entries[i].bootIndicator != 0 && entries[i].bootIndicator != kBootActive) ||
                entries[i].type == kTypeEfiGpt)
                return true;
        }
        for (int slot = 1; slot <= kMbrSlots; ++slot) {
            const MbrEntry& e = entries[slot - 1];
            const std::uint64_t start = std::uint64_t{RelativeSectors(e)} * factor;
            const std::uint64_t size = std::uint64_t{SectorCount(e)} * factor;
            // An empty slot still uses up its number: with slot 1 empty, slot 2 remains partition
            // 2.
            if (size == 0)
                continue;
            // The stub is 2 units on 512-byte sectors and 8 on 4096-byte ones, but never more than
            // the partition's size. The chain is still followed with the full size.
            if (IsLink(e.type)) {
                // The kernel shows an extended partition as a stub.
                Put(static_cast<std::uint32_t>(slot), start, std::min<std::uint64_t>(size, std::max<std::uint64_t>(factor, 2)), true);
                if (!Extended(start, size))
                    return false;
                continue;
            }
            Put(static_cast<std::uint32_t>(slot), start, size);
        }
        return true;
    }

private:
    // One budget for sector 0 and all chains together; running out makes Read fail, and so the
    // model.
    static constexpr std::uint32_t kMaxReads = 4096;
    DiskSectorRW& disk;
    const std::uint32_t factor;
    const std::uint32_t limit;
    std::vector<TablePartition>* out;
    std::vector<std::uint8_t> sector;
    // Logical numbers start at 5 however many slots are used, and a second extended partition goes
    // on where the first stopped.
    std::uint32_t next = 5;
    std::uint32_t reads = 0;
};

}  // namespace

bool KernelMbrPartitions(DiskSectorRW& disk, std::uint32_t partitionLimit, std::vector<TablePartition>* out)
{
    out->clear();
    Model model(disk, partitionLimit, out);
    // Run may have put out partitions before a later read failed, so the list is emptied again
    // rather than left half filled.
    if (!model.Run()) {
        out->clear();
        return false;
    }
    return true;
}

std::vector<TablePartition> KernelReadsOfMbr(const std::vector<TablePartition>& walk,
                                             const std::vector<TablePartition>& model, std::uint32_t partitionLimit,
                                             std::vector<Finding>* ebrRules)
{
    std::vector<TablePartition> out = model;
    // Matched by place and kind, not by number, since the two sides may number the same partition
    // differently. A container needs only the same start, as the model holds its stub size.
    for (TablePartition& m : out)
        for (const TablePartition& w : walk)
            if (w.start == m.start && w.container == m.container && (m.container || w.size == m.size) && w.shown)
                m.shown = w.shown;
    std::vector<std::uint32_t> unreached;
    for (const TablePartition& w : walk) {
        // The model cannot hold these numbers, so they are taken from the walk and not counted as
        // unreached.
        if (w.number >= partitionLimit) {
            out.push_back(w);
            continue;
        }
        const bool reached = std::any_of(model.begin(), model.end(), [&](const TablePartition& m) {
            return m.start == w.start && (w.container || m.size == w.size);
        });
        // Numbers up to 4 are MBR slots, which no EBR rule concerns. If the walk has 5, 6 and 7
        // and the model only the first two, the finding names 7.
        if (!reached && w.number > 4)
            unreached.push_back(w.number);
    }
    if (!unreached.empty()) {
        std::string numbers;
        for (std::uint32_t n : unreached)
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
        ebrRules->push_back(MakeFinding(
            FindingCode::KernelEbrRules, std::nullopt,
            std::string(unreached.size() == 1 ? "logical partition " : "logical partitions ") + numbers +
                (unreached.size() == 1 ? " is" : " are") +
                " beyond what the kernel reads of the EBR chain (it reads no further than a sector without the "
                "55 AA signature, nor past as many EBRs in a row without a partition as its partition limit), "
                "so it does not use " + (unreached.size() == 1 ? "it" : "them")));
    }
    return out;
}
