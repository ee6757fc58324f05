// Linux: where a block device is in use, from the system's mount table and
// its list of active swap areas (libmount).
#pragma once

#include <string>
#include <vector>

// The mount points of the block device major:minor in mount order, and
// "[SWAP]" where it is active swap. Empty where it is neither.
std::vector<std::string> MountPointsOfDevice(unsigned major, unsigned minor);
