/*
 * Probes the byte range of each partition shown and asks where it is mounted, then works out the
 * unallocated space of the same table. ReadDriveContents takes its ranges from the GPT already in
 * tables or from the MBR records, so the tables must be read first. Failed probes also leave a
 * text in contentsUnread, which makes TablesReadWhole return false. A disk without a table goes
 * through the same probe as one range from sector 0.
 */
#include "drive/drive_contents.h"

#include <cinttypes>

#include "base/format_text.h"
#include "disk/read_error.h"
#include "drive/drive_texts.h"
#include "partition/mbr_layout.h"

namespace {

// One partition's byte range probed and looked up in the mount table. A
// range whose bytes overflow 64 bits lies past any disk: it holds nothing.
PartitionContents ProbeRange(DiskSectorRW& disk, std::uint64_t firstSector, std::uint64_t sectors,
                             std::uint32_t sectorSize)
{
    PartitionContents found;
    // Dividing first tests each product without computing it: with 512-byte sectors, a start or
    // count above 2^55 - 1 is turned away.
    if (firstSector > UINT64_MAX / sectorSize || sectors > UINT64_MAX / sectorSize) {
        found.result = ContentsResult::None;
        return found;
    }
    const std::uint64_t offset = firstSector * sectorSize, length = sectors * sectorSize;
    disk.ProbeContents(offset, length, &found);
    std::vector<std::string> mounts;
    if (disk.GetMountPoints(offset, length, &mounts))
        found.mounts = mounts;
    return found;
}

// The MBR's four slots as sector 0 holds them now: the extended containers
// that a listing without them leaves out still bound their own gaps.
std::vector<PartitionInfo> PrimarySlots(DiskSectorRW& disk)
{
    std::vector<PartitionInfo> slots;
    std::vector<std::uint8_t> sector0(disk.GetSectorSize());
    // On failure the list is empty, and the caller then works out the gaps from the logical
    // partitions alone.
    if (sector0.size() < kTableSectorBytes ||
        !disk.ReadSector(0, sector0.data(), static_cast<std::uint32_t>(sector0.size())) ||
        !HasTableSignature(sector0.data()))
        return slots;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(sector0.data(), i);
        PartitionInfo rec = DecodeEntry(entry);
        rec.parentSlot = 0;
        // An empty slot stays in the list with no sectors, so the position in the list is still
        // the slot number.
        if (IsEmptyEntry(entry))
            rec.sectorCount = 0;
        slots.push_back(rec);
    }
    return slots;
}

// What the listing says of a partition whose contents could not be read.
void NoteUnread(const PartitionContents& found, std::uint64_t firstSector, DriveTables* tables)
{
    if (found.result == ContentsResult::Error)
        tables->contentsUnread.push_back(FormatText("the contents of the partition at LBA %" PRIu64
                                                    " could not be read (%s)",
                                                    firstSector, ReadErrorText(found.error).c_str()));
}

}  // namespace

void ReadDriveContents(DiskSectorRW& disk, const std::vector<PartitionInfo>& records, DriveTables* tables)
{
    tables->contents.clear();
    tables->contentsUnread.clear();
    if (tables->table == DriveTable::Gpt) {
        const GptTable& gpt = tables->gpt;
        for (const GptPartition& part : gpt.partitions) {
            tables->contents.push_back(ProbeRange(disk, part.firstLba, GptSectorCount(part), gpt.sectorSize));
            NoteUnread(*tables->contents.back(), part.firstLba, tables);
        }
        tables->free = GptFreeSpans(gpt);
        return;
    }
    const std::uint32_t sectorSize = disk.GetSectorSize();
    std::vector<PartitionInfo> logicals;
    for (const PartitionInfo& rec : records) {
        if (IsExtendedType(rec.type)) {
            // The empty element keeps contents in step with records, index for index.
            tables->contents.push_back(std::nullopt);
            continue;
        }
        tables->contents.push_back(ProbeRange(disk, rec.lbaStart, rec.sectorCount, sectorSize));
        NoteUnread(*tables->contents.back(), rec.lbaStart, tables);
        // Primaries are not gathered here, since PrimarySlots takes them from sector 0.
        if (rec.parentSlot != 0)
            logicals.push_back(rec);
    }
    std::uint64_t bytes = 0;
    // The division drops a partial last sector: 1000000 bytes at 512 give 1953 sectors.
    if (disk.GetLength(&bytes))
        tables->free = MbrFreeSpans(PrimarySlots(disk), logicals, bytes / sectorSize, sectorSize);
}

PartitionContents ReadWholeDiskContents(DiskSectorRW& disk, std::uint64_t bytes)
{
    const std::uint32_t sectorSize = disk.GetSectorSize();
    return ProbeRange(disk, 0, bytes / sectorSize, sectorSize);
}
