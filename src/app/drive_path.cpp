/*
 * Opens physical drives by number to learn their length and partition table, and formats the
 * results as text for display. RepresentDrive runs the steps in order, length before table, and
 * stops at the first failure, leaving a DriveError that DriveErrorMessage can put into words. The
 * probe, the length query and the table read each use an object of their own, so none relies on a
 * drive that another left open.
 */
#include "app/drive_path.h"

#include <cerrno>
#include <cinttypes>

#include "app/version.h"
#include "base/format_text.h"
#include "disk/disk_sector_access.h"

const char* DriveErrorMessage(DriveError error)
{
    switch (error) {
    case DriveError::None:
        return "";
    case DriveError::Open:
        return "Could not open physical disk for IO!";
    case DriveError::Capacity:
        return "Cannot determine the disk's capacity";
    case DriveError::Table:
        return "Could not read partition table of this physical disk!";
    }
    return "";
}

std::string DriveEntryText(int driveNumber)
{
    return FormatText("Physical Disk %d", driveNumber);
}

bool DriveOpens(int driveNumber)
{
    std::unique_ptr<DiskSectorRW> probe = MakePlatformBackend();
    return probe->OpenPhysicalDrive(driveNumber);  // the destructor closes it
}

DriveError QueryDriveLength(int driveNumber, std::uint64_t* bytes, int* osError)
{
    DiskSectorAccess disk;
    errno = 0;  // not every backend says why it failed
    if (!disk.OpenPhysicalDrive(driveNumber)) {
        // Only a failed open sets *osError; a failed capacity query leaves it as the caller had
        // it. A value of 0 means that the backend left no reason in errno.
        if (osError != nullptr)
            *osError = errno;
        return DriveError::Open;
    }
    if (!disk.GetLength(bytes))
        return DriveError::Capacity;
    disk.Close();
    return DriveError::None;
}

DriveError ReadDriveTable(PartitionTableReader& reader, int driveNumber, bool showContainers)
{
    // Must be set before ReadTable, so that this read already follows the choice.
    reader.showContainers = showContainers;
    return reader.ReadTable(driveNumber) ? DriveError::None : DriveError::Table;
}

std::string FormatCaption(const std::string& entryText, std::uint64_t bytes)
{
    // The shifts round down to whole units of 2^20 and 2^30 bytes: 1,500,000,000 bytes show as
    // 1430 MB and 1 GB.
    return FormatText("Slicewatch %s: \"%s\" [%" PRId64 " MB/%" PRId64 " GB]", kVersionText,
                      entryText.c_str(), static_cast<std::int64_t>(bytes >> 20),
                      static_cast<std::int64_t>(bytes >> 30));
}

std::string FormatDetails(const PartitionInfo& rec, const char* lineBreak)
{
    // Copies, because the record is packed and its fields may be unaligned.
    const ChsAddress s = rec.chsStart, e = rec.chsEnd;
    const std::uint64_t lbaStart = rec.lbaStart, lbaEnd = rec.lbaEnd;
    const std::uint32_t count = rec.sectorCount;
    // The arguments must keep the order and types of the format, with lineBreak after each line
    // but the last. Shifting count by 11 divides by 2048, the number of 512-byte sectors in a MB,
    // and rounds down: 4095 sectors show as 1 MB and fewer than 2048 as 0.
    return FormatText("CHS_START(%d, %d, %d) / CHS_END(%d, %d, %d)%s"
                      "LBA_START: %" PRId64 " / LBA_END: %" PRId64 "%s"
                      "System Name: %s [%02X]%s"
                      "Sectors Before: %u%s"
                      "Number of Sectors: %u%s"
                      "Size: %d MB%s"
                      "Partition is: %s / Is Active: %s",
                      s.cylinder, s.head, s.sector, e.cylinder, e.head, e.sector, lineBreak,
                      static_cast<std::int64_t>(lbaStart), static_cast<std::int64_t>(lbaEnd), lineBreak,
                      rec.typeName, static_cast<unsigned>(rec.type), lineBreak,
                      static_cast<unsigned>(rec.sectorsBefore), lineBreak, static_cast<unsigned>(count),
                      lineBreak, static_cast<int>(count >> 11), lineBreak,
                      rec.parentSlot != 0 ? "Extended" : "Primary", rec.active ? "Yes" : "No");
}

DriveReport RepresentDrive(int driveNumber, bool showContainers)
{
    DriveReport report;
    report.number = driveNumber;
    report.error = QueryDriveLength(driveNumber, &report.bytes, &report.osError);
    if (report.error != DriveError::None)
        return report;
    // Set before the table is read, so a drive whose table cannot be read still reports its size,
    // with the partition list left unfilled.
    report.haveBytes = true;
    PartitionTableReader reader;
    report.error = ReadDriveTable(reader, driveNumber, showContainers);
    if (report.error == DriveError::None)
        report.partitions = reader.partitions;
    return report;
}
