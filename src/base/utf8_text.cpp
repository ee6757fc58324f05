/*
 * Decodes and encodes single code points. The decoder takes length and smallest allowed value from
 * the lead byte, gathers six bits from each following byte, and checks the value only once it is
 * complete.
 */
#include "base/utf8_text.h"

std::size_t DecodeUtf8(std::string_view text, std::size_t i, Utf8Surrogates surrogates, char32_t* codePoint)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t len;
    char32_t min;
    char32_t cp;
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0)
        len = 2, min = 0x80, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
        len = 3, min = 0x800, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
        len = 4, min = 0x10000, cp = b & 0x07;
    else
        return 0;
    // Has to precede the loop, which would otherwise read past the end of the text.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    // C0 80 yields 0, below the two-byte minimum of 0x80; F5 80 80 80 yields 0x140000, above the
    // limit.
    if (cp < min || cp > 0x10FFFF)
        return 0;
    if (surrogates == Utf8Surrogates::Refuse && cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    *codePoint = cp;
    return len;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits, then six and six.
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
