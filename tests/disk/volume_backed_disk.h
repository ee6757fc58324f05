// A disk held in memory whose contents and mount points a fake system's
// volumes answer, as the NT backend answers them for a whole disk it holds
// open: its table is read from memory, its partitions matched to the
// fake's volumes by disk number and byte offset.
#pragma once

#include <string>
#include <vector>

#include "disk/fake_volumes.h"
#include "disk/memory_disk.h"
#include "disk/volume_contents.h"

class VolumeBackedDisk : public MemoryDisk {
public:
    VolumeBackedDisk(std::uint64_t bytes, std::uint32_t sectorSize, FakeVolumes& system)
        : MemoryDisk(bytes, sectorSize), volumes(system)
    {
    }
    bool OpenPhysicalDrive(int n) override
    {
        volumes.Reset(FakeVolumes::kDrive, "\\\\.\\PhysicalDrive0");
        return MemoryDisk::OpenPhysicalDrive(n);
    }
    void ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out) override
    {
        volumes.Probe(offset, length, out);
    }
    bool GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out) override
    {
        return volumes.MountPoints(offset, length, out);
    }

private:
    VolumeContents volumes;
};
