// FAT labels in code page 437: every byte of the upper half is one
// character, in UTF-8 of one to three bytes; ASCII passes untouched.
#include <gtest/gtest.h>

#include "base/dos_code_page.h"

namespace {

TEST(CodePage437ToUtf8, EachByteIsOneCharacter)
{
    struct Case {
        const char* bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"NO NAME", "NO NAME"},
        {"\x8E\x99\x9A", "ÄÖÜ"},
        {"M\x9A" "NCHEN", "MÜNCHEN"},
        {"\x80\x87\x90\xA4\xA5\xE1", "ÇçÉñÑß"},
        // Three-byte forms: the peseta sign, box drawing, blocks, the no-break space.
        {"\x9E\xC9\xCD\xBB\xDB\xB0", "₧╔═╗█░"},
        {"\xE0\xE3\xEA\xEC\xFB", "απΩ∞√"},
        {"\xFF", "\u00A0"},
        {"\x9F\x9B\x9C\x9D", "ƒ¢£¥"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePage437ToUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
