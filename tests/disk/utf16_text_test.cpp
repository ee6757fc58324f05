// The one UTF-8 decoder and the one UTF-16 conversion, under each of their
// policies: Windows names, lone surrogates included, come back to the same
// UTF-16; text from a disk always becomes valid UTF-8; JSON takes only
// strict UTF-8 as it stands.
#include <gtest/gtest.h>

#include "base/utf16_text.h"
#include "base/utf8_text.h"

namespace {

TEST(Utf8Text, EachPolicyDecodesWhatItAccepts)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t refused;   // the length under Utf8Surrogates::Refuse
        std::size_t accepted;  // under Utf8Surrogates::Accept
        char32_t codePoint;    // where a sequence was decoded
    };
    const Case cases[] = {
        {"ASCII", "a", 1, 1, U'a'},
        {"NUL", std::string(1, '\0'), 1, 1, 0},
        {"two bytes", "\xc3\xa9", 2, 2, 0xE9},
        {"three bytes", "\xe2\x82\xac", 3, 3, 0x20AC},
        {"four bytes", "\xf0\x9f\x92\xbe", 4, 4, 0x1F4BE},
        {"the last code point", "\xf4\x8f\xbf\xbf", 4, 4, 0x10FFFF},
        {"a high surrogate's form", "\xed\xa0\xbd", 0, 3, 0xD83D},
        {"a low surrogate's form", "\xed\xbf\xbf", 0, 3, 0xDFFF},
        {"U+D7FF, below the surrogates", "\xed\x9f\xbf", 3, 3, 0xD7FF},
        {"a continuation byte", "\x80", 0, 0, 0},
        {"0xFF", "\xff", 0, 0, 0},
        {"0xF8, a five-byte lead", "\xf8\x88\x80\x80\x80", 0, 0, 0},
        {"cut short by the end", "\xe2\x82", 0, 0, 0},
        {"cut short by a byte that continues nothing", "\xc3" "a", 0, 0, 0},
        {"an overlong slash", "\xc0\xaf", 0, 0, 0},
        {"an overlong three-byte NUL", "\xe0\x80\x80", 0, 0, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char32_t cp = 0xBAD;
        EXPECT_EQ(DecodeUtf8(c.bytes, 0, Utf8Surrogates::Refuse, &cp), c.refused);
        if (c.refused != 0) {
            EXPECT_EQ(cp, c.codePoint);
        }
        cp = 0xBAD;
        EXPECT_EQ(DecodeUtf8(c.bytes, 0, Utf8Surrogates::Accept, &cp), c.accepted);
        if (c.accepted != 0) {
            EXPECT_EQ(cp, c.codePoint);
            std::string encoded;
            AppendUtf8(encoded, cp);
            EXPECT_EQ(encoded, c.bytes.substr(0, c.accepted));
        }
    }
    // A sequence is read where it starts, and only up to the text's end.
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8("ab\xc3\xa9", 2, Utf8Surrogates::Refuse, &cp), 2u);
    EXPECT_EQ(cp, 0xE9u);
    EXPECT_EQ(DecodeUtf8(std::string_view("\xc3\xa9", 1), 0, Utf8Surrogates::Accept, &cp), 0u);
}

TEST(Utf16Text, LoneSurrogatesAreKeptOrReplaced)
{
    struct Case {
        std::u16string wide;
        std::string kept;      // LoneSurrogates::Keep
        std::string replaced;  // LoneSurrogates::Replace
    };
    const std::u16string high(1, char16_t(0xD83D));
    const std::u16string low(1, char16_t(0xDC00));
    const Case cases[] = {
        {u"disk.img", "disk.img", "disk.img"},
        {u"", "", ""},
        {u"d\u00efsk-\u00fc.img", "d\xc3\xafsk-\xc3\xbc.img", "d\xc3\xafsk-\xc3\xbc.img"},
        {u"\u0434\u0438\u0441\u043a", "\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba", "\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba"},
        {u"\u20ac", "\xe2\x82\xac", "\xe2\x82\xac"},
        {u"\U0001F4BE.img", "\xf0\x9f\x92\xbe.img", "\xf0\x9f\x92\xbe.img"},  // a pair: one 4-byte sequence
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is a unit too
        {high + u"x", "\xed\xa0\xbdx", "\xef\xbf\xbdx"},
        {low, "\xed\xb0\x80", "\xef\xbf\xbd"},
        {low + high, "\xed\xb0\x80\xed\xa0\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},  // the wrong way round
        {high + high + low, "\xed\xa0\xbd\xf0\x9f\x90\x80", "\xef\xbf\xbd\xf0\x9f\x90\x80"},
        {u"x" + high, "x\xed\xa0\xbd", "x\xef\xbf\xbd"},  // a high one in the last unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(Utf16ToUtf8(c.wide, LoneSurrogates::Keep), c.kept);
        EXPECT_EQ(Utf16ToUtf8(c.wide, LoneSurrogates::Replace), c.replaced);
        // What was kept comes back to the same UTF-16.
        EXPECT_EQ(Utf8ToUtf16(c.kept), c.wide);
    }
}

TEST(Utf16Text, BytesThatAreNoSequenceBecomeReplacementCharacters)
{
    EXPECT_EQ(Utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xc3"), u"\uFFFD");            // cut short
    EXPECT_EQ(Utf8ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD");  // overlong '/'
    EXPECT_EQ(Utf8ToUtf16("\xf4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // past U+10FFFF
    EXPECT_EQ(Utf8ToUtf16("\xe2\x82" "a"), u"\uFFFD\uFFFDa");  // each byte of a broken sequence
}

}  // namespace
