// The checks of an MBR disk's tables once the walk has taken every entry,
// each a small function of its own in the shape of gptfdisk's Verify()
// split: overlaps, partitions past the disk's end, logical partitions
// outside their extended partition, the counts of extended and active
// entries, alignment, and the protective entry that a GPT stands behind.
#pragma once

#include <cstdint>
#include <vector>

#include "partition/finding.h"
#include "partition/mbr_reader.h"

// What a check needs of the disk: its length in sectors (0 when not known)
// and both its sector sizes.
struct MbrDiskShape {
    std::uint64_t sectors = 0;
    std::uint32_t logicalBytes = 512;
    std::uint32_t physicalBytes = 512;
};

// Two partitions that share sectors, found in O(n log n): one finding per
// overlap, naming both (the lower number first), and at most one per
// partition beside the containers'. A logical partition inside the extended
// partition that holds it is no overlap, and neither is anything inside an
// 0xEE entry (a hybrid MBR repeats GPT partitions there on purpose).
void FindMbrOverlaps(const std::vector<MbrExtent>& extents, std::vector<Finding>* out);
// A partition or extended partition that ends past the disk's last sector.
void FindPastTheEnd(const std::vector<MbrExtent>& extents, const MbrDiskShape& disk, std::vector<Finding>* out);
// A logical partition outside the extended partition whose chain holds it.
void FindLogicalsOutside(const std::vector<MbrExtent>& extents, std::vector<Finding>* out);
// More than one extended partition in the MBR; more than one active primary
// partition, or an active logical one.
void CountExtendedAndActive(const std::vector<MbrExtent>& extents, std::vector<Finding>* out);
// A boot indicator other than 0x00 and 0x80 in one of the MBR's four
// entries, for which Linux and parted take the sector for no partition
// table at all (an MBR with an 0xEE entry aside: its GPT is read instead).
void CheckBootIndicators(const std::uint8_t* mbr, std::vector<Finding>* out);
// Partitions off the physical sector or 1 MiB grid (containers aside).
void FindMisaligned(const std::vector<MbrExtent>& extents, const MbrDiskShape& disk, std::vector<Finding>* out);
// The 0xEE entry of an MBR: pmbr-not-lba1 when it does not start at LBA 1,
// hybrid-mbr when other entries stand beside it (pmbr-overlap where one
// shares its sectors), pmbr-size when it covers
// neither the disk (diskSectors, when not 0) nor 0xFFFFFFFF sectors. True
// for a hybrid MBR.
bool CheckProtectiveMbr(const std::uint8_t* mbr, std::uint64_t diskSectors, std::vector<Finding>* out);

// All of the above, in this order.
void CheckMbrTables(const std::uint8_t* mbr, const std::vector<MbrExtent>& extents, const MbrDiskShape& disk,
                    std::vector<Finding>* out);
