// The MBR/EBR walk as a function of a sector device: the master boot record
// and the chain of extended boot records behind every extended partition,
// read from any DiskSectorRW into an ordered list of PartitionInfo records.
// It only ever reads.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "disk/disk_sector_rw.h"
#include "partition/finding.h"
#include "partition/partition_info.h"

// No partitioning tool makes chains this long (Linux numbers at most 256
// partitions on a disk), yet a crafted chain stops after a few milliseconds.
inline constexpr int kMaxEbrsPerChain = 1024;

// Where and why a chain ended before the table's own end, or came to an
// end the table did not mean: the finding says it (ebr-unreadable: the
// device could not read the EBR, so the drive was not read whole; past-end:
// the link points past the disk's end; ebr-cap: longer than
// kMaxEbrsPerChain; ebr-loop: back to an EBR already read; ebr-no-signature:
// a link to a sector that is no table). The partitions before the stop are
// listed; those after it are not known.
struct ChainBreak {
    Finding finding;
    int slot = 0;            // the MBR slot (0..3) of the extended partition
    std::uint64_t lba = 0;   // the EBR not read or not taken (the cap: the next one named)
    int readError = 0;       // the device's LastReadError (ebr-unreadable)
};

// A chain break with its finding's text: "the extended boot record at LBA N
// could not be read (REASON); the partitions after it are missing", "... lies
// past the end of the disk; ...", "the chain of extended boot records is
// longer than 1024 and was cut", and so on.
ChainBreak MakeChainBreak(FindingCode code, int slot, std::uint64_t lba, int readError = 0);

// An entry the walk took, listed or not, numbered as Linux numbers the
// partitions of an MBR disk: the four slots 1 to 4, logical partitions from
// 5 in chain order. EBR links are not partitions and are not here.
struct MbrExtent {
    enum class Kind { Primary, Container, Logical };
    Kind kind = Kind::Primary;
    std::uint32_t number = 0;
    int slot = 0;  // the MBR slot (0..3) of the entry, or of the container that holds a logical one
    std::uint8_t type = 0;
    bool active = false;
    std::uint64_t start = 0;  // first sector
    std::uint64_t end = 0;    // one past the last
    std::optional<std::size_t> record;  // its index in the records, when listed
};

// What a walk met beside its records: whether sector 0 could be read at
// all, where chains stopped short, every entry it took, and what the checks
// of the tables found (findings.h): overlaps, partitions past the end or
// outside their extended partition, links outside it, the counts of
// extended and active entries, alignment, the protective entry of a GPT.
struct MbrWalkFindings {
    bool mbrReadFailed = false;  // false with a result of false: no table signature
    int mbrReadError = 0;        // the device's LastReadError then
    // The disk signature of a sector 0 that holds a table (bytes 440-443,
    // little-endian): the number Windows tells MBR disks apart by.
    std::optional<std::uint32_t> diskSignature;
    // Sector 0 is the boot sector of a file system made on the whole disk
    // (boot_sector.h): its name ("FAT32", "NTFS"...), and no table was read.
    const char* wholeDiskFileSystem = nullptr;
    std::vector<ChainBreak> breaks;  // in chain order
    std::vector<MbrExtent> extents;  // in walk order
    std::vector<Finding> findings;   // as found; partition indexes count in the records
};

// Replaces *records with the tables of an open device, read in whole sectors
// of its own size (GetSectorSize), each table in the first 512 bytes of its
// sector. With showContainers false, extended containers and EBR links are
// followed but not listed, and an EBR's entries after its link are not
// examined. False, with no records, when sector 0 cannot be read or is no
// partition table (a file system's boot sector: findings->wholeDiskFileSystem
// names it); a broken EBR chain only ends that chain, and *findings
// (when given) says why each chain that stopped early stopped and what the
// checks of the tables found.
bool ReadMbrTables(DiskSectorRW& disk, bool showContainers, std::vector<PartitionInfo>* records,
                   MbrWalkFindings* findings = nullptr);

// A hybrid ISO image (what xorriso and isohybrid write) is an ISO 9660 file
// system whose first sectors hold an MBR, sometimes a GPT at LBA 1 and an
// Apple partition map too, so that the same image boots from a CD and from a
// USB stick. One MBR entry stands for the image itself: it starts at LBA 0,
// or (xorriso's -partition_offset) where a copy of the image's volume
// descriptors begins, and the others (an EFI system partition, an HFS+ one)
// lie inside it. The slot (0..3) of that entry among the walk's extents,
// else -1. Only an entry at LBA 0 or one that holds another primary is
// looked at, so a plain table costs no read.
int FindIsoImageSlot(DiskSectorRW& disk, const std::vector<MbrExtent>& extents);
// The extents of an MBR's four entries alone (no chain is walked).
std::vector<MbrExtent> PrimaryExtents(const std::uint8_t* mbr);
