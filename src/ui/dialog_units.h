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

// The horizontal scale in percent (50 to 100) that makes a face's average
// letter no wider than the base unit it yields. The base unit is a whole
// number of pixels, and a template is laid out for the Windows dialog face,
// whose average at 8 points (6.0 pixels) is its base unit. Liberation Sans,
// Arial's twin, averages 6.41 there (333.42 pixels for the 52 letters) and
// still yields 6: unscaled, every text runs 7% wider than its control allows.
int StretchToBaseUnit(double extentOf52Letters, int baseX);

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
