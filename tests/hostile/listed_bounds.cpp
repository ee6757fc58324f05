/*
 * Turns a walk's records and a listing's text into the same ordered pairs, so one equality check
 * covers count, order and values.
 */
#include "listed_bounds.h"

#include <cinttypes>
#include <cstdio>

#include "support/by_value.h"
#include "support/text_lines.h"
#include "walk_invariants.h"

bool WalkedBounds(const HostileDisk& hostile, bool showContainers, Bounds* out)
{
    CountingDisk disk;
    hostile.build(disk);
    WalkRun run = WalkDisk(disk, showContainers);
    out->clear();
    for (const PartitionInfo& r : run.records)
        out->emplace_back(ByValue(r.lbaStart), ByValue(r.lbaEnd));
    return run.ok;
}

Bounds ListedBounds(const std::string& text)
{
    Bounds out;
    for (const std::string& line : Lines(text)) {
        std::uint64_t start, end;
        // Matching starts at the line's first character and both numbers must convert; other lines
        // are skipped, and text after the second number is ignored.
        if (std::sscanf(line.c_str(), "LBA_START: %" SCNu64 " / LBA_END: %" SCNu64, &start, &end) == 2)
            out.emplace_back(start, end);
    }
    return out;
}
