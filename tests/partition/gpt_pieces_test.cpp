// The small pieces of the GPT reader: CRC-32, GUID text, UTF-16 names and
// the type table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "partition/gpt_guid.h"
#include "partition/gpt_types.h"
#include "partition/utf16_name.h"

namespace {

TEST(Crc32, KnownVectors)
{
    // The check value of CRC-32/ISO-HDLC, and two values any zlib gives.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    // With no bytes the starting value meets only the final inversion: 0xFFFFFFFF ^ 0xFFFFFFFF is
    // 0.
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// The CRC bit by bit, as the polynomial defines it.
std::uint32_t BitwiseCrc32(const std::uint8_t* p, std::size_t size)
{
    // The reflected form: bits leave at the low end, so each byte is xored into the low eight bits
    // and the polynomial 0x04C11DB7 appears bit-reversed as 0xEDB88320.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Eight bytes are taken at a time, the rest one by one: every length up to
// a few steps, from every offset in an 8-byte word, agrees with the
// bitwise CRC.
TEST(Crc32, EveryLengthAndAlignmentAgreesWithTheBitwiseCrc)
{
    // The furthest read is offset 7 with length 70, which ends at byte 76 of these 78.
    std::vector<std::uint8_t> bytes(8 + 70);
    // 151 is odd, so the values do not repeat within 256 bytes: a byte skipped, or taken from the
    // wrong place, changes the input of the CRC.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 151 + 7);
    // 70 is eight steps of 8 and a tail of 6, so every tail length from 0 to 7 comes up after
    // several whole steps.
    for (std::size_t offset = 0; offset < 8; ++offset)
        for (std::size_t length = 0; length <= 70; ++length)
            EXPECT_EQ(Crc32(bytes.data() + offset, length), BitwiseCrc32(bytes.data() + offset, length))
                << "offset " << offset << ", length " << length;
}

// The EFI System type as the UEFI specification gives its bytes on disk.
const GuidBytes kEfiSystemOnDisk = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                    0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};

TEST(GptGuid, FormatsMixedEndianInUpperCase)
{
    // The first three groups are little-endian numbers, so 28 73 2A C1 reads C12A7328; the last
    // two groups keep the order of the bytes.
    EXPECT_EQ(FormatGuid(kEfiSystemOnDisk), "C12A7328-F81F-11D2-BA4B-00A0C93EC93B");
    EXPECT_EQ(FormatGuid(GuidBytes{}), "00000000-0000-0000-0000-000000000000");
}

TEST(GptGuid, ParsesWhatItFormatsAndRefusesTheRest)
{
    GuidBytes g{};
    // Lower case is accepted on input, though FormatGuid writes upper case.
    ASSERT_TRUE(ParseGuid("c12a7328-f81f-11d2-ba4b-00a0c93ec93b", &g));
    EXPECT_EQ(g, kEfiSystemOnDisk);
    // In turn: empty, 35 characters, 37 characters, the right 36 with the first hyphen missing,
    // and a digit that is not hex.
    for (const char* bad : {"", "C12A7328-F81F-11D2-BA4B-00A0C93EC93", "C12A7328-F81F-11D2-BA4B-00A0C93EC93BB",
                            "C12A7328F81F-11D2-BA4B-00A0C93EC93B0", "G12A7328-F81F-11D2-BA4B-00A0C93EC93B"}) {
        // Starts from a value other than zero, so that a parser which clears its output before it
        // refuses the text is caught.
        GuidBytes untouched = kEfiSystemOnDisk;
        EXPECT_FALSE(ParseGuid(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, kEfiSystemOnDisk) << bad;
    }
}

// The 72-byte name field of units, NUL-padded.
std::vector<std::uint8_t> NameField(const std::u16string& units)
{
    std::vector<std::uint8_t> field(72, 0);
    // Units past the 36th are dropped, and exactly 36 leave no room for a NUL.
    for (std::size_t i = 0; i < units.size() && i < 36; ++i) {
        // Low byte first: U+20AC is stored as AC 20.
        field[2 * i] = static_cast<std::uint8_t>(units[i]);
        field[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return field;
}

TEST(Utf16Name, DecodesToUtf8)
{
    // An unpaired surrogate becomes U+FFFD (EF BF BD) and uses up one unit only: in D83D D83D DE00
    // the first is replaced and the other two still pair up as U+1F600.
    struct Case {
        const char* what;
        // Given as units because some cases hold a NUL or a lone surrogate; those with a NUL need
        // an explicit length.
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {"ASCII", u"root", "root"},
        {"empty", u"", ""},
        {"stops at the first NUL", std::u16string(u"ab\0cd", 5), "ab"},
        {"two- and three-byte BMP text", u"Daten \u00e9\u20ac", "Daten \xc3\xa9\xe2\x82\xac"},
        {"a surrogate pair", u"x\U0001F600", "x\xf0\x9f\x98\x80"},
        {"a lone high surrogate", std::u16string{0xD83D, u'a'}, "\xef\xbf\xbd" "a"},
        {"a lone low surrogate", std::u16string{u'a', 0xDE00}, "a\xef\xbf\xbd"},
        {"two high surrogates", std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {"a high surrogate in the last unit", std::u16string(35, u'n') + char16_t(0xD83D),
         std::string(35, 'n') + "\xef\xbf\xbd"},
        {"36 units and no NUL", std::u16string(36, u'z'), std::string(36, 'z')},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> field = NameField(c.units);
        // The count is in units, not bytes: 36 units fill the 72-byte field.
        EXPECT_EQ(DecodeUtf16Le(field.data(), 36), c.utf8) << c.what;
    }
}

TEST(GptTypes, NamesCodesAndMbrTypes)
{
    // The MBR type is the first two digits of the code, as 8300 gives 0x83. The last row differs
    // from Linux filesystem in its final digit alone, so a match must compare the whole GUID; its
    // code "----" gives 0.
    struct Case {
        const char* guid;
        const char* name;
        const char* code;
        std::uint8_t mbrType;
    } cases[] = {
        {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI System", "EF00", 0xEF},
        {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data", "0700", 0x07},
        {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux filesystem", "8300", 0x83},
        {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap", "8200", 0x82},
        {"AA31E02A-400F-11DB-9590-000C2911D1B8", "VMware VMFS", "FB00", 0xFB},
        {"0FC63DAF-8483-4772-8E79-3D69D8477DE5", "unknown", "----", 0},
    };
    for (const Case& c : cases) {
        GuidBytes g{};
        ASSERT_TRUE(ParseGuid(c.guid, &g));
        EXPECT_STREQ(GptTypeName(g), c.name) << c.guid;
        EXPECT_STREQ(GptTypeCode(g), c.code) << c.guid;
        EXPECT_EQ(MbrTypeOfGptCode(GptTypeCode(g)), c.mbrType) << c.guid;
    }
    // Both begin with a valid 83, yet a code must be four hex digits to give a type.
    EXPECT_EQ(MbrTypeOfGptCode("83"), 0);
    EXPECT_EQ(MbrTypeOfGptCode("83g0"), 0);
}

TEST(GptTypes, EveryRowIsAValidGuidAndFourHexDigits)
{
    int rows = 0;
    // A row with a null guid ends the table.
    for (const GptTypeRow* row = kGptTypes; row->guid; ++row, ++rows) {
        GuidBytes g{};
        ASSERT_TRUE(ParseGuid(row->guid, &g)) << row->guid;
        EXPECT_EQ(FormatGuid(g), row->guid) << "rows are stored upper case";
        // The lookup must come back to this row's name, so two rows with one GUID and different
        // names would fail here.
        EXPECT_STREQ(GptTypeName(g), row->name) << row->guid;
        // 0 is the answer for a code that cannot be read.
        EXPECT_NE(MbrTypeOfGptCode(row->code), 0) << row->code;
    }
    // Without this, a table holding only its end row would pass unchecked.
    EXPECT_GT(rows, 0);
}

}  // namespace
