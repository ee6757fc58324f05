/*
 * Compares what a partition's type promises with what was found inside it, and reports
 * contradictions as findings. An MBR type byte or a GPT type code is first reduced to a promise,
 * so both kinds of table share one judgement of the contents. Partitions and their contents are
 * matched by index alone, so the two lists must keep the same order.
 */
#include "drive/type_contents_checks.h"

#include <cinttypes>
#include <cstring>
#include <string_view>

#include "base/format_text.h"
#include "partition/gpt_types.h"

namespace {

// What a partition type promises of its contents.
enum class Promise { Nothing, WindowsVolume, EfiSystem, Swap };

// Types left to the default, such as 0x83 or the hidden 0x17, promise nothing, so no contents can
// contradict them.
Promise MbrPromise(std::uint8_t type)
{
    switch (type) {
    case 0x01:  // FAT12
    case 0x04:  // FAT16 below 32 MiB
    case 0x06:  // FAT16
    case 0x07:  // NTFS, exFAT
    case 0x0B:  // FAT32
    case 0x0C:  // FAT32, LBA
    case 0x0E:  // FAT16, LBA
        return Promise::WindowsVolume;
    case 0xEF:
        return Promise::EfiSystem;
    case 0x82:
        return Promise::Swap;
    default:
        return Promise::Nothing;
    }
}

Promise GptPromise(const GuidBytes& type)
{
    const char* code = GptTypeCode(type);
    if (std::strcmp(code, "0700") == 0)  // Microsoft basic data
        return Promise::WindowsVolume;
    if (std::strcmp(code, "EF00") == 0)
        return Promise::EfiSystem;
    if (std::strcmp(code, "8200") == 0)  // Linux swap
        return Promise::Swap;
    return Promise::Nothing;
}

// The file systems Linux makes and Windows reads none of.
bool IsLinuxFileSystem(const std::string& type)
{
    // Names must match exactly; a file system not listed here raises no finding in a Windows
    // volume.
    static constexpr std::string_view kLinux[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs",
                                                  "jfs",  "reiserfs", "nilfs2", "bcachefs"};
    for (std::string_view name : kLinux)
        if (type == name)
            return true;
    return false;
}

// Why the contents contradict the promise, or "" where they do not.
std::string Contradiction(Promise promise, const PartitionContents& found)
{
    if (found.result != ContentsResult::Found)
        return std::string();
    switch (promise) {
    case Promise::WindowsVolume:
        if (IsLinuxFileSystem(found.type))
            return "holds " + found.type + ", which Windows cannot read: it offers to format the partition";
        break;
    case Promise::EfiSystem:
        // Stricter than the Windows case: whatever was found must be vfat, so NTFS or a swap area
        // is reported too.
        if (found.type != "vfat")
            return "holds " + found.type + ", not FAT: firmware reads EFI system partitions as FAT only";
        break;
    case Promise::Swap:
        // Goes by usage rather than type, so no list of file systems is needed; contents of
        // another usage pass.
        if (found.usage == "filesystem")
            return "holds a file system (" + found.type + "), no swap area";
        break;
    case Promise::Nothing:
        break;
    }
    return std::string();
}

}  // namespace

std::vector<Finding> TypeContentsFindings(const std::vector<PartitionInfo>& records, const DriveTables& tables)
{
    std::vector<Finding> found;
    if (tables.table == DriveTable::Gpt) {
        const std::vector<GptPartition>& parts = tables.gpt.partitions;
        // Stops at the shorter list, so a drive read without contents gives no findings.
        for (std::size_t i = 0; i < parts.size() && i < tables.contents.size(); ++i) {
            const GptPartition& p = parts[i];
            if (!tables.contents[i])
                continue;
            const std::string why = Contradiction(GptPromise(p.typeGuid), *tables.contents[i]);
            // The range end is exclusive: LBA 2048..4095 ends at 4096. An entry whose last LBA
            // lies before its first gets an empty range at its start.
            const std::uint64_t end = p.lastLba >= p.firstLba ? p.lastLba + 1 : p.firstLba;
            if (!why.empty())
                found.push_back(MakePartitionFinding(
                    FindingCode::TypeContentsMismatch, i, p.firstLba, end,
                    FormatText("partition %" PRIu32 " (LBA %" PRIu64 "..%" PRIu64 ") is of type %s but %s", p.index,
                               p.firstLba, p.lastLba, GptTypeName(p.typeGuid), why.c_str())));
        }
        return found;
    }
    for (const MbrExtent& e : tables.walk.extents) {
        // An extent may have no record. The index is checked against both lists before use, as it
        // picks the record and its contents alike.
        if (!e.record || *e.record >= records.size() || *e.record >= tables.contents.size() ||
            !tables.contents[*e.record])
            continue;
        const PartitionInfo& rec = records[*e.record];
        const std::string why = Contradiction(MbrPromise(rec.type), *tables.contents[*e.record]);
        // The finding takes the exclusive end while the text names the last sector, so an end of
        // 4096 prints as 4095; an end of 0 prints as 0, since subtracting one would wrap round.
        if (!why.empty())
            found.push_back(MakePartitionFinding(
                FindingCode::TypeContentsMismatch, *e.record, e.start, e.end,
                FormatText("partition %" PRIu32 " (LBA %" PRIu64 "..%" PRIu64 ") is of type 0x%02X (%s) but %s",
                           e.number, e.start, e.end == 0 ? 0 : e.end - 1, rec.type, rec.typeName, why.c_str())));
    }
    return found;
}
