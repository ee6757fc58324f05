#include "partition/gpt_reader.h"

#include <algorithm>
#include <cinttypes>

#include "base/format_text.h"
#include "disk/read_error.h"
#include "partition/crc32.h"
#include "partition/gpt_layout.h"
#include "partition/utf16_name.h"

namespace {

bool IsPowerOfTwo(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Where a header lies and what the disk around it is.
struct Place {
    std::uint64_t h;        // the LBA the header was read from
    std::uint64_t lastLba;  // the disk's last LBA
    std::uint32_t unit;     // sector size in bytes
};

// A header that passed every rule, and its entry array as read.
struct CheckedHeader {
    GptHeader fields;
    std::vector<std::uint8_t> array;
};

// The rules a header must meet before anything it points at is read. Each
// check stands for one rule; the first that fails says why.
bool CheckHeader(const std::uint8_t* sector, const Place& at, std::string* why)
{
    const GptHeader& hdr = HeaderAt(sector);

    // The signature says that this sector holds a GPT header at all.
    if (!HasGptSignature(hdr))
        return *why = "signature missing", false;

    // The header is at least the 92 bytes defined, and fits its sector.
    const std::uint32_t size = HeaderSize(hdr);
    if (size < kGptHeaderMinSize || size > at.unit)
        return *why = FormatText("header size %" PRIu32 " is not between 92 and %" PRIu32, size, at.unit), false;

    // The header's CRC covers its declared size, with the CRC field as zero.
    std::vector<std::uint8_t> copy(sector, sector + size);
    std::fill_n(copy.begin() + kGptHeaderCrcOffset, 4, 0);
    if (Crc32(copy.data(), copy.size()) != HeaderCrc(hdr))
        return *why = "bad header CRC", false;

    // A header copied to another place is not a header of this place.
    if (MyLba(hdr) != at.h)
        return *why = FormatText("wrong MyLBA %" PRIu64 " (the header lies at LBA %" PRIu64 ")", MyLba(hdr), at.h),
               false;

    // The usable range is in order.
    const std::uint64_t first = FirstUsableLba(hdr), last = LastUsableLba(hdr);
    if (first > last)
        return *why = FormatText("usable range %" PRIu64 "..%" PRIu64 " is reversed", first, last), false;
    // It lies between the primary and the backup header, so it holds
    // neither of them.
    if (first < 2 || last >= at.lastLba)
        return *why = FormatText("usable range %" PRIu64 "..%" PRIu64 " is outside the disk's 2..%" PRIu64, first,
                           last, at.lastLba - 1),
               false;

    // Entries are 128 bytes times a power of two.
    const std::uint32_t entrySize = EntrySize(hdr);
    if (entrySize < kGptEntryMinSize || entrySize % kGptEntryMinSize != 0 ||
        !IsPowerOfTwo(entrySize / kGptEntryMinSize))
        return *why = FormatText("entry size %" PRIu32 " is not 128 times a power of two", entrySize), false;

    // At least one entry, and an array small enough to read: this bound
    // comes before any read of the array. Both factors are 32 bits, so the
    // product cannot overflow 64.
    const std::uint32_t count = EntryCount(hdr);
    if (count == 0)
        return *why = "entry count is 0", false;
    const std::uint64_t arrayBytes = std::uint64_t{count} * entrySize;
    if (arrayBytes > kGptMaxArrayBytes)
        return *why = FormatText("entry array of %" PRIu64 " bytes is over 4 MiB", arrayBytes), false;

    // The array lies on the disk (compared without adding, so that no LBA
    // wraps around).
    const std::uint64_t start = EntriesLba(hdr);
    const std::uint64_t sectors = (arrayBytes + at.unit - 1) / at.unit;
    if (start > at.lastLba || sectors > at.lastLba - start + 1)
        return *why = FormatText("entry array at LBA %" PRIu64 " runs past the end of the disk", start), false;
    const std::uint64_t end = start + sectors - 1;
    // It is clear of the MBR,
    if (start == 0)
        return *why = "entry array covers the MBR", false;
    // of this header,
    if (start <= at.h && at.h <= end)
        return *why = "entry array overlaps the header", false;
    // and of the partitions' usable range.
    if (start <= last && first <= end)
        return *why = "entry array overlaps the usable range", false;
    return true;
}

// Reads the header at at.h, checks it, and reads its entry array in one
// read and checks its CRC. *unreadable says whether a read failed, rather
// than the contents: the device's reason then ends *why.
bool ReadCheckedHeader(DiskSectorRW& disk, const Place& at, CheckedHeader* out, std::string* why,
                       bool* unreadable)
{
    *unreadable = false;
    std::vector<std::uint8_t> sector(at.unit);
    if (!disk.ReadSector(at.h, sector.data(), at.unit)) {
        *unreadable = true;
        return *why = "cannot be read (" + ReadErrorText(disk.LastReadError()) + ")", false;
    }
    if (!CheckHeader(sector.data(), at, why))
        return false;
    out->fields = HeaderAt(sector.data());

    // CheckHeader bounded the array to 4 MiB on the disk.
    const std::uint64_t arrayBytes = std::uint64_t{EntryCount(out->fields)} * EntrySize(out->fields);
    const std::uint64_t readBytes = (arrayBytes + at.unit - 1) / at.unit * at.unit;
    out->array.assign(readBytes, 0);
    if (!disk.ReadSector(EntriesLba(out->fields), out->array.data(), static_cast<std::uint32_t>(readBytes))) {
        *unreadable = true;
        return *why = "entry array cannot be read (" + ReadErrorText(disk.LastReadError()) + ")", false;
    }
    // The array's CRC covers the entries only, not the rest of the last sector.
    if (Crc32(out->array.data(), arrayBytes) != EntriesCrc(out->fields))
        return *why = "bad entry array CRC", false;
    return true;
}

// What the MBR says beside the GPT: a hybrid MBR names partitions of its own
// next to the protective entry, and the protective entry should start at 1.
void InspectMbr(const std::uint8_t* mbr, GptTable* table)
{
    if (!mbr)
        return;
    bool protective = false, others = false;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        if (entry.type == kTypeEfiGpt) {
            protective = true;
            if (RelativeSectors(entry) != 1)
                table->warnings.push_back(
                    FormatText("the MBR's 0xEE entry starts at LBA %" PRIu32 ", not 1", RelativeSectors(entry)));
        } else if (entry.type != 0) {
            others = true;
        }
    }
    table->hybridMbr = protective && others;
    if (table->hybridMbr)
        table->warnings.push_back("hybrid MBR: the MBR lists partitions beside its 0xEE entry");
}

void AddOverlapOnce(GptPartition& part, const std::string& note)
{
    for (const std::string& have : part.problems)
        if (have.rfind("overlaps", 0) == 0)
            return;
    part.problems.push_back(note);
}

// Overlaps among the sound (not reversed) partitions: sorted by first LBA,
// each one overlaps an earlier one exactly when it starts before the
// furthest end seen so far. One note per partition names one partner, so a
// hostile array of thousands of overlapping entries gives thousands of
// notes, not millions.
void NoteOverlaps(std::vector<GptPartition>& parts)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].lastLba >= parts[i].firstLba)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts[a].firstLba < parts[b].firstLba; });
    std::size_t reach = 0;  // the partition that ends furthest so far
    bool haveReach = false;
    for (std::size_t i : order) {
        GptPartition& p = parts[i];
        if (haveReach && p.firstLba <= parts[reach].lastLba) {
            AddOverlapOnce(p, FormatText("overlaps partition %" PRIu32, parts[reach].index));
            AddOverlapOnce(parts[reach], FormatText("overlaps partition %" PRIu32, p.index));
        }
        if (!haveReach || p.lastLba > parts[reach].lastLba)
            reach = i, haveReach = true;
    }
}

void NoteProblems(GptTable* table)
{
    for (GptPartition& p : table->partitions) {
        if (p.lastLba < p.firstLba)
            p.problems.push_back(
                FormatText("last LBA %" PRIu64 " is before first LBA %" PRIu64, p.lastLba, p.firstLba));
        const std::uint64_t low = std::min(p.firstLba, p.lastLba), high = std::max(p.firstLba, p.lastLba);
        if (high > table->lastLba)
            p.problems.push_back(FormatText("runs past the end of the disk (last LBA %" PRIu64 ")", table->lastLba));
        else if (low < table->firstUsable || high > table->lastUsable)
            p.problems.push_back(FormatText("outside the usable range %" PRIu64 "..%" PRIu64, table->firstUsable,
                                      table->lastUsable));
    }
    NoteOverlaps(table->partitions);
}

void TakeHeader(const CheckedHeader& used, GptTable* table)
{
    const GptHeader& hdr = used.fields;
    table->diskGuid = DiskGuid(hdr);
    table->firstUsable = FirstUsableLba(hdr);
    table->lastUsable = LastUsableLba(hdr);
    table->entryCount = EntryCount(hdr);
    table->entrySize = EntrySize(hdr);
    if (table->entrySize != kGptEntryMinSize)
        table->warnings.push_back(FormatText("entry size %" PRIu32 ", not 128", table->entrySize));
    if (Revision(hdr) != kGptRevision1_0)
        table->warnings.push_back(
            FormatText("header revision %" PRIu32 ".%" PRIu32 ", not 1.0", Revision(hdr) >> 16, Revision(hdr) & 0xFFFF));

    // Entries are stepped through by the header's entry size; the fields
    // read are the first 128 bytes of each.
    for (std::uint32_t i = 0; i < table->entryCount; ++i) {
        const GptEntry& e = GptEntryAt(used.array.data(), std::uint64_t{i} * table->entrySize);
        GptPartition p;
        p.typeGuid = TypeGuid(e);
        if (IsZeroGuid(p.typeGuid))
            continue;
        p.index = i + 1;
        p.partGuid = PartGuid(e);
        p.firstLba = FirstLba(e);
        p.lastLba = LastLba(e);
        p.attributes = Attributes(e);
        p.name = DecodeUtf16Le(e.name, kGptNameUnits);
        table->partitions.push_back(std::move(p));
    }
    NoteProblems(table);
}

}  // namespace

bool ReadGptTable(DiskSectorRW& disk, const std::uint8_t* mbr, std::uint64_t diskBytes, GptTable* table)
{
    *table = GptTable{};
    const std::uint32_t unit = disk.GetSectorSize();
    if (!IsSectorSizeInRange(unit))
        return table->error = FormatText("unsupported sector size %" PRIu32, unit), false;
    // Two sectors hold the MBR and one header, and no room for anything else;
    // the rules below then say why that is no table.
    const std::uint64_t sectors = diskBytes / unit;
    if (sectors < 2)
        return table->error = "the disk is too small to hold one", false;
    table->sectorSize = unit;
    table->lastLba = sectors - 1;
    InspectMbr(mbr, table);

    CheckedHeader primary, backup;
    std::string primaryWhy, backupWhy;
    bool primaryUnread = false, backupUnread = false;
    const Place primaryAt{1, table->lastLba, unit}, backupAt{table->lastLba, table->lastLba, unit};
    if (ReadCheckedHeader(disk, primaryAt, &primary, &primaryWhy, &primaryUnread)) {
        table->header = GptHeaderUsed::Primary;
        if (!ReadCheckedHeader(disk, backupAt, &backup, &backupWhy, &backupUnread)) {
            // A copy that the disk could not give is not one that is broken.
            const std::string note = backupUnread ? "backup header: " + backupWhy
                                                  : "the backup header is not valid: " + backupWhy;
            table->warnings.push_back(note);
            if (backupUnread)
                table->readWarnings.push_back(note);
        }
        TakeHeader(primary, table);
        return true;
    }
    if (ReadCheckedHeader(disk, backupAt, &backup, &backupWhy, &backupUnread)) {
        table->header = GptHeaderUsed::Backup;
        const std::string note = primaryUnread
                                     ? "primary header: " + primaryWhy + "; using the backup header"
                                     : "the primary header is not valid (" + primaryWhy + "); using the backup header";
        table->warnings.push_back(note);
        if (primaryUnread)
            table->readWarnings.push_back(note);
        TakeHeader(backup, table);
        return true;
    }
    table->error = "primary header: " + primaryWhy + "; backup header: " + backupWhy;
    // A copy that could not be read may have been the valid one.
    table->readFailed = primaryUnread || backupUnread;
    return false;
}
