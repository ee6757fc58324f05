// Reading one drive the way the window's Represent command does, written
// once for both the window and slicewatcher-list: the drive's length through
// a fresh holder, then its partition table. The texts shown for a drive are
// built apart, in drive_texts.h.
#pragma once

#include <cstdint>
#include <vector>

#include "partition/partition_table_reader.h"

enum class DriveError {
    None,
    Open,      // "Could not open physical disk for IO!"
    Capacity,  // "Cannot determine the disk's capacity"
    Table,     // "Could not read partition table of this physical disk!"
};

const char* DriveErrorMessage(DriveError error);

// Whether drive N opens for reading, as the drive list probes it: straight
// through the platform's backend, closed again at once. On failure errno says why.
bool DriveOpens(int driveNumber);

// Opens the drive through a fresh DiskSectorAccess, asks its length in bytes
// and closes it again. On an open failure *osError holds the errno.
DriveError QueryDriveLength(int driveNumber, std::uint64_t* bytes, int* osError = nullptr);

// reader.ReadTable with the given showContainers.
DriveError ReadDriveTable(PartitionTableReader& reader, int driveNumber, bool showContainers);

// Everything known about one drive after both steps.
struct DriveReport {
    int number = 0;
    DriveError error = DriveError::None;
    int osError = 0;  // errno of a failed open, else 0
    bool haveBytes = false;
    std::uint64_t bytes = 0;
    std::vector<PartitionInfo> partitions;
};

DriveReport RepresentDrive(int driveNumber, bool showContainers);
