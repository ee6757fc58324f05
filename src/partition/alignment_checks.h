// Where a partition starts, against the grids a disk reads fastest on: its
// physical sectors (a 4096-byte sector disk that shows 512-byte sectors
// reads and writes a partition off that grid twice over) and the 1 MiB
// that partitioning tools have used since 2010. The same checks for an MBR
// record and a GPT entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "partition/finding.h"

// Adds misaligned (only where the physical sector is larger than the
// logical one) and not-mib-aligned findings for the partition at `index`,
// which people know as partition `number` and which lies at firstLba up to
// (not including) endLba.
void CheckAlignment(std::size_t index, std::uint64_t number, std::uint64_t firstLba, std::uint64_t endLba,
                    std::uint32_t logicalBytes, std::uint32_t physicalBytes, std::vector<Finding>* out);
