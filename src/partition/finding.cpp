#include "partition/finding.h"

#include <algorithm>
#include <array>

namespace {

struct CodeRow {
    FindingCode code;
    const char* name;
    FindingSeverity severity;
};

using enum FindingCode;
constexpr FindingSeverity kError = FindingSeverity::Error;
constexpr FindingSeverity kWarning = FindingSeverity::Warning;
constexpr FindingSeverity kNote = FindingSeverity::Note;

// One row per code, in the enum's order (checked below).
constexpr std::array kCodes = {
    CodeRow{Overlap, "overlap", kError},
    CodeRow{PastEnd, "past-end", kError},
    CodeRow{LogicalOutsideExtended, "logical-outside-extended", kError},
    CodeRow{EbrLinkOutside, "ebr-link-outside", kWarning},
    CodeRow{EbrLoop, "ebr-loop", kError},
    CodeRow{EbrCap, "ebr-cap", kError},
    CodeRow{EbrUnreadable, "ebr-unreadable", kError},
    CodeRow{EbrNoSignature, "ebr-no-signature", kWarning},
    CodeRow{EbrSelf, "ebr-self", kError},
    CodeRow{EbrEmptyUnsigned, "ebr-empty-unsigned", kWarning},
    CodeRow{ExtendedCount, "extended-count", kWarning},
    CodeRow{ActiveCount, "active-count", kNote},
    CodeRow{BadBootIndicator, "bad-boot-indicator", kError},
    CodeRow{Misaligned, "misaligned", kWarning},
    CodeRow{NotMibAligned, "not-mib-aligned", kNote},
    CodeRow{HybridMbr, "hybrid-mbr", kWarning},
    CodeRow{HybridMismatch, "hybrid-mismatch", kError},
    CodeRow{IsoHybrid, "iso-hybrid", kNote},
    CodeRow{MbrAndGpt, "mbr-and-gpt", kNote},
    CodeRow{PmbrNotLba1, "pmbr-not-lba1", kError},
    CodeRow{PmbrSize, "pmbr-size", kNote},
    CodeRow{PmbrOverlap, "pmbr-overlap", kWarning},
    CodeRow{GptPrimaryInvalid, "gpt-primary-invalid", kError},
    CodeRow{GptBackupInvalid, "gpt-backup-invalid", kWarning},
    CodeRow{GptBackupMisplaced, "gpt-backup-misplaced", kWarning},
    CodeRow{DiskShrunk, "disk-shrunk", kWarning},
    CodeRow{GptHeadersDiffer, "gpt-headers-differ", kWarning},
    CodeRow{GptInvalid, "gpt-invalid", kError},
    CodeRow{GptUnreadable, "gpt-unreadable", kError},
    CodeRow{NoTable, "no-table", kNote},
    CodeRow{WholeDiskFilesystem, "whole-disk-filesystem", kNote},
    CodeRow{GptEntrySize, "gpt-entry-size", kNote},
    CodeRow{GptRevision, "gpt-revision", kNote},
    CodeRow{GptReversed, "gpt-reversed", kError},
    CodeRow{GptOutsideUsable, "gpt-outside-usable", kError},
    CodeRow{DuplicateGuid, "duplicate-guid", kError},
    CodeRow{SectorSizeMismatch, "sector-size-mismatch", kError},
    CodeRow{SectorSizeUnreadable, "sector-size-unreadable", kWarning},
    CodeRow{KernelDiffers, "kernel-differs", kWarning},
    CodeRow{KernelMissing, "kernel-missing", kWarning},
    CodeRow{KernelExtra, "kernel-extra", kWarning},
};

constexpr bool RowsFollowTheEnum()
{
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (static_cast<std::size_t>(kCodes[i].code) != i)
            return false;
    return true;
}
static_assert(RowsFollowTheEnum(), "one row per code, in the enum's order");
static_assert(static_cast<std::size_t>(KernelExtra) + 1 == kCodes.size(), "every code has its row");

const CodeRow& RowOf(FindingCode code)
{
    return kCodes[static_cast<std::size_t>(code)];
}

}  // namespace

const char* FindingCodeName(FindingCode code)
{
    return RowOf(code).name;
}

const char* FindingSeverityName(FindingSeverity severity)
{
    // In the enum's order.
    static constexpr const char* kNames[] = {"error", "warning", "note"};
    return kNames[static_cast<std::size_t>(severity)];
}

FindingSeverity SeverityOf(FindingCode code)
{
    return RowOf(code).severity;
}

Finding MakeFinding(FindingCode code, std::optional<std::size_t> partition, std::string text)
{
    Finding finding;
    finding.code = code;
    finding.severity = SeverityOf(code);
    finding.partition = partition;
    finding.text = std::move(text);
    return finding;
}

Finding MakePartitionFinding(FindingCode code, std::optional<std::size_t> partition, std::uint64_t lbaStart,
                             std::uint64_t lbaEnd, std::string text)
{
    Finding f = MakeFinding(code, partition, std::move(text));
    f.lbaStart = lbaStart;
    f.lbaEnd = lbaEnd;
    return f;
}

void SortFindings(std::vector<Finding>* findings)
{
    // A finding of the disk as a whole (no partition) comes before those of
    // its partitions; std::optional orders an empty one first.
    std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
        if (a.code != b.code)
            return a.code < b.code;
        return a.partition < b.partition;
    });
}
