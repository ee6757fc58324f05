/*
 * Turns partition records, GPT entries and free spans into the segments that the bar draws, all
 * through Segment. A segment's index is its place in the source list, so the lists must keep their
 * order for as long as the items are in use. Colours come from the legend, with a fallback for
 * types it does not name.
 */
#include "app/bar_items.h"

#include <algorithm>

#include "app/drive_texts.h"
#include "app/legend_table.h"

namespace {

// The index is narrowed to 32 bits. Positions are doubles, exact for whole sector numbers up to
// 2^53.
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

std::vector<DrawBarItem> MbrBarItems(const std::vector<PartitionInfo>& records, std::uint32_t otherColor)
{
    std::vector<DrawBarItem> items;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const PartitionInfo& rec = records[k];
        const std::uint64_t start = rec.lbaStart, end = rec.lbaEnd;  // copies: the record is packed
        items.push_back(Segment(rec.type, static_cast<double>(start), static_cast<double>(end), k,
                                LegendColorFor(rec.type, otherColor)));
    }
    return items;
}

std::vector<DrawBarItem> GptBarItems(const std::vector<GptPartition>& parts, std::uint64_t totalUnits,
                                     std::uint32_t otherColor)
{
    std::vector<DrawBarItem> items;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const GptPartition& part = parts[k];
        const std::uint8_t type = GptMbrType(part);
        // Type 0 is no MBR type but the legend's free space: an unknown type.
        const std::uint32_t color = type == 0 ? otherColor : LegendColorFor(type, otherColor);
        // Start is clamped first, so totalUnits - start cannot wrap and the sum cannot pass the
        // disk's end. With 1000 units, an entry at 900 with 200 sectors ends at 1000, and one at
        // 1200 becomes 1000 to 1000, with no width.
        const std::uint64_t start = std::min(part.firstLba, totalUnits);
        const std::uint64_t end = start + std::min(GptSectorCount(part), totalUnits - start);
        items.push_back(Segment(type, static_cast<double>(start), static_cast<double>(end), k, color));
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
    // The mask makes 0x01FFFFFF count as white too. Any other colour is returned with its high
    // byte untouched.
    return (partitionColor & 0xFFFFFF) == white ? kNoLegendColorInContentsView : partitionColor;
}

std::vector<DrawBarItem> FreeSpanItems(const std::vector<FreeSpan>& spans, std::size_t firstIndex)
{
    std::vector<DrawBarItem> items;
    for (std::size_t k = 0; k < spans.size(); ++k)
        items.push_back(Segment(0, static_cast<double>(spans[k].lbaStart), static_cast<double>(spans[k].lbaEnd),
                                firstIndex + k, LegendColorFor(0, 0xFFFFFF)));
    return items;
}
