// Names from outside the program as a terminal is given them: unchanged
// unless they hold control characters, and then quoted as the shell reads
// them back.
#include <gtest/gtest.h>

#include "base/terminal_text.h"

namespace {

TEST(TerminalText, OnlyNamesThatCouldForgeOutputAreQuoted)
{
    const struct {
        std::string text;
        std::string shown;
    } kCases[] = {
        {"/dev/sda", "/dev/sda"},
        {"", ""},
        {"C:\\images\\it's a disk.img", "C:\\images\\it's a disk.img"},
        {"d\xc3\xafsk-\xe2\x82\xac-\xf0\x9f\x92\xbe.img", "d\xc3\xafsk-\xe2\x82\xac-\xf0\x9f\x92\xbe.img"},
        {"a\nb.img", "$'a\\nb.img'"},
        {"\x1b[31mred\x1b[0m", "$'\\033[31mred\\033[0m'"},
        {"t\ta\rb\x7f", "$'t\\ta\\rb\\177'"},
        {std::string("nul\0x", 5), "$'nul\\000x'"},
        // Once quoted, a backslash and a quote are escaped too.
        {"it's\\\n", "$'it\\'s\\\\\\n'"},
        // A C1 control (U+009B, the one-byte CSI).
        {"x\xc2\x9b" "2J", "$'x\\302\\2332J'"},
        // Bytes that are not UTF-8 (a stray byte, an overlong slash, a cut
        // sequence, a surrogate) stay, unless the name is quoted for a
        // control: then they are escaped too.
        {"\xff.img", "\xff.img"},
        {"\xc0\xaf", "\xc0\xaf"},
        {"ab\xe2\x82", "ab\xe2\x82"},
        {"\xed\xa0\xbd", "\xed\xa0\xbd"},
        {"\xff\n\xc0\xaf\xe2\x82", "$'\\377\\n\\300\\257\\342\\202'"},
        // U+00A0 and above are text.
        {"\xc2\xa0", "\xc2\xa0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TerminalText(c.text), c.shown);
    }
}

}  // namespace
