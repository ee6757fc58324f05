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
