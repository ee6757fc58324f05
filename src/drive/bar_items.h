// The partition bar's segments for a drive, built from the rows of its view
// whichever table they came from. The bar needs only start, end, colour and
// index of each.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/draw_bar_layout.h"
#include "drive/drive_view.h"

// One segment per row, in row order, where the row says the bar draws it,
// in its colour, its index the row's, its tag the row's type key.
std::vector<DrawBarItem> RowBarItems(const std::vector<DriveRow>& rows);

// The one free segment over the whole drive, shown when nothing is listed.
DrawBarItem WholeDriveItem(std::uint64_t totalUnits, std::uint32_t otherColor);

// The light grey of a partition in the contents view whose type has no
// legend colour of its own.
inline constexpr std::uint32_t kNoLegendColorInContentsView = 0xC0C0C0;

// A partition's colour in the contents view, from the colour its segment
// has elsewhere: white (no legend row names its type, or the type is the
// legend's free space) becomes light grey, so that white is only ever
// unallocated space; every legend colour stays.
std::uint32_t ContentsViewColor(std::uint32_t partitionColor);

// The segments of the contents view's rows: as RowBarItems makes them, but
// every row other than a gap in its ContentsViewColor, so that the gaps
// alone are white.
std::vector<DrawBarItem> ContentsViewBarItems(const std::vector<DriveRow>& rows);
