// The table on the disk against the partitions the kernel uses, partition
// number by partition number. The kernel reads the GPT wherever the disk has
// a valid one, else the MBR (slots 1 to 4, logical partitions from 5); an
// MBR with an 0xEE entry but no valid GPT gives it no partitions at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "disk/kernel_partitions.h"
#include "partition/finding.h"
#include "partition/gpt_reader.h"
#include "partition/mbr_reader.h"

// A partition of the table the kernel reads, in 512-byte units.
struct TablePartition {
    std::uint32_t number = 0;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    // The kernel shows an extended partition as a stub of one or two
    // units: only its start is compared.
    bool container = false;
    // Its index among the partitions shown, when the view shown is this table.
    std::optional<std::size_t> shown;
};

// The GPT's entries by index; sizes in the table's own sectors become
// 512-byte units.
std::vector<TablePartition> GptTablePartitions(const GptTable& gpt, bool shown);
// The MBR walk's entries as Linux numbers them (0xEE entries left out).
std::vector<TablePartition> MbrTablePartitions(const std::vector<MbrExtent>& extents, std::uint32_t sectorBytes,
                                               bool shown);

// kernel-differs, kernel-missing and kernel-extra findings, in partition
// number order, each with both ranges (in the disk's sectors of
// sectorBytes, both sides counted in 512-byte units) and what to do.
std::vector<Finding> CompareWithKernel(const std::vector<TablePartition>& table,
                                       const std::vector<KernelPartition>& kernel, std::uint32_t sectorBytes = 512);
