// The small disks the fault tests break: built in memory, written as sparse
// image files, with the byte ranges that hold their tables named, so that a
// fault can be put on exactly one table.
#pragma once

#include <cstdint>
#include <string>

#include "disk/memory_disk.h"

// One primary partition (NTFS, 1 MiB at sector 2048) and an extended
// partition at sector 8192 with six logical partitions of 1 MiB, one EBR
// each, the EBRs 4096 sectors (2 MiB) apart: seven partitions on 64 MiB.
// Every EBR starts a 4 KiB page of its own, as a loop device's faults need.
void WriteSevenPartitions(MemoryDisk& disk);
inline constexpr std::uint64_t kSevenPartitionsBytes = 64ull << 20;
// The sector of EBR k (0-based) of that disk.
constexpr std::uint64_t EbrSector(int k) { return 8192 + 4096ull * k; }

// A GPT disk of 4096 sectors of `unit` bytes (2 MiB of 512): an EFI system
// partition and a Linux one, the primary array of 128 entries at LBA 2 and
// the backup array just before the backup header at the last LBA.
void WriteGptDisk(MemoryDisk& disk, std::uint32_t unit = 512);
inline constexpr std::uint64_t kGptDiskSectors = 4096;
inline constexpr std::uint64_t kArrayBytes = 128 * 128;
constexpr std::uint64_t PrimaryArrayByte(std::uint64_t unit) { return 2 * unit; }
constexpr std::uint64_t BackupArrayByte(std::uint64_t unit)
{
    return (kGptDiskSectors - 1 - (kArrayBytes + unit - 1) / unit) * unit;
}
inline constexpr std::uint64_t kPrimaryArrayByte = PrimaryArrayByte(512);
inline constexpr std::uint64_t kBackupArrayByte = BackupArrayByte(512);

// A chain of kMaxEbrsPerChain + 1 logical partitions: one more than the
// walk follows.
void WriteChainPastTheCap(MemoryDisk& disk);
