// The legend's arithmetic, apart from any window: where each entry's swatch
// and label go, and the label text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One legend entry, fields in this order.
struct HistoryBarItem {
    std::int32_t id;      // type id shown in the label
    std::uint32_t color;  // COLORREF, 0x00BBGGRR
    const char* name;     // not copied; must outlive the legend
};

// The legend's measures after its defaults are applied, in pixels at 96
// DPI, and the DPI the legend is drawn at: every length scales by dpi / 96.
struct LegendMetrics {
    int columns;
    int columnWidth;
    int swatchHeight;
    int swatchWidth;
    int leftMargin;
    int topMargin;
    int rowGap;
    int dpi = 96;
};

struct LegendCell {
    int swatchLeft, swatchTop, swatchRight, swatchBottom;  // right and bottom outside
    int labelX, labelY;  // the label's top-left corner
    // The column's right edge, outside: where the next column's swatch
    // starts. A label is clipped there, so that a long one never draws over
    // its neighbour.
    int labelRight;
};

// The gap between a swatch and its label.
constexpr int kLegendLabelGap = 5;

// Entry k's cell: the horizontal pitch is swatchWidth + 5 + columnWidth,
// the vertical pitch swatchHeight + rowGap, a new row after every
// `columns` entries; labels sit 2 pixels above their swatch's top. At
// another DPI each of these lengths is scaled first (MulDiv rounding). Sums
// are taken in 64 bits and clamped to int; columns 0 never starts a new row.
std::vector<LegendCell> LegendCells(const LegendMetrics& metrics, std::size_t count);

// "(%02X) %s": the id in at least two hexadecimal digits (all of them above
// 0xFF; a negative id as its 32-bit pattern), then the name.
std::string LegendLabel(const HistoryBarItem& item);
