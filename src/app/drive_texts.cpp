/*
 * Formats a drive's number, size and partition records as display text. The functions keep no
 * state and read no disk; the caption takes the entry text as an argument, so the caller decides
 * which name stands in it.
 */
#include "app/drive_texts.h"

#include <cinttypes>

#include "app/version.h"
#include "base/format_text.h"

std::string DriveEntryText(int driveNumber)
{
    return FormatText("Physical Disk %d", driveNumber);
}

std::string FormatCaption(const std::string& entryText, std::uint64_t bytes)
{
    // Shifting drops the remainder: 1500000000 bytes show as 1430 MB and 1 GB.
    return FormatText("Slicewatch %s: \"%s\" [%" PRId64 " MB/%" PRId64 " GB]", kVersionText,
                      entryText.c_str(), static_cast<std::int64_t>(bytes >> 20),
                      static_cast<std::int64_t>(bytes >> 30));
}

std::string FormatDetails(const PartitionInfo& rec, const char* lineBreak)
{
    // Copies, because the record is packed and its fields may be unaligned.
    const ChsAddress s = rec.chsStart, e = rec.chsEnd;
    const std::uint64_t lbaStart = rec.lbaStart, lbaEnd = rec.lbaEnd;
    const std::uint32_t count = rec.sectorCount;
    // The size takes 2048 sectors to the MB, which means 512-byte sectors: a count of 204800 gives
    // 100 MB. Primary or Extended follows from parentSlot alone, not from the type. No lineBreak
    // comes after the last line.
    return FormatText("CHS_START(%d, %d, %d) / CHS_END(%d, %d, %d)%s"
                      "LBA_START: %" PRId64 " / LBA_END: %" PRId64 "%s"
                      "System Name: %s [%02X]%s"
                      "Sectors Before: %u%s"
                      "Number of Sectors: %u%s"
                      "Size: %d MB%s"
                      "Partition is: %s / Is Active: %s",
                      s.cylinder, s.head, s.sector, e.cylinder, e.head, e.sector, lineBreak,
                      static_cast<std::int64_t>(lbaStart), static_cast<std::int64_t>(lbaEnd), lineBreak,
                      rec.typeName, static_cast<unsigned>(rec.type), lineBreak,
                      static_cast<unsigned>(rec.sectorsBefore), lineBreak, static_cast<unsigned>(count),
                      lineBreak, static_cast<int>(count >> 11), lineBreak,
                      rec.parentSlot != 0 ? "Extended" : "Primary", rec.active ? "Yes" : "No");
}
