// The line that says which physical disk a drive is, as the lister's
// contents view and check print it under the drive's path:
//   "Drive: SanDisk Ultra, serial 4C530001, USB, removable, 14.9 GiB"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "disk/drive_identity.h"

// The drive's line, bytes its length where it was read; "" for a drive the
// system tells nothing of (the sample disk).
std::string DriveIdentityLine(const DriveIdentity& id, std::optional<std::uint64_t> bytes);

// A length in binary units with one decimal: "14.9 GiB", "512 bytes".
std::string BinarySizeText(std::uint64_t bytes);

// How a transport is written in the line: "USB", "SATA", "NVMe", "virtio".
std::string TransportText(const std::string& transport);
