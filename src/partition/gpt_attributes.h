// What the bits of a GPT entry's 64-bit attributes field mean. Bits 0 to 2
// mean the same for every partition, bits 3 to 47 are reserved, and bits 48
// to 63 belong to the partition type, so that the names of the high bits
// depend on the entry's type GUID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "partition/gpt_guid.h"

// The meanings of the set bits, as short lower-case
// phrases: "required by the platform", "no block I/O protocol", "legacy BIOS
// bootable"; for Microsoft basic data "read-only", "shadow copy", "hidden",
// "no drive letter"; for a ChromeOS kernel "priority N", "tries left N" and
// "successful"; for the Linux discoverable partitions (root, /usr, /home,
// /srv, /var, /var/tmp) "grow file system" and "read-only". Set bits with no
// meaning here are named by number: "reserved bit N" / "reserved bits N, M"
// for bits 3 to 47, "type-specific bit N" / "type-specific bits N, M" for the
// high bits of other types. The named bits come lowest first, each group of
// numbered ones after the named bits of its range. Empty when no bit is set.
std::vector<std::string> GptAttributeNames(const GuidBytes& type, std::uint64_t attributes);

// The names joined with ", ", the way the details show them.
std::string GptAttributeMeaning(const GuidBytes& type, std::uint64_t attributes);
