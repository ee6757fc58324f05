/*
 * Joins the drive handling inherited from DiskSectorAccess to the MBR walk. Open has to succeed
 * before ReadPartitions, which passes the open device to ReadMbrTables and has it fill the
 * reader's own partitions and findings.
 */
#include "partition/partition_table_reader.h"

PartitionTableReader::PartitionTableReader() = default;

PartitionTableReader::PartitionTableReader(std::unique_ptr<DiskSectorRW> backend)
    : DiskSectorAccess(std::move(backend))
{
}

PartitionTableReader::PartitionTableReader(std::unique_ptr<DiskSectorRW> backend, const DriveMap& drives)
    : DiskSectorAccess(std::move(backend), drives)
{
}

PartitionTableReader::~PartitionTableReader()
{
    partitions.clear();
    partitions.shrink_to_fit();
}

bool PartitionTableReader::Open(int driveNumber)
{
    if (!OpenPhysicalDrive(driveNumber))
        return false;
    if (!GetGeometry(&geometry)) {
        Close();
        return false;
    }
    return true;
}

bool PartitionTableReader::ReadTable(int driveNumber)
{
    if (!Open(driveNumber))
        return false;
    // The result is held across Close, so the drive is closed after a failed walk too.
    bool ok = ReadPartitions();
    Close();
    return ok;
}

bool PartitionTableReader::ReadPartitions()
{
    return ReadMbrTables(Device(), showContainers, &partitions, &findings);
}
