// The built-in sample disks: what anyone without a disk to open sees first.
// The MBR one is a 64 GiB disk with two primary partitions, an extended
// partition holding logical partitions of the legend's types, and free space
// behind them. The GPT one, for the GPT view, is a 32 GiB disk with an EFI
// System, a Microsoft basic data, two Linux filesystem and a Linux swap
// partition, free space behind them, a protective MBR and both headers.
#pragma once

#include "disk/memory_disk.h"

inline constexpr const char* kDemoDrivePath = "(demo)";
inline constexpr const char* kDemoGptDrivePath = "(demo gpt)";

void BuildDemoDisk(MemoryDisk& disk);

void BuildGptDemoDisk(MemoryDisk& disk);

// Makes the MBR sample disk drive 0, the only drive of the drive map.
bool InstallDemoDrive();

// With withGptDisk, the GPT sample disk becomes drive 0 and the MBR one
// drive 1; without, as InstallDemoDrive.
bool InstallDemoDrives(bool withGptDisk);
