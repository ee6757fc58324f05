// The partition bar's segments for a drive, built from either kind of
// record: MBR and EBR records, or the used entries of a GUID partition
// table. The bar needs only start, end, colour and index of each.
#pragma once

#include <cstdint>
#include <vector>

#include "app/free_space.h"
#include "controls/draw_bar_layout.h"
#include "partition/gpt_reader.h"
#include "partition/partition_info.h"

// One segment per record, in list order, coloured by the legend row of the
// record's type (otherColor when the legend has none).
std::vector<DrawBarItem> MbrBarItems(const std::vector<PartitionInfo>& records, std::uint32_t otherColor);

// One segment per entry, coloured by the legend row of the MBR type that is
// its type code's high byte (otherColor for unknown types). Entries that lie
// past the disk are clamped to totalUnits; a reversed entry is drawn with no
// width at its first LBA.
std::vector<DrawBarItem> GptBarItems(const std::vector<GptPartition>& parts, std::uint64_t totalUnits,
                                     std::uint32_t otherColor);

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

// The contents view's segments of unallocated space, white as the legend's
// free space, in the order given, with the indexes firstIndex, firstIndex
// + 1, ... (after the partitions' own) and tag 0.
std::vector<DrawBarItem> FreeSpanItems(const std::vector<FreeSpan>& spans, std::size_t firstIndex);
