// A partition whose type says one thing and whose contents another, as the
// contents view probes them: a Linux file system in a Microsoft basic data
// entry (Windows takes it for an unformatted volume and offers to format
// it), an EFI system partition that holds no FAT file system (firmware
// reads only FAT), a swap entry holding a file system (swap set up by type
// would find no swap area, and mkswap would destroy the file system).
#pragma once

#include <vector>

#include "drive/drive_report.h"
#include "partition/finding.h"

// The type-contents-mismatch findings of a drive read with its contents:
// records are the MBR view's, tables->contents one entry per record (or
// per GPT entry in the GPT view). Contents that were not found say nothing.
std::vector<Finding> TypeContentsFindings(const std::vector<PartitionInfo>& records, const DriveTables& tables);
