// Linux: where block devices are in use, from the system's mount table and
// its list of active swap areas (libmount), read once and asked per device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "disk/kernel_partitions.h"

// What a mount's source path names as a block device (its device number),
// false where it names none. MountTable::Read stats the path; tests fake it.
using SourceDevice = std::function<bool(std::string_view source, dev_t* device)>;

// The system's answer: stat, for paths under /dev/ only (a block device's
// node lives there; a path elsewhere may lie on a network file system that
// would hang the stat).
bool StatSourceDevice(std::string_view source, dev_t* device);

// One entry of the mount table: the device number the kernel gives the
// mounted file system, the device its source path names (0 where it names
// none) and the mount point.
struct MountEntry {
    dev_t device = 0;
    dev_t sourceDevice = 0;
    std::string target;
};

class MountTable {
public:
    // The mount table and the active swap areas as they are now, as far as
    // they concern `devices` (the partitions of one disk). Where the
    // kernel's own lists name none of them, libmount is not loaded at all.
    static MountTable Read(const std::vector<dev_t>& devices);
    // A table of the given entries and active swap areas (by device).
    MountTable(std::vector<MountEntry> mounts, std::vector<dev_t> swaps)
        : mounts(std::move(mounts)), swaps(std::move(swaps))
    {
    }
    MountTable() = default;

    // The mount points of the block device major:minor in mount order, then
    // "[SWAP]" where it is active swap. Empty where it is neither. A mount
    // is the device's where the kernel gives it the device's number, or
    // where its source path names the device: btrfs (and any file system
    // that spans devices) is given an anonymous number "0:N" instead.
    std::vector<std::string> MountPointsOf(unsigned major, unsigned minor) const;

private:
    std::vector<MountEntry> mounts;
    std::vector<dev_t> swaps;
};

// Whether a mountinfo text (/proc/self/mountinfo) has an entry whose device
// number, its third field "MAJ:MIN", is one of `devices`, or whose source
// (the field after the fstype that follows " - ") names one of them.
bool MountInfoNamesAny(std::string_view mountinfo, const std::vector<dev_t>& devices,
                       const SourceDevice& sourceDevice = StatSourceDevice);

// Which of the kernel's partitions is the table's partition at byte offset
// with length bytes, on a disk of diskBytes: the one with the same start and
// size, else the one with the same start that ends at the disk's end where
// the table's runs past it (Linux registers such a partition cut to the
// disk). nullptr where none is, or the partition has no device number.
const KernelPartition* KernelPartitionAt(const std::vector<KernelPartition>& parts, std::uint64_t offset,
                                         std::uint64_t length, std::uint64_t diskBytes);

// Whether a /proc/swaps text lists any area below its heading line.
bool SwapsListAny(std::string_view swaps);
