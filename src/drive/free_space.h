// The unallocated space of a partition table: the gaps of at least 1 MiB
// inside the area its partitions may use, which the contents view shows
// beside the partitions.
#pragma once

#include <cstdint>
#include <vector>

#include "partition/gpt_reader.h"
#include "partition/partition_info.h"

// A gap of sectors [lbaStart, lbaEnd).
struct FreeSpan {
    std::uint64_t lbaStart = 0;
    std::uint64_t lbaEnd = 0;
    std::uint64_t SectorCount() const { return lbaEnd - lbaStart; }
};

// The MBR's gaps, in disk order: between the MBR's own entries in sector 1
// to the disk's last sector, and, as gaps of their own, inside each extended
// container between its logical partitions and the EBRs that describe them.
// primaries are the MBR's four slots decoded (empty slots count nothing),
// logicals the partitions found in the chains (parentSlot naming their
// container's slot from 1). diskSectors is the disk's length in sectors.
// No gap covers a partition or an EBR of either list, wherever the table
// put them, and no sector is in two gaps.
std::vector<FreeSpan> MbrFreeSpans(const std::vector<PartitionInfo>& primaries,
                                   const std::vector<PartitionInfo>& logicals, std::uint64_t diskSectors,
                                   std::uint32_t sectorSize);

// The GPT's gaps, in disk order, between its first and last usable LBA.
std::vector<FreeSpan> GptFreeSpans(const GptTable& table);
