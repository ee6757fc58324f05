// The partition bar's segments built from GPT entries: clamped to the disk,
// reversed ones without width, coloured by the code's high byte.
#include <gtest/gtest.h>

#include "app/bar_items.h"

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
    std::vector<GptPartition> parts;
    for (const auto& c : cases)
        parts.push_back(Entry(kLinux, c.first, c.last));
    const std::vector<DrawBarItem> items = GptBarItems(parts, kTotal, 0xFFFFFF);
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
        const std::vector<DrawBarItem> items = GptBarItems({Entry(c.guid, 1, 2)}, 10, 0x123456);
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

// Gaps are white segments over their own sectors, indexed after the
// partitions, in the order given.
TEST(FreeSpanItems, GapsFollowThePartitionsIndexes)
{
    const std::vector<FreeSpan> spans = {{.lbaStart = 34, .lbaEnd = 2048}, {.lbaStart = 18432, .lbaEnd = 40960}};
    const std::vector<DrawBarItem> items = FreeSpanItems(spans, 3);
    ASSERT_EQ(items.size(), spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        EXPECT_EQ(items[k].a_start, static_cast<double>(spans[k].lbaStart)) << k;
        EXPECT_EQ(items[k].a_end, static_cast<double>(spans[k].lbaEnd)) << k;
        EXPECT_EQ(items[k].index, static_cast<int>(3 + k)) << k;
        EXPECT_EQ(items[k].color, 0xFFFFFFu) << k;
        EXPECT_EQ(items[k].tag, 0) << k;
    }
    EXPECT_TRUE(FreeSpanItems({}, 0).empty());
}
