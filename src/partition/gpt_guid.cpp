#include "partition/gpt_guid.h"

#include <cstddef>

namespace {

// The byte of the stored GUID that each pair of hex digits of the text
// stands for: the first three fields are stored little-endian.
constexpr std::size_t kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
// After the 4th, 6th, 8th and 10th byte of the text comes a dash.
constexpr bool DashAfter(std::size_t i) { return i == 3 || i == 5 || i == 7 || i == 9; }

}  // namespace

std::string FormatGuid(const GuidBytes& guid)
{
    static const char kHex[] = "0123456789ABCDEF";
    char text[36];
    std::size_t n = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t b = guid[kTextOrder[i]];
        text[n++] = kHex[b >> 4];
        text[n++] = kHex[b & 0xF];
        if (DashAfter(i))
            text[n++] = '-';
    }
    return std::string(text, n);
}

bool ParseGuid(const char* text, GuidBytes* out)
{
    GuidBytes guid{};
    const char* p = text;
    for (std::size_t i = 0; i < 16; ++i) {
        int high = HexDigitValue(p[0]);
        int low = high < 0 ? -1 : HexDigitValue(p[1]);
        if (low < 0)
            return false;
        guid[kTextOrder[i]] = static_cast<std::uint8_t>(high << 4 | low);
        p += 2;
        if (DashAfter(i) && *p++ != '-')
            return false;
    }
    if (*p != '\0')
        return false;
    *out = guid;
    return true;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
