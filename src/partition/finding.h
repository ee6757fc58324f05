// What a check of a disk's tables found: a stable code, how grave it is,
// the partition it concerns and a sentence for people that names the
// numbers. The readers return findings as values; whoever shows them picks
// by code, never by searching the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// In the order a listing shows them. Each code's name and severity are in
// finding.cpp, one row per code.
enum class FindingCode {
    Overlap,                 // two partitions share sectors
    PastEnd,                 // a partition or container ends past the disk's last sector
    LogicalOutsideExtended,  // a logical partition outside the extended partition of its chain
    EbrLinkOutside,          // an EBR link points outside its extended partition
    EbrLoop,                 // the chain comes back to an EBR already read
    EbrCap,                  // the chain is longer than the cap and was cut
    EbrUnreadable,           // an EBR could not be read
    EbrNoSignature,          // a link leads to a sector without the 55 AA signature
    EbrSelf,                 // a logical partition starts on or covers its own or the next EBR
    EbrEmptyUnsigned,        // the first EBR of an extended partition has no signature
    ExtendedCount,           // one table holds more than one extended partition
    ActiveCount,             // more than one active primary, or an active logical
    BadBootIndicator,        // an MBR boot indicator other than 0x00 and 0x80
    Misaligned,              // a start off the physical sector grid
    NotMibAligned,           // a start off the 1 MiB grid
    HybridMbr,               // an MBR with an 0xEE entry holds other partitions too
    HybridMismatch,          // a hybrid MBR entry that matches no GPT partition
    IsoHybrid,               // an ISO 9660 image whose MBR entry covers the image itself
    MbrAndGpt,               // a valid GPT beside an MBR without an 0xEE entry
    PmbrNotLba1,             // the 0xEE entry does not start at LBA 1
    PmbrSize,                // the 0xEE entry covers neither the disk nor 0xFFFFFFFF sectors
    PmbrOverlap,             // the 0xEE entry overlaps other MBR entries
    GptPrimaryInvalid,       // the primary GPT is not valid, the backup is used
    GptBackupInvalid,        // the backup header is not valid where the primary says
    GptBackupMisplaced,      // a valid backup that is not at the disk's last sector
    DiskShrunk,              // the GPT reaches past the disk's end and no backup is at the end
    GptHeadersDiffer,        // both headers valid, describing different tables
    GptInvalid,              // no valid GPT behind an 0xEE entry
    GptUnreadable,           // a header or array could not be read
    NoTable,                 // sector 0 holds no partition table
    WholeDiskFilesystem,     // a file system on the whole disk, no partition table
    GptEntrySize,            // an entry size other than 128
    GptRevision,             // a revision other than 1.0
    GptReversed,             // an entry ends before it starts
    GptOutsideUsable,        // an entry outside the usable range
    DuplicateGuid,           // two entries share a unique partition GUID
    DuplicateDiskId,         // two drives of one run share a GPT disk GUID or an MBR disk signature
    TypeContentsMismatch,    // a partition's type contradicts what it holds (with the contents)
    SectorSizeMismatch,      // the table was written for another sector size
    SectorSizeUnreadable,    // a read that tells whether it was could not be made
    KernelDiffers,           // the kernel's partition differs from the table's
    KernelMissing,           // the table has a partition the kernel does not use
    KernelExtra,             // the kernel uses a partition the table does not have
    KernelNoScan,            // the kernel reads no partition table on the device
    KernelLabelPartitions,   // the kernel adds the partitions of a BSD, Solaris or Minix label
    KernelPartitionLimit,    // table partitions numbered past the kernel's partition limit
    KernelEbrRules,          // logical partitions the kernel's reading of the EBR chain does not reach
};

enum class FindingSeverity { Error, Warning, Note };

// Which reader makes a code, so that a check of one table's view can take
// the other table's findings too: the MBR walk alone (its entries and
// chains), the GPT reader alone (its headers, array and entries), either of
// them about its own partitions, both of them from the MBR's 0xEE entry
// (the same finding, taken once), or neither (the drive as a whole).
enum class FindingTable { Mbr, Gpt, Either, ProtectiveMbr, Drive };

struct Finding {
    FindingCode code = FindingCode::Overlap;
    FindingSeverity severity = FindingSeverity::Error;
    // The index of the partition it concerns in the reader's records or
    // entries, or none for the disk or the table as a whole.
    std::optional<std::size_t> partition;
    // A finding about two partitions (an overlap) names the second here,
    // counted as `partition` is, when it is listed.
    std::optional<std::size_t> otherPartition;
    // The sectors of the partition the finding is about (the first one its
    // text names): the first, and one past the last. None for the disk or
    // the table as a whole.
    std::optional<std::uint64_t> lbaStart;
    std::uint64_t lbaEnd = 0;
    std::string text;
    // The command that repairs it with a tool of the field, one argument
    // per element (kFixDevicePath stands for the drive's path), where it is
    // known to work; empty where there is none.
    std::vector<std::string> fix;
};

// In a fix, the drive's path as it was named.
inline constexpr const char* kFixDevicePath = "\001device";

// A fix as one line for a POSIX shell: each argument quoted where it needs
// it, so that a path with spaces, quotes or control characters stays one
// argument that means what it says.
std::string FixCommandLine(const std::vector<std::string>& fix, const std::string& devicePath);

// "overlap", "past-end", ...: the code as scripts see it.
const char* FindingCodeName(FindingCode code);
// "error", "warning" or "note".
const char* FindingSeverityName(FindingSeverity severity);
// Every code has one severity.
FindingSeverity SeverityOf(FindingCode code);
// Every code has one reader that makes it.
FindingTable TableOf(FindingCode code);

// A finding with its code's severity.
Finding MakeFinding(FindingCode code, std::optional<std::size_t> partition, std::string text);
// The same, about the partition that lies at lbaStart up to (not including) lbaEnd.
Finding MakePartitionFinding(FindingCode code, std::optional<std::size_t> partition, std::uint64_t lbaStart,
                             std::uint64_t lbaEnd, std::string text);

// In the order a listing shows them: by code as the enum orders them, then
// by partition (the disk's own findings first), else as found.
void SortFindings(std::vector<Finding>* findings);
