/*
 * Converts in both directions one code point at a time, leaving the byte forms to the UTF-8
 * encoder and decoder. Surrogate pairs are joined or split here; lone ones follow the caller's
 * policy on the way to UTF-8 and are accepted on the way back.
 */
#include "base/utf16_text.h"

#include "base/utf8_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text, LoneSurrogates lone)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if ((IsHigh(u) || IsLow(u)) && lone == LoneSurrogates::Replace) {
            u = kReplacement;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, i, Utf8Surrogates::Accept, &cp);
        if (len == 0) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        // A lone surrogate is below this limit and goes out as a single unit.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}
