/*
 * Finds out whether a disk's partition table makes sense only when its sectors are counted in
 * another size. FindTableSectorSize picks the GPT or the MBR test from sector 0, runs it on the
 * device as it is, and then through a ResizedSectorView of the other size. The tests share one
 * error slot, and once a read fails the search stops with 0, so a caller must look at the error
 * before taking 0 for a plain no. The last two functions turn a size or an error into a Finding.
 */
#include "partition/sector_size_probe.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "base/format_text.h"
#include "disk/read_error.h"
#include "partition/gpt_reader.h"
#include "partition/mbr_layout.h"
#include "partition/mbr_reader.h"

bool ResizedSectorView::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    const std::uint32_t baseUnit = base.GetSectorSize();
    // The base size is checked before anything is divided by it, and the limit on the sector keeps
    // the product below from wrapping in 64 bits. The unit is a divisor here too, so it must not
    // be 0.
    if (!IsSectorSizeInRange(baseUnit) || sector > UINT64_MAX / unit)
        return false;
    const std::uint64_t offset = sector * unit;
    const std::uint64_t first = offset / baseUnit;
    const std::uint64_t skip = offset % baseUnit;
    // Rounds the bytes wanted up to whole base sectors. For sector 1 of a 512-byte view over
    // 4096-byte sectors, first is 0, skip is 512 and span is 4096.
    const std::uint64_t span = (skip + bytes + baseUnit - 1) / baseUnit * baseUnit;
    if (span > UINT32_MAX)
        return false;
    // A request that already covers whole base sectors goes straight into the caller's buffer; the
    // others need the larger buffer and a copy.
    if (skip == 0 && span == bytes)
        return base.ReadSector(first, buffer, bytes);
    std::vector<std::uint8_t> whole(span);
    if (!base.ReadSector(first, whole.data(), static_cast<std::uint32_t>(span)))
        return false;
    std::memcpy(buffer, whole.data() + skip, bytes);
    return true;
}

namespace {

// Why a read of the probe failed: the device's reason, never 0, so that a
// failed read is never taken for a table that is not there.
int ReadFailure(DiskSectorRW& disk)
{
    const int why = disk.LastReadError();
    return why != 0 ? why : kReadEndedEarly;
}

// A GPT header, signature and CRC right, at LBA 1 of the device.
bool HasGptHeaderAtLba1(DiskSectorRW& disk, int* readError)
{
    // The disk may be a view, so the same code looks at byte 512 or at byte 4096, depending on the
    // sector size it reports.
    std::vector<std::uint8_t> sector(disk.GetSectorSize());
    if (!disk.ReadSector(1, sector.data(), static_cast<std::uint32_t>(sector.size()))) {
        *readError = ReadFailure(disk);
        return false;
    }
    return HasSealedGptHeader(sector.data(), static_cast<std::uint32_t>(sector.size()));
}

// Every entry within the disk, every EBR link on a sector with the table
// signature, and the first EBR of every extended partition too.
bool MbrIsConsistent(DiskSectorRW& disk, int* readError)
{
    std::vector<PartitionInfo> records;
    MbrWalkFindings walk;
    if (!ReadMbrTables(disk, false, &records, &walk)) {
        // The walk also fails when sector 0 is no table; that is an answer, not an error, so
        // readError stays as it was.
        if (walk.mbrReadFailed)
            *readError = walk.mbrReadError != 0 ? walk.mbrReadError : kReadEndedEarly;
        return false;
    }
    auto inconsistent = [](const Finding& f) {
        return f.code == FindingCode::PastEnd || f.code == FindingCode::EbrNoSignature;
    };
    // Breaks are taken in order: an inconsistent one ahead of an unreadable one settles the answer
    // with no error set.
    for (const ChainBreak& b : walk.breaks) {
        if (b.finding.code == FindingCode::EbrUnreadable) {
            *readError = b.readError != 0 ? b.readError : kReadEndedEarly;
            return false;
        }
        if (inconsistent(b.finding))
            return false;
    }
    if (std::any_of(walk.findings.begin(), walk.findings.end(), inconsistent))
        return false;
    std::vector<std::uint8_t> sector(disk.GetSectorSize());
    for (const MbrExtent& e : walk.extents) {
        if (e.kind != MbrExtent::Kind::Container)
            continue;
        // The start counts in this disk's sectors: a container at 2048 is looked for at byte
        // 1048576 with 512-byte sectors, at 8388608 with 4096-byte ones.
        if (!disk.ReadSector(e.start, sector.data(), static_cast<std::uint32_t>(sector.size()))) {
            *readError = ReadFailure(disk);
            return false;
        }
        if (!HasTableSignature(sector.data()))
            return false;
    }
    return true;
}

}  // namespace

std::uint32_t FindTableSectorSize(DiskSectorRW& disk, int* readError)
{
    int failed = 0;
    // The code below steers by *readError, so it needs a place to look even when the caller gives
    // none.
    if (readError == nullptr)
        readError = &failed;
    *readError = 0;
    const std::uint32_t own = disk.GetSectorSize();
    if (!IsSectorSizeInRange(own))
        return 0;
    std::vector<std::uint8_t> mbr(own);
    if (!disk.ReadSector(0, mbr.data(), own)) {
        *readError = ReadFailure(disk);
        return 0;
    }
    if (!HasTableSignature(mbr.data()))
        return 0;
    // Sector 0 begins at byte 0 whatever the sector size, so the choice made here holds for the
    // view as well.
    const bool gpt = HasProtectiveEntry(mbr.data());
    if (gpt ? HasGptHeaderAtLba1(disk, readError) : MbrIsConsistent(disk, readError))
        return 0;
    // A test cut short by a failed read says nothing about the device's own size, so the other
    // size is not tried on the strength of it.
    if (*readError != 0)
        return 0;
    for (std::uint32_t other : {512u, 4096u}) {
        if (other == own)
            continue;
        ResizedSectorView view(disk, other);
        const bool found = gpt ? HasGptHeaderAtLba1(view, readError) : MbrIsConsistent(view, readError);
        if (*readError != 0)
            return 0;
        if (found)
            return other;
    }
    return 0;
}

Finding SectorSizeMismatch(std::uint32_t writtenFor, bool blockDevice)
{
    const std::string size = std::to_string(writtenFor);
    if (blockDevice) {
        // A block device shows its sectors at the size it has; a loop device
        // over it, read-only, shows them at the table's, and its kernel
        // reads the table (as the enclosure's native mode would).
        Finding f = MakeFinding(FindingCode::SectorSizeMismatch, std::nullopt,
                                FormatText("the partition table was written for %" PRIu32
                                           "-byte sectors; attach the device with losetup -r -b %" PRIu32
                                           " -P to read it",
                                           writtenFor, writtenFor));
        // One argument to an element, with the size as in the text above. --find picks a free loop
        // device and --show prints its name.
        f.fix = {"losetup", "--find", "--show", "-r", "-b", size, "-P", kFixDevicePath};
        return f;
    }
    Finding f = MakeFinding(FindingCode::SectorSizeMismatch, std::nullopt,
                            FormatText("the partition table was written for %" PRIu32
                                       "-byte sectors; read the image with --sector-size %" PRIu32,
                                       writtenFor, writtenFor));
    f.fix = {"slicewatcher-list", "--sector-size", size, kFixDevicePath};
    return f;
}

Finding SectorSizeUnreadable(int readError)
{
    return MakeFinding(FindingCode::SectorSizeUnreadable, std::nullopt,
                       "whether the partition table was written for another sector size could not be told (" +
                           ReadErrorText(readError) + ")");
}
