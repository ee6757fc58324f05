/*
 * Turns the character rows of the icon into a palette image while compiling, and registers that
 * image under IDI_MAIN at run time. A static_assert checks the rows, so Decode can convert each
 * character without handling errors.
 */
#include "app/main_icon.h"

#include <array>
#include <cstdint>

#include "app/main_icon_pixels.h"
#include "app/resources.h"
#include "ui/icon.h"

namespace {

constexpr int kPixelCount = kMainIconSize * kMainIconSize;

// The pixel map's characters turned into palette indices and a mask, at
// compile time.
struct DecodedIcon {
    std::array<std::uint8_t, kPixelCount> pixels{};
    std::array<std::uint8_t, kPixelCount> mask{};
};

constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case letters end here too, so an 'a' in the map stops the build.
    return -1;
}

// Every row holds exactly kMainIconSize characters, each '.' or a palette
// index; checked when the program is built.
constexpr bool PixelMapIsWellFormed()
{
    for (const char* row : kMainIconRows) {
        for (int x = 0; x < kMainIconSize; ++x) {
            // Testing for the terminator first ends the scan of a short row before it reads past
            // the string.
            if (row[x] == '\0' || (row[x] != '.' && HexDigit(row[x]) < 0))
                return false;
        }
        if (row[kMainIconSize] != '\0')
            return false;
    }
    return true;
}
static_assert(PixelMapIsWellFormed(), "the icon's pixel map must be 32 rows of 32 palette digits or '.'");

constexpr DecodedIcon Decode()
{
    DecodedIcon icon;
    for (int y = 0; y < kMainIconSize; ++y) {
        for (int x = 0; x < kMainIconSize; ++x) {
            const char c = kMainIconRows[y][x];
            // Rows lie one after another, top first: x 3, y 2 is index 67.
            const int i = y * kMainIconSize + x;
            // The mask alone marks transparency, since index 0 is also a real colour.
            icon.mask[i] = c == '.' ? 1 : 0;
            icon.pixels[i] = c == '.' ? 0 : static_cast<std::uint8_t>(HexDigit(c));
        }
    }
    return icon;
}

constexpr DecodedIcon kDecoded = Decode();

// Holds pointers into kDecoded, so both need static lifetime.
const IconImage kImage = {
    kMainIconSize, kMainIconSize, kMainIconPalette, 16, kDecoded.pixels.data(), kDecoded.mask.data(),
};

}  // namespace

void RegisterMainIcon()
{
    RegisterIcon(IDI_MAIN, &kImage);
}
