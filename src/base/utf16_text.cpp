/*
 * Converts between UTF-16 and UTF-8 one code point at a time, joining or splitting surrogate pairs
 * on the way. Both directions let a lone surrogate through as an ordinary three-byte code point,
 * which is what makes a name survive the round trip. No state is kept between calls.
 */
#include "base/utf16_text.h"

#include <cstdint>

namespace {

bool IsHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point of the sequence at text[i] and its length, or length 0.
// Surrogate code points are accepted here: they are how lone surrogates
// travel.
std::size_t DecodeAt(std::string_view text, std::size_t i, std::uint32_t* cp)
{
    // The cast matters where char is signed: bytes from 0x80 up would turn negative and pass the
    // test for ASCII.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    std::size_t len;
    std::uint32_t min;
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0)
        len = 2, min = 0x80, *cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
        len = 3, min = 0x800, *cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
        len = 4, min = 0x10000, *cp = b & 0x07;
    else
        return 0;
    // Checked before any following byte is read, so a sequence cut off by the end of the text
    // counts as malformed.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        *cp = *cp << 6 | (byte(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
    return *cp < min || *cp > 0x10FFFF ? 0 : len;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t u = text[i];
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half without its
        // partner falls through unchanged.
        if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t len = DecodeAt(text, i, &cp);
        if (len == 0) {
            out += u'\xFFFD';
            // Skips one byte only, so a good character right after a broken sequence is kept: E2
            // 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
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

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
