/*
 * Turns a drive's rows into the segments of its bar. One helper fills each item, and the contents
 * view first takes the ordinary segments, then recolours them, so extents, tags and indexes are
 * the same in both views.
 */
#include "drive/bar_items.h"

#include "drive/legend_table.h"

namespace {

DrawBarItem Segment(int tag, double start, double end, std::size_t index, std::uint32_t color)
{
    DrawBarItem item{};
    item.tag = tag;
    item.a_start = start;
    item.a_end = end;
    item.index = static_cast<std::int32_t>(index);
    item.color = color;
    return item;
}

}  // namespace

std::vector<DrawBarItem> RowBarItems(const std::vector<DriveRow>& rows)
{
    std::vector<DrawBarItem> items;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const DriveRow& row = rows[k];
        items.push_back(Segment(row.typeKey, static_cast<double>(row.barStart), static_cast<double>(row.barEnd), k,
                                row.colour));
    }
    return items;
}

DrawBarItem WholeDriveItem(std::uint64_t totalUnits, std::uint32_t otherColor)
{
    return Segment(0, 0, static_cast<double>(totalUnits), 0, LegendColorFor(0, otherColor));
}

std::uint32_t ContentsViewColor(std::uint32_t partitionColor)
{
    // Only the low 24 bits reach the screen.
    const std::uint32_t white = LegendColorFor(0, 0xFFFFFF);
    // The mask serves the comparison alone: a colour that is not white goes back with its top byte
    // as it came.
    return (partitionColor & 0xFFFFFF) == white ? kNoLegendColorInContentsView : partitionColor;
}

std::vector<DrawBarItem> ContentsViewBarItems(const std::vector<DriveRow>& rows)
{
    std::vector<DrawBarItem> items = RowBarItems(rows);
    // Item k was made from row k, so one index serves both lists.
    for (std::size_t k = 0; k < rows.size() && k < items.size(); ++k)
        if (rows[k].kind != DriveRowKind::Gap)
            items[k].color = ContentsViewColor(items[k].color);
    return items;
}
