// The partition bar's segments for a drive, built from either kind of
// record: MBR and EBR records, or the used entries of a GUID partition
// table. The bar needs only start, end, colour and index of each.
#pragma once

#include <cstdint>
#include <vector>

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
