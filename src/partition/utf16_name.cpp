#include "partition/utf16_name.h"

#include "base/utf16_text.h"

std::string DecodeUtf16Le(const std::uint8_t* bytes, std::size_t units)
{
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        if (u == 0)
            break;
        text += u;
    }
    // The name only names the partition: a lone surrogate in it becomes
    // U+FFFD, as it would never open anything.
    return Utf16ToUtf8(text, LoneSurrogates::Replace);
}
