// The application icon IDI_MAIN, drawn by hand as a 32 x 32 pixel map in 16
// colours: a partition bar of coloured segments above a hard disk.
// data/icons/make-icons.py writes it as a PNG, data/icons/window-icon-32.png.
#pragma once

#include <cstdint>

inline constexpr int kMainIconSize = 32;

// COLORREF values (0x00BBGGRR); a pixel's hex digit is its palette index.
// The segment colours are the legend's own.
inline constexpr std::uint32_t kMainIconPalette[16] = {
    0x000000,  // 0 black: the bar's outline and the head arm
    0x404040,  // 1 dark grey: the casing's shadow side and the hub
    0x808080,  // 2 grey: the casing
    0xC0C0C0,  // 3 light grey: the casing's lit side
    0xFFFFFF,  // 4 white: free space, as in the legend
    0x1400C8,  // 5 NTFS red, as in the legend
    0x8000FF,  // 6 FAT32 (LBA) pink, as in the legend
    0x00C814,  // 7 Linux green, as in the legend
    0x820C65,  // 8 Linux swap purple, as in the legend
    0x6E6E00,  // 9 teal: FAT16 (LBA), as in the legend
    0xFF0000,  // A blue (spare)
    0x000A64,  // B dark red (spare)
    0xE8E0E0,  // C silver: the platter
    0x706060,  // D slate: the platter's rim
    0x00C8FF,  // E amber: the activity light
    0x64000A,  // F navy (spare)
};

// One string per row, top row first; '.' is transparent.
inline constexpr const char* kMainIconRows[kMainIconSize] = {
    "................................",
    "................................",
    ".000000000000000000000000000000.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".055555556666777777999884444440.",
    ".000000000000000000000000000000.",
    "................................",
    "................................",
    "....333333333333333333333333....",
    "...32222222222222222222221121...",
    "...322222222DDDDDD22222221121...",
    "...32222222DCCCCCCD2222002221...",
    "...3222222DCCCCCCCCD220222221...",
    "...322222DCCCCCCCCCC002222221...",
    "...322222DCCCCCCCC00D22222221...",
    "...32222DCCCCC11CCCCCD2222221...",
    "...32222DCCCCC11CCCCCD2222221...",
    "...32222DCCCCCCCCCCCCD2222221...",
    "...322222DCCCCCCCCCCD22222221...",
    "...322222DCCCCCCCCCCD22222221...",
    "...3222222DCCCCCCCCD222222221...",
    "...32222222DCCCCCCD2222222221...",
    "...322222222DDDDDD2222222EE21...",
    "...32222222222222222222222221...",
    "....111111111111111111111111....",
    "................................",
};
