// The partitions Linux's own MBR reader takes from a disk, by its rules
// rather than this program's walk: every entry of an EBR that is not a link
// counts (the third and fourth only where they lie inside their EBR's
// extended partition), links are followed from the first link entry, the
// chain ends at a sector without the 55 AA signature, after as many EBRs
// in a row without a partition as the partition limit, or when the numbers
// reach it; every extended partition of the MBR is read in slot order.
#pragma once

#include <cstdint>
#include <vector>

#include "disk/disk_sector_rw.h"
#include "partition/kernel_compare.h"

// False where sector 0 or an EBR could not be read, or the chains asked for
// more reads than any table the kernel reads needs: then there is no model.
// An MBR the kernel rejects (a boot indicator other than 0x00 and 0x80, an
// 0xEE entry) gives no partitions. In 512-byte units; `shown` is left unset.
bool KernelMbrPartitions(DiskSectorRW& disk, std::uint32_t partitionLimit, std::vector<TablePartition>* out);

// The table as the kernel reads it, for the comparison: the model's
// partitions, with `shown` taken from the walk's partition of the same
// start (and kind), and the walk's partitions numbered at or past the limit
// (for kernel-partition-limit). Where the walk lists logical partitions
// the model does not reach, *ebrRules is one kernel-ebr-rules finding
// naming them; else it is left alone.
std::vector<TablePartition> KernelReadsOfMbr(const std::vector<TablePartition>& walk,
                                             const std::vector<TablePartition>& model, std::uint32_t partitionLimit,
                                             std::vector<Finding>* ebrRules);
