// Windows names in UTF-16 and the program's UTF-8: every name, lone
// surrogates included, comes back to the same UTF-16.
#include <gtest/gtest.h>

#include "base/utf16_text.h"

namespace {

TEST(Utf16Text, ConvertsBothWaysAndKeepsLoneSurrogates)
{
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {u"disk.img", "disk.img"},
        {u"", ""},
        {u"d\u00efsk-\u00fc.img", "d\xc3\xafsk-\xc3\xbc.img"},
        {u"\u0434\u0438\u0441\u043a", "\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F4BE.img", "\xf0\x9f\x92\xbe.img"},  // a pair becomes one 4-byte sequence
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xed\xa0\xbdx"},  // a lone high surrogate
        {std::u16string(1, char16_t(0xDC00)), "\xed\xb0\x80"},           // a lone low one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.narrow);
        EXPECT_EQ(Utf8ToUtf16(c.narrow), c.wide);
    }
}

TEST(Utf16Text, BytesThatAreNoSequenceBecomeReplacementCharacters)
{
    EXPECT_EQ(Utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xc3"), u"\uFFFD");            // cut short
    EXPECT_EQ(Utf8ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD");  // overlong '/'
    EXPECT_EQ(Utf8ToUtf16("\xf4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // past U+10FFFF
}

}  // namespace
