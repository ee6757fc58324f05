#include "partition/gpt_reader.h"

#include <algorithm>
#include <cinttypes>

#include "base/format_text.h"
#include "disk/read_error.h"
#include "partition/alignment_checks.h"
#include "base/crc32.h"
#include "partition/gpt_layout.h"
#include "partition/mbr_checks.h"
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
    // The sector held a header with its signature and own CRC, whether or
    // not it passed the other rules; fields then hold it as read.
    bool sealed = false;
};

// The header's CRC covers its declared size, with the CRC field as zero.
bool HeaderCrcMatches(const std::uint8_t* sector, std::uint32_t size)
{
    std::vector<std::uint8_t> copy(sector, sector + size);
    std::fill_n(copy.begin() + kGptHeaderCrcOffset, 4, 0);
    return Crc32(copy.data(), copy.size()) == HeaderCrc(HeaderAt(sector));
}

bool Sealed(const std::uint8_t* sector, std::uint32_t sectorBytes)
{
    const GptHeader& hdr = HeaderAt(sector);
    const std::uint32_t size = HeaderSize(hdr);
    return HasGptSignature(hdr) && size >= kGptHeaderMinSize && size <= sectorBytes && HeaderCrcMatches(sector, size);
}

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

    if (!HeaderCrcMatches(sector, size))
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
    out->fields = HeaderAt(sector.data());
    out->sealed = Sealed(sector.data(), at.unit);
    if (!CheckHeader(sector.data(), at, why))
        return false;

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

void Add(GptTable* table, FindingCode code, std::optional<std::size_t> partition, std::string text)
{
    table->findings.push_back(MakeFinding(code, partition, std::move(text)));
}

// In a hybrid MBR every entry beside the 0xEE one stands for a GPT
// partition: the same start and size. One that matches none shows a
// partition that the two tables do not agree on.
void CheckHybridEntries(const std::uint8_t* mbr, GptTable* table)
{
    if (!mbr || !table->hybridMbr)
        return;
    for (int i = 0; i < kMbrSlots; ++i) {
        const MbrEntry& entry = EntryAt(mbr, i);
        if (entry.type == kTypeEfiGpt || entry.type == 0)
            continue;
        const std::uint64_t start = RelativeSectors(entry), count = SectorCount(entry);
        bool matched = false;
        for (const GptPartition& p : table->partitions)
            matched = matched ||
                      (p.firstLba == start && p.lastLba >= p.firstLba && p.lastLba - p.firstLba + 1 == count);
        if (!matched)
            Add(table, FindingCode::HybridMismatch, std::nullopt,
                FormatText("the hybrid MBR's entry %d (LBA %" PRIu64 ", %" PRIu64
                           " sectors) has the start and size of no GPT partition",
                           i + 1, start, count));
    }
}

// The sectors an entry covers as JSON counts them, from its first LBA to one
// past its last; none for a reversed entry.
std::uint64_t EndOf(const GptPartition& p)
{
    return p.lastLba >= p.firstLba ? p.lastLba + 1 : p.firstLba;
}

// "partition 3 (LBA 67584..131050)": the entry number and its LBAs as stored.
std::string Placed(const GptPartition& p)
{
    return FormatText("partition %" PRIu32 " (LBA %" PRIu64 "..%" PRIu64 ")", p.index, p.firstLba, p.lastLba);
}

// A finding about the entry at index i; `problem` is what its details say of
// it, where the row names the partition already.
void AddAbout(GptTable* table, FindingCode code, std::size_t i, std::string text, std::string problem)
{
    const GptPartition& p = table->partitions[i];
    table->findings.push_back(MakePartitionFinding(code, i, p.firstLba, EndOf(p), std::move(text)));
    table->partitions[i].problems.push_back(std::move(problem));
}

// Overlaps among the sound (not reversed) partitions: sorted by first LBA,
// each one overlaps an earlier one exactly when it starts before the
// furthest end seen so far, and is told in one finding with that one, the
// lower entry first. At most one finding per partition, so a hostile array
// of thousands of overlapping entries gives thousands of findings, not
// millions; each partition's details name one partner.
void FindOverlaps(GptTable* table)
{
    std::vector<GptPartition>& parts = table->partitions;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].lastLba >= parts[i].firstLba)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts[a].firstLba < parts[b].firstLba; });
    std::vector<bool> noted(parts.size(), false);
    auto note = [&](std::size_t i, std::size_t partner) {
        if (noted[i])
            return;
        noted[i] = true;
        parts[i].problems.push_back(FormatText("overlaps partition %" PRIu32, parts[partner].index));
    };
    std::size_t reach = 0;  // the partition that ends furthest so far
    bool haveReach = false;
    for (std::size_t i : order) {
        const GptPartition& p = parts[i];
        if (haveReach && p.firstLba <= parts[reach].lastLba) {
            const std::size_t first = std::min(i, reach), second = std::max(i, reach);
            table->findings.push_back(MakePartitionFinding(FindingCode::Overlap, first, parts[first].firstLba,
                                                           EndOf(parts[first]),
                                                           Placed(parts[first]) + " overlaps " +
                                                               Placed(parts[second])));
            table->findings.back().otherPartition = second;
            note(i, reach);
            note(reach, i);
        }
        if (!haveReach || p.lastLba > parts[reach].lastLba)
            reach = i, haveReach = true;
    }
}

// Each entry on its own: in order, on the disk, in the usable range.
void FindInsanePartitions(GptTable* table)
{
    for (std::size_t i = 0; i < table->partitions.size(); ++i) {
        const GptPartition& p = table->partitions[i];
        const std::string placed = Placed(p);
        if (p.lastLba < p.firstLba)
            AddAbout(table, FindingCode::GptReversed, i, placed + " ends before it starts",
                     FormatText("last LBA %" PRIu64 " is before first LBA %" PRIu64, p.lastLba, p.firstLba));
        const std::uint64_t low = std::min(p.firstLba, p.lastLba), high = std::max(p.firstLba, p.lastLba);
        if (high > table->lastLba)
            AddAbout(table, FindingCode::PastEnd, i,
                     FormatText("%s ends at LBA %" PRIu64 ", past the disk's last sector %" PRIu64, placed.c_str(),
                                high, table->lastLba),
                     FormatText("runs past the end of the disk (last LBA %" PRIu64 ")", table->lastLba));
        else if (low < table->firstUsable || high > table->lastUsable)
            AddAbout(table, FindingCode::GptOutsideUsable, i,
                     FormatText("%s lies outside the usable range %" PRIu64 "..%" PRIu64, placed.c_str(),
                                table->firstUsable, table->lastUsable),
                     FormatText("outside the usable range %" PRIu64 "..%" PRIu64, table->firstUsable,
                                table->lastUsable));
    }
}

// Two entries with one unique partition GUID (a partition copied with its
// entry, which breaks finding it by PARTUUID): sorted by GUID, each entry
// that repeats the one before it is told with the first of its GUID. A
// GUID left zero names no partition, and is not compared.
void FindDuplicateGuids(GptTable* table)
{
    const std::vector<GptPartition>& parts = table->partitions;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!IsZeroGuid(parts[i].partGuid))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts[a].partGuid < parts[b].partGuid; });
    for (std::size_t k = 1, first = 0; k < order.size(); ++k) {
        if (parts[order[k]].partGuid != parts[order[first]].partGuid) {
            first = k;
            continue;
        }
        const GptPartition& a = parts[order[first]];
        const GptPartition& b = parts[order[k]];
        table->findings.push_back(MakePartitionFinding(
            FindingCode::DuplicateGuid, order[first], a.firstLba, EndOf(a),
            Placed(a) + " and " + Placed(b) + " share the unique partition GUID " + FormatGuid(a.partGuid)));
        table->findings.back().otherPartition = order[k];
    }
}

// The table reaches `furthest`, past the disk's last LBA, and no backup
// lies at the end: the disk shrank after it was partitioned (an image cut
// short, a disk cloned to a smaller one).
Finding DiskShrunk(const GptTable& table, std::uint64_t furthest, const std::string& what)
{
    return MakeFinding(FindingCode::DiskShrunk, std::nullopt,
                       FormatText("the disk is %" PRIu64 " sectors smaller than its table says: %s, and the disk's "
                                  "last sector is LBA %" PRIu64,
                                  furthest - table.lastLba, what.c_str(), table.lastLba));
}

// Where the table reaches past the disk's last LBA, furthest: the backup
// header where the primary puts it, or an entry's end.
void FindShrunkDisk(std::uint64_t alternate, std::size_t backupInvalidAt, GptTable* table)
{
    std::uint64_t furthest = alternate;
    std::string what = FormatText("the primary header puts the backup header at LBA %" PRIu64, alternate);
    for (const GptPartition& p : table->partitions) {
        const std::uint64_t high = std::max(p.firstLba, p.lastLba);
        if (high > furthest) {
            furthest = high;
            what = FormatText("partition %" PRIu32 " ends at LBA %" PRIu64, p.index, high);
        }
    }
    if (furthest > table->lastLba)
        table->findings[backupInvalidAt] = DiskShrunk(*table, furthest, what);
}

void FindMisalignedPartitions(GptTable* table, std::uint32_t physicalBytes)
{
    for (std::size_t i = 0; i < table->partitions.size(); ++i)
        CheckAlignment(i, table->partitions[i].index, table->partitions[i].firstLba, EndOf(table->partitions[i]),
                       table->sectorSize, physicalBytes, &table->findings);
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
        Add(table, FindingCode::GptEntrySize, std::nullopt,
            FormatText("entry size %" PRIu32 ", not 128", table->entrySize));
    if (Revision(hdr) != kGptRevision1_0)
        Add(table, FindingCode::GptRevision, std::nullopt,
            FormatText("header revision %" PRIu32 ".%" PRIu32 ", not 1.0", Revision(hdr) >> 16,
                       Revision(hdr) & 0xFFFF));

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
}

// Both headers valid: do they describe one table? The fields the kernel's
// compare_gpts compares, each difference named with both values.
void CompareHeaders(const GptHeader& primary, const GptHeader& backup, GptTable* table)
{
    std::string differs;
    auto field = [&differs](const char* what, std::uint64_t p, std::uint64_t b) {
        if (p != b)
            differs += FormatText("%s%s %" PRIu64 " against %" PRIu64, differs.empty() ? "" : "; ", what, p, b);
    };
    field("MyLBA of the primary against the backup's AlternateLBA", MyLba(primary), AlternateLba(backup));
    field("AlternateLBA of the primary against the backup's MyLBA", AlternateLba(primary), MyLba(backup));
    field("first usable LBA", FirstUsableLba(primary), FirstUsableLba(backup));
    field("last usable LBA", LastUsableLba(primary), LastUsableLba(backup));
    field("entry count", EntryCount(primary), EntryCount(backup));
    field("entry size", EntrySize(primary), EntrySize(backup));
    field("entry array CRC", EntriesCrc(primary), EntriesCrc(backup));
    if (DiskGuid(primary) != DiskGuid(backup))
        differs += (differs.empty() ? "disk GUID " : "; disk GUID ") + FormatGuid(DiskGuid(primary)) + " against " +
                   FormatGuid(DiskGuid(backup));
    if (!differs.empty())
        Add(table, FindingCode::GptHeadersDiffer, std::nullopt,
            "the primary and backup headers describe different tables: " + differs);
}

// The warnings and read warnings that the table has always carried, as the
// texts of its findings.
bool IsTableWarning(FindingCode code)
{
    switch (code) {
    case FindingCode::PmbrNotLba1:
    case FindingCode::HybridMbr:
    case FindingCode::GptPrimaryInvalid:
    case FindingCode::GptBackupInvalid:
    case FindingCode::GptBackupMisplaced:
    case FindingCode::DiskShrunk:
    case FindingCode::GptUnreadable:
    case FindingCode::GptEntrySize:
    case FindingCode::GptRevision:
        return true;
    default:
        return false;
    }
}

void TakeTexts(GptTable* table)
{
    for (const Finding& f : table->findings) {
        if (!f.partition && IsTableWarning(f.code))
            table->warnings.push_back(f.text);
        if (!f.partition && f.code == FindingCode::GptUnreadable)
            table->readWarnings.push_back(f.text);
    }
}

}  // namespace

bool HasSealedGptHeader(const std::uint8_t* sector, std::uint32_t sectorBytes)
{
    return Sealed(sector, sectorBytes);
}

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
    // What the MBR says beside the GPT: a hybrid MBR, a protective entry
    // that does not start at 1 or does not cover the disk.
    if (mbr)
        table->hybridMbr = CheckProtectiveMbr(mbr, sectors, &table->findings);

    CheckedHeader primary, backup;
    std::string primaryWhy, backupWhy;
    bool primaryUnread = false, backupUnread = false;
    const Place primaryAt{1, table->lastLba, unit}, backupAt{table->lastLba, table->lastLba, unit};
    bool used = false;
    if (ReadCheckedHeader(disk, primaryAt, &primary, &primaryWhy, &primaryUnread)) {
        table->header = GptHeaderUsed::Primary;
        used = true;
        // The backup belongs where the primary puts it (its AlternateLBA),
        // and is looked for there alone when that lies on the disk, so that
        // a table takes two headers and two arrays at most. A valid one
        // short of the last sector is intact: the disk grew after it was
        // partitioned.
        const std::uint64_t alternate = AlternateLba(primary.fields);
        const bool elsewhere = alternate > 1 && alternate < table->lastLba;
        const Place at = elsewhere ? Place{alternate, table->lastLba, unit} : backupAt;
        const bool haveBackup = ReadCheckedHeader(disk, at, &backup, &backupWhy, &backupUnread);
        if (haveBackup && elsewhere) {
            Add(table, FindingCode::GptBackupMisplaced, std::nullopt,
                FormatText("the backup header is valid at LBA %" PRIu64 ", where the primary header puts it, but "
                           "the disk's last sector is LBA %" PRIu64 ": the disk grew after it was partitioned",
                           alternate, table->lastLba));
            // sgdisk -e moves the backup header and array to the end.
            table->findings.back().fix = {"sgdisk", "-e", kFixDevicePath};
        } else if (!haveBackup && backupUnread) {
            // A copy that the disk could not give is not one that is broken.
            Add(table, FindingCode::GptUnreadable, std::nullopt, "backup header: " + backupWhy);
        }
        std::optional<std::size_t> backupInvalidAt;
        if (!haveBackup && !backupUnread) {
            backupInvalidAt = table->findings.size();
            Add(table, FindingCode::GptBackupInvalid, std::nullopt, "the backup header is not valid: " + backupWhy);
        }
        if (haveBackup)
            CompareHeaders(primary.fields, backup.fields, table);
        TakeHeader(primary, table);
        // No backup at the disk's end, and the table reaching past it: that
        // is why, rather than a broken backup.
        if (backupInvalidAt && !elsewhere)
            FindShrunkDisk(alternate, *backupInvalidAt, table);
    } else if (ReadCheckedHeader(disk, backupAt, &backup, &backupWhy, &backupUnread)) {
        table->header = GptHeaderUsed::Backup;
        used = true;
        if (primaryUnread)
            Add(table, FindingCode::GptUnreadable, std::nullopt,
                "primary header: " + primaryWhy + "; using the backup header");
        else
            // Linux looks for the backup only where a valid primary puts
            // it, unless booted with gpt.
            Add(table, FindingCode::GptPrimaryInvalid, std::nullopt,
                "the primary header is not valid (" + primaryWhy +
                    "); using the backup header. Linux reads no GPT from this disk unless booted with gpt; "
                    "repairing the primary (sgdisk -e, or any tool that rewrites the table) fixes it");
        if (!primaryUnread)
            // sgdisk takes the backup and writes both copies from it.
            table->findings.back().fix = {"sgdisk", "-e", kFixDevicePath};
        TakeHeader(backup, table);
    }
    if (used) {
        FindInsanePartitions(table);
        FindOverlaps(table);
        FindDuplicateGuids(table);
        FindMisalignedPartitions(table, disk.GetPhysicalSectorSize());
        CheckHybridEntries(mbr, table);
        TakeTexts(table);
        return true;
    }
    TakeTexts(table);
    table->error = "primary header: " + primaryWhy + "; backup header: " + backupWhy;
    // A copy that could not be read may have been the valid one.
    table->readFailed = primaryUnread || backupUnread;
    Add(table, FindingCode::GptInvalid, std::nullopt,
        "no valid GUID partition table (" + table->error + "); the MBR is shown");
    // A primary header sealed as written, whose backup lies past the disk's
    // end: the disk shrank, and the header's rules failed for that.
    if (primary.sealed && MyLba(primary.fields) == 1 && AlternateLba(primary.fields) > table->lastLba &&
        !backupUnread)
        table->findings.push_back(DiskShrunk(*table, AlternateLba(primary.fields),
                                             FormatText("the primary header puts the backup header at LBA %" PRIu64,
                                                        AlternateLba(primary.fields))));
    if (primaryUnread)
        Add(table, FindingCode::GptUnreadable, std::nullopt, "primary header: " + primaryWhy);
    if (backupUnread)
        Add(table, FindingCode::GptUnreadable, std::nullopt, "backup header: " + backupWhy);
    return false;
}
