// The legend table: the colours of common partition types, which both fill
// the legend bar and give the partition bar's segments their colours.
#pragma once

#include <cstdint>

#include "controls/history_bar_layout.h"

inline constexpr unsigned kLegendRowCount = 12;

// The colour of a type the legend has no row for: the legend's own
// otherColor.
inline constexpr std::uint32_t kLegendOtherColor = 0xFFFFFF;

// In the order the legend shows them; row 0 (id 0, white) stands for free
// space and is also the colour of a drive with nothing listed.
extern const HistoryBarItem kLegendTable[kLegendRowCount];

// The colour of the first row whose id is the partition type, or
// otherColor when no row has it.
std::uint32_t LegendColorFor(int type, std::uint32_t otherColor);
