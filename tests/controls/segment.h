// One partition bar segment for the tests: its span in units, the owner's
// index and its colour; the pixel fields are left for the layout.
#pragma once

#include <cstdint>

#include "controls/draw_bar_layout.h"

inline DrawBarItem Segment(double start, double end, int index = 0, std::uint32_t color = 0)
{
    DrawBarItem item{};
    item.a_start = start;
    item.a_end = end;
    item.index = index;
    item.color = color;
    return item;
}
