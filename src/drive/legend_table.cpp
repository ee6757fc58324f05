#include "drive/legend_table.h"

// COLORREF values, 0x00BBGGRR; the RGB reading beside each. The names are
// the legend's own texts: they match the type-name table's but for id 0,
// which the legend calls "Free space" where that table says "Empty". Linux
// swap and the small FAT16 share one colour.
const HistoryBarItem kLegendTable[kLegendRowCount] = {
    {0x00, 0xFFFFFF, "Free space"},                            // 255, 255, 255
    {0x06, 0x000A64, "FAT16B (>= 32 MB)"},                     // 100, 10, 0
    {0x0C, 0x8000FF, "Win95 FAT32 (LBA)"},                     // 255, 0, 128
    {0x0E, 0x6E6E00, "Win95 FAT16 (LBA)"},                     // 0, 110, 110
    {0x07, 0x1400C8, "Installable File System (NTFS, HPFS)"},  // 200, 0, 20
    {0x0B, 0x00640A, "Win95 FAT32"},                           // 10, 100, 0
    {0x83, 0x00C814, "Linux native file system (Ext2/3)"},     // 20, 200, 0
    {0x17, 0x64000A, "Hidden IFS (HPFS/NTFS)"},                // 10, 0, 100
    {0x82, 0x820C65, "Linux swap / Solaris"},                  // 101, 12, 130
    {0x1C, 0x1E7F5A, "Hidden Win95 FAT32 (LBA)"},              // 90, 127, 30
    {0x1E, 0xFF0000, "Hidden Win95 FAT16 (LBA)"},              // 0, 0, 255
    {0x04, 0x820C65, "FAT16 <32MB"},                           // 101, 12, 130
};

std::uint32_t LegendColorFor(int type, std::uint32_t otherColor)
{
    for (const HistoryBarItem& row : kLegendTable) {
        if (row.id == type)
            return row.color;
    }
    return otherColor;
}
