// The whole-drive fuzz input format: what the system says of a disk beside
// its sectors (how it is listed, the kernel's partitions, what each
// partition holds), then the disk itself in the GPT fuzz format
// (gpt_fuzz_image.h), whose 512-byte pieces hold an MBR, EBRs and GPT
// headers and arrays alike.
//
//   byte 0      flags: bit 0 the GPT view, bit 1 the extended containers,
//               bit 2 the contents view, bit 3 a kernel view of the disk
//   byte 1      the physical sector size: 0 the logical one, else
//               512 << (value % 8)
//   byte 2      which of the reads of a sound listing fails next (EIO)
//   byte 3      the number of kernel partitions (value % 9)
//   bytes 4-75  eight kernel partitions of 9 bytes: number (1 byte), start
//               and size (4 bytes each, little-endian, in 512-byte units)
//   bytes 76-171 four contents answers of 24 bytes: the result (value % 5:
//               unknown, found, none, ambiguous, error; bit 7 adds a mount
//               point named as the label), an errno value (0 to 255; 255 is
//               the disk that ended early), then type, label and uuid of 6,
//               8 and 8 bytes, each ending at its first zero byte. The
//               partition starting at sector S gets answer S % 4.
//   then        the disk, as DecodeGptFuzzDisk reads it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/kernel_partitions.h"
#include "disk/memory_disk.h"
#include "disk/partition_contents.h"

inline constexpr std::size_t kDriveFuzzPrefixSize = 172;
inline constexpr std::uint8_t kDriveFuzzGptView = 1;
inline constexpr std::uint8_t kDriveFuzzContainers = 2;
inline constexpr std::uint8_t kDriveFuzzContents = 4;
inline constexpr std::uint8_t kDriveFuzzKernelView = 8;

struct DriveFuzzInput {
    std::uint8_t flags = 0;
    std::uint32_t physicalSectorSize = 0;
    std::uint8_t failingRead = 0;
    std::vector<KernelPartition> kernel;
    std::array<PartitionContents, 4> answers;
    MemoryDisk disk;
};

// False when the input is too short for the prefix and the disk's header.
bool DecodeDriveFuzzInput(const std::uint8_t* data, std::size_t size, DriveFuzzInput* out);

// A prefix with these flags, no kernel partitions and every answer "none
// found": what a seed puts before its disk.
std::string DriveFuzzPrefix(std::uint8_t flags);
