// Reads a GUID partition table (UEFI specification, chapter 5) from any
// sector device: the header at LBA 1, or the backup at the last LBA when the
// primary is not valid, and the entry array it describes. It only ever reads,
// and never more than the capped entry array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_sector_rw.h"
#include "partition/finding.h"
#include "partition/gpt_guid.h"  // GuidBytes, FormatGuid

// One used entry of the array (its type GUID is not zero).
struct GptPartition {
    std::uint32_t index = 0;     // entry number in the array, 1-based
    GuidBytes typeGuid{};        // the kind of partition (gpt_types.h names it)
    GuidBytes partGuid{};        // this partition's own GUID
    std::uint64_t firstLba = 0;  // as stored
    std::uint64_t lastLba = 0;   // as stored: inclusive
    std::uint64_t attributes = 0;  // bit 0 required, 1 no block IO, 2 legacy BIOS bootable
    std::string name;            // UTF-8, from the UTF-16LE name field
    // Why the entry cannot be taken as it stands: reversed, outside the usable
    // range or past the disk, overlapping another. Empty when it is sound.
    // Short texts for the entry's details, which name it already; the
    // table's findings say the same with the partition and its LBAs.
    std::vector<std::string> problems;
};

enum class GptHeaderUsed { Primary, Backup };

struct GptTable {
    GptHeaderUsed header = GptHeaderUsed::Primary;
    bool hybridMbr = false;      // the MBR holds entries beside its 0xEE one
    GuidBytes diskGuid{};
    std::uint64_t firstUsable = 0;  // the range partitions may use, inclusive
    std::uint64_t lastUsable = 0;
    std::uint32_t entryCount = 0;   // entries in the array, used or not
    std::uint32_t entrySize = 0;    // bytes per entry: 128 × 2^n
    std::uint64_t lastLba = 0;   // the disk's last LBA, in its own sectors
    std::uint32_t sectorSize = 0;  // the unit of every LBA here, in bytes
    // Everything the reader found, in the order it found it; partition
    // indexes count in `partitions`. The texts below are taken from these.
    std::vector<Finding> findings;
    // What is odd but does not stop the table being used: a hybrid MBR, an
    // invalid or misplaced backup, a 0xEE entry not at LBA 1, an unusual
    // entry size or revision (the texts of those findings).
    std::vector<std::string> warnings;
    // Those of the warnings that say a header or array could not be read
    // (an I/O error, not bad contents): the listing prints them on stderr.
    std::vector<std::string> readWarnings;
    std::vector<GptPartition> partitions;  // in entry order
    // Why there is no valid GPT, when ReadGptTable returns false.
    std::string error;
    // Then: a header or array could not be read, so a valid copy may be
    // hidden behind the I/O error rather than missing.
    bool readFailed = false;
};

// Reads the GPT of an open device whose sector 0 (the MBR) is given, in the
// device's own sector size (DiskSectorRW::GetSectorSize). The disk's length
// in bytes bounds every read. A valid disk takes four reads: the header, its
// whole array, the backup header and its array. False, with table->error
// saying why ("primary header: bad header CRC; backup header: signature
// missing", "primary header: cannot be read (Input/output error); ..."),
// when neither header is valid, and a gpt-invalid finding. A null mbr skips
// the MBR's findings. The backup is looked for where the primary header says
// it is (its AlternateLBA), then at the disk's last LBA.
bool ReadGptTable(DiskSectorRW& disk, const std::uint8_t* mbr, std::uint64_t diskBytes,
                  GptTable* table);

// Whether a sector holds a GPT header whose signature and own CRC are right,
// whatever else it says: enough to tell that a table was written there.
bool HasSealedGptHeader(const std::uint8_t* sector, std::uint32_t sectorBytes);
