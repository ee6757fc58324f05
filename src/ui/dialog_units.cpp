// Dialog-unit and point-size arithmetic, and the faces that stand in for
// the Windows ones.
#include "ui/dialog_units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

int AverageLetterWidth(int extentOf52Letters) { return (extentOf52Letters / 26 + 1) / 2; }

int StretchToBaseUnit(double extentOf52Letters, int baseX)
{
    if (!(extentOf52Letters > 0) || baseX <= 0)
        return 100;
    // Rounded down, so that the scaled average is at most the base unit.
    double percent = std::floor(100.0 * baseX * 52 / extentOf52Letters);
    return static_cast<int>(std::clamp(percent, 50.0, 100.0));
}

int ui::MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    std::int64_t half = (denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator) / 2;
    // Round half away from zero: move the product away from zero by half
    // the divisor before the truncating division.
    bool negative = (product < 0) != (denominator < 0);
    std::int64_t magnitude = (product < 0 ? -product : product) + half;
    std::int64_t quotient = magnitude / (denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

int DialogUnitsToPixelsX(int dlu, const DialogBaseUnits& base) { return ui::MulDiv(dlu, base.x, 4); }
int DialogUnitsToPixelsY(int dlu, const DialogBaseUnits& base) { return ui::MulDiv(dlu, base.y, 8); }

int PointsToPixels(int points) { return ui::MulDiv(points, 96, 72); }
int TenthsOfPointToPixels(int tenthsOfPoint) { return ui::MulDiv(tenthsOfPoint, 96, 720); }

std::string ResolveFontFace(const char* face)
{
    static const char* const kSansFaces[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif",
                                             "Microsoft Sans Serif", "Tahoma", "Arial"};
    if (face == nullptr || *face == '\0')
        return "Liberation Sans";
    for (const char* windowsFace : kSansFaces)
        if (strcasecmp(face, windowsFace) == 0)
            return "Liberation Sans";
    return face;
}
