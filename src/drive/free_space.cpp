#include "drive/free_space.h"

#include <algorithm>

#include "partition/mbr_layout.h"

namespace {

struct Used {
    std::uint64_t start;
    std::uint64_t end;  // exclusive
};

// The gaps of at least minSectors between the used ranges inside
// [areaStart, areaEnd). Used ranges may overlap, nest, or reach outside the
// area (a table may claim anything): each is clipped to the area.
std::vector<FreeSpan> Gaps(std::vector<Used> used, std::uint64_t areaStart, std::uint64_t areaEnd,
                           std::uint64_t minSectors)
{
    std::vector<FreeSpan> gaps;
    if (areaEnd <= areaStart)
        return gaps;
    std::sort(used.begin(), used.end(), [](const Used& a, const Used& b) { return a.start < b.start; });
    std::uint64_t at = areaStart;
    for (const Used& u : used) {
        if (u.end <= u.start || u.end <= at)
            continue;
        if (u.start >= areaEnd)
            break;
        if (u.start > at && u.start - at >= minSectors)
            gaps.push_back({at, u.start});
        at = std::max(at, u.end);
        if (at >= areaEnd)
            return gaps;
    }
    if (areaEnd - at >= minSectors)
        gaps.push_back({at, areaEnd});
    return gaps;
}

// 1 MiB in sectors of this size, at least one sector.
std::uint64_t MinGap(std::uint32_t sectorSize)
{
    return sectorSize == 0 || sectorSize >= (1u << 20) ? 1 : (1u << 20) / sectorSize;
}

}  // namespace

std::vector<FreeSpan> MbrFreeSpans(const std::vector<PartitionInfo>& primaries,
                                   const std::vector<PartitionInfo>& logicals, std::uint64_t diskSectors,
                                   std::uint32_t sectorSize)
{
    const std::uint64_t minSectors = MinGap(sectorSize);
    std::vector<Used> top;
    for (const PartitionInfo& p : primaries)
        if (p.sectorCount != 0)
            top.push_back({p.lbaStart, p.lbaEnd});
    std::vector<FreeSpan> spans = Gaps(top, 1, diskSectors, minSectors);
    // Inside each extended container: its logical partitions, and the EBR
    // each one's start is counted from.
    for (std::size_t slot = 0; slot < primaries.size(); ++slot) {
        const PartitionInfo& c = primaries[slot];
        if (!IsExtendedType(c.type) || c.sectorCount == 0)
            continue;
        // The first EBR sits at the container's start even when its chain is empty.
        std::vector<Used> inside{{c.lbaStart, c.lbaStart + 1}};
        for (const PartitionInfo& l : logicals) {
            if (l.parentSlot != static_cast<std::int32_t>(slot + 1) || IsExtendedType(l.type))
                continue;
            const std::uint64_t ebr = l.lbaStart - l.sectorsBefore;
            inside.push_back({ebr, ebr + 1});
            inside.push_back({l.lbaStart, l.lbaEnd});
        }
        const std::uint64_t end = std::min<std::uint64_t>(c.lbaEnd, diskSectors);
        for (const FreeSpan& g : Gaps(inside, c.lbaStart, end, minSectors))
            spans.push_back(g);
    }
    std::sort(spans.begin(), spans.end(), [](const FreeSpan& a, const FreeSpan& b) { return a.lbaStart < b.lbaStart; });
    return spans;
}

std::vector<FreeSpan> GptFreeSpans(const GptTable& table)
{
    std::vector<Used> used;
    for (const GptPartition& p : table.partitions)
        if (p.lastLba >= p.firstLba && p.lastLba != UINT64_MAX)
            used.push_back({p.firstLba, p.lastLba + 1});
    if (table.lastUsable == UINT64_MAX || table.lastUsable < table.firstUsable)
        return {};
    return Gaps(used, table.firstUsable, table.lastUsable + 1, MinGap(table.sectorSize));
}
