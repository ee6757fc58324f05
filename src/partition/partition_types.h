// Names of the one-byte system ids that partition table entries carry.
#pragma once

#include <cstdint>

struct PartitionTypeRow {
    std::uint8_t id;
    const char* name;
};

// The named rows in table order, followed by a terminator {0, nullptr}.
extern const PartitionTypeRow kPartitionTypes[];

// The name of a type id (0..255), or "Unknown". The text lives for the
// whole run.
const char* GetPartitionTypeName(int type);
