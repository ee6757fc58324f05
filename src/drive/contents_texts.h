// The contents view's texts: the lines a partition's details gain, and the
// details of a gap of unallocated space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_contents.h"
#include "drive/free_space.h"

// "Contents: TYPE VERSION / Label: LABEL" (or "none found", "ambiguous (A,
// B)", "could not be read (REASON)", "unknown"), then "UUID: ..." and
// "Mounted on: A, B" where there are any.
std::vector<std::string> ContentsLines(const PartitionContents& contents);
// The same for a disk without a partition table, probed whole: its first
// line is "Whole disk: vfat FAT32, label "STICK"" (or "Whole disk: no file
// system found", ...).
std::vector<std::string> WholeDiskLines(const PartitionContents& contents);

// The details text of a gap: "Unallocated space", its LBA_START and
// LBA_END (one past its last sector), its number of sectors and its size
// in whole MB of sectorSize bytes, lines joined with lineBreak.
std::string FormatFreeDetails(const FreeSpan& span, std::uint32_t sectorSize, const char* lineBreak = "\r\n");

// What a screen reader says of a gap on the bar, before its details:
// "Unallocated space, SIZE MB", as a drive with nothing listed is "Free
// space, SIZE MB".
std::string UnallocatedSegmentName(const FreeSpan& span, std::uint32_t sectorSize);
