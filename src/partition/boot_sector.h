// Whether sector 0 is a file system's boot sector rather than a master boot
// record: a FAT, NTFS or exFAT volume made on the whole disk (a USB stick
// formatted without a partition table). Both end in 55 AA, so the signature
// alone cannot tell them apart.
#pragma once

#include <cstdint>

// "FAT12", "FAT16", "FAT32", "NTFS" or "exFAT" where the 512 bytes of sector
// 0 are that file system's boot sector and no partition table, else null.
// As Linux decides it: a table whose four boot indicators are 0x00 or 0x80
// and that lists a partition stays a table, whatever the bytes before it
// look like, so no real table is ever taken for a boot sector. Only a
// sector whose own fields say it is a boot sector (the FAT BIOS parameter
// block's counts and media byte, the NTFS or exFAT name at byte 3) and whose
// entries are empty or carry a boot indicator no table has is one.
const char* WholeDiskFileSystemName(const std::uint8_t* sector0);
