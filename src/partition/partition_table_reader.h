// Reads a drive's master boot record and the chain of extended boot records
// behind every extended partition into an ordered list of PartitionInfo
// records. It only ever reads.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "disk/disk_sector_access.h"
#include "partition/mbr_reader.h"
#include "partition/partition_info.h"

class PartitionTableReader : public DiskSectorAccess {
public:
    PartitionTableReader();
    explicit PartitionTableReader(std::unique_ptr<DiskSectorRW> backend);
    // Drive numbers name entries of this map, which must outlive the reader.
    PartitionTableReader(std::unique_ptr<DiskSectorRW> backend, const DriveMap& drives);
    ~PartitionTableReader() override;

    // Opens the drive and reads its geometry; the drive stays open on success.
    bool Open(int driveNumber);
    // Walks the open drive's tables (ReadMbrTables). False when sector 0
    // cannot be read or is no partition table; a broken EBR chain only ends
    // that chain, and findings says why.
    bool ReadPartitions();
    // Open, ReadPartitions, Close. A failed open leaves the list as it was.
    bool ReadTable(int driveNumber);

    std::size_t Count() const { return partitions.size(); }
    const PartitionInfo& At(std::size_t i) const { return partitions[i]; }

    DISK_GEOMETRY geometry{};
    std::vector<PartitionInfo> partitions;
    // What the last ReadPartitions met beside its records: a sector 0 that
    // could not be read, chains that stopped early.
    MbrWalkFindings findings;
    // When false, extended containers and EBR links are followed but not
    // listed, and an EBR's entries after its link are not examined.
    bool showContainers = false;
};
