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
    // Linux: what holds it open, so that the kernel can neither resize nor
    // remove it ("mounted on /boot", "swap", "held by dm-0"); empty where
    // nothing does or the system does not say.
    std::string inUse = {};
};

// Linux: what the kernel's partition code does with the disk, from its
// sysfs attributes.
struct KernelRules {
    // Whether the kernel reads partition tables on the disk at all: not on
    // a loop device attached without partition scanning, nor on a device
    // with a single minor number or one that asks for no partitions (the
    // disk's `partscan` attribute, else the loop device's own, else an
    // `ext_range` of 1).
    bool scansTables = true;
    // The minors the disk has for itself and its partitions (`ext_range`):
    // the kernel numbers partitions 1 to partitionLimit - 1 and drops the rest.
    std::uint32_t partitionLimit = 256;
    // A loop device's backing file ("" for any other disk), with its offset
    // and size limit in bytes (0: none) and whether it is read-only: enough
    // to attach the same file again.
    std::string loopBackingFile;
    std::uint64_t loopOffset = 0;
    std::uint64_t loopSizeLimit = 0;
    bool readOnly = false;
};

// Linux: the rules of the whole disk with device number major:minor, read
// from sysfsRoot/dev/block/MAJ:MIN. False where the disk is not there or is
// itself a partition.
bool ReadSysfsRules(const std::string& sysfsRoot, unsigned major, unsigned minor, KernelRules* out);

// Linux: the partitions of the whole disk with device number major:minor,
// from sysfsRoot/dev/block/MAJ:MIN, whose subdirectories with a `partition`
// file (sda1, nvme0n1p1, loop0p1) each name one by its `partition`, `start`
// and `size`, and each that something holds (its `holders` directory not
// empty) as held by it. False when the disk is not there or is itself a partition.
bool ReadSysfsPartitions(const std::string& sysfsRoot, unsigned major, unsigned minor,
                         std::vector<KernelPartition>* out);

// Windows: the layout IOCTL_DISK_GET_DRIVE_LAYOUT_EX gives for an open drive
// handle (a HANDLE). False when the handle is no drive or the system says
// nothing.
bool ReadDriveLayout(void* handle, std::vector<KernelPartition>* out);
