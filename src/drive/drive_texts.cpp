#include "drive/drive_texts.h"

#include <cinttypes>

#include "base/format_text.h"
#include "base/number_text.h"
#include "base/version.h"
#include "disk/read_error.h"
#include "drive/drive_view.h"
#include "partition/gpt_types.h"

namespace {

// (sectors × sectorSize) >> 20 without overflow: whole MB. The count is
// split at 2^20 sectors, so neither product leaves 64 bits.
std::uint64_t WholeMegabytes(std::uint64_t sectors, std::uint32_t sectorSize)
{
    return (sectors >> 20) * sectorSize + ((sectors & 0xFFFFF) * sectorSize >> 20);
}

}  // namespace

// A partition name as the details text shows it: the name is the disk's, so
// a control character (a line break, an escape sequence meant for a
// terminal) would forge lines of the details or drive the terminal that
// prints them; each becomes U+FFFD. The name is UTF-8 as the reader decoded
// it, so C1 controls (U+0080..U+009F) are the two bytes C2 80..C2 9F.
std::string DisplayedName(const std::string& name)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool c1 = c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7F || c1) {
            out += kReplacement;
            i += c1 ? 1 : 0;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string DriveEntryText(int driveNumber)
{
    return FormatText("Physical Disk %d", driveNumber);
}

std::string FormatCaption(const std::string& entryText, std::uint64_t bytes)
{
    return FormatText("Slicewatch %s: \"%s\" [%" PRId64 " MB/%" PRId64 " GB]", kVersionText,
                      entryText.c_str(), static_cast<std::int64_t>(bytes >> 20),
                      static_cast<std::int64_t>(bytes >> 30));
}

std::string GptCaptionSuffix(const GptTable& table)
{
    const bool backup = table.header == GptHeaderUsed::Backup;
    if (backup && table.hybridMbr)
        return " - GPT (backup header, hybrid MBR)";
    if (backup)
        return " - GPT (backup header)";
    if (table.hybridMbr)
        return " - GPT (hybrid MBR)";
    return " - GPT";
}

std::string FormatDetails(const PartitionInfo& rec, const char* lineBreak, std::uint32_t sectorSize)
{
    // Copies, because the record is packed and its fields may be unaligned.
    const ChsAddress s = rec.chsStart, e = rec.chsEnd;
    const std::uint64_t lbaStart = rec.lbaStart, lbaEnd = rec.lbaEnd;
    const std::uint32_t count = rec.sectorCount;
    // Built piece by piece rather than with snprintf: a listing makes this
    // text for every partition, and printf's parsing of a format with twenty
    // conversions cost more than the rest of reading the partition. Each
    // number keeps the type it was printed as (the LBAs signed 64-bit, the
    // size a signed int), so the text is the same as printf's.
    std::string text;
    text.reserve(256);
    auto chs = [&text](ChsAddress a) {
        AppendSigned(text, a.cylinder);
        text += ", ";
        AppendSigned(text, a.head);
        text += ", ";
        AppendSigned(text, a.sector);
        text += ')';
    };
    text += "CHS_START(";
    chs(s);
    text += " / CHS_END(";
    chs(e);
    text += lineBreak;
    text += "LBA_START: ";
    AppendSigned(text, static_cast<std::int64_t>(lbaStart));
    text += " / LBA_END: ";
    AppendSigned(text, static_cast<std::int64_t>(lbaEnd));
    text += lineBreak;
    text += "System Name: ";
    text += rec.typeName;
    text += " [";
    AppendHexByte(text, rec.type);
    text += ']';
    text += lineBreak;
    text += "Sectors Before: ";
    AppendUnsigned(text, static_cast<std::uint32_t>(rec.sectorsBefore));
    text += lineBreak;
    text += "Number of Sectors: ";
    AppendUnsigned(text, count);
    text += lineBreak;
    text += "Size: ";
    AppendSigned(text, static_cast<int>(WholeMegabytes(count, sectorSize)));
    text += " MB";
    text += lineBreak;
    text += "Partition is: ";
    text += rec.parentSlot != 0 ? "Extended" : "Primary";
    text += " / Is Active: ";
    text += rec.active ? "Yes" : "No";
    return text;
}

std::uint64_t GptSectorCount(const GptPartition& part)
{
    if (part.lastLba < part.firstLba)
        return 0;
    // Only an entry from LBA 0 to the last 64-bit LBA has one more sector
    // than 64 bits count; it says as much as the largest count.
    const std::uint64_t span = part.lastLba - part.firstLba;
    return span == UINT64_MAX ? span : span + 1;
}

std::string GptAttributeWords(std::uint64_t attributes)
{
    std::string words;
    auto add = [&words](const std::string& word) {
        if (!words.empty())
            words += ' ';
        words += word;
    };
    if (attributes & 1)
        add("RequiredPartition");
    if (attributes & 2)
        add("NoBlockIOProtocol");
    if (attributes & 4)
        add("LegacyBIOSBootable");
    // Bits 48 to 63 belong to the partition type; sfdisk lists them by number.
    std::string typeBits;
    for (int bit = 48; bit < 64; ++bit) {
        if ((attributes >> bit & 1) == 0)
            continue;
        typeBits += typeBits.empty() ? "GUID:" : ",";
        typeBits += std::to_string(bit);
    }
    if (!typeBits.empty())
        add(typeBits);
    return words.empty() ? "none" : words;
}

std::uint8_t GptMbrType(const GptPartition& part)
{
    return MbrTypeOfGptCode(GptTypeCode(part.typeGuid));
}

std::string FormatGptDetails(const GptPartition& part, const GptTable& table, const char* lineBreak)
{
    const std::uint64_t count = GptSectorCount(part);
    // Built as an MBR record's details are, without a format to parse.
    std::string text;
    text.reserve(512);
    text += "GPT_ENTRY: ";
    AppendUnsigned(text, part.index);
    text += " of ";
    AppendUnsigned(text, table.entryCount);
    text += " / HEADER: ";
    text += table.header == GptHeaderUsed::Backup ? "Backup" : "Primary";
    text += lineBreak;
    text += "LBA_START: ";
    AppendUnsigned(text, part.firstLba);
    text += " / LBA_END: ";
    AppendUnsigned(text, part.firstLba + count);
    text += lineBreak;
    text += "System Name: ";
    text += GptTypeName(part.typeGuid);
    text += " [";
    text += GptTypeCode(part.typeGuid);
    text += ']';
    text += lineBreak;
    text += "Type GUID: ";
    text += FormatGuid(part.typeGuid);
    text += lineBreak;
    text += "Partition GUID: ";
    text += FormatGuid(part.partGuid);
    text += lineBreak;
    text += "Name: ";
    text += DisplayedName(part.name);
    text += lineBreak;
    text += "Sectors Before: ";
    AppendUnsigned(text, part.firstLba);
    text += lineBreak;
    text += "Number of Sectors: ";
    AppendUnsigned(text, count);
    text += lineBreak;
    text += "Size: ";
    AppendUnsigned(text, WholeMegabytes(count, table.sectorSize));
    text += " MB";
    text += lineBreak;
    text += "Attributes: ";
    AppendHex64(text, part.attributes);
    text += " (";
    text += GptAttributeWords(part.attributes);
    text += ')';
    text += lineBreak;
    text += "Partition is: GPT / Is Active: ";
    text += (part.attributes & 4) != 0 ? "Yes" : "No";
    if (!part.problems.empty()) {
        text += lineBreak;
        text += "Problems: ";
        for (std::size_t i = 0; i < part.problems.size(); ++i) {
            if (i > 0)
                text += "; ";
            text += part.problems[i];
        }
    }
    return text;
}

std::string MbrSegmentName(const PartitionInfo& rec, std::size_t position, std::uint32_t sectorSize)
{
    const std::uint32_t count = rec.sectorCount;  // a copy: the record is packed
    // "Partition %zu: %s, %" PRIu64 " MB, %s%s", built as the details are.
    std::string text = "Partition ";
    AppendUnsigned(text, position + 1);
    text += ": ";
    text += rec.typeName;
    text += ", ";
    AppendUnsigned(text, WholeMegabytes(count, sectorSize));
    text += " MB, ";
    text += rec.parentSlot != 0 ? "logical" : "primary";
    if (rec.active)
        text += ", active";
    return text;
}

std::string GptSegmentName(const GptPartition& part, std::uint32_t sectorSize)
{
    // "Partition %" PRIu32 ": %s, %" PRIu64 " MB, GPT", built as the details are.
    std::string text = "Partition ";
    AppendUnsigned(text, part.index);
    text += ": ";
    text += GptTypeName(part.typeGuid);
    text += ", ";
    AppendUnsigned(text, WholeMegabytes(GptSectorCount(part), sectorSize));
    text += " MB, GPT";
    if (!part.name.empty())
        text += ", named \"" + DisplayedName(part.name) + "\"";
    if (part.attributes & 4)
        text += ", active";
    return text;
}

std::string FreeSpaceSegmentName(std::uint64_t sectors, std::uint32_t sectorSize)
{
    return FormatText("Free space, %" PRIu64 " MB", WholeMegabytes(sectors, sectorSize));
}

std::string GptErrorText(const std::string& reason)
{
    return "No valid GUID partition table on this disk (" + reason + "); showing its MBR.";
}

std::vector<std::string> UnreadTexts(const MbrWalkFindings& walk)
{
    std::vector<std::string> texts;
    for (const ChainBreak& b : walk.breaks)
        if (b.finding.code == FindingCode::EbrUnreadable)
            texts.push_back(b.finding.text);
    return texts;
}

std::vector<std::string> ChainWarningTexts(const MbrWalkFindings& walk)
{
    std::vector<std::string> texts;
    for (const ChainBreak& b : walk.breaks)
        if (b.finding.code == FindingCode::EbrCap || b.finding.code == FindingCode::PastEnd)
            texts.push_back(b.finding.text);
    return texts;
}

std::vector<std::string> WarningTexts(const MbrWalkFindings& walk, const GptTable& gpt)
{
    std::vector<std::string> texts = ChainWarningTexts(walk);
    texts.insert(texts.end(), gpt.readWarnings.begin(), gpt.readWarnings.end());
    return texts;
}

std::string TableErrorReason(const DriveView& view)
{
    if (view.error != DriveError::Table || !view.haveBytes)
        return "";
    if (view.bytes < view.sectorSize)
        return "shorter than one sector";
    if (view.tables.walk.mbrReadFailed)
        return ReadErrorText(view.tables.walk.mbrReadError);
    return view.geometryRead ? "no partition table" : "";
}

std::string DriveErrorText(const DriveView& view)
{
    const DriveTables& tables = view.tables;
    if (view.error != DriveError::None) {
        std::string text = DriveErrorMessage(view.error);
        if (view.error == DriveError::Table && tables.walk.mbrReadFailed)
            text += " (" + ReadErrorText(tables.walk.mbrReadError) + ")";
        return text;
    }
    std::string text;
    for (const std::string& unread : UnreadTexts(tables.walk))
        text += (text.empty() ? "" : "; ") + unread;
    if (!TablesReadWhole(tables) && text.empty())
        text = "no valid GUID partition table: " + tables.gpt.error;
    return text;
}
