// The partitions the system uses for an open disk: what the kernel read
// from the disk's table when it last read it, which need not be what the
// table says now (a table changed without telling the kernel, a partition
// added by hand). Counted in 512-byte units, as the kernel counts them
// whatever the disk's sector size. Nothing here ever asks the system to
// read the table again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KernelPartition {
    std::uint32_t number = 0;  // sda3 is 3; on Windows, the layout's partition number
    std::uint64_t start = 0;   // first 512-byte unit
    std::uint64_t size = 0;    // in 512-byte units
    // Linux: the partition's own device number (its `dev` file), 0:0
    // where the system gives none.
    unsigned devMajor = 0;
    unsigned devMinor = 0;
};

// Linux: the partitions of the whole disk with device number major:minor,
// from sysfsRoot/dev/block/MAJ:MIN, whose subdirectories with a `partition`
// file (sda1, nvme0n1p1, loop0p1) each name one by its `partition`, `start`
// and `size`. False when the disk is not there or is itself a partition.
bool ReadSysfsPartitions(const std::string& sysfsRoot, unsigned major, unsigned minor,
                         std::vector<KernelPartition>* out);

// Windows: the layout IOCTL_DISK_GET_DRIVE_LAYOUT_EX gives for an open drive
// handle (a HANDLE). False when the handle is no drive or the system says
// nothing.
bool ReadDriveLayout(void* handle, std::vector<KernelPartition>* out);
