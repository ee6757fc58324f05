// Reading one drive's tables the way the window's Represent command does,
// written once for both the window and slicewatcher-list: the MBR and EBR
// chains or, in the GPT view on a disk with a protective MBR, its GUID
// partition table, with what the checks and the system's view found. The
// record a drive is shown from is built on top, in drive/drive_view.h; the
// texts apart, in drive_texts.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "disk/kernel_partitions.h"
#include "disk/partition_contents.h"
#include "drive/free_space.h"

#include "partition/gpt_reader.h"
#include "partition/mbr_reader.h"
#include "partition/partition_info.h"

enum class DriveError {
    None,
    Open,      // "Could not open physical disk for IO!"
    Capacity,  // "Cannot determine the disk's capacity"
    Table,     // "Could not read partition table of this physical disk!"
};

const char* DriveErrorMessage(DriveError error);

// Whether drive N opens for reading, as the drive list probes it: straight
// through the platform's backend, closed again at once. On failure errno says why.
bool DriveOpens(int driveNumber);

// The sector size drive N's tables were written for where it is not the one
// the drive is read with (512 or 4096), else 0.
std::uint32_t TableSectorSizeOf(int driveNumber);

// With --sector-size auto, records in the drive map the sector size that
// drive N's image is to be read with, once: the size its tables were
// written for, or the map's own.
void ResolveImageSectorSize(int driveNumber);

struct DriveReadOptions {
    bool showContainers = false;  // list extended containers and EBR links too
    bool gpt = false;             // the GPT view: read the GPT behind a protective MBR
    // A check of the disk: every table on it is checked, whatever the view.
    // In the MBR view of a disk with an 0xEE entry the GPT is read too, for
    // its findings (gpt-invalid, a misplaced backup, overlapping entries...);
    // in the GPT view the MBR is walked for its own.
    bool checkGpt = false;
    // The contents view: what each partition shown holds and where it is
    // mounted, and the table's unallocated space.
    bool contents = false;
    // The view's rows, with their details texts: what the window and the
    // text listing show. A check and a JSON listing write from the tables
    // and the findings, and leave the texts of every row unmade.
    bool rows = true;
    // A disk long enough to hold a table whose sector 0 holds none (blank,
    // or a file system on the whole disk) is read as such: DriveTable::None
    // with a no-table or whole-disk-filesystem note. Otherwise, as the
    // window still shows it, it is DriveError::Table.
    bool tableless = false;
};

// Which table a drive's partitions came from. None: sector 0 holds no
// partition table (a blank disk, or a file system made on the whole disk),
// which is no read error; the findings say which (no-table,
// whole-disk-filesystem).
enum class DriveTable { Mbr, Gpt, None };

// What the GPT view found beside the MBR records, which stay in the reader.
struct DriveTables {
    DriveTable table = DriveTable::Mbr;
    // In the GPT view: the MBR holds a 0xEE entry, so the GPT was read. When
    // table is still Mbr then, gpt.error says why it was not used.
    bool protectiveMbr = false;
    // In the GPT view: the MBR has no 0xEE entry, yet a valid GPT stands at
    // LBA 1 (a hybrid ISO image writes one), and that GPT is listed.
    bool gptBesideMbr = false;
    GptTable gpt;
    // What the MBR walk met beside its records (nothing when the GPT was
    // used): a sector 0 that could not be read, chains that stopped early.
    MbrWalkFindings walk;
    // How the partitions the kernel uses differ from the table it reads
    // (none where the system has no view of the disk).
    std::vector<Finding> kernel;
    // What the system's partition code does with the disk, where the
    // system has a view of it (a block device).
    std::optional<KernelRules> kernelRules;
    // With checkGpt in the MBR view: the findings of the GPT behind the
    // 0xEE entry, its entries' named as GPT partitions (they are not the
    // rows shown); in the GPT view, the MBR's own, named as MBR partitions.
    std::vector<Finding> gptBehindMbr;
    std::vector<Finding> mbrBesideGpt;
    // Then: what a check could not look at, and why ("GPT entries not
    // checked: the GPT is not valid").
    std::vector<std::string> unchecked;
    // Then too: that GPT could not be told valid or not because the disk
    // failed to give a header or an array (the drive is not read whole),
    // with why; and a copy the disk could not give beside a valid one.
    bool gptBehindMbrReadFailed = false;
    std::string gptBehindMbrError;
    std::vector<std::string> gptBehindMbrReadWarnings;
    // The sector size the tables were written for where it is not the
    // disk's own (sector_size_probe.h), else 0.
    std::uint32_t writtenFor = 0;
    // Why the reads that tell it failed, else 0.
    int writtenForReadError = 0;
    // With options.contents: one entry per partition shown, in their order
    // (nothing for an extended container or link, which holds its chain),
    // and the gaps of the table shown.
    std::vector<std::optional<PartitionContents>> contents;
    std::vector<FreeSpan> free;
    // Then: for each partition whose contents could not be read, "the
    // contents of the partition at LBA N could not be read (REASON)". The
    // drive is not read whole.
    std::vector<std::string> contentsUnread;
    // With options.contents on a disk without a partition table: what the
    // whole disk holds.
    std::optional<PartitionContents> wholeDisk;
    // Then: the partitions whose type contradicts what they hold.
    std::vector<Finding> contentsFindings;
    // What tells this disk from others in its table, in either view: the
    // MBR's disk signature where sector 0 holds a table, and the GPT's disk
    // GUID where a valid GPT was read (in the MBR view only by a check).
    std::optional<std::uint32_t> mbrSignature;
    std::optional<GuidBytes> gptDiskGuid;
};

// Reads the tables of an open disk into *records (the MBR view) or
// tables->gpt (the GPT view on a disk whose GPT is valid), and with
// options.contents what the partitions shown hold.
DriveError ReadDriveTables(DiskSectorRW& disk, const DriveReadOptions& options, std::vector<PartitionInfo>* records,
                           DriveTables* tables);

// Whether the drive was read whole: no EBR failed to read (its chain is
// cut short), neither the GPT view nor a check of the MBR view was left
// without a GPT by read errors, and the contents view read every
// partition's contents.
// A chain cut at the cap or pointing past the disk's end is the table's
// own fault and leaves the drive read whole.
bool TablesReadWhole(const DriveTables& tables);

// Everything the readers found on the drive, in a listing's order (by code,
// then by partition): the GPT's findings where the GPT is shown, else the
// MBR walk's, with why a GPT behind the MBR could not be used.
std::vector<Finding> TableFindings(const DriveTables& tables);
