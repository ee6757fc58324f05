// The type-name table: its shape, and lookups that depend on it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "partition/partition_types.h"

namespace {

// Every row of the table is what its byte is called, no row is hidden
// behind an earlier one of the same byte, and every byte outside the table
// is "Unknown": 92 bytes have names.
TEST(PartitionTypes, EveryRowNamesItsByteAndTheOther164AreUnknown)
{
    std::set<int> named;
    for (const PartitionTypeRow* row = kPartitionTypes; row->name != nullptr; ++row) {
        EXPECT_EQ(GetPartitionTypeName(row->id), row->name) << "type " << int(row->id) << " reads another row";
        EXPECT_STRNE(row->name, "Unknown") << "type " << int(row->id);
        named.insert(row->id);
    }
    int unknown = 0;
    for (int type = 0; type < 256; ++type) {
        if (named.count(type) == 0) {
            EXPECT_STREQ(GetPartitionTypeName(type), "Unknown") << "type " << type;
            ++unknown;
        }
    }
    EXPECT_EQ(named.size(), 92u);
    EXPECT_EQ(unknown, 256 - 92);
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

// A name is kept by its caller (the legend, the details texts) for the
// whole run: it is still the same text after every other byte was named.
TEST(PartitionTypes, ANameStaysReadableAfterEveryOtherLookup)
{
    std::vector<const char*> names;
    std::vector<std::string> copies;
    for (int type = 0; type < 256; ++type) {
        const char* name = GetPartitionTypeName(type);
        ASSERT_NE(name, nullptr) << "type " << type;
        ASSERT_NE(*name, '\0') << "type " << type;
        names.push_back(name);
        copies.emplace_back(name);
    }
    for (int type = 255; type >= 0; --type)
        GetPartitionTypeName(type);
    for (int type = 0; type < 256; ++type)
        EXPECT_EQ(names[type], copies[type]) << "type " << type;
}

}  // namespace
