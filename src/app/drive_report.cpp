/*
 * Reads one drive in two steps, each of which yields a DriveError: first the length, through a
 * DiskSectorAccess of its own, then the partition table, through a PartitionTableReader.
 * RepresentDrive runs them in that order and stops at the first failure, so no table is read for a
 * drive whose length is unknown.
 */
#include "app/drive_report.h"

#include <cerrno>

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
    // Reached only by a value outside the enumerators.
    return "";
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
        // Written on this path only; otherwise the caller's value stays as it was.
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
    reader.showContainers = showContainers;
    return reader.ReadTable(driveNumber) ? DriveError::None : DriveError::Table;
}

DriveReport RepresentDrive(int driveNumber, bool showContainers)
{
    DriveReport report;
    report.number = driveNumber;
    report.error = QueryDriveLength(driveNumber, &report.bytes, &report.osError);
    if (report.error != DriveError::None)
        return report;
    // Kept apart from error, because a drive whose table fails still has a valid length in bytes.
    report.haveBytes = true;
    PartitionTableReader reader;
    report.error = ReadDriveTable(reader, driveNumber, showContainers);
    if (report.error == DriveError::None)
        report.partitions = reader.partitions;
    return report;
}
