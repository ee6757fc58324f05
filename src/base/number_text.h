// Numbers appended to a text as printf's %d, %u, %" PRIu64 ", %02X and
// %016" PRIX64 " write them, without a format string to parse: the details texts, which a listing
// makes for every partition, are built from these.
#pragma once

#include <cstdint>
#include <string>

// The decimal digits of value.
inline void AppendUnsigned(std::string& out, std::uint64_t value)
{
    char digits[20];  // 18446744073709551615 has 20
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out += digits[--n];
}

// A minus sign where value is negative, then its digits (the most negative
// value included: its magnitude is taken in unsigned arithmetic).
inline void AppendSigned(std::string& out, std::int64_t value)
{
    if (value < 0) {
        out += '-';
        AppendUnsigned(out, 0 - static_cast<std::uint64_t>(value));
        return;
    }
    AppendUnsigned(out, static_cast<std::uint64_t>(value));
}

// Two upper case hex digits.
inline void AppendHexByte(std::string& out, std::uint8_t value)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += kHex[value >> 4];
    out += kHex[value & 0xF];
}

// Sixteen upper case hex digits, the leading zeros included.
inline void AppendHex64(std::string& out, std::uint64_t value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        AppendHexByte(out, static_cast<std::uint8_t>(value >> shift));
}
