#include "partition/mbr_checks.h"

#include <algorithm>
#include <cinttypes>

#include "base/format_text.h"
#include "partition/alignment_checks.h"

namespace {

using Kind = MbrExtent::Kind;

std::string Label(const MbrExtent& e)
{
    return FormatText("%spartition %" PRIu32, e.kind == Kind::Container ? "extended " : "", e.number);
}

// "partition 5 (LBA 2111..3110)": the last sector inclusive, as people count.
std::string Placed(const MbrExtent& e)
{
    return FormatText("%s (LBA %" PRIu64 "..%" PRIu64 ")", Label(e).c_str(), e.start, e.end - 1);
}

void Add(std::vector<Finding>* out, FindingCode code, const MbrExtent& e, std::string text)
{
    out->push_back(MakePartitionFinding(code, e.record, e.start, e.end, std::move(text)));
}

// One finding for two partitions that share sectors, the lower number first.
void AddOverlap(std::vector<Finding>* out, const MbrExtent& a, const MbrExtent& b)
{
    const MbrExtent& first = a.number <= b.number ? a : b;
    const MbrExtent& second = a.number <= b.number ? b : a;
    Add(out, FindingCode::Overlap, first, Placed(first) + " overlaps " + Placed(second));
    out->back().otherPartition = second.record;
}

// Only what covers sectors takes part: an entry of no size covers none, and
// an 0xEE entry stands for the GPT, whose partitions a hybrid MBR repeats.
bool Covers(const MbrExtent& e)
{
    return e.end > e.start && e.type != kTypeEfiGpt;
}

bool Share(const MbrExtent& a, const MbrExtent& b)
{
    // Neighbours do not share: for [100, 200) and [200, 300) the second test is 200 < 200, which
    // is false.
    return a.start < b.end && b.start < a.end;
}

// A logical partition lies inside the container that holds it by design.
bool Nested(const MbrExtent& a, const MbrExtent& b)
{
    // The slots must match, so a logical partition from slot 2's chain that reaches into the
    // container of slot 3 still counts as an overlap. Position is not looked at here: one that
    // sticks out of its own container is left to FindLogicalsOutside.
    auto holds = [](const MbrExtent& c, const MbrExtent& l) {
        return c.kind == Kind::Container && l.kind == Kind::Logical && l.slot == c.slot;
    };
    return holds(a, b) || holds(b, a);
}

}  // namespace

void FindMbrOverlaps(const std::vector<MbrExtent>& extents, std::vector<Finding>* out)
{
    // The four MBR slots hold at most four containers: each is held against
    // every other entry directly, in O(4n), a pair of containers once.
    std::vector<std::size_t> containers, others;
    for (std::size_t i = 0; i < extents.size(); ++i) {
        if (!Covers(extents[i]))
            continue;
        (extents[i].kind == Kind::Container ? containers : others).push_back(i);
    }
    for (std::size_t c : containers) {
        for (std::size_t i = 0; i < extents.size(); ++i) {
            const bool pairSeen = extents[i].kind == Kind::Container && i < c;
            if (i == c || pairSeen || !Covers(extents[i]) || Nested(extents[c], extents[i]) ||
                !Share(extents[c], extents[i]))
                continue;
            AddOverlap(out, extents[c], extents[i]);
        }
    }
    // The rest sorted by start: each overlaps an earlier one exactly when it
    // starts before the furthest end seen so far, and is told with that one.
    // Every partition that overlaps another is named at least once, in at
    // most one finding per partition, so a hostile table of thousands of
    // overlapping entries gives thousands of findings, not millions.
    std::stable_sort(others.begin(), others.end(),
                     [&](std::size_t a, std::size_t b) { return extents[a].start < extents[b].start; });
    bool haveReach = false;
    std::size_t reach = 0;
    for (std::size_t i : others) {
        if (haveReach && extents[i].start < extents[reach].end)
            AddOverlap(out, extents[reach], extents[i]);
        if (!haveReach || extents[i].end > extents[reach].end)
            reach = i, haveReach = true;
    }
}

void FindPastTheEnd(const std::vector<MbrExtent>& extents, const MbrDiskShape& disk, std::vector<Finding>* out)
{
    // With the length unknown there is nothing to compare with, and sectors - 1 in the message
    // would wrap.
    if (disk.sectors == 0)
        return;
    for (const MbrExtent& e : extents) {
        // end may equal the length: on a disk of 1000 sectors [900, 1000) fits, while [900, 1001)
        // ends at LBA 1000, past the last sector 999.
        if (Covers(e) && e.end > disk.sectors)
            Add(out, FindingCode::PastEnd, e,
                FormatText("%s ends at LBA %" PRIu64 ", past the disk's last sector %" PRIu64, Placed(e).c_str(),
                           e.end - 1, disk.sectors - 1));
    }
}

void FindLogicalsOutside(const std::vector<MbrExtent>& extents, std::vector<Finding>* out)
{
    // Containers are gathered by MBR slot in a pass of their own, so the result does not depend on
    // whether a container comes before its logical partitions in extents.
    const MbrExtent* container[kMbrSlots] = {};
    for (const MbrExtent& e : extents)
        if (e.kind == Kind::Container && e.slot >= 0 && e.slot < kMbrSlots)
            container[e.slot] = &e;
    for (const MbrExtent& e : extents) {
        // A logical partition whose slot has no container among the extents has nothing to be
        // measured against. The slot bounds are tested before the array is indexed.
        if (e.kind != Kind::Logical || e.end <= e.start || e.slot < 0 || e.slot >= kMbrSlots || !container[e.slot])
            continue;
        const MbrExtent& c = *container[e.slot];
        if (e.start < c.start || e.end > c.end)
            Add(out, FindingCode::LogicalOutsideExtended, e, Placed(e) + " lies outside " + Placed(c));
    }
}

void CountExtendedAndActive(const std::vector<MbrExtent>& extents, std::vector<Finding>* out)
{
    std::string containers, active;
    int containerCount = 0, activeCount = 0;
    for (const MbrExtent& e : extents) {
        // The old count decides the separator and is raised in the same step: slots 1 and 3 give
        // "1, 3" and a count of 2.
        if (e.kind == Kind::Container)
            containers += FormatText("%s%d", containerCount++ ? ", " : "", e.slot + 1);
        // An active container counts here together with the primaries, since it too occupies an
        // MBR slot. Logical partitions are reported one by one in the last loop, where a single
        // active one is enough.
        if (e.kind != Kind::Logical && e.active)
            active += FormatText("%s%d", activeCount++ ? ", " : "", e.slot + 1);
    }
    if (containerCount > 1)
        out->push_back(MakeFinding(FindingCode::ExtendedCount, std::nullopt,
                                   FormatText("the MBR holds %d extended partitions (slots %s)", containerCount,
                                              containers.c_str())));
    if (activeCount > 1)
        out->push_back(MakeFinding(FindingCode::ActiveCount, std::nullopt,
                                   FormatText("%d primary partitions are active (slots %s)", activeCount,
                                              active.c_str())));
    for (const MbrExtent& e : extents)
        if (e.kind == Kind::Logical && e.active)
            Add(out, FindingCode::ActiveCount, e, Label(e) + " is a logical partition marked active");
}

void FindMisaligned(const std::vector<MbrExtent>& extents, const MbrDiskShape& disk, std::vector<Finding>* out)
{
    for (const MbrExtent& e : extents) {
        if (e.kind == Kind::Container || !Covers(e) || !e.record)
            continue;
        CheckAlignment(*e.record, e.number, e.start, e.end, disk.logicalBytes, disk.physicalBytes, out);
    }
}

bool CheckProtectiveMbr(const std::uint8_t* mbr, std::uint64_t diskSectors, std::vector<Finding>* out)
{
    bool protective = false, others = false, atLba1 = false;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        atLba1 = atLba1 || (entry.type == kTypeEfiGpt && RelativeSectors(entry) == 1);
    }
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        if (entry.type == kTypeEfiGpt) {
            protective = true;
            // Linux takes an MBR for protective only where one 0xEE entry
            // starts at LBA 1, and otherwise reads no GPT unless it is told
            // to (the gpt kernel parameter).
            if (RelativeSectors(entry) != 1)
                out->push_back(MakeFinding(
                    FindingCode::PmbrNotLba1, std::nullopt,
                    FormatText("the MBR's 0xEE entry starts at LBA %" PRIu32 ", not 1%s", RelativeSectors(entry),
                               atLba1 ? "" : ": Linux reads no GPT from this disk unless booted with gpt")));
        } else if (entry.type != 0) {
            others = true;
        }
    }
    const bool hybrid = protective && others;
    if (hybrid)
        out->push_back(MakeFinding(FindingCode::HybridMbr, std::nullopt,
                                   "hybrid MBR: the MBR lists partitions beside its 0xEE entry"));
    // The 0xEE entry guards the GPT's sectors; an entry beside it that
    // shares them hands them to a second owner.
    for (int i = 0; i < kMbrSlots && hybrid; ++i) {
        const MbrEntry& guard = EntryAt(mbr, i);
        if (guard.type != kTypeEfiGpt || SectorCount(guard) == 0)
            continue;
        const std::uint64_t gStart = RelativeSectors(guard), gEnd = gStart + SectorCount(guard);
        for (int j = 0; j < kMbrSlots; ++j) {
            const MbrEntry& other = EntryAt(mbr, j);
            const std::uint64_t oStart = RelativeSectors(other), oEnd = oStart + SectorCount(other);
            if (other.type == 0 || other.type == kTypeEfiGpt || oEnd == oStart || !(gStart < oEnd && oStart < gEnd))
                continue;
            out->push_back(MakeFinding(FindingCode::PmbrOverlap, std::nullopt,
                                       FormatText("the MBR's 0xEE entry %d (LBA %" PRIu64 "..%" PRIu64
                                                  ") overlaps its entry %d (LBA %" PRIu64 "..%" PRIu64 ")",
                                                  i + 1, gStart, gEnd - 1, j + 1, oStart, oEnd - 1)));
        }
    }
    // The protective entry reaches the last sector, or says 0xFFFFFFFF
    // where 32 bits cannot reach it. A hybrid MBR's 0xEE entry covers only
    // what its other entries leave, so it is not held to this.
    for (int i = 0; i < kMbrSlots && !hybrid && diskSectors != 0; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        if (entry.type != kTypeEfiGpt)
            continue;
        const std::uint64_t end = std::uint64_t{RelativeSectors(entry)} + SectorCount(entry);
        if (SectorCount(entry) != 0xFFFFFFFF && end != diskSectors)
            out->push_back(MakeFinding(
                FindingCode::PmbrSize, std::nullopt,
                FormatText("the MBR's 0xEE entry covers LBA %" PRIu32 "..%" PRIu64 ", not the disk's %" PRIu32
                           "..%" PRIu64 " nor 0xFFFFFFFF sectors",
                           RelativeSectors(entry), end == 0 ? 0 : end - 1, RelativeSectors(entry), diskSectors - 1)));
    }
    return hybrid;
}

void CheckBootIndicators(const std::uint8_t* mbr, std::vector<Finding>* out)
{
    // Behind an 0xEE entry the GPT is read, and its MBR's boot indicators
    // are not held to this.
    if (HasProtectiveEntry(mbr))
        return;
    for (int i = 0; i < kMbrSlots; ++i) {
        const std::uint8_t boot = EntryAt(mbr, i).bootIndicator;
        if (boot != 0 && boot != kBootActive)
            out->push_back(MakeFinding(FindingCode::BadBootIndicator, std::nullopt,
                                       FormatText("the MBR's entry %d has the boot indicator 0x%02X, neither 0x00 "
                                                  "nor 0x80: Linux and parted reject the whole table",
                                                  i + 1, boot)));
    }
}

void CheckMbrTables(const std::uint8_t* mbr, const std::vector<MbrExtent>& extents, const MbrDiskShape& disk,
                    std::vector<Finding>* out)
{
    FindMbrOverlaps(extents, out);
    FindPastTheEnd(extents, disk, out);
    FindLogicalsOutside(extents, out);
    CountExtendedAndActive(extents, out);
    CheckBootIndicators(mbr, out);
    FindMisaligned(extents, disk, out);
    CheckProtectiveMbr(mbr, disk.sectors, out);
}
