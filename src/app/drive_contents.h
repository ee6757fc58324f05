// The contents view's reading: what each partition shown holds, where it is
// mounted, and the table's unallocated space, asked of the disk while the
// drive's tables are read.
#pragma once

#include "app/drive_report.h"

// Fills tables->contents and tables->free for the table that was read
// (tables->table) from the open disk behind reader.
void ReadDriveContents(PartitionTableReader& reader, DriveTables* tables);
