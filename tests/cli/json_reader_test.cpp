// The reader of saved listings: what it accepts, and that every hostile or
// broken file is refused with the place and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/json_reader.h"
#include "cli/json_writer.h"
#include "cli/listing_compare.h"
#include "support/temp_path.h"

namespace {

// One document carries each kind of value, and a number is told by which of its fields are set: -2
// has an integer and no unsignedInteger, 18446744073709551615 (the largest 64-bit value) has it
// the other way round, and 1.5e3 has no unsignedInteger but the number 1500.
TEST(JsonReader, ReadsValuesExactly)
{
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(" {\"a\": [1, -2, 18446744073709551615, 1.5e3, true, false, null, -0],"
                          " \"s\": \"x\\u00e9\\ud83d\\udcbe\\n\\udcff\"}\n",
                          &v, &error))
        << error;
    const JsonValue* a = v.Find("a");
    ASSERT_NE(a, nullptr);
    // An assertion that ends the test, because the lines below index items up to 7.
    ASSERT_EQ(a->items.size(), 8u);
    EXPECT_EQ(*a->items[0].integer, 1);
    EXPECT_EQ(*a->items[1].integer, -2);
    EXPECT_FALSE(a->items[1].unsignedInteger);
    EXPECT_EQ(*a->items[2].unsignedInteger, 18446744073709551615ull);
    EXPECT_FALSE(a->items[2].integer);
    EXPECT_FALSE(a->items[3].unsignedInteger);
    EXPECT_EQ(a->items[3].number, 1500.0);
    EXPECT_TRUE(a->items[4].boolean);
    EXPECT_EQ(a->items[6].kind, JsonValue::Kind::Null);
    // -0 is the number zero, as an offset or a count.
    EXPECT_EQ(a->items[7].unsignedInteger, std::optional<std::uint64_t>(0));
    // \udcXX gives back the byte that JsonString escaped.
    EXPECT_EQ(v.Find("s")->text, "x\xc3\xa9\xf0\x9f\x92\xbe\n\xff");
}

TEST(JsonReader, RoundTripsWhatTheWriterWrites)
{
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end. FF, and C3 followed by a parenthesis, are not valid UTF-8, so they survive only if the
    // writer escapes them byte by byte and the reader undoes it.
    const std::string bytes("/dev/disk\xff\xc3(\x00\x1f\"\\", 14);
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(JsonString(bytes), &v, &error)) << error;
    EXPECT_EQ(v.text, bytes);
}

// Expected texts are searched for within the error, so a case may give just the part that matters.
// Columns count from 1: in {"a":1,} the closing brace, where a key should be, is the eighth
// character.
TEST(JsonReader, RefusesWhatIsNotStrictJsonWithThePlace)
{
    struct Case {
        // A std::string rather than a literal, so that the nesting cases can be built by repeating
        // a bracket. The 100000 opening brackets must be refused for their depth and not for
        // ending early, which shows that the limit acts on the way down.
        std::string in, error;
    } cases[] = {
        {"", "line 1, column 1: the document ends where a value should be"},
        {"{\"a\":1,}", "line 1, column 8: expected a key in quotes"},
        {"[1,]", "line 1, column 4: expected a value"},
        {"[1 2]", "line 1, column 4: expected ',' or ']'"},
        {"{\"a\":1 \"b\":2}", "expected ',' or '}'"},
        {"{\"a\" 1}", "expected ':'"},
        {"{\"a\":1,\"a\":2}", "the key \"a\" twice in one object"},
        {"// c\n1", "expected a value"},
        {"01", "a number with a leading zero"},
        {"-", "expected a digit"},
        {"1.", "expected a digit after '.'"},
        {"1e", "expected a digit in the exponent"},
        {"NaN", "expected a value"},
        {"tru", "expected a value"},
        {"\"abc", "a string cut short"},
        {"\"a\tb\"", "a control character inside a string"},
        {"\"\\x\"", "an unknown escape"},
        {"\"\\u12g4\"", "not a hex digit"},
        {"\"\\u12", "a \\u escape cut short"},
        {"\"\\ud800\"", "a high surrogate without its low one"},
        {"\"\\udc00\"", "a low surrogate without its high one"},
        {"\"\xff\"", "a string that is not valid UTF-8"},
        {"\"\xed\xa0\x80\"", "a string that is not valid UTF-8"},
        {"{}\n{}", "line 2, column 1: text after the end of the document"},
        {std::string(33, '[') + std::string(33, ']'), "nested deeper than 32"},
        {std::string(100000, '['), "nested deeper than 32"},
    };
    for (const Case& c : cases) {
        JsonValue v;
        std::string error;
        EXPECT_FALSE(ParseJson(c.in, &v, &error)) << c.in;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.in << " gave " << error;
    }
    // Exactly at the depth limit is fine.
    JsonValue v;
    std::string error;
    EXPECT_TRUE(ParseJson(std::string(32, '[') + std::string(32, ']'), &v, &error)) << error;
}

TEST(JsonReader, KeepsToItsLimitsOfSizeAndValues)
{
    JsonLimits limits;
    limits.maxBytes = 10;
    limits.maxValues = 3;
    JsonValue v;
    std::string error;
    // This text breaks both limits, with 13 bytes and five values; the size is what gets reported,
    // at the very start of the document.
    EXPECT_FALSE(ParseJson("[1, 2, 3,  4]", &v, &error, limits));
    EXPECT_EQ(error, "line 1, column 1: is larger than 10 bytes");
    // The array counts as a value too, so these 7 bytes hold four values, one more than allowed.
    EXPECT_FALSE(ParseJson("[1,2,3]", &v, &error, limits));
    EXPECT_NE(error.find("more than 3 values"), std::string::npos) << error;
    // Three values with the array: a document exactly at the limit is accepted.
    EXPECT_TRUE(ParseJson("[1,2]", &v, &error, limits)) << error;
}

TEST(JsonReader, ReadsAFileOfAnyNameWithinItsLimit)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // A name beyond ASCII: on Windows it must not pass through the code page.
    const std::string name = dir.File("gespeichert-\xc3\xbc.json");
    {
        // Going through u8string makes the path take the name as UTF-8. The stream lives in a
        // block of its own so that it is closed, and its text written out, before the file is
        // read.
        std::ofstream f(std::filesystem::path(std::u8string(name.begin(), name.end())), std::ios::binary);
        f << "{\"drives\": [1, 2]}";
    }
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ReadJsonFile(name, &v, &error)) << error;
    EXPECT_EQ(v.Find("drives")->items.size(), 2u);
    JsonLimits limits;
    limits.maxBytes = 8;
    EXPECT_FALSE(ReadJsonFile(name, &v, &error, limits));
    // The whole message is compared: unlike ParseJson's, it has no line and column in front.
    EXPECT_EQ(error, "is larger than 8 bytes");
    EXPECT_FALSE(ReadJsonFile(dir.File("missing.json"), &v, &error));
    EXPECT_FALSE(error.empty());
}

// Drives and partitions are counted from 0 in these messages. An lbaStart of -1 is a whole number
// but no unsigned one, and 18446744073709551615 fits in 64 bits until it is multiplied by the
// 4096-byte sector size.
TEST(JsonReader, AFileThatIsNoListingIsRefusedByName)
{
    struct Case {
        const char* in;
        const char* error;
    } cases[] = {
        {"[]", "not a listing of slicewatcher-list --json"},
        {"{\"schemaVersion\":2,\"drives\":[]}", "a listing of schema version 2"},
        {"{\"schemaVersion\":1,\"drives\":[1]}", "drive 0 is not an object"},
        {"{\"schemaVersion\":1,\"drives\":[{\"partitions\":[]}]}", "drive 0 has no \"path\""},
        {"{\"schemaVersion\":1,\"drives\":[{\"path\":\"a\"}]}", "drive 0 has no \"partitions\" array"},
        {"{\"schemaVersion\":1,\"drives\":[{\"path\":\"a\",\"sectorSize\":512,\"partitions\":[{\"index\":0,"
         "\"lbaStart\":-1,\"sectorCount\":1,\"type\":131}]}]}",
         "drive 0 partition 0 has no whole number \"lbaStart\""},
        {"{\"schemaVersion\":1,\"drives\":[{\"path\":\"a\",\"sectorSize\":4096,\"partitions\":[{\"index\":0,"
         "\"lbaStart\":18446744073709551615,\"sectorCount\":1,\"type\":131}]}]}",
         "drive 0 partition 0 lies past the bytes a number can hold"},
        {"{\"schemaVersion\":1,\"drives\":[{\"path\":\"a\",\"partitions\":[{\"index\":0,"
         "\"lbaStart\":1,\"sectorCount\":1,\"type\":131}]}]}",
         "drive 0 has partitions but no \"sectorSize\""},
    };
    for (const Case& c : cases) {
        JsonValue v;
        std::string error;
        // Each input has to parse, so that the refusal checked next comes from ListedDrives and
        // not from the JSON reader.
        ASSERT_TRUE(ParseJson(c.in, &v, &error)) << c.in << ": " << error;
        std::vector<ListedDrive> drives;
        EXPECT_FALSE(ListedDrives(v, &drives, &error)) << c.in;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.in << " gave " << error;
    }
}

}  // namespace
