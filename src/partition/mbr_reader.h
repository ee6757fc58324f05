// The MBR/EBR walk as a function of a sector device: the master boot record
// and the chain of extended boot records behind every extended partition,
// read from any DiskSectorRW into an ordered list of PartitionInfo records.
// It only ever reads.
#pragma once

#include <vector>

#include "disk/disk_sector_rw.h"
#include "partition/partition_info.h"

// No partitioning tool makes chains this long (Linux numbers at most 256
// partitions on a disk), yet a crafted chain stops after a few milliseconds.
inline constexpr int kMaxEbrsPerChain = 1024;

// Replaces *records with the tables of an open device, read in whole sectors
// of its own size (GetSectorSize), each table in the first 512 bytes of its
// sector. With showContainers false, extended containers and EBR links are
// followed but not listed, and an EBR's entries after its link are not
// examined. False, with no records, when sector 0 cannot be read or is no
// partition table; a broken EBR chain only ends that chain.
bool ReadMbrTables(DiskSectorRW& disk, bool showContainers, std::vector<PartitionInfo>* records);
