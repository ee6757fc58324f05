/*
 * Builds the lines shown for a partition's probed contents, for a disk probed whole, and for a gap
 * of unallocated space. The result line comes first and the UUID and mount lines follow it; the
 * whole-disk form takes that same list and rewrites only its first line. Names read from the disk
 * go through DisplayedName before they join the text. Both gap texts take their size from one
 * helper, so they agree on the megabytes.
 */
#include "drive/contents_texts.h"

#include <cinttypes>

#include "base/format_text.h"
#include "disk/read_error.h"
#include "drive/drive_texts.h"

namespace {

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += ", ";
        text += DisplayedName(item);
    }
    return text;
}

// Each return starts with "Contents:", which WholeDiskLines relies on when it swaps that word for
// its own.
std::string ContentsLine(const PartitionContents& c)
{
    switch (c.result) {
    case ContentsResult::Unknown:
        return "Contents: unknown";
    case ContentsResult::None:
        // No file system was found, but a partition table inside the partition is still worth
        // naming.
        if (!c.partitionTable.empty())
            return "Contents: holds a " + DisplayedName(c.partitionTable) + " partition table";
        return "Contents: none found";
    case ContentsResult::Ambiguous:
        return "Contents: ambiguous (" + Joined(c.candidates) + ")";
    case ContentsResult::Error:
        return "Contents: could not be read (" + ReadErrorText(c.error) + ")";
    // The one result that needs several optional parts leaves the switch and is put together
    // below.
    case ContentsResult::Found:
        break;
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a
    // literal added to a temporary string.
    std::string line = "Contents: ";
    line += DisplayedName(c.type);
    if (!c.version.empty()) {
        line += ' ';
        line += DisplayedName(c.version);
    }
    if (!c.label.empty()) {
        line += " / Label: ";
        line += DisplayedName(c.label);
    }
    return line;
}

// A gap's size in whole MB of sectorSize bytes, without overflow, as the
// partitions' details count them.
std::uint64_t SpanMegabytes(const FreeSpan& span, std::uint32_t sectorSize)
{
    // The count is split at 2^20 so that the full product is never formed. The high part times
    // sectorSize is already whole megabytes, and the low part's product stays below 2^52. For
    // 3000000 sectors of 512 bytes: 2 * 512 = 1024, plus 902848 * 512 >> 20 = 440, gives 1464 MB,
    // rounded down.
    const std::uint64_t count = span.SectorCount();
    return (count >> 20) * sectorSize + ((count & 0xFFFFF) * sectorSize >> 20);
}

}  // namespace

std::vector<std::string> ContentsLines(const PartitionContents& contents)
{
    std::vector<std::string> lines{ContentsLine(contents)};
    // A UUID is shown only beside a found type, while mounts are listed whatever the probe's
    // result was.
    if (contents.result == ContentsResult::Found && !contents.uuid.empty())
        lines.push_back("UUID: " + DisplayedName(contents.uuid));
    if (!contents.mounts.empty())
        lines.push_back("Mounted on: " + Joined(contents.mounts));
    return lines;
}

std::vector<std::string> WholeDiskLines(const PartitionContents& contents)
{
    std::vector<std::string> lines = ContentsLines(contents);
    if (contents.result != ContentsResult::Found) {
        // Only the leading word changes: "Contents: unknown" becomes "Whole disk: unknown", and
        // any mount line after it stays.
        lines[0].replace(0, std::string_view("Contents:").size(), "Whole disk:");
        return lines;
    }
    // A found type is written anew rather than patched, since here the label is quoted after a
    // comma instead of following " / Label: ".
    std::string line = "Whole disk: ";
    line += DisplayedName(contents.type);
    if (!contents.version.empty()) {
        line += ' ';
        line += DisplayedName(contents.version);
    }
    if (!contents.label.empty()) {
        line += ", label \"";
        line += DisplayedName(contents.label);
        line += '"';
    }
    lines[0] = line;
    return lines;
}

std::string FormatFreeDetails(const FreeSpan& span, std::uint32_t sectorSize, const char* lineBreak)
{
    const std::uint64_t count = span.SectorCount();
    const std::uint64_t mb = SpanMegabytes(span, sectorSize);
    // lineBreak goes between the lines and not after the last, so the caller can append to the
    // text.
    return FormatText("Unallocated space%s"
                      "LBA_START: %" PRIu64 " / LBA_END: %" PRIu64 "%s"
                      "Number of Sectors: %" PRIu64 "%s"
                      "Size: %" PRIu64 " MB",
                      lineBreak, span.lbaStart, span.lbaEnd, lineBreak, count, lineBreak, mb);
}

std::string UnallocatedSegmentName(const FreeSpan& span, std::uint32_t sectorSize)
{
    return FormatText("Unallocated space, %" PRIu64 " MB", SpanMegabytes(span, sectorSize));
}
