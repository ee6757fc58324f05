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
    // Every partition and every EBR a logical partition counts from, which
    // no gap may cover wherever the table put them: a table may place a
    // logical partition outside its container, a primary over a container,
    // or two containers over one chain.
    std::vector<Used> held;
    for (const PartitionInfo& p : primaries) {
        const std::uint64_t start = p.lbaStart, end = p.lbaEnd;  // copies: the record is packed
        if (p.sectorCount != 0 && !IsExtendedType(p.type))
            held.push_back({start, end});
    }
    for (const PartitionInfo& l : logicals) {
        const std::uint64_t start = l.lbaStart, end = l.lbaEnd;
        const std::uint64_t ebr = start - l.sectorsBefore;
        held.push_back({ebr, ebr + 1});
        held.push_back({start, end});
    }
    // Outside the containers: the primaries, containers included.
    std::vector<Used> top = held;
    for (const PartitionInfo& p : primaries) {
        const std::uint64_t start = p.lbaStart, end = p.lbaEnd;
        if (p.sectorCount != 0 && IsExtendedType(p.type))
            top.push_back({start, end});
    }
    std::vector<FreeSpan> spans = Gaps(top, 1, diskSectors, minSectors);
    // Inside each extended container: the gaps between what is held, and
    // the first EBR, which sits at the container's start even when its
    // chain is empty.
    for (const PartitionInfo& c : primaries) {
        const std::uint64_t start = c.lbaStart, end = std::min<std::uint64_t>(std::uint64_t{c.lbaEnd}, diskSectors);
        if (!IsExtendedType(c.type) || c.sectorCount == 0)
            continue;
        std::vector<Used> inside = held;
        inside.push_back({start, start + 1});
        for (const FreeSpan& g : Gaps(inside, start, end, minSectors))
            spans.push_back(g);
    }
    std::sort(spans.begin(), spans.end(), [](const FreeSpan& a, const FreeSpan& b) { return a.lbaStart < b.lbaStart; });
    // Containers that overlap find the same gaps: each sector is told once.
    std::vector<FreeSpan> merged;
    for (const FreeSpan& g : spans) {
        if (!merged.empty() && g.lbaStart < merged.back().lbaEnd)
            merged.back().lbaEnd = std::max(merged.back().lbaEnd, g.lbaEnd);
        else
            merged.push_back(g);
    }
    return merged;
}

std::vector<FreeSpan> GptFreeSpans(const GptTable& table)
{
    std::vector<Used> used;
    for (const GptPartition& p : table.partitions)
        // An entry that reaches the last LBA there is holds all after its start.
        if (p.lastLba >= p.firstLba)
            used.push_back({p.firstLba, p.lastLba == UINT64_MAX ? UINT64_MAX : p.lastLba + 1});
    if (table.lastUsable == UINT64_MAX || table.lastUsable < table.firstUsable)
        return {};
    return Gaps(used, table.firstUsable, table.lastUsable + 1, MinGap(table.sectorSize));
}
