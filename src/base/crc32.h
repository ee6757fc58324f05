// The CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320, initial value
// and final XOR 0xFFFFFFFF), which the GUID partition table uses for its
// header and its entry array.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t Crc32(const void* data, std::size_t size);
