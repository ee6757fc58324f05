// GUIDs as the GUID partition table stores them, and their text form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A GUID as its 16 bytes lie on the disk (the first three fields
// little-endian, the last two big-endian).
using GuidBytes = std::array<std::uint8_t, 16>;

// "0FC63DAF-8483-4772-8E79-3D69D8477DE4": upper case, as sfdisk prints it.
std::string FormatGuid(const GuidBytes& guid);

// The bytes of a GUID in that text form (either case). False, leaving *out
// as it was, when the text is not one.
bool ParseGuid(const char* text, GuidBytes* out);

// The value of one hex digit (either case), or -1.
int HexDigitValue(char c);

inline bool IsZeroGuid(const GuidBytes& guid)
{
    for (std::uint8_t b : guid)
        if (b != 0)
            return false;
    return true;
}
