#include "partition/kernel_compare.h"

#include <algorithm>
#include <cinttypes>
#include <map>

#include "base/format_text.h"

namespace {

constexpr const char* kAdvice = "the kernel still uses the old table: run partprobe, or reboot";

// A range of 512-byte units in the disk's own sectors where it is made of
// whole ones, else in 512-byte units, saying so.
std::string Range(std::uint64_t start, std::uint64_t size, std::uint32_t sectorBytes)
{
    const std::uint64_t factor = sectorBytes / 512;
    const char* what = "sectors";
    if (factor > 1 && start % factor == 0 && size % factor == 0) {
        start /= factor;
        size /= factor;
    } else if (factor > 1) {
        what = "512-byte units";
    }
    if (size == 0)
        return FormatText("%s from %" PRIu64 ", none", what, start);
    return FormatText("%s %" PRIu64 "..%" PRIu64, what, start, start + size - 1);
}

// Where an extended partition starts, as Range counts.
std::string From(std::uint64_t start, std::uint32_t sectorBytes)
{
    const std::uint64_t factor = sectorBytes / 512;
    if (factor > 1 && start % factor == 0)
        return FormatText("from sector %" PRIu64, start / factor);
    if (factor > 1)
        return FormatText("from 512-byte unit %" PRIu64, start);
    return FormatText("from sector %" PRIu64, start);
}

// Units of `sectorBytes` as 512-byte units (a sector size is a multiple of
// 512); a count that would not fit stays as large as 64 bits hold.
std::uint64_t In512(std::uint64_t sectors, std::uint32_t sectorBytes)
{
    const std::uint64_t factor = sectorBytes / 512;
    return sectors > UINT64_MAX / factor ? UINT64_MAX : sectors * factor;
}

}  // namespace

std::vector<TablePartition> GptTablePartitions(const GptTable& gpt, bool shown)
{
    std::vector<TablePartition> out;
    for (std::size_t i = 0; i < gpt.partitions.size(); ++i) {
        const GptPartition& p = gpt.partitions[i];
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
        out.push_back({.number = e.number,
                       .start = In512(e.start, sectorBytes),
                       .size = In512(e.end - e.start, sectorBytes),
                       .container = e.kind == MbrExtent::Kind::Container,
                       .shown = shown ? e.record : std::nullopt});
    }
    return out;
}

bool HoldsSubpartitionLabel(std::uint8_t type)
{
    // FreeBSD, OpenBSD, NetBSD; Solaris x86 (old and new); UnixWare; Minix.
    switch (type) {
    case 0xA5:
    case 0xA6:
    case 0xA9:
    case 0x82:
    case 0xBF:
    case 0x63:
    case 0x81:
        return true;
    default:
        return false;
    }
}

namespace {

// The words that say what the kernel does and what helps, for a partition
// that something holds or for one that nothing does.
std::string Advice(const std::string& inUse, std::uint32_t number)
{
    if (inUse.empty())
        return kAdvice;
    return FormatText("partition %" PRIu32 " is in use (%s), and the kernel cannot update it while it is: stop "
                      "using it, then run partprobe, or reboot",
                      number, inUse.c_str());
}

// partx -u adds, resizes and removes partitions to match the table on the
// disk, each through its own request, whether or not the device scans its
// tables itself; one that is in use stays as it is.
void FixWithPartx(Finding* f)
{
    f->fix = {"partx", "-u", kFixDevicePath};
}

// A loop device attached without partition scanning still takes
// partitions set by hand: partx -a reads the table itself and adds each
// one, on any kernel, where losetup -P works only where the kernel has a
// reader of the table's kind built in (many a small kernel has none). A
// device that asks for no partitions at all takes none that way either.
std::vector<std::string> AddByHand(const KernelRules& rules)
{
    if (rules.loopBackingFile.empty() || rules.partitionLimit <= 1)
        return {};
    return {"partx", "-a", kFixDevicePath};
}

// "2..5" or "7".
std::string Numbers(std::uint32_t first, std::uint32_t last)
{
    return first == last ? std::to_string(first) : FormatText("%" PRIu32 "..%" PRIu32, first, last);
}

}  // namespace

std::vector<Finding> CompareWithKernel(const std::vector<TablePartition>& table,
                                       const std::vector<KernelPartition>& kernel, const KernelRules& rules,
                                       const KernelTableFacts& facts)
{
    const std::uint32_t unit = facts.sectorBytes;
    std::vector<Finding> out;
    // No table read and none registered by hand: the kernel has nothing of
    // the disk, whatever its table says, and no re-read changes that.
    if (!rules.scansTables && kernel.empty()) {
        if (!table.empty()) {
            Finding f = MakeFinding(FindingCode::KernelNoScan, std::nullopt,
                                    "the kernel does not read partition tables on this device: attach it with "
                                    "losetup -P");
            f.fix = AddByHand(rules);
            out.push_back(std::move(f));
        }
        return out;
    }

    // Both sides by number; a number given twice keeps its first partition.
    // The kernel numbers no partition at or past its limit.
    std::map<std::uint32_t, const TablePartition*> onDisk;
    std::map<std::uint32_t, const KernelPartition*> used;
    std::uint32_t pastLimitFirst = 0, pastLimitLast = 0, pastLimitCount = 0;
    for (const TablePartition& p : table) {
        if (p.number >= rules.partitionLimit) {
            if (pastLimitCount++ == 0)
                pastLimitFirst = p.number;
            pastLimitFirst = std::min(pastLimitFirst, p.number);
            pastLimitLast = std::max(pastLimitLast, p.number);
            continue;
        }
        // One that starts past the disk's end is never added: past-end
        // says what is wrong with it.
        if (p.start >= facts.diskUnits)
            continue;
        onDisk.emplace(p.number, &p);
    }
    for (const KernelPartition& k : kernel)
        used.emplace(k.number, &k);

    for (const auto& [number, p] : onDisk) {
        auto k = used.find(number);
        if (k == used.end()) {
            Finding f = MakeFinding(FindingCode::KernelMissing, p->shown,
                                    FormatText("partition %" PRIu32 " (%s) is in the table on the disk, but the "
                                               "kernel does not use it; %s",
                                               number, Range(p->start, p->size, unit).c_str(), kAdvice));
            FixWithPartx(&f);
            out.push_back(std::move(f));
            continue;
        }
        const KernelPartition& kp = *k->second;
        // One that ends past the disk's end the kernel cuts at the end.
        const std::uint64_t size = p->start + p->size > facts.diskUnits ? facts.diskUnits - p->start : p->size;
        const bool differs = p->container ? kp.start != p->start : kp.start != p->start || kp.size != size;
        if (differs) {
            Finding f = MakeFinding(
                FindingCode::KernelDiffers, p->shown,
                FormatText("partition %" PRIu32 " is %s in the table on the disk, but %s to the kernel; %s", number,
                           p->container ? From(p->start, unit).c_str() : Range(p->start, p->size, unit).c_str(),
                           p->container ? From(kp.start, unit).c_str() : Range(kp.start, kp.size, unit).c_str(),
                           Advice(kp.inUse, number).c_str()));
            if (kp.inUse.empty())
                FixWithPartx(&f);
            out.push_back(std::move(f));
        }
    }

    // The partitions the kernel adds from labels inside slices follow the
    // table's own, numbered after its last logical partition.
    std::uint32_t lastOfTable = 4;
    for (const TablePartition& p : table)
        lastOfTable = std::max(lastOfTable, p.number);
    std::map<std::uint32_t, std::vector<std::uint32_t>> added;  // slice number: kernel numbers
    for (const auto& [number, kp] : used) {
        if (onDisk.contains(number))
            continue;
        const TablePartition* slice = nullptr;
        if (number > lastOfTable)
            for (const TablePartition& s : facts.labelSlices)
                if (kp->start >= s.start && kp->start + kp->size <= s.start + s.size && kp->size > 0)
                    slice = &s;
        if (slice != nullptr) {
            added[slice->number].push_back(number);
            continue;
        }
        Finding f = MakeFinding(FindingCode::KernelExtra, std::nullopt,
                                FormatText("the kernel uses partition %" PRIu32 " (%s), which the table on "
                                           "the disk does not have; %s",
                                           number, Range(kp->start, kp->size, unit).c_str(),
                                           Advice(kp->inUse, number).c_str()));
        if (kp->inUse.empty())
            FixWithPartx(&f);
        out.push_back(std::move(f));
    }
    for (const auto& [slice, numbers] : added) {
        const bool one = numbers.size() == 1;
        out.push_back(MakeFinding(
            FindingCode::KernelLabelPartitions, std::nullopt,
            FormatText("the kernel adds partition%s %s from the label inside partition %" PRIu32
                       ", after the table's own",
                       one ? "" : "s", Numbers(numbers.front(), numbers.back()).c_str(), slice)));
    }
    if (pastLimitCount > 0)
        out.push_back(MakeFinding(
            FindingCode::KernelPartitionLimit, std::nullopt,
            FormatText("the kernel numbers partitions up to %" PRIu32 " on this device and does not use the "
                       "table's %" PRIu32 " partition%s from %s",
                       rules.partitionLimit - 1, pastLimitCount, pastLimitCount == 1 ? "" : "s",
                       Numbers(pastLimitFirst, pastLimitLast).c_str())));
    return out;
}
