// The texts the window and slicewatcher-list show for a drive: caption,
// list entry and a partition's details.
#include <gtest/gtest.h>

#include "app/drive_texts.h"
#include "partition/table_image.h"

namespace {

// Compares the formatted texts with exact strings, without opening a drive. Each record is made by
// encoding an MBR entry and decoding it, so the formatter gets the fields a real table would give;
// parentSlot is added afterwards and decides between Primary and Extended.
PartitionInfo Record(std::uint8_t type, std::uint32_t relative, std::uint32_t count, int parentSlot,
                     bool active)
{
    Sector s{};
    WriteEntry(s, 0, {.type = type, .relativeSectors = relative, .sectorCount = count, .active = active,
                      .absoluteStart = relative});
    PartitionInfo rec = DecodeEntry(EntryAt(s.data(), 0));
    rec.parentSlot = parentSlot;
    return rec;
}

TEST(DriveTexts, CaptionTruncatesMegabytesAndGigabytes)
{
    EXPECT_EQ(FormatCaption("Physical Disk 0", 536870912000ull),
              "Slicewatch 1.0.0: \"Physical Disk 0\" [512000 MB/500 GB]");
    // 1073741823 bytes are just under 1024 MB, so rounding to nearest would show 1024 MB and 1 GB.
    EXPECT_EQ(FormatCaption("Physical Disk 10", (1ull << 30) - 1),
              "Slicewatch 1.0.0: \"Physical Disk 10\" [1023 MB/0 GB]");
    EXPECT_EQ(DriveEntryText(7), "Physical Disk 7");
}

TEST(DriveTexts, DetailsOfAPrimaryNtfsPartition)
{
    // Without a second argument the lines are joined by CR LF, and the last one has no line end.
    EXPECT_EQ(FormatDetails(Record(0x07, 2048, 2048, 0, false)),
              "CHS_START(0, 32, 33) / CHS_END(0, 65, 1)\r\n"
              "LBA_START: 2048 / LBA_END: 4096\r\n"
              "System Name: Installable File System (NTFS, HPFS) [07]\r\n"
              "Sectors Before: 2048\r\n"
              "Number of Sectors: 2048\r\n"
              "Size: 1 MB\r\n"
              "Partition is: Primary / Is Active: No");
}

TEST(DriveTexts, DetailsOfAHugeLogicalPartitionAsUnsignedNumbers)
{
    std::string text = FormatDetails(Record(0xA5, 4000000000u, 3000000000u, 2, true), "\n");
    EXPECT_NE(text.find("LBA_START: 4000000000 / LBA_END: 7000000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("System Name: FreeBSD [A5]\n"), std::string::npos);
    EXPECT_NE(text.find("Sectors Before: 4000000000\n"), std::string::npos);
    // 3000000000 sectors / 2048 per MB is 1464843.75, cut to 1464843.
    EXPECT_NE(text.find("Number of Sectors: 3000000000\nSize: 1464843 MB\n"), std::string::npos);
    EXPECT_NE(text.find("Partition is: Extended / Is Active: Yes"), std::string::npos);
    // The separator passed in replaces the default everywhere, so no CR may remain.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace
