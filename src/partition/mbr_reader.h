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

// Why a chain ended before its last EBR. The partitions before the stop are
// listed; those after it are not known.
enum class ChainStop {
    ReadFailed,  // the device could not read the EBR: the drive was not read whole
    PastTheEnd,  // the link points at a sector past the end of the disk
    Cut,         // the chain is longer than kMaxEbrsPerChain
};

struct ChainBreak {
    ChainStop stop = ChainStop::ReadFailed;
    int slot = 0;            // the MBR slot (0..3) of the extended partition
    std::uint64_t lba = 0;   // the EBR not read (ReadFailed, PastTheEnd)
    int readError = 0;       // the device's LastReadError (ReadFailed)
};

// What a walk met beside its records: whether sector 0 could be read at
// all, and where chains stopped short.
struct MbrWalkFindings {
    bool mbrReadFailed = false;  // false with a result of false: no table signature
    int mbrReadError = 0;        // the device's LastReadError then
    std::vector<ChainBreak> breaks;  // in chain order
};

// Replaces *records with the tables of an open device, read in whole sectors
// of its own size (GetSectorSize), each table in the first 512 bytes of its
// sector. With showContainers false, extended containers and EBR links are
// followed but not listed, and an EBR's entries after its link are not
// examined. False, with no records, when sector 0 cannot be read or is no
// partition table; a broken EBR chain only ends that chain, and *findings
// (when given) says why each chain that stopped early stopped.
bool ReadMbrTables(DiskSectorRW& disk, bool showContainers, std::vector<PartitionInfo>* records,
                   MbrWalkFindings* findings = nullptr);
