// The built-in sample disk: what anyone without a disk to open sees first.
// A 64 GiB disk with two primary partitions, an extended partition holding
// logical partitions of the legend's types, and free space behind them.
#pragma once

#include "disk/memory_disk.h"

inline constexpr const char* kDemoDrivePath = "(demo)";

void BuildDemoDisk(MemoryDisk& disk);

// Makes the sample disk drive 0, the only drive of the drive map.
bool InstallDemoDrive();
