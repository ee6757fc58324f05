// Crafted GUID partition tables, each with the verdict the validity rules
// give it: which header is used, or why there is no table. Every one must
// also stay within the reads a sound table takes: two headers and their two
// arrays, however large an array a header claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "partition/gpt_reader.h"
#include "partition/image/gpt_image.h"

namespace {

// Counted in sectors, so a disk is 1 MiB at 512-byte sectors and 8 MiB at 4096. The expected texts
// in the rows spell out LBAs taken from it, such as 2046 and 2047, and have to change along with
// it.
constexpr std::uint64_t kDiskSectors = 2048;
constexpr std::uint64_t kLastLba = kDiskSectors - 1;

// Primary and Backup name the header the table must be read from; None means that ReadGptTable
// must return false and leave no partitions.
enum class Verdict { Primary, Backup, None };

// A partition's problem note, as a part of its text.
struct Note {
    // Counts from 1, as the reader numbers partitions: the entry in slot 4 is partition 5.
    std::uint32_t index;
    const char* text;
};

// The defaults describe a sound table read from its primary header, so a row states just what
// differs. A row's text also becomes its test name, where the first 60 characters count, so two
// rows must differ within those.
struct Row {
    const char* what;
    // Runs before the image is built, so the CRCs cover what it changes and the table stays
    // consistent.
    std::function<void(GptImageLayout&)> shape = [](GptImageLayout&) {};
    // Runs on the finished image, so a change here leaves the CRCs stale unless it goes through
    // Primary, Backup or Both.
    std::function<void(GptImage&)> craft = [](GptImage&) {};
    Verdict verdict = Verdict::Primary;
    // Parts of the reasons each header was refused: in the error when there
    // is no table, else in the warning about the header not used.
    const char* primaryWhy = "";
    // With the primary header in use, an empty text means that no warning about the backup is
    // expected. With the backup in use, this field is not looked at.
    const char* backupWhy = "";
    // Compared exactly, so a read too few fails as well. A header refused on its own fields costs
    // one read, since its array is never fetched: one such header makes 3, two make 2. A bad array
    // CRC still makes 4, because the array must be read to find it.
    std::uint64_t reads = 4;       // read calls the rules allow
    const char* warning = "";      // one more warning, beside the header ones
    std::vector<Note> notes = {};  // every problem note expected
    // When set, the error must equal it exactly, and primaryWhy and backupWhy are not looked at.
    const char* error = "";        // the whole error, where it says no more
    // Null leaves the name unchecked.
    const char* firstName = nullptr;
    std::vector<std::uint32_t> units = {512, 4096};
    // The codes of the table's findings, each once, in a listing's order;
    // not-mib-aligned, which the layout's partitions at 64 and 128 always
    // give, aside.
    std::vector<FindingCode> codes = {};
};

GuidBytes Guid(const char* text)
{
    GuidBytes g{};
    ParseGuid(text, &g);
    return g;
}

const GuidBytes kLinux = Guid("0FC63DAF-8483-4772-8E79-3D69D8477DE4");

// Each entry with a unique GUID of its own, as tools write them: its last
// bytes count the slot.
GptEntryFields Part(std::uint32_t slot, std::uint64_t first, std::uint64_t last, std::u16string name = u"p")
{
    GuidBytes unique = Guid("11111111-2222-4333-8444-555555555555");
    // High byte first, so slot 32767 ends in 7F FF. Two bytes keep GUIDs distinct up to slot
    // 65535.
    unique[14] = static_cast<std::uint8_t>(slot >> 8);
    unique[15] = static_cast<std::uint8_t>(slot);
    return {.slot = slot, .typeGuid = kLinux, .partGuid = unique, .firstLba = first, .lastLba = last,
            .name = std::move(name)};
}

// A header field changed, the header's own CRC made right again, so that
// the rule under test is the one that fails.
std::function<void(GptImage&)> Primary(std::function<void(GptHeader&)> edit)
{
    // The edit is captured by value because the returned function runs long after the argument is
    // gone. Sealing has to come last: a CRC made before the edit would be stale, and the header
    // would be refused for that instead of for the edited field.
    return [edit](GptImage& image) {
        edit(MutableHeaderAt(image.primary));
        SealHeaderCrc(image.primary);
    };
}
std::function<void(GptImage&)> Backup(std::function<void(GptHeader&)> edit)
{
    return [edit](GptImage& image) {
        edit(MutableHeaderAt(image.backup));
        SealHeaderCrc(image.backup);
    };
}
std::function<void(GptImage&)> Both(std::function<void(GptHeader&)> edit)
{
    // Each header is edited and sealed by itself, so its other fields, such as its own LBA and
    // array position, stay as they were. With both headers refused for the same field there is
    // none to fall back on, which is how most of these rows reach Verdict::None.
    return [edit](GptImage& image) {
        Primary(edit)(image);
        Backup(edit)(image);
    };
}

auto EntrySizeOf(std::uint32_t size)
{
    // Nothing here checks the value, since the rows need sizes that no sound header has. The bytes
    // are written in little-endian order, whatever the machine's own.
    return [size](GptHeader& h) { WriteLe32(h.entrySize, size); };
}
auto EntryCountOf(std::uint32_t count)
{
    return [count](GptHeader& h) { WriteLe32(h.entryCount, count); };
}
auto EntriesAt(std::uint64_t lba)
{
    return [lba](GptHeader& h) { WriteLe64(h.entriesLba, lba); };
}
auto HeaderSizeOf(std::uint32_t size)
{
    return [size](GptHeader& h) { WriteLe32(h.headerSize, size); };
}
auto UsableRange(std::uint64_t first, std::uint64_t last)
{
    // The order of the two is not checked: the row with the swapped range passes 2000 and 100.
    return [first, last](GptHeader& h) {
        WriteLe64(h.firstUsableLba, first);
        WriteLe64(h.lastUsableLba, last);
    };
}

// The limits are tried from both sides. At 128 bytes an entry, 32768 entries make 4194304 bytes,
// exactly 4 MiB, and are accepted; 32769 make 4194432 and are refused. The count 2^32-1 gives
// 549755813760 bytes, a product that no longer fits 32 bits, so a reader that multiplied in 32
// bits would report another number.
const Row kRows[] = {
    {.what = "a sound table"},
    {.what = "bad header CRC",
     .craft = [](GptImage& i) { i.primary[16] ^= 1; },
     .verdict = Verdict::Backup, .primaryWhy = "bad header CRC", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "bad entry array CRC",
     .craft = Primary([](GptHeader& h) { h.entriesCrc[0] ^= 1; }),
     .verdict = Verdict::Backup, .primaryWhy = "bad entry array CRC", .reads = 4,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "an entry changed after the CRCs were made",
     .craft = [](GptImage& i) { i.entries[40] ^= 1; },
     .verdict = Verdict::None, .primaryWhy = "bad entry array CRC", .backupWhy = "bad entry array CRC",
     .reads = 4,
     .codes = {FindingCode::GptInvalid}},
    {.what = "wrong MyLBA",
     .craft = Primary([](GptHeader& h) { WriteLe64(h.myLba, 2); }),
     .verdict = Verdict::Backup, .primaryWhy = "wrong MyLBA 2 (the header lies at LBA 1)", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "a backup header copied from the primary",
     .craft = [](GptImage& i) { i.backup = i.primary; },
     .backupWhy = "wrong MyLBA 1 (the header lies at LBA 2047)", .reads = 3,
     .codes = {FindingCode::GptBackupInvalid}},
    {.what = "array past the disk",
     .craft = Primary(EntriesAt(kLastLba - 1)),
     .verdict = Verdict::Backup, .primaryWhy = "entry array at LBA 2046 runs past the end of the disk", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "array at the last LBA a 64-bit number holds",
     .craft = Primary(EntriesAt(~0ull)),
     .verdict = Verdict::Backup, .primaryWhy = "runs past the end of the disk", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "array inside the header",
     .craft = Primary(EntriesAt(1)),
     .verdict = Verdict::Backup, .primaryWhy = "entry array overlaps the header", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "array over the MBR",
     .craft = Primary(EntriesAt(0)),
     .verdict = Verdict::Backup, .primaryWhy = "entry array covers the MBR", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "array inside the usable range",
     .craft = Primary(UsableRange(3, 2000)),
     .verdict = Verdict::Backup, .primaryWhy = "entry array overlaps the usable range", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "entry count 0",
     .craft = Both(EntryCountOf(0)),
     .verdict = Verdict::None, .primaryWhy = "entry count is 0", .backupWhy = "entry count is 0", .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "entry count 2^32-1",
     .craft = Both(EntryCountOf(0xFFFFFFFFu)),
     .verdict = Verdict::None, .primaryWhy = "entry array of 549755813760 bytes is over 4 MiB",
     .backupWhy = "is over 4 MiB", .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "one entry more than 4 MiB hold",
     .craft = Both(EntryCountOf(32769)),
     .verdict = Verdict::None, .primaryWhy = "entry array of 4194432 bytes is over 4 MiB",
     .backupWhy = "is over 4 MiB", .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "an array of exactly 4 MiB",
     .shape = [](GptImageLayout& s) {
         // The array takes 8192 sectors of 512 bytes and there are two of them, so the usual 2048
         // sectors could not hold them. 20000 leaves room between the arrays for the partitions at
         // 10000 to 11500.
         s.diskSectors = 20000;
         s.entryCount = 32768;
         // The second entry sits in the very last slot, so a reader that stops short of the
         // array's end loses it.
         s.entries = {Part(0, 10000, 10999), Part(32767, 11000, 11500)};
     }},
    {.what = "entry size 0",
     .craft = Both(EntrySizeOf(0)),
     .verdict = Verdict::None, .primaryWhy = "entry size 0 is not 128 times a power of two",
     .backupWhy = "entry size 0 is not", .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "entry size 127",
     .craft = Both(EntrySizeOf(127)),
     .verdict = Verdict::None, .primaryWhy = "entry size 127 is not", .backupWhy = "entry size 127 is not",
     .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "entry size 129",
     .craft = Both(EntrySizeOf(129)),
     .verdict = Verdict::None, .primaryWhy = "entry size 129 is not", .backupWhy = "entry size 129 is not",
     .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "entry size 640 (128 times 5)",
     .craft = Both(EntrySizeOf(640)),
     .verdict = Verdict::None, .primaryWhy = "entry size 640 is not", .backupWhy = "entry size 640 is not",
     .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "entry size 4096: entries are stepped through by it",
     .shape = [](GptImageLayout& s) {
         // Four entries of 4096 bytes make 16384 bytes. Slot 2 stays empty, so the partitions must
         // come out as 1, 2 and 4; stepping by 128 would not find the later ones.
         s.entryCount = 4;
         s.entrySize = 4096;
         s.entries = {Part(0, 64, 127), Part(1, 128, 255), Part(3, 256, 300, u"last")};
     },
     .warning = "entry size 4096, not 128",
     .codes = {FindingCode::GptEntrySize}},
    {.what = "header size 91",
     .craft = Both(HeaderSizeOf(91)),
     .verdict = Verdict::None, .primaryWhy = "header size 91 is not between 92 and",
     .backupWhy = "header size 91 is not between 92 and", .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "header size 513 on 512-byte sectors",
     .craft = Primary(HeaderSizeOf(513)),
     .verdict = Verdict::Backup, .primaryWhy = "header size 513 is not between 92 and 512", .reads = 3,
     .units = {512},
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "header size 513 on 4096-byte sectors, its CRC over all 513 bytes",
     .craft = [](GptImage& i) {
         // Set before the header is sealed, so that the CRC takes in this last byte of the 513. A
         // reader that summed only 512 bytes would get another CRC and refuse the header.
         i.primary[512] = 0x5A;
         Primary(HeaderSizeOf(513))(i);
     },
     .units = {4096}},
    {.what = "bytes past a 92-byte header are not part of it",
     .craft = [](GptImage& i) { i.primary[92] = 0x5A; }},
    {.what = "revision 1.1",
     .craft = Primary([](GptHeader& h) { WriteLe32(h.revision, 0x00010001); }),
     .warning = "header revision 1.1, not 1.0",
     .codes = {FindingCode::GptRevision}},
    {.what = "swapped usable range",
     .craft = Primary(UsableRange(2000, 100)),
     .verdict = Verdict::Backup, .primaryWhy = "usable range 2000..100 is reversed", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "usable range up to the backup header",
     .craft = Primary(UsableRange(40, kLastLba)),
     .verdict = Verdict::Backup, .primaryWhy = "usable range 40..2047 is outside the disk's 2..2046", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "usable range over the primary header",
     .craft = Primary(UsableRange(1, 2000)),
     .verdict = Verdict::Backup, .primaryWhy = "usable range 1..2000 is outside", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "usable range past the disk",
     .craft = Primary(UsableRange(40, ~0ull)),
     .verdict = Verdict::Backup, .primaryWhy = "usable range 40..18446744073709551615 is outside", .reads = 3,
     .codes = {FindingCode::GptPrimaryInvalid}},
    {.what = "missing backup",
     .craft = [](GptImage& i) { i.backup.assign(i.backup.size(), 0); },
     .backupWhy = "signature missing", .reads = 3,
     .codes = {FindingCode::GptBackupInvalid}},
    {.what = "backup with a bad array CRC",
     .craft = Backup([](GptHeader& h) { h.entriesCrc[3] ^= 0x80; }),
     .backupWhy = "bad entry array CRC", .reads = 4,
     .codes = {FindingCode::GptBackupInvalid}},
    {.what = "both headers bad",
     .craft = [](GptImage& i) {
         // Neither header is sealed again. They are damaged in different places so that each half
         // of the error has a reason of its own to show. The backup's CRC no longer fits either,
         // yet the missing signature is what must be reported.
         i.primary[16] ^= 1;
         i.backup[0] ^= 1;
     },
     .verdict = Verdict::None, .primaryWhy = "bad header CRC", .backupWhy = "signature missing", .reads = 2,
     .codes = {FindingCode::GptInvalid}},
    {.what = "a 2-sector image: its one header is both",
     .craft = [](GptImage& i) { i.diskSectors = 2; },
     .verdict = Verdict::None, .primaryWhy = "is outside the disk's 2..0", .backupWhy = "is outside the disk's 2..0",
     .reads = 2,
     // Its header puts the backup far past the disk's end.
     .codes = {FindingCode::PmbrSize, FindingCode::DiskShrunk, FindingCode::GptInvalid}},
    {.what = "a 1-sector image",
     .craft = [](GptImage& i) { i.diskSectors = 1; },
     .verdict = Verdict::None, .reads = 0, .error = "the disk is too small to hold one"},
    {.what = "reversed, overlapping and out-of-range partitions are listed with their problems",
     .shape = [](GptImageLayout& s) {
         // Partition numbers are one above the slots. Partition 3 (500..700) meets both 4
         // (600..800) and 8 (510..520) but is to carry a single overlap note. The reversed
         // partition 2 gets no overlap note, and partition 6, which runs past the disk, gets none
         // about the usable range.
         s.entries = {Part(0, 64, 127),     Part(1, 300, 200),   Part(2, 500, 700),
                      Part(3, 600, 800),    Part(4, 2, 20),      Part(5, 1000, 5000),
                      Part(6, 2030, 2046),  Part(7, 510, 520)};
     },
     .notes = {{2, "last LBA 200 is before first LBA 300"},
               {3, "overlaps partition"},
               {4, "overlaps partition 3"},
               {8, "overlaps partition 3"},
               {5, "outside the usable range"},
               {6, "runs past the end of the disk (last LBA 2047)"},
               {6, "overlaps partition"},
               {7, "outside the usable range"},
               {7, "overlaps partition 6"}},
     .codes = {FindingCode::Overlap, FindingCode::PastEnd, FindingCode::GptReversed, FindingCode::GptOutsideUsable}},
    {.what = "a partition over every 64-bit LBA",
     .shape = [](GptImageLayout& s) { s.entries = {Part(0, 64, 127), Part(127, 1, ~0ull)}; },
     .notes = {{1, "overlaps partition 128"},
               {128, "runs past the end of the disk (last LBA 2047)"},
               {128, "overlaps partition 1"}},
     .codes = {FindingCode::Overlap, FindingCode::PastEnd}},
    {.what = "a lone surrogate in a name",
     .shape = [](GptImageLayout& s) { s.entries = {Part(0, 64, 127, std::u16string{u'a', 0xDC00, u'b'})}; },
     .firstName = "a\xef\xbf\xbd" "b"},
};

// "bad_header_CRC_512": the row's words, and the sector size.
std::string RowName(const testing::TestParamInfo<std::tuple<int, std::uint32_t>>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold. The cap applies to the words alone, so the sector size added below is never cut off.
    for (const char* p = kRows[std::get<0>(info.param)].what; *p && name.size() < 60; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(std::get<1>(info.param));
}

// A row's disk at one sector size, and what the reader made of it.
struct RowRead {
    // Kept beside the result because the checks work out the expected slots and the array size
    // from it, as shape left it.
    GptImageLayout layout;
    MemoryDisk disk;
    GptTable table;
    bool ok = false;
};

// Returns nothing and fills `read` instead, because ASSERT_TRUE can be used only in a function
// returning void. The steps must keep their order: shape, build, craft, write, open, read.
void ReadRow(const Row& row, std::uint32_t unit, RowRead* read)
{
    // Shape may replace any of this, the entries included. Rows that leave the entries alone
    // expect partitions 1 and 2.
    read->layout = {.sectorSize = unit, .diskSectors = kDiskSectors, .entries = {Part(0, 64, 127), Part(1, 128, 1000)}};
    row.shape(read->layout);
    GptImage image = MakeGptImage(read->layout);
    row.craft(image);
    WriteGptImage(image, read->disk);
    ASSERT_TRUE(read->disk.OpenPhysicalDrive(0));
    // The MBR is handed over from the image, not read from the disk, so the read counts cover just
    // the headers and arrays.
    read->ok = ReadGptTable(read->disk, image.mbr.data(), read->disk.Length(), &read->table);
}

// The parameter is an index into kRows and a sector size.
class HostileGpt : public testing::TestWithParam<std::tuple<int, std::uint32_t>> {};

TEST_P(HostileGpt, GivesItsVerdictWithinTheReads)
{
    const Row& row = kRows[std::get<0>(GetParam())];
    const std::uint32_t unit = std::get<1>(GetParam());
    SCOPED_TRACE(row.what);

    RowRead read;
    ReadRow(row, unit, &read);
    const GptImageLayout& layout = read.layout;
    const MemoryDisk& disk = read.disk;
    const GptTable& t = read.table;
    const bool ok = read.ok;

    EXPECT_EQ(disk.readCalls, row.reads);
    // Never more than the two headers and the two arrays really there.
    const std::uint64_t arrayBytes = std::uint64_t{layout.entryCount} * layout.entrySize;
    // The limit comes from the layout the image was built with, not from what a crafted header
    // claims, so a count of 2^32-1 does not raise it. Arrays are rounded up to whole sectors: four
    // entries of 4096 bytes at 512-byte sectors allow 2 * 512 + 2 * 16384 = 33792 bytes.
    EXPECT_LE(disk.bytesRead, 2 * unit + 2 * ((arrayBytes + unit - 1) / unit * unit));

    // Each expected warning as its start and a part of the rest.
    std::vector<std::pair<std::string, std::string>> expectedWarnings;
    switch (row.verdict) {
    case Verdict::None: {
        ASSERT_FALSE(ok);
        EXPECT_TRUE(t.partitions.empty());
        // A disk too small for any header has no reasons to split into a primary and a backup
        // half.
        if (*row.error) {
            EXPECT_EQ(t.error, row.error);
            return;
        }
        const std::string split = "; backup header: ";
        const std::size_t at = t.error.find(split);
        // Must stop the test here: with npos, the substr calls below would cut at meaningless
        // places.
        ASSERT_NE(at, std::string::npos) << t.error;
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(t.error.rfind("primary header: ", 0), 0u) << t.error;
        // Each reason is looked for in its own half, so reasons given to the wrong header fail.
        EXPECT_NE(t.error.substr(0, at).find(row.primaryWhy), std::string::npos) << t.error;
        EXPECT_NE(t.error.substr(at + split.size()).find(row.backupWhy), std::string::npos) << t.error;
        return;
    }
    case Verdict::Backup:
        ASSERT_TRUE(ok) << t.error;
        EXPECT_EQ(t.header, GptHeaderUsed::Backup);
        expectedWarnings.push_back({"the primary header is not valid (", row.primaryWhy});
        break;
    case Verdict::Primary:
        ASSERT_TRUE(ok) << t.error;
        EXPECT_EQ(t.header, GptHeaderUsed::Primary);
        if (*row.backupWhy)
            expectedWarnings.push_back({"the backup header is not valid: ", row.backupWhy});
        break;
    }
    if (*row.warning)
        expectedWarnings.push_back({"", row.warning});
    // The count is checked first, so that a warning the row does not name fails the test even when
    // the expected ones are all there.
    ASSERT_EQ(t.warnings.size(), expectedWarnings.size());
    for (const auto& [start, part] : expectedWarnings) {
        // The part must come after the start, so that the reason belongs to the header the warning
        // names. An empty start fits every warning, which is how row.warning is matched.
        bool found = false;
        for (const std::string& have : t.warnings)
            found |= have.rfind(start, 0) == 0 && have.find(part, start.size()) != std::string::npos;
        EXPECT_TRUE(found) << start << "..." << part << "\nwarnings: " << testing::PrintToString(t.warnings);
    }

    // Every used entry, in entry order, numbered by its slot.
    std::vector<std::uint32_t> slots;
    for (const GptEntryFields& e : layout.entries)
        slots.push_back(e.slot + 1);
    // A layout may list its entries in any order, while the table must list them by slot.
    std::sort(slots.begin(), slots.end());
    std::vector<std::uint32_t> indexes;
    for (const GptPartition& p : t.partitions)
        indexes.push_back(p.index);
    EXPECT_EQ(indexes, slots);

    for (const GptPartition& p : t.partitions) {
        std::size_t expected = 0;
        for (const Note& n : row.notes) {
            if (n.index != p.index)
                continue;
            ++expected;
            bool found = false;
            for (const std::string& have : p.problems)
                found |= have.find(n.text) != std::string::npos;
            EXPECT_TRUE(found) << "partition " << p.index << ": " << n.text;
        }
        // Also catches notes the row does not expect: a partition without any in the row must have
        // no problems at all.
        EXPECT_EQ(p.problems.size(), expected) << "partition " << p.index;
    }
    if (row.firstName) {
        // In the surrogate row the unpaired 0xDC00 must come out as EF BF BD, the UTF-8 form of
        // the replacement character U+FFFD, with the letters on both sides kept.
        EXPECT_EQ(t.partitions.at(0).name, row.firstName);
    }
}

// Whether a table was read is not asked here, because findings are expected from refused tables
// too: a row with Verdict::None can still name codes such as GptInvalid.
TEST_P(HostileGpt, FindsWhatItsRowStates)
{
    const Row& row = kRows[std::get<0>(GetParam())];
    const std::uint32_t unit = std::get<1>(GetParam());
    SCOPED_TRACE(row.what);
    RowRead read;
    ReadRow(row, unit, &read);
    std::vector<Finding> found = read.table.findings;
    // Needed before the loop, which drops a repeated code only when it follows its like.
    SortFindings(&found);
    std::vector<FindingCode> codes;
    std::string names;
    for (const Finding& f : found) {
        // The alignment finding is skipped because the partitions of the default layout give it,
        // and naming it in each row would say nothing about the rule under test.
        if (f.code == FindingCode::NotMibAligned || (!codes.empty() && codes.back() == f.code))
            continue;
        codes.push_back(f.code);
        names += std::string(" ") + FindingCodeName(f.code);
    }
    // Compares order as well as content, so a row must list its codes as SortFindings puts them.
    // The names are added so that a failure can be read without looking up enum values.
    EXPECT_EQ(codes, row.codes) << "CODES" << names;
}

// Each row at each of its sector sizes.
std::vector<std::tuple<int, std::uint32_t>> RowsAtTheirUnits()
{
    // A row with both sizes gives two cases, and one whose outcome depends on the sector size,
    // such as header size 513, gives one for each size it names.
    std::vector<std::tuple<int, std::uint32_t>> cases;
    for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i)
        for (std::uint32_t unit : kRows[i].units)
            cases.emplace_back(i, unit);
    return cases;
}

// Names come out like Rows/HostileGpt.FindsWhatItsRowStates/a_sound_table_512, so one row at one
// sector size can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Rows, HostileGpt, testing::ValuesIn(RowsAtTheirUnits()), RowName);

}  // namespace
