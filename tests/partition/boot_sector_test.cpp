// Sector 0 told as a file system's boot sector or a partition table: both
// end in 55 AA, and a real table is never taken for a boot sector.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "partition/boot_sector.h"

namespace {

using Sector = std::array<std::uint8_t, 512>;

void Signed(Sector& s)
{
    s[510] = 0x55;
    s[511] = 0xAA;
}

// What mkfs.vfat -F 32 writes in the BIOS parameter block: 512-byte
// sectors, 8 per cluster, 32 reserved, 2 FATs, media 0xF8, no root entries
// and no 16-bit FAT size.
Sector Fat32()
{
    Sector s{};
    const std::uint8_t bpb[] = {0xEB, 0x58, 0x90, 'm', 'k', 'f', 's', '.', 'f', 'a', 't', 0x00, 0x02,
                                0x08, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x00};
    std::memcpy(s.data(), bpb, sizeof bpb);
    Signed(s);
    return s;
}

Sector Fat16()
{
    Sector s = Fat32();
    s[17] = 0x00, s[18] = 0x02;  // 512 root directory entries
    s[22] = 0x20;                // a 16-bit FAT size
    std::memcpy(s.data() + 54, "FAT16   ", 8);
    return s;
}

Sector Named(const char* name)
{
    Sector s{};
    s[0] = 0xEB, s[1] = 0x52, s[2] = 0x90;
    std::memcpy(s.data() + 3, name, 8);
    Signed(s);
    return s;
}

// Boot code that runs into the table's place gives indicators no table has.
void BootCodeOverTable(Sector& s)
{
    std::memset(s.data() + 446, 0x61, 64);
}

// An MBR entry 1 with a partition at LBA 2048.
void RealEntry(Sector& s, std::uint8_t indicator)
{
    s[446] = indicator;
    s[446 + 4] = 0x0C;
    s[446 + 9] = 0x08;  // relative sectors 2048
    s[446 + 13] = 0x10;  // 4096 sectors
}

}  // namespace

TEST(BootSector, IsToldFromATableAsLinuxTellsIt)
{
    Sector fatOverCode = Fat32();
    BootCodeOverTable(fatOverCode);
    Sector fat16 = Fat16();
    Sector ntfs = Named("NTFS    ");
    BootCodeOverTable(ntfs);
    Sector exfat = Named("EXFAT   ");
    Sector fatWithTable = Fat32();
    RealEntry(fatWithTable, 0x80);
    Sector fatWithBadTable = Fat32();
    RealEntry(fatWithBadTable, 0x01);
    Sector unsignedFat = Fat32();
    unsignedFat[510] = 0;
    Sector badMedia = Fat32();
    badMedia[21] = 0x12;
    BootCodeOverTable(badMedia);
    Sector noFats = Fat32();
    noFats[16] = 0;
    Sector emptyTable{};
    Signed(emptyTable);
    const struct {
        const char* what;
        Sector sector;
        const char* name;  // null: a partition table (or nothing), not a boot sector
    } kCases[] = {
        {"FAT32 whose boot code covers the table", fatOverCode, "FAT32"},
        {"FAT16 with empty entries", fat16, "FAT16"},
        {"NTFS", ntfs, "NTFS"},
        {"exFAT", exfat, "exFAT"},
        {"a FAT BPB before a sound table with a partition", fatWithTable, nullptr},
        {"a FAT BPB before a table with a bad boot indicator", fatWithBadTable, "FAT32"},
        {"no 55 AA", unsignedFat, nullptr},
        {"a media byte no FAT has", badMedia, nullptr},
        {"no FATs", noFats, nullptr},
        {"an empty table", emptyTable, nullptr},
    };
    for (const auto& c : kCases) {
        const char* found = WholeDiskFileSystemName(c.sector.data());
        EXPECT_EQ(std::string(found ? found : "(table)"), std::string(c.name ? c.name : "(table)")) << c.what;
    }
}
