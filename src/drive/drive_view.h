// DriveView: one record for a drive as both programs show it, whichever
// table it holds. ReadDriveView is the one place that knows MBR records from
// GPT entries; the window and the text listing render its rows. The record
// is a plain value, so it may be built on one thread and shown on another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_sector_rw.h"
#include "drive/drive_report.h"
#include "drive/free_space.h"
#include "partition/finding.h"
#include "partition/gpt_reader.h"
#include "partition/partition_info.h"

// What a row of the view stands for.
enum class DriveRowKind {
    Partition,  // an MBR or EBR record, or a used GPT entry
    Container,  // an extended container or EBR link (listed with showContainers)
    Gap,        // unallocated space of at least 1 MiB (the contents view)
};

struct DriveRow {
    DriveRowKind kind = DriveRowKind::Partition;
    // The sectors as the details give them: the first, and one past the last.
    std::uint64_t lbaStart = 0;
    std::uint64_t lbaEnd = 0;
    // Where the partition bar draws the row, in sectors: a GPT entry that
    // reaches past the disk is cut at its end, a reversed one has no width.
    std::uint64_t barStart = 0;
    std::uint64_t barEnd = 0;
    // The MBR type byte; for a GPT entry the MBR type of its type code (0
    // when it has none); 0 for a gap.
    int typeKey = 0;
    std::string typeName;  // "" for a gap
    // COLORREF: the legend's colour of the type, else kLegendOtherColor; a
    // gap has the legend's free-space colour.
    std::uint32_t colour = 0;
    // The details text's lines, with the contents lines in the contents view.
    std::vector<std::string> details;
    // What a screen reader says of the row's segment, before its details.
    std::string spokenName;
    // What WM_USER_SELECT puts in the caption: "ROW - TYPE NAME - TYPE",
    // ROW the row's index; "" for a gap.
    std::string selectCaption;
    // The row's index among the table's partitions shown, by which findings
    // name it; none for a gap.
    std::optional<std::size_t> partition;
    std::vector<Finding> findings;  // those of this partition
};

struct DriveView {
    int number = 0;
    DriveError error = DriveError::None;
    int osError = 0;  // errno of a failed open, else 0
    bool haveBytes = false;  // the length and sector sizes were read
    bool geometryRead = false;  // so was the geometry, before the tables
    std::uint64_t bytes = 0;
    std::uint32_t sectorSize = kSectorSize;
    std::uint32_t physicalSectorSize = kSectorSize;
    // "Slicewatch ...: "Physical Disk N" [...]" with the GPT view's ending
    // where the GPT is shown; "" unless the drive was read.
    std::string caption;
    DriveTable table = DriveTable::Mbr;
    // Some row's details run longer than the seven lines of an MBR record's,
    // which the window's details box was laid out for: there it scrolls.
    bool longDetails = false;
    // In a listing's order; partition indexes count in the partitions shown.
    std::vector<Finding> findings;
    // In disk order where the table lists its partitions in that order: the
    // partitions in table order, each gap before the first partition that
    // starts at or after its end.
    std::vector<DriveRow> rows;
    // The tables the rows were made from, for what only one kind of table
    // has (the JSON listing's keys, the notes on stderr): the MBR records,
    // and the GPT with everything the readers found.
    std::vector<PartitionInfo> partitions;
    DriveTables tables;

    // The drive's length in whole sectors: the partition bar's total.
    std::uint64_t Sectors() const { return bytes / sectorSize; }
};

// Reads the open disk whose drive number is given (for its caption): its
// length, both sector sizes and its tables, all from this one device.
DriveView ReadDriveView(DiskSectorRW& disk, const DriveReadOptions& options, int driveNumber);

// Opens drive N of the drive map once and reads it as above; with
// --sector-size auto, after ResolveImageSectorSize. On an open failure
// osError holds the errno.
DriveView ReadDriveView(int driveNumber, const DriveReadOptions& options);

// The rows of one MBR or EBR record and of one GPT entry, listed as the
// position-th partition of the table (from 0), coloured otherColor where the
// legend has no row for their type (ReadDriveView: kLegendOtherColor); and
// the row of one gap.
DriveRow MbrRecordRow(const PartitionInfo& rec, std::size_t position, std::uint32_t sectorSize,
                      std::uint32_t otherColor);
DriveRow GptEntryRow(const GptPartition& part, const GptTable& table, std::size_t position,
                     std::uint64_t diskSectors, std::uint32_t otherColor);
DriveRow GapRow(const FreeSpan& span, std::uint32_t sectorSize);

// The row's details, lines joined with lineBreak (CR LF in the window).
std::string DetailsText(const DriveRow& row, const char* lineBreak);

// The caption of a drive read as this view, listed under this number: the
// view's own, or the one it takes when the list numbers the drive anew.
std::string DriveCaption(const DriveView& view, int driveNumber);

// The GPT view found a protective MBR but no GPT it could use: the MBR is
// shown, and tables.gpt.error says why.
bool GptViewFellBack(const DriveView& view);
