// Decoding one raw entry.
#include <gtest/gtest.h>

#include <cstring>

#include "partition/partition_info.h"
#include "support/by_value.h"

namespace {

// Decodes single raw MBR entries and compares the results with numbers worked out by hand. Raw
// builds an entry from zeroed memory, so the end CHS stays 0 unless a test fills it in afterwards.
// The tests hand such entries to IsEmptyEntry and DecodeEntry, the latter with or without a base
// sector, while DecodeChs and IsExtendedType are called on plain byte values.
MbrEntry Raw(std::uint8_t boot, std::uint8_t s0, std::uint8_t s1, std::uint8_t s2, std::uint8_t type,
             std::uint32_t relative, std::uint32_t count)
{
    MbrEntry e{};
    e.bootIndicator = boot;
    e.startChs[0] = s0;
    e.startChs[1] = s1;
    e.startChs[2] = s2;
    e.type = type;
    std::memcpy(e.relativeSectors, &relative, 4);  // x86 is little-endian, like the disk
    std::memcpy(e.sectorCount, &count, 4);
    return e;
}

TEST(DecodeChs, PacksCylinderHighBitsIntoTheSectorByte)
{
    // 0xC1 is 11 000001 in binary: the low six bits give sector 1, the top two are cylinder bits 8
    // and 9, so the cylinder is 0x300 + 0xFF = 1023.
    ChsAddress a = DecodeChs(0x01, 0xC1, 0xFF);
    EXPECT_EQ(a.head, 1);
    EXPECT_EQ(a.sector, 1);
    EXPECT_EQ(a.cylinder, 1023);
    ChsAddress b = DecodeChs(0xFE, 0x7F, 0x02);
    EXPECT_EQ(b.head, 254);
    EXPECT_EQ(b.sector, 63);
    EXPECT_EQ(b.cylinder, 0x102);
}

TEST(IsEmptyEntry, LooksAtBootStartChsRelativeAndCountOnly)
{
    struct Case {
        MbrEntry entry;
        bool empty;
    } cases[] = {
        {Raw(0, 0, 0, 0, 0, 0, 0), true},
        {Raw(0, 0, 0, 0, 0x83, 0, 0), true},  // a type without position or size
        {Raw(0x80, 0, 0, 0, 0, 0, 0), false},
        {Raw(0, 0, 1, 0, 0, 0, 0), false},
        {Raw(0, 0, 0, 0, 0, 1, 0), false},
        {Raw(0, 0, 0, 0, 0, 0, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEmptyEntry(c.entry), c.empty);
    // A leftover end CHS does not make an entry count as used, just as a lone type byte does not.
    MbrEntry endChsOnly = Raw(0, 0, 0, 0, 0, 0, 0);
    endChsOnly.endChs[0] = 0xFE;
    EXPECT_TRUE(IsEmptyEntry(endChsOnly));
}

TEST(IsExtendedType, OnlyDosAndLbaExtended)
{
    for (int t = 0; t < 256; ++t)
        EXPECT_EQ(IsExtendedType(static_cast<std::uint8_t>(t)), t == 0x05 || t == 0x0F) << t;
}

TEST(DecodeEntry, FieldsAndA64BitEnd)
{
    // A start of 0xFFFFFFFF with a count of 2 ends at 4294967297; in 32 bits the end would wrap to
    // 1.
    MbrEntry e = Raw(0x80, 0x20, 0x21, 0x00, 0x83, 0xFFFFFFFF, 2);
    e.endChs[0] = 0x66;
    e.endChs[1] = 0x65;
    e.endChs[2] = 0x01;
    PartitionInfo rec = DecodeEntry(e);
    EXPECT_TRUE(rec.active);
    EXPECT_EQ(rec.type, 0x83);
    EXPECT_STREQ(rec.typeName, "Linux native file system (Ext2/3)");
    EXPECT_EQ(rec.chsStart.head, 32);
    EXPECT_EQ(rec.chsStart.sector, 33);
    // 0x65 is 01 100101 in binary: sector 37, and cylinder 0x100 + 0x01.
    EXPECT_EQ(rec.chsEnd.cylinder, 0x101);
    EXPECT_EQ(rec.chsEnd.head, 102);
    EXPECT_EQ(rec.chsEnd.sector, 37);
    EXPECT_EQ(ByValue(rec.sectorsBefore), 0xFFFFFFFFu);
    EXPECT_EQ(ByValue(rec.sectorCount), 2u);
    EXPECT_EQ(ByValue(rec.lbaStart), 0xFFFFFFFFull);
    EXPECT_EQ(ByValue(rec.lbaEnd), 4294967297ull);
    // Only exactly 0x80 is active.
    EXPECT_FALSE(DecodeEntry(Raw(0x81, 0, 0, 0, 0x07, 1, 1)).active);
}

TEST(DecodeEntry, PlacesTheEntryFromTheSectorItCountsFrom)
{
    // The relative field stays as stored; only the absolute bounds move.
    MbrEntry e = Raw(0, 0, 0, 0, 0x83, 0xFFFFFFFF, 0xFFFFFFFF);
    // The base alone already exceeds 32 bits, so the base, too, has to be taken as a 64-bit
    // number.
    PartitionInfo rec = DecodeEntry(e, 0xFFFFFFFFull + 2048);
    EXPECT_EQ(ByValue(rec.sectorsBefore), 0xFFFFFFFFu);
    EXPECT_EQ(ByValue(rec.lbaStart), 0xFFFFFFFFull * 2 + 2048) << "the sum is carried into 64 bits";
    EXPECT_EQ(ByValue(rec.lbaEnd), 0xFFFFFFFFull * 3 + 2048);
    EXPECT_EQ(ByValue(DecodeEntry(e).lbaStart), 0xFFFFFFFFull) << "an MBR entry counts from sector 0";
}

}  // namespace
