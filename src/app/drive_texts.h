// The texts the window and slicewatcher-list show for a drive: its entry in
// the drive list, its caption and the details of each partition. They only
// format what drive_report.h has read.
#pragma once

#include <cstdint>
#include <string>

#include "partition/partition_info.h"

// "Physical Disk %d": the drive's entry in the drive list.
std::string DriveEntryText(int driveNumber);

// The window caption for a drive: its entry text and its size, truncated to
// whole MB and GB.
std::string FormatCaption(const std::string& entryText, std::uint64_t bytes);

// A record's details text, lines joined with lineBreak (CR LF in the window).
std::string FormatDetails(const PartitionInfo& rec, const char* lineBreak = "\r\n");
