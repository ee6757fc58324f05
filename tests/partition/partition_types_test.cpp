// The type-name table: its shape, and lookups that depend on it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "partition/partition_types.h"

namespace {

TEST(PartitionTypes, TableHas92UniqueIdsThenTheTerminator)
{
    std::set<int> ids;
    int rows = 0;
    for (const PartitionTypeRow* row = kPartitionTypes; row->name != nullptr; ++row, ++rows)
        ids.insert(row->id);
    EXPECT_EQ(rows, 92);
    EXPECT_EQ(ids.size(), 92u);
    EXPECT_EQ(kPartitionTypes[92].id, 0);
    // Ascending, but for 0xF4 standing before 0xF2.
    EXPECT_EQ(kPartitionTypes[87].id, 0xF4);
    EXPECT_EQ(kPartitionTypes[88].id, 0xF2);
}

TEST(PartitionTypes, NamesAndUnknowns)
{
    struct Case {
        int type;
        const char* name;
    } cases[] = {
        {0x00, "Empty"},
        {0x05, "Extended"},
        {0x0F, "Win95 Extended (LBA)"},
        {0x83, "Linux native file system (Ext2/3)"},
        {0xEE, "EFI GPT"},
        {0xF2, "DOS secondary"},
        {0xF4, "SpeedStor"},
        {0x61, "SpeedStor"},
        {0xFF, "Bad Track Table"},
        {0x0D, "Unknown"},
        {0x13, "Unknown"},
        {0x99, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetPartitionTypeName(c.type), c.name) << "type " << c.type;
}

TEST(PartitionTypes, EveryByteHasALastingName)
{
    for (int type = 0; type < 256; ++type) {
        const char* name = GetPartitionTypeName(type);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name, GetPartitionTypeName(type)) << "the same text every time";
    }
}

}  // namespace
