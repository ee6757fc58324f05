// The texts the window and slicewatcher-list show for a drive: its entry in
// the drive list, its caption and the details of each partition, MBR or GPT.
// They only format what drive_report.h has read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "partition/gpt_reader.h"
#include "partition/mbr_reader.h"
#include "partition/partition_info.h"

// A text from the disk (a partition or volume name, a label) as a details
// line shows it: each control character becomes U+FFFD, so that none forges
// lines of the details or drives the terminal that prints them.
std::string DisplayedName(const std::string& name);

// "Physical Disk %d": the drive's entry in the drive list.
std::string DriveEntryText(int driveNumber);

// The window caption for a drive: its entry text and its size, truncated to
// whole MB and GB.
std::string FormatCaption(const std::string& entryText, std::uint64_t bytes);

// The caption's ending in the GPT view: " - GPT", " - GPT (backup header)",
// " - GPT (hybrid MBR)" or " - GPT (backup header, hybrid MBR)".
std::string GptCaptionSuffix(const GptTable& table);

// A record's details text, lines joined with lineBreak (CR LF in the window).
// Its size in MB counts sectors of sectorSize bytes.
std::string FormatDetails(const PartitionInfo& rec, const char* lineBreak = "\r\n",
                          std::uint32_t sectorSize = 512);

// The sectors a GPT entry covers: last - first + 1, or 0 when it is reversed.
std::uint64_t GptSectorCount(const GptPartition& part);

// The attribute words sfdisk prints for these bits ("RequiredPartition",
// "NoBlockIOProtocol", "LegacyBIOSBootable", "GUID:n,m" for bits 48 to 63),
// separated by spaces; "none" when none of them is set.
std::string GptAttributeWords(std::uint64_t attributes);

// The MBR type of a GPT entry's type code (0x83 for 8300), 0 when unknown.
std::uint8_t GptMbrType(const GptPartition& part);

// A GPT entry's details text, lines joined with lineBreak; sizes count
// sectors of table.sectorSize bytes.
std::string FormatGptDetails(const GptPartition& part, const GptTable& table,
                             const char* lineBreak = "\r\n");

// What a screen reader says of a partition on the bar, before its details:
//   MBR: "Partition N: TYPE NAME, SIZE MB, primary|logical[, active]", N the
//        record's place in the table's list from 1 (the order of the
//        details and of slicewatcher-list), logical for a partition found
//        in an extended partition's chain;
//   GPT: "Partition N: TYPE NAME, SIZE MB, GPT[, named "NAME"][, active]",
//        N the entry number, active when legacy BIOS bootable;
//   a drive with nothing listed: "Free space, SIZE MB" for the whole drive.
// Sizes are whole MB of sectors of sectorSize bytes, as the details give them.
std::string MbrSegmentName(const PartitionInfo& rec, std::size_t position, std::uint32_t sectorSize = 512);
std::string GptSegmentName(const GptPartition& part, std::uint32_t sectorSize);
std::string FreeSpaceSegmentName(std::uint64_t sectors, std::uint32_t sectorSize);

// The window's message for a GPT that cannot be used.
std::string GptErrorText(const std::string& reason);

// What a drive's tables could not give, so that it was not read whole (the
// EBRs that could not be read), and what was odd but left it read whole
// (chains cut or pointing past the end, a GPT copy that could not be read
// while the other was used): the texts of those findings, each one
// sentence without the drive's path. A chain that loops or links to a
// sector that is no table ends as the walk has always ended it, and is
// only a finding.
std::vector<std::string> UnreadTexts(const MbrWalkFindings& walk);
std::vector<std::string> ChainWarningTexts(const MbrWalkFindings& walk);
// The chain warnings, then the GPT's read warnings.
std::vector<std::string> WarningTexts(const MbrWalkFindings& walk, const GptTable& gpt);

struct DriveView;

// A drive's error as the listing gives it, without the path, or "" for a
// drive read whole: the message of a drive that could not be read (with the
// device's reason when sector 0 could not be read), else the EBRs that could
// not be read, or the GPT that read errors left unread.
std::string DriveErrorText(const DriveView& view);

// Why a drive's table could not be read, for a drive read with
// DriveError::Table: "shorter than one sector", the device's reason when
// sector 0 could not be read, "no partition table" when it holds none (no
// boot signature), or "" where nothing more is known (its geometry).
std::string TableErrorReason(const DriveView& view);
