// Converting dialog units to pixels as the dialog manager does: from the
// dialog font's base units (its average letter width and its height).
#pragma once

#include <string>

struct DialogBaseUnits {
    int x;  // average width of the 52 letters A-Z a-z, rounded as Windows does
    int y;  // the font's height (ascent + descent)
};

// The letters whose average width gives the horizontal base unit.
inline const char* kDialogUnitLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Windows rounds the average as (extent / 26 + 1) / 2 in integers.
int AverageLetterWidth(int extentOf52Letters);

namespace ui {
// (value * numerator) / denominator rounded half away from zero, as
// Windows' MulDiv does; 0 for a zero denominator. Apart from the MulDiv
// of <windows.h>.
int MulDiv(int value, int numerator, int denominator);
}  // namespace ui

// x pixels = dlu * baseX / 4, y pixels = dlu * baseY / 8, rounded by MulDiv.
int DialogUnitsToPixelsX(int dlu, const DialogBaseUnits& base);
int DialogUnitsToPixelsY(int dlu, const DialogBaseUnits& base);

// A point size (whole points or tenths) as a pixel height at the screen's
// 96 dots per inch, rounded as MulDiv rounds.
int PointsToPixels(int points);
int TenthsOfPointToPixels(int tenthsOfPoint);

// The face that stands in for a Windows face name: "MS Shell Dlg",
// "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma" and
// "Arial" resolve to Liberation Sans, its metric twin; any other face is
// taken as it is.
std::string ResolveFontFace(const char* face);
