// Writes a PNG of the partition bar and the legend in the test window, set
// up as the main dialog sets them up, with a few partitions on the bar:
//   bars_test_window OUT.png
#include <cstdio>

#include "bar_window.h"
#include "ui/window_tools.h"

namespace {

// The main dialog's legend rows.
const HistoryBarItem kLegend[] = {
    {0x00, 0xFFFFFF, "Free space"},
    {0x06, 0x000A64, "FAT16B (>= 32 MB)"},
    {0x0C, 0x8000FF, "Win95 FAT32 (LBA)"},
    {0x0E, 0x6E6E00, "Win95 FAT16 (LBA)"},
    {0x07, 0x1400C8, "Installable File System (NTFS, HPFS)"},
    {0x0B, 0x00640A, "Win95 FAT32"},
    {0x83, 0x00C814, "Linux native file system (Ext2/3)"},
    {0x17, 0x64000A, "Hidden IFS (HPFS/NTFS)"},
    {0x82, 0x820C65, "Linux swap / Solaris"},
    {0x1C, 0x1E7F5A, "Hidden Win95 FAT32 (LBA)"},
    {0x1E, 0xFF0000, "Hidden Win95 FAT16 (LBA)"},
    {0x04, 0x820C65, "FAT16 <32MB"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    BarWindow window;
    window.drawConfig.fullHeight = true;
    window.drawConfig.alternateColors = true;
    window.historyConfig.columns = 2;
    window.historyConfig.columnWidth = 200;
    window.historyConfig.rowGap = 10;
    window.historyConfig.leftMargin = 10;
    window.historyConfig.topMargin = 10;
    // The bar and legend client areas of the main dialog.
    if (!window.Open(455, 83, 455, 131))
        return 1;
    window.SetWindowText("Partition bar and legend");
    window.legend.SetEntries(kLegend, 12);
    window.legend.Init();

    // Two adjacent NTFS partitions (the second alternates to 0x280190), a
    // Linux one, swap, and free space after them.
    window.drawConfig.totalUnits = 1000000;
    window.Show({Segment(2048, 200000, 0, 0x1400C8), Segment(200000, 400000, 1, 0x1400C8),
                 Segment(400000, 700000, 2, 0x00C814), Segment(700000, 760000, 3, 0x820C65)});
    uitest::PumpEvents();
    if (!SaveWindowPng(window, argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
