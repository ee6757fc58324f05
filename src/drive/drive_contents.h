// The contents view's reading: what each partition shown holds, where it is
// mounted, and the table's unallocated space, asked of the disk while the
// drive's tables are read.
#pragma once

#include "drive/drive_report.h"

// Fills tables->contents and tables->free for the table that was read
// (tables->table: its GPT, or records in the MBR view) from the open disk.
void ReadDriveContents(DiskSectorRW& disk, const std::vector<PartitionInfo>& records, DriveTables* tables);

// What a disk without a partition table holds as a whole, and where that is
// mounted.
PartitionContents ReadWholeDiskContents(DiskSectorRW& disk, std::uint64_t bytes);
