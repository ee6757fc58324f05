// The partition bar's segments built from the rows of GPT entries: clamped
// to the disk, reversed ones without width, coloured by the code's high byte.
#include <gtest/gtest.h>

#include "drive/bar_items.h"
#include "drive/drive_view.h"

namespace {

GptPartition Entry(const char* typeGuid, std::uint64_t first, std::uint64_t last)
{
    GptPartition part;
    EXPECT_TRUE(ParseGuid(typeGuid, &part.typeGuid));
    part.firstLba = first;
    part.lastLba = last;
    return part;
}

constexpr const char* kLinux = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";

TEST(GptBarItems, EntriesAreClampedToTheDisk)
{
    constexpr std::uint64_t kTotal = 1000;
    const struct {
        std::uint64_t first, last;
        double start, end;
    } cases[] = {
        {100, 199, 100, 200},                  // inside
        {900, 1999, 900, 1000},                // past the end
        {500, 400, 500, 500},                  // reversed: no width
        {5000, 6000, 1000, 1000},              // wholly past the disk
        {0, UINT64_MAX, 0, 1000},              // a count that 64 bits barely hold
        {UINT64_MAX - 1, UINT64_MAX, 1000, 1000},
    };
    GptTable table;
    std::vector<DriveRow> rows;
    for (const auto& c : cases)
        rows.push_back(GptEntryRow(Entry(kLinux, c.first, c.last), table, rows.size(), kTotal, 0xFFFFFF));
    const std::vector<DrawBarItem> items = RowBarItems(rows);
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(items[k].a_start, cases[k].start) << k;
        EXPECT_EQ(items[k].a_end, cases[k].end) << k;
        EXPECT_EQ(items[k].index, static_cast<int>(k));
        EXPECT_EQ(items[k].tag, 0x83);
    }
}

TEST(GptBarItems, ColoursComeFromTheLegendRowOfTheCodesHighByte)
{
    const struct {
        const char* guid;
        std::uint32_t color;
    } cases[] = {
        {kLinux, 0x00C814},                                  // 8300
        {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", 0x820C65},  // 8200
        {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", 0x1400C8},  // 0700
        {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", 0x123456},  // EF00: no legend row
        {"01234567-89AB-CDEF-0123-456789ABCDEF", 0x123456},  // unknown: not "Free space"
    };
    for (const auto& c : cases) {
        const std::vector<DrawBarItem> items = RowBarItems({GptEntryRow(Entry(c.guid, 1, 2), {}, 0, 10, 0x123456)});
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].color, c.color) << c.guid;
    }
}

}  // namespace

// In the contents view white is left to the gaps: only a partition that
// would be white turns light grey, whatever bits above the low 24 it has.
TEST(ContentsViewColor, OnlyWhiteBecomesLightGrey)
{
    const struct {
        std::uint32_t color, shown;
    } cases[] = {
        {0xFFFFFF, 0xC0C0C0},    // a type the legend does not name, or its free space row
        {0xFF000000u | 0xFFFFFF, 0xC0C0C0},
        {0x00C814, 0x00C814},    // Linux
        {0x820C65, 0x820C65},    // swap
        {0xFFFFFE, 0xFFFFFE},    // no legend colour, but not white either
        {0x000000, 0x000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentsViewColor(c.color), c.shown) << std::hex << c.color;
}

// The contents view's segments are the rows' own, each at its row's place,
// with every partition that would be white in light grey and the gaps
// white: a partition without a legend colour, the gap after it, one with a
// legend colour, and one of MBR type 0 (the legend's free space).
TEST(ContentsViewBarItems, OnlyTheGapsAreWhite)
{
    GptTable table;
    table.sectorSize = 512;
    PartitionInfo typeZero{};
    typeZero.typeName = "Empty";
    typeZero.lbaStart = 30720;
    typeZero.lbaEnd = 40960;
    const std::vector<DriveRow> rows = {
        GptEntryRow(Entry("C12A7328-F81F-11D2-BA4B-00A0C93EC93B", 2048, 10239), table, 0, 65536, 0xFFFFFF),
        GapRow({.lbaStart = 10240, .lbaEnd = 20480}, 512),
        GptEntryRow(Entry(kLinux, 20480, 30719), table, 1, 65536, 0xFFFFFF),
        MbrRecordRow(typeZero, 2, 512, 0xFFFFFF),
    };
    const std::vector<DrawBarItem> plain = RowBarItems(rows);
    const std::vector<DrawBarItem> items = ContentsViewBarItems(rows);
    ASSERT_EQ(items.size(), rows.size());
    const std::uint32_t colors[] = {0xC0C0C0, 0xFFFFFF, 0x00C814, 0xC0C0C0};
    for (std::size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(items[k].color, colors[k]) << k;
        EXPECT_EQ(items[k].index, static_cast<int>(k)) << k;
        EXPECT_EQ(items[k].a_start, plain[k].a_start) << k;
        EXPECT_EQ(items[k].a_end, plain[k].a_end) << k;
        EXPECT_EQ(items[k].tag, plain[k].tag) << k;
    }
}
