// Linux: where block devices are in use, from the system's mount table and
// its list of active swap areas (libmount), read once and asked per device.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class MountTable {
public:
    // The mount table and the active swap areas as they are now.
    static MountTable Read();

    // The mount points of the block device major:minor in mount order, then
    // "[SWAP]" where it is active swap. Empty where it is neither.
    std::vector<std::string> MountPointsOf(unsigned major, unsigned minor) const;

private:
    std::vector<std::pair<dev_t, std::string>> mounts;
    std::vector<dev_t> swaps;
};
