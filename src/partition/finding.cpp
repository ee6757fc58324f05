/*
 * Holds the fixed facts of each finding code, builds and sorts findings, and turns a repair
 * command into text for a shell. One constexpr table, indexed by the code's value, answers the
 * name, severity and table lookups, and the build stops if its rows leave the enum's order. A
 * reader makes a finding through the two Make functions, which take the severity from that table,
 * and may add a fix to it afterwards. FixCommandLine later puts the drive's path into such a fix
 * and quotes each argument.
 */
#include "partition/finding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

// The code is repeated in its own row only so that the compile-time check can compare it with the
// row's position.
struct CodeRow {
    FindingCode code;
    const char* name;
    FindingSeverity severity;
    FindingTable table;
};

using enum FindingCode;
constexpr FindingSeverity kError = FindingSeverity::Error;
constexpr FindingSeverity kWarning = FindingSeverity::Warning;
constexpr FindingSeverity kNote = FindingSeverity::Note;
constexpr FindingTable kMbr = FindingTable::Mbr;
constexpr FindingTable kGpt = FindingTable::Gpt;
constexpr FindingTable kEither = FindingTable::Either;
constexpr FindingTable kPmbr = FindingTable::ProtectiveMbr;
constexpr FindingTable kDrive = FindingTable::Drive;

// One row per code, in the enum's order (checked below).
constexpr std::array kCodes = {
    CodeRow{Overlap, "overlap", kError, kEither},
    CodeRow{PastEnd, "past-end", kError, kEither},
    CodeRow{LogicalOutsideExtended, "logical-outside-extended", kError, kMbr},
    CodeRow{EbrLinkOutside, "ebr-link-outside", kWarning, kMbr},
    CodeRow{EbrLoop, "ebr-loop", kError, kMbr},
    CodeRow{EbrCap, "ebr-cap", kError, kMbr},
    CodeRow{EbrUnreadable, "ebr-unreadable", kError, kMbr},
    CodeRow{EbrNoSignature, "ebr-no-signature", kWarning, kMbr},
    CodeRow{EbrSelf, "ebr-self", kError, kMbr},
    CodeRow{EbrEmptyUnsigned, "ebr-empty-unsigned", kWarning, kMbr},
    CodeRow{ExtendedCount, "extended-count", kWarning, kMbr},
    CodeRow{ActiveCount, "active-count", kNote, kMbr},
    CodeRow{BadBootIndicator, "bad-boot-indicator", kError, kMbr},
    CodeRow{Misaligned, "misaligned", kWarning, kEither},
    CodeRow{NotMibAligned, "not-mib-aligned", kNote, kEither},
    CodeRow{HybridMbr, "hybrid-mbr", kWarning, kPmbr},
    CodeRow{HybridMismatch, "hybrid-mismatch", kError, kGpt},
    CodeRow{IsoHybrid, "iso-hybrid", kNote, kMbr},
    CodeRow{MbrAndGpt, "mbr-and-gpt", kNote, kGpt},
    CodeRow{PmbrNotLba1, "pmbr-not-lba1", kError, kPmbr},
    CodeRow{PmbrSize, "pmbr-size", kNote, kPmbr},
    CodeRow{PmbrOverlap, "pmbr-overlap", kWarning, kPmbr},
    CodeRow{GptPrimaryInvalid, "gpt-primary-invalid", kError, kGpt},
    CodeRow{GptBackupInvalid, "gpt-backup-invalid", kWarning, kGpt},
    CodeRow{GptBackupMisplaced, "gpt-backup-misplaced", kWarning, kGpt},
    CodeRow{DiskShrunk, "disk-shrunk", kWarning, kGpt},
    CodeRow{GptHeadersDiffer, "gpt-headers-differ", kWarning, kGpt},
    CodeRow{GptInvalid, "gpt-invalid", kError, kGpt},
    CodeRow{GptUnreadable, "gpt-unreadable", kError, kGpt},
    CodeRow{NoTable, "no-table", kNote, kDrive},
    CodeRow{WholeDiskFilesystem, "whole-disk-filesystem", kNote, kDrive},
    CodeRow{GptEntrySize, "gpt-entry-size", kNote, kGpt},
    CodeRow{GptRevision, "gpt-revision", kNote, kGpt},
    CodeRow{GptReversed, "gpt-reversed", kError, kGpt},
    CodeRow{GptOutsideUsable, "gpt-outside-usable", kError, kGpt},
    CodeRow{DuplicateGuid, "duplicate-guid", kError, kGpt},
    CodeRow{DuplicateDiskId, "duplicate-disk-id", kWarning, kDrive},
    CodeRow{TypeContentsMismatch, "type-contents-mismatch", kWarning, kDrive},
    CodeRow{SectorSizeMismatch, "sector-size-mismatch", kError, kDrive},
    CodeRow{SectorSizeUnreadable, "sector-size-unreadable", kWarning, kDrive},
    CodeRow{KernelDiffers, "kernel-differs", kWarning, kDrive},
    CodeRow{KernelMissing, "kernel-missing", kWarning, kDrive},
    CodeRow{KernelExtra, "kernel-extra", kWarning, kDrive},
    CodeRow{KernelNoScan, "kernel-no-scan", kNote, kDrive},
    CodeRow{KernelLabelPartitions, "kernel-label-partitions", kNote, kDrive},
    CodeRow{KernelPartitionLimit, "kernel-partition-limit", kWarning, kDrive},
    CodeRow{KernelEbrRules, "kernel-ebr-rules", kWarning, kDrive},
};

constexpr bool RowsFollowTheEnum()
{
    // A missing or swapped row shows as a value that differs from its index: without the PastEnd
    // row, LogicalOutsideExtended (2) would sit at index 1.
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (static_cast<std::size_t>(kCodes[i].code) != i)
            return false;
    return true;
}
static_assert(RowsFollowTheEnum(), "one row per code, in the enum's order");
// The order check sees only rows that exist, so this one catches rows missing at the end. It must
// name the enum's last code: when one is added behind KernelEbrRules, change the name here too.
static_assert(static_cast<std::size_t>(KernelEbrRules) + 1 == kCodes.size(), "every code has its row");

// The value is used directly as the index, so code must be one of the enumerators.
const CodeRow& RowOf(FindingCode code)
{
    return kCodes[static_cast<std::size_t>(code)];
}

}  // namespace

const char* FindingCodeName(FindingCode code)
{
    // Points to a string literal: it stays valid for the whole run and is not to be freed.
    return RowOf(code).name;
}

const char* FindingSeverityName(FindingSeverity severity)
{
    // In the enum's order.
    static constexpr const char* kNames[] = {"error", "warning", "note"};
    // No assertion ties this list to FindingSeverity, so a change to one has to be made in both.
    return kNames[static_cast<std::size_t>(severity)];
}

FindingSeverity SeverityOf(FindingCode code)
{
    return RowOf(code).severity;
}

FindingTable TableOf(FindingCode code)
{
    return RowOf(code).table;
}

Finding MakeFinding(FindingCode code, std::optional<std::size_t> partition, std::string text)
{
    // otherPartition, the sectors and fix keep their empty defaults; a caller that has them sets
    // them on the returned value.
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
    // One past the last sector: a partition at LBA 67584..131050 is passed as 67584 and 131051.
    f.lbaEnd = lbaEnd;
    return f;
}

void SortFindings(std::vector<Finding>* findings)
{
    // A finding of the disk as a whole (no partition) comes before those of
    // its partitions; std::optional orders an empty one first.
    std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
        // Compares the enumerators' values, so moving a code within the enum also moves it in
        // listings.
        if (a.code != b.code)
            return a.code < b.code;
        // Findings equal in both keys, such as two overlaps with the same first partition, keep
        // the order they were found in because the sort is stable.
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
    // An empty argument left bare would vanish from the command line; quoted, it stays an
    // argument.
    if (arg.empty())
        return false;
    // Taken as unsigned char because std::isalnum is undefined for negative values, which bytes
    // from 0x80 up are where char is signed.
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
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed, and
        // count as a control character.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (!control) {
        // Inside single quotes nothing is special but the quote itself.
        std::string out = "'";
        // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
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
        // The quote and the backslash are coded as well, since inside $'...' one ends the string
        // and the other starts an escape.
        if (c < 0x20 || c >= 0x7F || c == '\'' || c == '\\') {
            out += "\\x";
            // Two digits each time, so that a hex digit following in the path is not drawn into
            // the code: a tab before "a" gives \x09a, where \x9a would be another byte.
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
        // Even an empty first argument has left its quotes in line, so the test is false only
        // before the first argument.
        if (!line.empty())
            line += ' ';
        // The path replaces the placeholder before quoting, and only where that is the whole
        // argument: sgdisk, -e and the placeholder with /dev/my disk give sgdisk -e '/dev/my disk'
        // in a POSIX shell.
        line += ShellQuoted(arg == kFixDevicePath ? devicePath : arg);
    }
    return line;
}
