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

// MBR slots of the kinds whose labels Linux reads for partitions of its
// own (BSD, Solaris x86, UnixWare, Minix): their partitions come after the
// logical ones.
bool HoldsSubpartitionLabel(std::uint8_t type);

// What the comparison needs to know of the disk beside its table.
struct KernelTableFacts {
    // The unit of the table's sectors, which the texts count in.
    std::uint32_t sectorBytes = 512;
    // The disk's length in 512-byte units: the kernel drops a partition
    // that starts past it and cuts one that ends past it (past-end says so).
    std::uint64_t diskUnits = UINT64_MAX;
    // The MBR slots that hold a label the kernel reads partitions from
    // (HoldsSubpartitionLabel), in 512-byte units, with their numbers.
    std::vector<TablePartition> labelSlices = {};
};

// kernel-differs, kernel-missing and kernel-extra findings, in partition
// number order, each with both ranges and what to do; kernel-no-scan where
// the kernel reads no table on the device and has no partition of it,
// kernel-partition-limit for the table's partitions it cannot number, and
// kernel-label-partitions for those it adds from labels inside slices.
std::vector<Finding> CompareWithKernel(const std::vector<TablePartition>& table,
                                       const std::vector<KernelPartition>& kernel, const KernelRules& rules = {},
                                       const KernelTableFacts& facts = {});
