// The partitions of a crafted disk as bounds, once as the walk finds them in
// memory and once as a listing prints them: the image-file tests of both
// platforms compare the two.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostile_disks.h"

using Bounds = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// (lbaStart, lbaEnd) of every record the walk lists on the disk in memory;
// false when the walk itself failed.
bool WalkedBounds(const HostileDisk& hostile, bool showContainers, Bounds* out);

// The "LBA_START: a / LBA_END: b" lines of a text listing, in order.
Bounds ListedBounds(const std::string& text);
