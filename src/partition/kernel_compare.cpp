/*
 * Turns a GPT or an MBR walk into one common list of numbered partitions in 512-byte units, and
 * compares such a list with what the kernel reports. The two converters do the scaling and leave
 * out what the kernel would not take from an MBR; CompareWithKernel then pairs both sides by
 * number only. The helpers at the top scale the numbers back to the disk's own sectors for the
 * messages, so the comparison itself never depends on the sector size.
 */
#include "partition/kernel_compare.h"

#include <algorithm>
#include <cinttypes>
#include <map>

#include "base/format_text.h"

namespace {

constexpr const char* kAdvice = "the kernel still uses the old table: run partprobe, or reboot";

// A range the kernel counts in 512-byte units, told in the disk's own
// sectors; where it does not fall on them, in 512-byte units that say so.
std::string Range(std::uint64_t start, std::uint64_t size, std::uint32_t sectorBytes)
{
    // On 4096-byte sectors the factor is 8: start 2048 and size 8192 read as "sectors 256..1279",
    // while start 2049 is no multiple of 8 and reads as "512-byte units 2049..10240".
    const std::uint64_t factor = sectorBytes > 512 ? sectorBytes / 512 : 1;
    const char* unit = "sectors";
    if (start % factor == 0 && size % factor == 0)
        start /= factor, size /= factor;
    else
        unit = "512-byte units";
    // An empty range has no last sector; start + size - 1 would name the one before its start.
    if (size == 0)
        return FormatText("%s from %" PRIu64 ", none", unit, start);
    return FormatText("%s %" PRIu64 "..%" PRIu64, unit, start, start + size - 1);
}

std::string From(std::uint64_t start, std::uint32_t sectorBytes)
{
    // Used for extended partitions, where only the start is compared, so that the message shows no
    // size that was not judged.
    const std::uint64_t factor = sectorBytes > 512 ? sectorBytes / 512 : 1;
    if (start % factor == 0)
        return FormatText("from sector %" PRIu64, start / factor);
    return FormatText("from 512-byte unit %" PRIu64, start);
}

// Units of `sectorBytes` as 512-byte units (a sector size is a multiple of
// 512); a count that would not fit stays as large as 64 bits hold.
std::uint64_t In512(std::uint64_t sectors, std::uint32_t sectorBytes)
{
    // Must not be zero, as the next line divides by it. Dividing the maximum, rather than
    // multiplying first, finds the overflow before it happens.
    const std::uint64_t factor = sectorBytes / 512;
    return sectors > UINT64_MAX / factor ? UINT64_MAX : sectors * factor;
}

}  // namespace

std::vector<TablePartition> GptTablePartitions(const GptTable& gpt, bool shown)
{
    std::vector<TablePartition> out;
    for (std::size_t i = 0; i < gpt.partitions.size(); ++i) {
        const GptPartition& p = gpt.partitions[i];
        // Both ends are inclusive: 2048 to 4095 is 2048 sectors. An entry whose end lies before
        // its start gets size 0 instead of a wrapped count, and stays in the list, unlike an empty
        // MBR entry.
        const std::uint64_t count = p.lastLba >= p.firstLba ? p.lastLba - p.firstLba + 1 : 0;
        out.push_back({.number = p.index,
                       .start = In512(p.firstLba, gpt.sectorSize),
                       .size = In512(count, gpt.sectorSize),
                       .shown = shown ? std::optional<std::size_t>(i) : std::nullopt});
    }
    return out;
}

std::vector<TablePartition> MbrTablePartitions(const std::vector<MbrExtent>& extents, std::uint32_t sectorBytes,
                                               bool shown)
{
    std::vector<TablePartition> out;
    for (const MbrExtent& e : extents) {
        // The kernel takes no entry of no size, and an 0xEE entry hands the
        // disk to the GPT.
        if (e.end <= e.start || e.type == kTypeEfiGpt)
            continue;
        // The end is exclusive here, so the size needs no + 1. The record, not the position in
        // this list, is the index to show, since skipped entries shift positions.
        out.push_back({.number = e.number,
                       .start = In512(e.start, sectorBytes),
                       .size = In512(e.end - e.start, sectorBytes),
                       .container = e.kind == MbrExtent::Kind::Container,
                       .shown = shown ? e.record : std::nullopt});
    }
    return out;
}

std::vector<Finding> CompareWithKernel(const std::vector<TablePartition>& table,
                                       const std::vector<KernelPartition>& kernel, std::uint32_t sectorBytes)
{
    // Both sides by number; a number given twice keeps its first partition.
    std::map<std::uint32_t, const TablePartition*> onDisk;
    // Both maps point into the caller's vectors, which must stay unchanged meanwhile. Their sorted
    // keys put the findings in number order.
    std::map<std::uint32_t, const KernelPartition*> used;
    for (const TablePartition& p : table)
        onDisk.emplace(p.number, &p);
    for (const KernelPartition& k : kernel)
        used.emplace(k.number, &k);

    std::vector<Finding> out;
    // First pass, over the table: a number is missing from the kernel, differs, or agrees and
    // gives nothing. With 1 and 2 on the disk and 1 and 3 in the kernel, 2 is missing here and 3
    // is left for the second pass.
    for (const auto& [number, p] : onDisk) {
        auto k = used.find(number);
        if (k == used.end()) {
            out.push_back(MakeFinding(FindingCode::KernelMissing, p->shown,
                                      FormatText("partition %" PRIu32 " (%s) is in the table on the disk, but the "
                                                 "kernel does not use it; %s",
                                                 number, Range(p->start, p->size, sectorBytes).c_str(), kAdvice)));
            continue;
        }
        const KernelPartition& kp = *k->second;
        // A container's size is passed over, because the kernel's stub would differ from the
        // table's size nearly every time.
        const bool differs = p->container ? kp.start != p->start : kp.start != p->start || kp.size != p->size;
        if (differs)
            out.push_back(MakeFinding(
                FindingCode::KernelDiffers, p->shown,
                FormatText("partition %" PRIu32 " is %s in the table on the disk, but %s to the kernel; %s", number,
                           p->container ? From(p->start, sectorBytes).c_str()
                                        : Range(p->start, p->size, sectorBytes).c_str(),
                           p->container ? From(kp.start, sectorBytes).c_str()
                                        : Range(kp.start, kp.size, sectorBytes).c_str(),
                           kAdvice)));
    }
    // Second pass, for numbers only the kernel has; these findings follow all those of the first
    // pass. They carry no shown index, as no partition of the table belongs to them.
    for (const auto& [number, kp] : used) {
        if (!onDisk.contains(number))
            out.push_back(MakeFinding(FindingCode::KernelExtra, std::nullopt,
                                      FormatText("the kernel uses partition %" PRIu32 " (%s), which the table on "
                                                 "the disk does not have; %s",
                                                 number, Range(kp->start, kp->size, sectorBytes).c_str(), kAdvice)));
    }
    return out;
}
