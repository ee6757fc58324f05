#include "partition/mbr_reader.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <unordered_set>

#include "base/format_text.h"
#include "disk/read_error.h"
#include "partition/boot_sector.h"
#include "partition/mbr_checks.h"

namespace {

// The disk's length in sectors as the walk starts, so that a read that fails
// can be told apart: past that end the table points nowhere, inside it the
// disk failed to give what it holds (a bad sector, a file that shrank).
struct DiskEnd {
    bool known = false;
    std::uint64_t sectors = 0;
    bool Holds(std::uint64_t sector) const { return !known || sector < sectors; }
};

// What one walk carries from chain to chain: the records, what it met, and
// the number Linux gives the next logical partition.
struct Walk {
    DiskSectorRW& disk;
    bool showContainers;
    DiskEnd end;
    std::vector<PartitionInfo>* records;
    MbrWalkFindings* findings;
    std::uint32_t nextLogical = 5;

    void List(const PartitionInfo& rec, MbrExtent::Kind kind, std::uint32_t number, int slot, bool listed)
    {
        std::optional<std::size_t> index;
        if (listed) {
            index = records->size();
            records->push_back(rec);
        }
        if (findings)
            findings->extents.push_back({.kind = kind, .number = number, .slot = slot, .type = rec.type,
                                         .active = rec.active != 0, .start = rec.lbaStart, .end = rec.lbaEnd,
                                         .record = index});
    }
    void Break(FindingCode code, int slot, std::uint64_t lba, int readError = 0)
    {
        if (findings)
            findings->breaks.push_back(MakeChainBreak(code, slot, lba, readError));
    }
    void Note(FindingCode code, std::string text)
    {
        if (findings)
            findings->findings.push_back(MakeFinding(code, std::nullopt, std::move(text)));
    }
    // A logical partition that holds its own EBR, or the next one, holds a
    // table that writing to the partition overwrites (parted calls it a
    // recursive partition).
    void CheckClearOfEbrs(std::size_t index, std::uint32_t number, std::uint64_t own, std::optional<std::uint64_t> next)
    {
        if (!findings)
            return;
        const PartitionInfo& rec = (*records)[index];
        const std::uint64_t start = rec.lbaStart, end = rec.lbaEnd;
        auto holds = [&](std::uint64_t ebr) { return start == ebr || (start < ebr && ebr < end); };
        const char* which = holds(own) ? "its own" : next && holds(*next) ? "the next" : nullptr;
        if (!which)
            return;
        const std::uint64_t ebr = holds(own) ? own : *next;
        findings->findings.push_back(MakePartitionFinding(
            FindingCode::EbrSelf, index, start, end,
            FormatText("partition %" PRIu32 " (LBA %" PRIu64 "..%" PRIu64 ") %s %s extended boot record at LBA %" PRIu64,
                       number, start, end > start ? end - 1 : start, end > start ? "covers" : "starts on", which,
                       ebr)));
    }
};

// One extended partition's chain. It is a loop, not a recursion, because a
// chain is a list: each EBR names at most one next EBR. Positions inside the
// chain are offsets from the extended partition's first sector (base); a
// logical partition is placed relative to its own EBR, a link relative to
// base. `ebr` is one whole sector of the device, reused for every EBR.
void WalkChain(Walk& walk, int slot, const PartitionInfo& container, std::vector<std::uint8_t>& ebr)
{
    const std::uint64_t base = container.lbaStart;
    const auto sectorBytes = static_cast<std::uint32_t>(ebr.size());
    std::uint32_t ebrOffset = 0;  // of the current EBR from base
    std::unordered_set<std::uint64_t> visited;
    bool more = true;
    // A chain ends at the first EBR sector already visited, so a cycle lists
    // each logical partition once, and after kMaxEbrsPerChain EBRs.
    int ebrsRead = 0;
    for (; more && ebrsRead < kMaxEbrsPerChain; ++ebrsRead) {
        more = false;
        std::uint64_t sector = base + ebrOffset;
        if (!visited.insert(sector).second)
            return walk.Break(FindingCode::EbrLoop, slot, sector);
        // A failed read ends the chain, so the previous EBR's contents are
        // never taken for this one; unlike a missing signature it is no
        // table's last word, and the walk says so.
        if (!walk.disk.ReadSector(sector, ebr.data(), sectorBytes)) {
            if (walk.end.Holds(sector))
                walk.Break(FindingCode::EbrUnreadable, slot, sector, walk.disk.LastReadError());
            else
                walk.Break(FindingCode::PastEnd, slot, sector);
            return;
        }
        // The first EBR of a container without a table is an extended
        // partition left empty; a link to one is a chain gone astray.
        if (!HasTableSignature(ebr.data())) {
            if (ebrsRead > 0)
                walk.Break(FindingCode::EbrNoSignature, slot, sector);
            else
                // Partitioning tools write a signed EBR with no entries into
                // an extended partition they leave empty; a sector without
                // the signature is a table wiped or never written.
                walk.Note(FindingCode::EbrEmptyUnsigned,
                          FormatText("the first extended boot record of extended partition %d, at LBA %" PRIu64
                                     ", has no 55 AA signature: the extended partition is read as empty",
                                     slot + 1, sector));
            return;
        }
        // An EBR names one next EBR; a second link is a second extended
        // partition in one table, which the walk does not follow.
        int links = 0;
        for (int j = 0; j < kEbrEntriesExamined; ++j)
            links += IsExtendedType(EntryAt(ebr.data(), j).type) ? 1 : 0;
        if (links > 1)
            walk.Note(FindingCode::ExtendedCount,
                      FormatText("the extended boot record at LBA %" PRIu64 " holds %d links", sector, links));
        std::optional<std::size_t> logical;  // the logical partition this EBR gave, by its place in the records
        for (int j = 0; j < kEbrEntriesExamined; ++j) {
            const MbrEntry& entry = EntryAt(ebr.data(), j);
            // What the entry's relative sectors count from. A logical
            // partition counts from the current EBR; for an entry after a
            // link in the same EBR that is already the next EBR, as the walk
            // has always placed such an entry.
            std::uint64_t reference = base + ebrOffset;
            if (IsExtendedType(entry.type)) {
                // A link: its relative sectors count from base, and it names
                // the next EBR, which belongs inside the container. The walk
                // follows it wherever it points, as it always has.
                reference = base;
                ebrOffset = RelativeSectors(entry);
                more = true;
                const std::uint64_t next = base + ebrOffset;
                if (next < container.lbaStart || next >= container.lbaEnd)
                    walk.Note(FindingCode::EbrLinkOutside,
                              FormatText("the link in the extended boot record at LBA %" PRIu64
                                         " points to LBA %" PRIu64 ", outside extended partition %d (LBA %" PRIu64
                                         "..%" PRIu64 ")",
                                         sector, next, slot + 1, container.lbaStart, container.lbaEnd - 1));
                if (!walk.showContainers)
                    break;
                PartitionInfo rec = DecodeEntry(entry, reference);
                rec.parentSlot = slot + 1;
                walk.records->push_back(rec);  // a link is no partition: not among the extents
                continue;
            }
            if (IsEmptyEntry(entry))
                break;
            PartitionInfo rec = DecodeEntry(entry, reference);
            rec.parentSlot = slot + 1;
            logical = walk.records->size();
            walk.List(rec, MbrExtent::Kind::Logical, walk.nextLogical++, slot, true);
        }
        if (logical)
            walk.CheckClearOfEbrs(*logical, walk.nextLogical - 1, sector,
                                  more ? std::optional<std::uint64_t>{base + ebrOffset} : std::nullopt);
    }
    // The cap, not the chain, ended the walk: a further EBR is named but
    // not read.
    if (more && ebrsRead == kMaxEbrsPerChain && !visited.contains(base + ebrOffset))
        walk.Break(FindingCode::EbrCap, slot, base + ebrOffset);
}

// An ISO 9660 volume holds its primary volume descriptor 32768 bytes after
// its first sector: type 1, then "CD001".
bool HoldsIsoImageAt(DiskSectorRW& disk, std::uint64_t firstSector, std::vector<std::uint8_t>& sector)
{
    constexpr std::uint64_t kDescriptorByte = 32768;
    const auto sectorBytes = static_cast<std::uint32_t>(sector.size());
    const std::size_t at = kDescriptorByte % sectorBytes;
    return at + 6 <= sector.size() && firstSector <= UINT64_MAX / sectorBytes - 64 &&
           disk.ReadSector(firstSector + kDescriptorByte / sectorBytes, sector.data(), sectorBytes) &&
           std::memcmp(sector.data() + at, "\x01" "CD001", 6) == 0;
}

}  // namespace

int FindIsoImageSlot(DiskSectorRW& disk, const std::vector<MbrExtent>& extents)
{
    const std::uint32_t sectorBytes = disk.GetSectorSize();
    if (!IsSectorSizeInRange(sectorBytes))
        return -1;
    auto candidate = [](const MbrExtent& e) {
        return e.kind == MbrExtent::Kind::Primary && e.type != kTypeEfiGpt && e.end > e.start;
    };
    std::vector<std::uint8_t> sector(sectorBytes);
    std::optional<std::uint64_t> looked;  // a start already read, so no sector is read twice
    for (const MbrExtent& image : extents) {
        if (!candidate(image))
            continue;
        const bool holdsAnother = std::any_of(extents.begin(), extents.end(), [&](const MbrExtent& other) {
            return &other != &image && candidate(other) && image.start <= other.start && other.end <= image.end;
        });
        if ((image.start != 0 && !holdsAnother) || looked == image.start)
            continue;
        looked = image.start;
        if (HoldsIsoImageAt(disk, image.start, sector))
            return image.slot;
    }
    return -1;
}

std::vector<MbrExtent> PrimaryExtents(const std::uint8_t* mbr)
{
    std::vector<MbrExtent> extents;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        if (IsEmptyEntry(entry))
            continue;
        const std::uint64_t start = RelativeSectors(entry);
        extents.push_back({.kind = IsExtendedType(entry.type) ? MbrExtent::Kind::Container : MbrExtent::Kind::Primary,
                           .number = static_cast<std::uint32_t>(i + 1), .slot = i, .type = entry.type,
                           .active = entry.bootIndicator == kBootActive, .start = start,
                           .end = start + SectorCount(entry), .record = std::nullopt});
    }
    return extents;
}

ChainBreak MakeChainBreak(FindingCode code, int slot, std::uint64_t lba, int readError)
{
    std::string text;
    switch (code) {
    case FindingCode::EbrUnreadable:
        text = FormatText("the extended boot record at LBA %" PRIu64 " could not be read (%s); the partitions "
                          "after it are missing",
                          lba, ReadErrorText(readError).c_str());
        break;
    case FindingCode::PastEnd:
        text = FormatText("the extended boot record at LBA %" PRIu64 " lies past the end of the disk; the "
                          "partitions after it are missing",
                          lba);
        break;
    case FindingCode::EbrCap:
        text = FormatText("the chain of extended boot records is longer than %d and was cut", kMaxEbrsPerChain);
        break;
    case FindingCode::EbrLoop:
        text = FormatText("the chain of extended boot records comes back to the one at LBA %" PRIu64
                          ", already read; it ends there",
                          lba);
        break;
    case FindingCode::EbrNoSignature:
        text = FormatText("the link to the extended boot record at LBA %" PRIu64
                          " leads to a sector without the 55 AA signature; the chain ends there",
                          lba);
        break;
    default:
        break;
    }
    return ChainBreak{.finding = MakeFinding(code, std::nullopt, std::move(text)), .slot = slot, .lba = lba,
                      .readError = readError};
}

bool ReadMbrTables(DiskSectorRW& disk, bool showContainers, std::vector<PartitionInfo>* records,
                   MbrWalkFindings* findings)
{
    records->clear();
    if (findings != nullptr)
        *findings = MbrWalkFindings{};
    // A device of any unit holds its table in the first 512 bytes of each
    // sector; one whose unit cannot hold a table, or is larger than any disk
    // has, is refused before anything is allocated for it.
    const std::uint32_t sectorBytes = disk.GetSectorSize();
    if (!IsSectorSizeInRange(sectorBytes))
        return false;
    std::vector<std::uint8_t> sector(sectorBytes);
    if (!disk.ReadSector(0, sector.data(), sectorBytes)) {
        // A disk shorter than one sector holds no table; one that is long
        // enough failed to give it.
        std::uint64_t bytes = 0;
        const bool tooShort = disk.GetLength(&bytes) && bytes < sectorBytes;
        if (findings != nullptr && !tooShort) {
            findings->mbrReadFailed = true;
            findings->mbrReadError = disk.LastReadError();
        }
        return false;
    }
    if (!HasTableSignature(sector.data()))
        return false;
    if (const char* fileSystem = WholeDiskFileSystemName(sector.data())) {
        if (findings != nullptr)
            findings->wholeDiskFileSystem = fileSystem;
        return false;
    }
    if (findings != nullptr)
        findings->diskSignature = MbrDiskSignature(sector.data());
    Walk walk{.disk = disk, .showContainers = showContainers, .end = {}, .records = records, .findings = findings};
    std::uint64_t bytes = 0;
    if (disk.GetLength(&bytes))
        walk.end = {.known = true, .sectors = bytes / sectorBytes};
    // The MBR is kept apart: the same sector buffer then serves every EBR.
    std::array<std::uint8_t, kTableSectorBytes> mbr;
    std::memcpy(mbr.data(), sector.data(), kTableSectorBytes);

    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr.data(), i);
        if (IsEmptyEntry(entry))
            continue;
        PartitionInfo rec = DecodeEntry(entry);
        rec.parentSlot = 0;
        const bool extended = IsExtendedType(rec.type);
        walk.List(rec, extended ? MbrExtent::Kind::Container : MbrExtent::Kind::Primary,
                  static_cast<std::uint32_t>(i + 1), i, !extended || showContainers);
        if (extended)
            WalkChain(walk, i, rec, sector);
    }
    if (findings != nullptr) {
        const MbrDiskShape shape{.sectors = walk.end.known ? walk.end.sectors : 0,
                                 .logicalBytes = sectorBytes,
                                 .physicalBytes = disk.GetPhysicalSectorSize()};
        CheckMbrTables(mbr.data(), findings->extents, shape, &findings->findings);
    }
    return true;
}
