/*
 * Goes through the name one 16-bit unit at a time, low byte first, and appends each code point as
 * UTF-8.
 */
#include "partition/utf16_name.h"

#include "base/utf16_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string DecodeUtf16Le(const std::uint8_t* bytes, std::size_t units)
{
    auto unitAt = [bytes](std::size_t i) -> char32_t { return bytes[2 * i] | bytes[2 * i + 1] << 8; };
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = unitAt(i);
        if (u == 0)
            break;
        if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            // Each half carries ten bits: 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of i keeps the low half from being taken for a lone surrogate.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}
