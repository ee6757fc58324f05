// Colours said in words, for those who cannot see them: a screen reader
// names a legend row by its text and its colour.
#pragma once

#include <cstdint>

// The English name of the colour nearest to a COLORREF (0x00BBGGRR; the top
// byte is ignored, as the screen ignores it), from a palette of nineteen
// plain names: "black", "grey", "silver", "white", "red", "dark red",
// "pink", "orange", "brown", "yellow", "olive", "green", "dark green",
// "teal", "cyan", "blue", "dark blue", "purple", "magenta". Nearest is
// the least sum of squared differences of the red, green and blue values;
// a tie goes to the name listed first.
const char* ColourName(std::uint32_t colorref);
