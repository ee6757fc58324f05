// The texts the window and slicewatcher-list show for a drive: caption,
// list entry and a partition's details.
#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <functional>
#include <limits>

#include "base/format_text.h"
#include "base/number_text.h"
#include "drive/drive_texts.h"
#include "drive/drive_view.h"
#include "partition/gpt_guid.h"
#include "partition/image/table_image.h"
#include "partition/partition_types.h"

namespace {

// Builds a record the way a disk read gives one: the values are written as a raw table entry and
// decoded again, so what the decoder derives, such as the CHS values and the type name, is part of
// what the texts are tested on. The absolute start is the relative one, so LBA_START and Sectors
// Before show the same number.
PartitionInfo Record(std::uint8_t type, std::uint32_t relative, std::uint32_t count, int parentSlot,
                     bool active)
{
    Sector s{};
    WriteEntry(s, 0, {.type = type, .relativeSectors = relative, .sectorCount = count, .active = active,
                      .absoluteStart = relative});
    PartitionInfo rec = DecodeEntry(EntryAt(s.data(), 0));
    // The parent slot is not part of the raw entry, so it is set after decoding. 0 reads as a
    // primary partition; the tests pass 2 and 3 for logical ones.
    rec.parentSlot = parentSlot;
    return rec;
}

// The texts are formatted on the stack where they fit and formatted again
// into a string of their length where they do not: both ways give the whole
// text, at every length around the stack buffer's size.
TEST(DriveTexts, FormattedTextsOfEveryLengthComeOutWhole)
{
    // A text of 511 characters and its terminating null take 512 bytes, one of 512 takes 513, so
    // the lengths step over that edge one at a time. Length 1 leaves the name empty.
    for (std::size_t length : {1u, 100u, 509u, 510u, 511u, 512u, 513u, 4000u}) {
        const std::string name(length - 1, 'n');
        // The full stop is formatted last, so a text cut by a single character loses it and fails
        // the comparison as well as the length.
        const std::string text = FormatText("%s%c", name.c_str(), '.');
        EXPECT_EQ(text.size(), length);
        EXPECT_EQ(text, name + ".");
    }
    EXPECT_EQ(FormatText("%s", ""), "");
}

// The details are built from numbers appended one by one: each as printf
// writes it, at zero, at the ends of its type's range and between them.
TEST(DriveTexts, AppendedNumbersReadAsPrintfWritesThem)
{
    using I = std::numeric_limits<std::int64_t>;
    using U = std::numeric_limits<std::uint64_t>;
    // The values at the edges of 32 bits would change if a number were narrowed on its way. The
    // minimum has no positive counterpart in 64 bits, so code that simply negates a negative
    // number would overflow on it.
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1}, std::int64_t{1023},
                           std::int64_t{-2147483648LL}, std::int64_t{4294967295LL}, I::max(), I::min()}) {
        // Starting from a text that is not empty shows that the number is added behind what is
        // there and does not replace it.
        std::string text = "x";
        AppendSigned(text, v);
        EXPECT_EQ(text, "x" + FormatText("%" PRId64, v));
    }
    for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{4294967295u},
                            U::max()}) {
        std::string text;
        AppendUnsigned(text, v);
        EXPECT_EQ(text, FormatText("%" PRIu64, v));
    }
    // Values under 0x10 need their leading zero (7 gives 07), and A5 and FF show that the letters
    // are capitals.
    for (unsigned v : {0x00u, 0x07u, 0x0Fu, 0xA5u, 0xFFu}) {
        std::string text;
        AppendHexByte(text, static_cast<std::uint8_t>(v));
        EXPECT_EQ(text, FormatText("%02X", v));
    }
    // The width is fixed at 16 digits: 4 gives 0000000000000004. The two values with the top bit
    // set must not read as negative.
    for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{4}, std::uint64_t{0x8000000000000001u}, U::max()}) {
        std::string text;
        AppendHex64(text, v);
        EXPECT_EQ(text, FormatText("%016" PRIX64, v));
    }
}

TEST(DriveTexts, CaptionTruncatesMegabytesAndGigabytes)
{
    // 536870912000 / 2^20 is 512000 and / 2^30 is 500, both without a remainder.
    EXPECT_EQ(FormatCaption("Physical Disk 0", 536870912000ull),
              "Slicewatch 1.0.0: \"Physical Disk 0\" [512000 MB/500 GB]");
    // One byte short of a gigabyte is 1023.99 MB and 0.99 GB; rounding would show 1024 and 1
    // instead of 1023 and 0.
    EXPECT_EQ(FormatCaption("Physical Disk 10", (1ull << 30) - 1),
              "Slicewatch 1.0.0: \"Physical Disk 10\" [1023 MB/0 GB]");
    EXPECT_EQ(DriveEntryText(7), "Physical Disk 7");
}

TEST(DriveTexts, DetailsOfAPrimaryNtfsPartition)
{
    // The two ends are counted differently. CHS_END is the last sector, 4095 = 65 * 63 + 0, hence
    // head 65, sector 1 (sectors count from 1), while LBA_END is the first sector after the
    // partition, 2048 + 2048 = 4096.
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
    // The start and the count each fit 32 bits only as unsigned numbers, and their sum,
    // 7000000000, does not fit at all, so the end has to be added in 64 bits.
    std::string text = FormatDetails(Record(0xA5, 4000000000u, 3000000000u, 2, true), "\n");
    EXPECT_NE(text.find("LBA_START: 4000000000 / LBA_END: 7000000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("System Name: FreeBSD [A5]\n"), std::string::npos);
    EXPECT_NE(text.find("Sectors Before: 4000000000\n"), std::string::npos);
    // 3000000000 sectors of 512 bytes are 1464843.75 MB, and the fraction is dropped.
    EXPECT_NE(text.find("Number of Sectors: 3000000000\nSize: 1464843 MB\n"), std::string::npos);
    EXPECT_NE(text.find("Partition is: Extended / Is Active: Yes"), std::string::npos);
    // The separator passed in replaces every default line break, so no carriage return may be
    // left.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace

namespace {

// The entry the GPT tests start from and then change. Its last LBA belongs to the partition: 63487
// - 22528 + 1 = 40960 sectors, 20 MB at 512 bytes each. The leading D of the attributes is binary
// 1101, bits 63, 62 and 60.
GptPartition LinuxRoot()
{
    GptPartition part;
    part.index = 2;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &part.typeGuid));
    EXPECT_TRUE(ParseGuid("5C0E1D5A-6B2F-4C83-9D4E-1F7A8B3C2D64", &part.partGuid));
    part.firstLba = 22528;
    part.lastLba = 63487;
    part.attributes = 0xD000000000000000ull;
    part.name = "root";
    return part;
}

// The header in use is left at its default, which the details show as Primary; a test that wants
// the backup sets it itself.
GptTable TableOf(std::uint32_t entryCount, std::uint32_t sectorSize)
{
    GptTable table;
    table.entryCount = entryCount;
    table.entrySize = 128;
    table.sectorSize = sectorSize;
    return table;
}

TEST(DriveTexts, GptDetailsFollowTheMbrTemplatesWords)
{
    // LBA_END is again one past the partition, 63487 + 1, as in the details of an MBR record,
    // although a GPT entry stores its last sector.
    EXPECT_EQ(FormatGptDetails(LinuxRoot(), TableOf(128, 512)),
              "GPT_ENTRY: 2 of 128 / HEADER: Primary\r\n"
              "LBA_START: 22528 / LBA_END: 63488\r\n"
              "System Name: Linux filesystem [8300]\r\n"
              "Type GUID: 0FC63DAF-8483-4772-8E79-3D69D8477DE4\r\n"
              "Partition GUID: 5C0E1D5A-6B2F-4C83-9D4E-1F7A8B3C2D64\r\n"
              "Name: root\r\n"
              "Sectors Before: 22528\r\n"
              "Number of Sectors: 40960\r\n"
              "Size: 20 MB\r\n"
              "Attributes: D000000000000000 (GUID:60,62,63)\r\n"
              "Partition is: GPT / Is Active: No");
}

TEST(DriveTexts, GptDetailsOfABackupTableWithProblemsIn4096ByteSectors)
{
    GptPartition part = LinuxRoot();
    part.typeGuid[0] ^= 1;  // a type nobody names
    // Bit 2 is the legacy boot flag, and it alone turns Is Active to Yes below.
    part.attributes = 4;
    part.firstLba = 5000000000ull;  // above 2^32
    // 255 past the start makes 256 sectors, which are 1 MB at 4096 bytes each; counted as 512-byte
    // sectors they would show as 0 MB.
    part.lastLba = 5000000255ull;
    part.problems = {"outside the usable range", "overlaps entry 1"};
    GptTable table = TableOf(4, 4096);
    table.header = GptHeaderUsed::Backup;
    std::string text = FormatGptDetails(part, table, "\n");
    EXPECT_NE(text.find("GPT_ENTRY: 2 of 4 / HEADER: Backup\n"), std::string::npos) << text;
    EXPECT_NE(text.find("LBA_START: 5000000000 / LBA_END: 5000000256\n"), std::string::npos);
    EXPECT_NE(text.find("System Name: unknown [----]\n"), std::string::npos);
    EXPECT_NE(text.find("Number of Sectors: 256\nSize: 1 MB\n"), std::string::npos);
    EXPECT_NE(text.find("Attributes: 0000000000000004 (LegacyBIOSBootable)\n"), std::string::npos);
    EXPECT_NE(text.find("Is Active: Yes\nProblems: outside the usable range; overlaps entry 1"),
              std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// A name is the disk's own text: a line break in it must not forge a line of
// the details, nor an escape sequence reach the terminal that prints them.
TEST(DriveTexts, GptNamesShowNoControlCharacters)
{
    GptPartition part = LinuxRoot();
    // Two line break characters, an escape, a delete and U+0085, a control character of two bytes
    // in UTF-8, followed by a no-break space and an accented letter, which are text and must stay.
    part.name = "a\r\nSize: 9 MB\x1B[2J\x7F\xC2\x85\xC2\xA0\xC3\xA9";
    const std::string text = FormatGptDetails(part, TableOf(128, 512), "\n");
    // U+FFFD in UTF-8. One stands for each control character, not for each byte, so C2 85 gives a
    // single one.
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_NE(text.find("\nName: a" + r + r + "Size: 9 MB" + r + "[2J" + r + r + "\xC2\xA0\xC3\xA9\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
}

TEST(DriveTexts, AReversedGptEntryCoversNoSectors)
{
    GptPartition part = LinuxRoot();
    // The smallest reversal: last - first + 1 is 0 here even without a check. With a last LBA of 0
    // the same sum would wrap to a huge count, so that case needs the order tested first.
    part.lastLba = part.firstLba - 1;
    EXPECT_EQ(GptSectorCount(part), 0u);
    part.lastLba = 0;
    EXPECT_EQ(GptSectorCount(part), 0u);
    part.firstLba = 0;
    part.lastLba = UINT64_MAX;  // one more sector than 64 bits count
    EXPECT_EQ(GptSectorCount(part), UINT64_MAX);
    // 2^64 - 1 sectors of 4096 bytes overflow 64 bits when counted in bytes. At 256 sectors to the
    // megabyte the size is 2^56 - 1 MB.
    EXPECT_NE(FormatGptDetails(part, TableOf(128, 4096)).find("Size: 72057594037927935 MB"), std::string::npos);
}

TEST(DriveTexts, AttributeWordsAsSfdiskPrintsThem)
{
    // Bits 0 to 2 have words of their own, and bits 48 to 63 are gathered by number in one GUID
    // list. 0x5000000000000005 has bits 0 and 2 below and 60 and 62 above.
    const struct {
        std::uint64_t bits;
        const char* words;
    } cases[] = {
        {0, "none"},
        {1ull << 10, "none"},  // bits 3 to 47 have no word
        {1, "RequiredPartition"},
        {7, "RequiredPartition NoBlockIOProtocol LegacyBIOSBootable"},
        {1ull << 48, "GUID:48"},
        {0x5000000000000005ull, "RequiredPartition LegacyBIOSBootable GUID:60,62"},
        {0xFFFF000000000000ull, "GUID:48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GptAttributeWords(c.bits), c.words) << std::hex << c.bits;
}

TEST(DriveTexts, GptCaptionSaysWhichHeaderAndWhichMbr)
{
    // One table is carried through all four combinations, one field changed at a time, so the
    // order of these steps matters.
    GptTable table;
    EXPECT_EQ(GptCaptionSuffix(table), " - GPT");
    table.hybridMbr = true;
    EXPECT_EQ(GptCaptionSuffix(table), " - GPT (hybrid MBR)");
    table.header = GptHeaderUsed::Backup;
    EXPECT_EQ(GptCaptionSuffix(table), " - GPT (backup header, hybrid MBR)");
    table.hybridMbr = false;
    EXPECT_EQ(GptCaptionSuffix(table), " - GPT (backup header)");
    EXPECT_EQ(GptErrorText("bad header CRC"),
              "No valid GUID partition table on this disk (bad header CRC); showing its MBR.");
}

// What a walk could not read makes the drive's error; what the table did
// to itself, and a GPT copy that could not be read beside one that was used,
// are warnings.
TEST(DriveTexts, ChainStopsAreErrorsOrWarnings)
{
    DriveView report;
    // The two unreadable records stand first and last, so that both can be taken off the ends of
    // the list further down.
    report.tables.walk.breaks = {
        MakeChainBreak(FindingCode::EbrUnreadable, 1, 16384, EIO),
        MakeChainBreak(FindingCode::PastEnd, 2, 99999999),
        MakeChainBreak(FindingCode::EbrCap, 3, 5000),
        // A loop ends the chain as the table ends it: a finding, and no word.
        MakeChainBreak(FindingCode::EbrLoop, 0, 63),
        MakeChainBreak(FindingCode::EbrUnreadable, 3, 7, kReadEndedEarly),
    };
    report.tables.gpt.readWarnings = {"primary header: cannot be read (Input/output error); using the backup header"};
    const std::string unread16384 = "the extended boot record at LBA 16384 could not be read (Input/output error); "
                                    "the partitions after it are missing";
    const std::string unread7 = "the extended boot record at LBA 7 could not be read (the disk ended early); the "
                                "partitions after it are missing";
    EXPECT_EQ(UnreadTexts(report.tables.walk), (std::vector<std::string>{unread16384, unread7}));
    // The chain's warnings come first, in the order of the breaks, and the GPT's after them. The
    // text for a chain that was cut names the limit of 1024, not the LBA in the break.
    EXPECT_EQ(WarningTexts(report.tables.walk, report.tables.gpt),
              (std::vector<std::string>{
                  "the extended boot record at LBA 99999999 lies past the end of the disk; the partitions after "
                  "it are missing",
                  "the chain of extended boot records is longer than 1024 and was cut",
                  "primary header: cannot be read (Input/output error); using the backup header"}));
    EXPECT_FALSE(TablesReadWhole(report.tables));
    EXPECT_EQ(DriveErrorText(report), unread16384 + "; " + unread7);

    // Warnings alone leave the drive read whole.
    report.tables.walk.breaks.erase(report.tables.walk.breaks.begin());
    // With the first break erased too, what is left is the one past the end, the cut and the loop,
    // none of them a failed read.
    report.tables.walk.breaks.pop_back();
    EXPECT_TRUE(TablesReadWhole(report.tables));
    EXPECT_EQ(DriveErrorText(report), "");
}

// What a table that could not be read lacks, as the window's box says it.
TEST(DriveTexts, ATableErrorSaysWhatTheDriveLacks)
{
    struct Case {
        const char* what;
        std::function<void(DriveView&)> set;
        std::string reason;
    } cases[] = {
        {"empty", [](DriveView& r) { r.bytes = 0; }, "shorter than one sector"},
        {"six bytes", [](DriveView& r) { r.bytes = 6; }, "shorter than one sector"},
        {"under a 4096-byte sector", [](DriveView& r) { r.bytes = 2048, r.sectorSize = 4096; },
         "shorter than one sector"},
        {"no signature", [](DriveView&) {}, "no partition table"},
        {"sector 0 unread",
         [](DriveView& r) {
             r.tables.walk.mbrReadFailed = true;
             r.tables.walk.mbrReadError = EIO;
         },
         "Input/output error"},
        {"no geometry", [](DriveView& r) { r.geometryRead = false; }, ""},
        {"read", [](DriveView& r) { r.error = DriveError::None; }, ""},
        {"no length", [](DriveView& r) { r.haveBytes = false; }, ""},
    };
    for (const Case& c : cases) {
        // Each case departs from a drive of 1 MiB whose length and geometry are known and whose
        // table failed. Left unchanged, that drive gives "no partition table". The case is applied
        // last so that it can override these values.
        DriveView view;
        view.error = DriveError::Table;
        view.haveBytes = true;
        view.geometryRead = true;
        view.bytes = 1u << 20;
        c.set(view);
        EXPECT_EQ(TableErrorReason(view), c.reason) << c.what;
    }
}

TEST(DriveTexts, TheDrivesErrorSaysWhyWhereItCan)
{
    struct Case {
        const char* what;
        std::function<void(DriveView&)> set;
        std::string text;
    } cases[] = {
        {"sector 0 unread",
         [](DriveView& r) {
             r.error = DriveError::Table;
             r.tables.walk.mbrReadFailed = true;
             r.tables.walk.mbrReadError = EIO;
         },
         "Could not read partition table of this physical disk! (Input/output error)"},
        {"no table", [](DriveView& r) { r.error = DriveError::Table; },
         "Could not read partition table of this physical disk!"},
        {"no GPT, for read errors",
         [](DriveView& r) {
             r.tables.protectiveMbr = true;
             r.tables.gpt.error = "primary header: cannot be read (Input/output error); backup header: signature "
                                  "missing";
             // This flag, not the wording of the error, makes a missing GPT the drive's error: the
             // case below has an error text too but no failed read, and gives an empty text.
             r.tables.gpt.readFailed = true;
         },
         "no valid GUID partition table: primary header: cannot be read (Input/output error); backup header: "
         "signature missing"},
        {"no GPT, for bad contents",
         [](DriveView& r) {
             r.tables.protectiveMbr = true;
             r.tables.gpt.error = "primary header: signature missing; backup header: signature missing";
         },
         ""},
        {"read whole", [](DriveView&) {}, ""},
    };
    for (const Case& c : cases) {
        // Starts from the defaults, which hold no error, so a case sets all that its text depends
        // on.
        DriveView report;
        c.set(report);
        EXPECT_EQ(DriveErrorText(report), c.text) << c.what;
    }
}

TEST(DriveTexts, MbrSizesCountTheDrivesSectorSize)
{
    // 3000000000 sectors of 4096 bytes are 11718750 MB; of 512 bytes, as ever.
    const PartitionInfo rec = Record(0x83, 2048, 3000000000u, 0, false);
    EXPECT_NE(FormatDetails(rec, "\n", 4096).find("Number of Sectors: 3000000000\nSize: 11718750 MB\n"),
              std::string::npos);
    // Leaving the sector size out means 512 bytes.
    EXPECT_EQ(FormatDetails(rec, "\n", 512), FormatDetails(rec, "\n"));
    EXPECT_NE(FormatDetails(rec, "\n").find("Size: 1464843 MB\n"), std::string::npos);
}

}  // namespace

namespace {

// What a screen reader says of each segment of the bar before its details.
TEST(DriveTexts, SegmentNamesForAScreenReader)
{
    // The index passed counts from 0 and the spoken number from 1, so 0 is Partition 1 and, below,
    // 4 is Partition 5.
    EXPECT_EQ(MbrSegmentName(Record(0x07, 2048, 33554432, 0, true), 0),
              "Partition 1: Installable File System (NTFS, HPFS), 16384 MB, primary, active");
    EXPECT_EQ(MbrSegmentName(Record(0x82, 2048, 4194304, 3, false), 4),
              "Partition 5: Linux swap / Solaris, 2048 MB, logical");
    // The size counts sectors of the drive's own size.
    EXPECT_EQ(MbrSegmentName(Record(0x83, 256, 2048, 0, false), 1, 4096), "Partition 2: " +
              std::string(GetPartitionTypeName(0x83)) + ", 8 MB, primary");

    GptPartition part = LinuxRoot();
    // A GPT entry is spoken with its own index, 2, with nothing added, unlike an MBR record.
    EXPECT_EQ(GptSegmentName(part, 512), "Partition 2: Linux filesystem, 20 MB, GPT, named \"root\"");
    part.name = "a\nb";
    part.attributes = 4;
    // The same 40960 sectors are 160 MB at 4096 bytes each. The literal is split before the b
    // because a hex escape takes in every hex digit that follows it, and b is one.
    EXPECT_EQ(GptSegmentName(part, 4096), "Partition 2: Linux filesystem, 160 MB, GPT, named \"a\xEF\xBF\xBD" "b\", active");
    part.name.clear();
    // An empty name drops the whole "named" part and leaves no empty quotes.
    EXPECT_EQ(GptSegmentName(part, 512), "Partition 2: Linux filesystem, 20 MB, GPT, active");

    EXPECT_EQ(FreeSpaceSegmentName(2097152, 512), "Free space, 1024 MB");
}

}  // namespace
