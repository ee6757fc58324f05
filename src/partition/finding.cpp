#include "partition/finding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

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
    CodeRow{KernelNoScan, "kernel-no-scan", kNote},
    CodeRow{KernelLabelPartitions, "kernel-label-partitions", kNote},
    CodeRow{KernelPartitionLimit, "kernel-partition-limit", kWarning},
    CodeRow{KernelEbrRules, "kernel-ebr-rules", kWarning},
};

constexpr bool RowsFollowTheEnum()
{
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (static_cast<std::size_t>(kCodes[i].code) != i)
            return false;
    return true;
}
static_assert(RowsFollowTheEnum(), "one row per code, in the enum's order");
static_assert(static_cast<std::size_t>(KernelEbrRules) + 1 == kCodes.size(), "every code has its row");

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

namespace {

// Characters a POSIX shell (on Windows, the command prompt, where a path
// is made of backslashes) takes literally in a word.
bool PlainInShell(const std::string& arg)
{
#ifdef _WIN32
    constexpr const char* kPlain = "_./:=@%+,-\\";
#else
    constexpr const char* kPlain = "_./:=@%+,-";
#endif
    if (arg.empty())
        return false;
    for (unsigned char c : arg)
        if (!(std::isalnum(c) || std::strchr(kPlain, c) != nullptr))
            return false;
    return true;
}

std::string ShellQuoted(const std::string& arg)
{
    if (PlainInShell(arg))
        return arg;
#ifdef _WIN32
    // A Windows path holds no double quote: inside a pair of them the
    // command prompt and PowerShell take it whole.
    return "\"" + arg + "\"";
#else
    const bool control = std::any_of(arg.begin(), arg.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (!control) {
        // Inside single quotes nothing is special but the quote itself.
        std::string out = "'";
        for (char c : arg)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    // A control character would be taken raw by a terminal: $'...' names
    // every byte that is not a printable character by its code.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "$'";
    for (char ch : arg) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '\'' || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "'";
#endif
}

}  // namespace

std::string FixCommandLine(const std::vector<std::string>& fix, const std::string& devicePath)
{
    std::string line;
    for (const std::string& arg : fix) {
        if (!line.empty())
            line += ' ';
        line += ShellQuoted(arg == kFixDevicePath ? devicePath : arg);
    }
    return line;
}
