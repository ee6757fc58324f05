// JSON strings stay valid whatever bytes they carry.
#include <gtest/gtest.h>

#include "cli/json_writer.h"

namespace {

// Checks string escaping and the commas between JSON values. Valid UTF-8 passes through unchanged,
// while control characters and stray bytes are escaped. The NUL case gives its length of 5, since
// a plain literal would end at the NUL.
TEST(JsonString, EscapesWhatJsonRequires)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain /dev/sda", "\"plain /dev/sda\""},
        {"quote \" and \\", "\"quote \\\" and \\\\\""},
        {"CR LF\r\n", "\"CR LF\\r\\n\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1f\x7f", "\"\\u001f\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe\""},
        // Bytes outside valid UTF-8 become \udcXX, one per byte.
        {"bad\xff\xfe", "\"bad\\udcff\\udcfe\""},
        {"trunc\xc3", "\"trunc\\udcc3\""},
        {"overlong\xc0\xaf", "\"overlong\\udcc0\\udcaf\""},
        {"surrogate\xed\xa0\x80", "\"surrogate\\udced\\udca0\\udc80\""},
        {"toolarge\xf4\x90\x80\x80", "\"toolarge\\udcf4\\udc90\\udc80\\udc80\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonString(c.in), c.out);
}

// Closing the array must bring back the outer object's state, or the comma before "b" would be
// lost. The large number is 2^64 - 1, which a signed or floating-point path would alter.
TEST(JsonWriter, SeparatesValuesAndMembers)
{
    JsonWriter w;
    w.BeginObject();
    w.Key("a");
    w.BeginArray();
    w.Int(-1);
    w.UInt(18446744073709551615ull);
    w.Bool(true);
    w.Null();
    w.BeginObject();
    w.EndObject();
    w.EndArray();
    w.Key("b");
    w.String("x");
    w.EndObject();
    EXPECT_EQ(w.Text(), "{\"a\":[-1,18446744073709551615,true,null,{}],\"b\":\"x\"}");
}

}  // namespace
