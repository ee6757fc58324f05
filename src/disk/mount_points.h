// Linux: where block devices are in use, from the system's mount table and
// its list of active swap areas (libmount), read once and asked per device.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

class MountTable {
public:
    // The mount table and the active swap areas as they are now, as far as
    // they concern `devices` (the partitions of one disk). Where the
    // kernel's own lists name none of them, libmount is not loaded at all.
    static MountTable Read(const std::vector<dev_t>& devices);

    // The mount points of the block device major:minor in mount order, then
    // "[SWAP]" where it is active swap. Empty where it is neither.
    std::vector<std::string> MountPointsOf(unsigned major, unsigned minor) const;

private:
    std::vector<std::pair<dev_t, std::string>> mounts;
    std::vector<dev_t> swaps;
};

// Whether a mountinfo text (/proc/self/mountinfo) has an entry whose device
// number, its third field "MAJ:MIN", is one of `devices`.
bool MountInfoNamesAny(std::string_view mountinfo, const std::vector<dev_t>& devices);

// Whether a /proc/swaps text lists any area below its heading line.
bool SwapsListAny(std::string_view swaps);
