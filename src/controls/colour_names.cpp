// Naming a colour by the nearest of a few plain ones.
#include "controls/colour_names.h"

namespace {

struct NamedColour {
    int red, green, blue;
    const char* name;
};

// Plain names a listener knows, placed where the legend's colours fall
// clearly nearest to the name a sighted user would give them (its red
// 200, 0, 20 is "red", its 10, 100, 0 "dark green", 101, 12, 130 "purple").
constexpr NamedColour kPalette[] = {
    {0, 0, 0, "black"},
    {128, 128, 128, "grey"},
    {192, 192, 192, "silver"},
    {255, 255, 255, "white"},
    {230, 0, 0, "red"},
    {128, 0, 0, "dark red"},
    {255, 0, 128, "pink"},
    {255, 140, 0, "orange"},
    {150, 75, 0, "brown"},
    {255, 255, 0, "yellow"},
    {128, 128, 0, "olive"},
    {0, 200, 0, "green"},
    {0, 100, 0, "dark green"},
    {0, 128, 128, "teal"},
    {0, 255, 255, "cyan"},
    {0, 0, 255, "blue"},
    {0, 0, 128, "dark blue"},
    {128, 0, 128, "purple"},
    {255, 0, 255, "magenta"},
};

}  // namespace

const char* ColourName(std::uint32_t colorref)
{
    const int red = static_cast<int>(colorref & 0xFF);
    const int green = static_cast<int>((colorref >> 8) & 0xFF);
    const int blue = static_cast<int>((colorref >> 16) & 0xFF);
    const char* best = kPalette[0].name;
    long bestDistance = -1;
    for (const NamedColour& c : kPalette) {
        const long dr = red - c.red, dg = green - c.green, db = blue - c.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = c.name;
        }
    }
    return best;
}
