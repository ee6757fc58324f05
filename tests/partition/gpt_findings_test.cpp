// What the GPT reader finds beside its table, as findings with codes: a
// backup left behind by a disk that grew, headers that disagree, a hybrid
// MBR entry that matches no GPT partition, a protective entry of the wrong
// size, partitions off the physical sector grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "partition/gpt_reader.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"

namespace {

// Each test builds a GPT image in memory, alters a field or the disk's size, lets ReadGptTable
// read it, and compares the findings by code, text and position. AlignedImage gives the sound
// starting point, ReadImage puts an image on a MemoryDisk and reads it, and Codes and Find reduce
// the result to what the assertions compare. An image altered under a header's checksum has to be
// sealed again before it is written, or the reader would meet an invalid header instead of the
// condition under test. The last test needs no disk: it sorts findings made by hand.
GuidBytes Guid(const char* text)
{
    GuidBytes g{};
    EXPECT_TRUE(ParseGuid(text, &g)) << text;
    return g;
}

// The type GUID of Linux file system data; these tests use it for every entry.
const char* kLinux = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";

// Two MiB-aligned partitions on a disk of 16384 sectors of 512 bytes.
GptImage AlignedImage()
{
    // With 16384 sectors the backup header takes the last one, LBA 16383. The expected texts below
    // rely on the usable range this gives, 34..16350. Both partitions start on a multiple of 2048
    // sectors, which is 1 MiB, so the unchanged image yields no alignment finding.
    GptImageLayout layout;
    layout.diskSectors = 16384;
    layout.diskGuid = Guid("5C0E1D5A-1111-4222-8333-444455556666");
    layout.entries = {
        {.slot = 0, .typeGuid = Guid(kLinux), .firstLba = 2048, .lastLba = 4095, .name = u"a"},
        {.slot = 1, .typeGuid = Guid(kLinux), .firstLba = 4096, .lastLba = 8191, .name = u"b"},
    };
    return MakeGptImage(layout);
}

// What ReadGptTable returned, together with the table it filled. The table matters after a failure
// too, since its error and findings say why there is none.
struct Read {
    bool ok = false;
    GptTable table;
};

// Reads the image from a disk that `change` may make longer or give a
// physical sector size.
Read ReadImage(const GptImage& image, void (*change)(MemoryDisk&) = nullptr)
{
    // The order counts: the image is written first, so that a change can start from the length the
    // disk then has, and the disk is opened only after the change. A null change leaves the disk
    // as written. Because change is a plain function pointer, only lambdas without captures fit;
    // tests that need a value from their case set up the disk themselves.
    MemoryDisk disk;
    WriteGptImage(image, disk);
    if (change)
        change(disk);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns one.
    EXPECT_TRUE(disk.OpenPhysicalDrive(0));
    Read r;
    r.ok = ReadGptTable(disk, image.mbr.data(), disk.Length(), &r.table);
    return r;
}

// The codes in the order the reader reported them, repeats included. Comparing the whole vector
// therefore also fails on an extra, missing or reordered finding.
std::vector<FindingCode> Codes(const GptTable& t)
{
    std::vector<FindingCode> codes;
    for (const Finding& f : t.findings)
        codes.push_back(f.code);
    return codes;
}

// The first finding with this code, or null when there is none. The pointer leads into the table's
// own vector, so the table must be a named object that outlives it, not a temporary.
const Finding* Find(const GptTable& t, FindingCode code)
{
    auto it = std::find_if(t.findings.begin(), t.findings.end(), [code](const Finding& f) { return f.code == code; });
    return it == t.findings.end() ? nullptr : &*it;
}

TEST(GptFindings, ASoundAlignedTableHasNone)
{
    Read r = ReadImage(AlignedImage());
    ASSERT_TRUE(r.ok) << r.table.error;
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(r.table.findings.empty()) << r.table.findings.front().text;
}

// truncate -s +100M on an image: the backup stays intact where it was
// written, at the primary's AlternateLBA, and is not called broken.
TEST(GptFindings, ABackupLeftBehindByADiskThatGrewIsMisplacedNotInvalid)
{
    // 100 MiB are 204800 sectors of 512 bytes: 16384 + 204800 = 221184 sectors, so the last one
    // becomes LBA 221183 while the backup stays at 16383.
    Read r = ReadImage(AlignedImage(), [](MemoryDisk& d) { d.SetLength(d.Length() + (100 << 20)); });
    ASSERT_TRUE(r.ok) << r.table.error;
    const Finding* f = Find(r.table, FindingCode::GptBackupMisplaced);
    ASSERT_NE(f, nullptr) << testing::PrintToString(r.table.warnings);
    EXPECT_EQ(f->severity, FindingSeverity::Warning);
    EXPECT_EQ(f->text, "the backup header is valid at LBA 16383, where the primary header puts it, but the disk's "
                       "last sector is LBA 221183: the disk grew after it was partitioned");
    EXPECT_EQ(Find(r.table, FindingCode::GptBackupInvalid), nullptr);
    EXPECT_EQ(r.table.warnings, std::vector<std::string>{f->text});
}

TEST(GptFindings, HeadersThatDescribeDifferentTablesDiffer)
{
    // Each change keeps the backup plausible by itself: a usable range from 40 or up to 16000
    // still holds both partitions, which span 2048..8191. The GUID's first field is stored
    // little-endian, so flipping the lowest bit of byte 0 turns 5A into 5B at the end of 5C0E1D5A.
    struct Case {
        const char* what;
        void (*change)(GptImage&);
        const char* differs;
    } cases[] = {
        {"last usable LBA",
         [](GptImage& i) { WriteLe64(MutableHeaderAt(i.backup).lastUsableLba, 16000); },
         "last usable LBA 16350 against 16000"},
        {"first usable LBA",
         [](GptImage& i) { WriteLe64(MutableHeaderAt(i.backup).firstUsableLba, 40); },
         "first usable LBA 34 against 40"},
        {"disk GUID",
         [](GptImage& i) { MutableHeaderAt(i.backup).diskGuid[0] ^= 1; },
         "disk GUID 5C0E1D5A-1111-4222-8333-444455556666 against 5C0E1D5B-1111-4222-8333-444455556666"},
    };
    for (const Case& c : cases) {
        GptImage image = AlignedImage();
        c.change(image);
        // The header's CRC covers the changed field. Sealing it again keeps the backup valid, so
        // that it is reported as different and not as broken.
        SealGptHeader(image.backup, image.entries);
        Read r = ReadImage(image);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.table.error;
        EXPECT_EQ(Codes(r.table), std::vector<FindingCode>{FindingCode::GptHeadersDiffer}) << c.what;
        const Finding* f = Find(r.table, FindingCode::GptHeadersDiffer);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(f->text, std::string("the primary and backup headers describe different tables: ") + c.differs)
            << c.what;
        // Not one of the warnings the table has always carried.
        EXPECT_TRUE(r.table.warnings.empty()) << c.what;
    }
}

TEST(GptFindings, TheProtectiveEntryAndAHybridMbrAgainstTheGpt)
{
    // The MBR lies outside both GPT checksums, so these changes need no new seal. Each case lists
    // all the codes expected, in order.
    struct Case {
        const char* what;
        void (*change)(Sector& mbr);
        std::vector<FindingCode> codes;
    } cases[] = {
        {"the whole disk", [](Sector&) {}, {}},
        {"0xFFFFFFFF sectors", [](Sector& m) { WriteLe32(MutableEntryAt(m, 0).sectorCount, 0xFFFFFFFF); }, {}},
        {"half the disk", [](Sector& m) { WriteLe32(MutableEntryAt(m, 0).sectorCount, 8000); },
         {FindingCode::PmbrSize}},
        {"from LBA 2 to the end",
         [](Sector& m) {
             // Starting at 2 with 16382 sectors, the entry still ends at 2 + 16382 - 1 = 16383,
             // the last sector. Only its start is wrong, and no size finding joins in.
             WriteLe32(MutableEntryAt(m, 0).relativeSectors, 2);
             WriteLe32(MutableEntryAt(m, 0).sectorCount, 16382);
         },
         {FindingCode::PmbrNotLba1}},
        // As sgdisk -h writes it: the 0xEE entry covers what lies before the
        // first hybrid entry.
        {"a hybrid entry of partition 2",
         [](Sector& m) {
             // Here the 0xEE entry covers just LBA 1..2047, yet no PmbrSize is expected: beside a
             // hybrid entry a short protective entry is normal. The hybrid entry covers
             // 4096..8191, exactly the second GPT partition.
             WriteLe32(MutableEntryAt(m, 0).sectorCount, 2047);
             WriteEntry(m, 1, {.type = 0x83, .relativeSectors = 4096, .sectorCount = 4096, .absoluteStart = 4096});
         },
         {FindingCode::HybridMbr}},
        {"a hybrid entry one sector short",
         [](Sector& m) {
             // 4095 sectors from LBA 4096 end at 8190, while the GPT partition ends at 8191, so
             // the two no longer match.
             WriteLe32(MutableEntryAt(m, 0).sectorCount, 2047);
             WriteEntry(m, 1, {.type = 0x83, .relativeSectors = 4096, .sectorCount = 4095, .absoluteStart = 4096});
         },
         {FindingCode::HybridMbr, FindingCode::HybridMismatch}},
        {"a hybrid entry inside the 0xEE entry",
         [](Sector& m) {
             // The 0xEE entry keeps its full size, 1..16383, and so contains the hybrid entry's
             // 4096..8191. The ranges match the GPT, and the overlap is the one extra finding.
             WriteEntry(m, 1, {.type = 0x83, .relativeSectors = 4096, .sectorCount = 4096, .absoluteStart = 4096});
         },
         {FindingCode::HybridMbr, FindingCode::PmbrOverlap}},
    };
    for (const Case& c : cases) {
        GptImage image = AlignedImage();
        c.change(image.mbr);
        Read r = ReadImage(image);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.table.error;
        EXPECT_EQ(Codes(r.table), c.codes) << c.what;
    }
    GptImage image = AlignedImage();
    WriteLe32(MutableEntryAt(image.mbr, 0).sectorCount, 8000);
    const Read r = ReadImage(image);
    const Finding* f = Find(r.table, FindingCode::PmbrSize);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->severity, FindingSeverity::Note);
    EXPECT_EQ(f->text, "the MBR's 0xEE entry covers LBA 1..8000, not the disk's 1..16383 nor 0xFFFFFFFF sectors");
}

// On 512-byte logical sectors over 4096-byte physical ones, a partition at
// an odd LBA straddles physical sectors; the 1 MiB grid is a note on any disk.
TEST(GptFindings, StartsOffThePhysicalSectorAndMibGrids)
{
    // A physical sector of 4096 bytes holds 8 logical ones. 2056 is 8 x 257, so it is on the
    // physical grid but off the 2048-sector MiB grid; 2049 is off both. With 512-byte physical
    // sectors every LBA is on the physical grid, and only the MiB note remains.
    struct Case {
        std::uint64_t first;
        std::uint32_t physical;
        std::vector<FindingCode> codes;
    } cases[] = {
        {2048, 4096, {}},
        {2056, 4096, {FindingCode::NotMibAligned}},
        {2049, 4096, {FindingCode::Misaligned, FindingCode::NotMibAligned}},
        {2049, 512, {FindingCode::NotMibAligned}},
    };
    for (const Case& c : cases) {
        GptImage image = AlignedImage();
        WriteLe64(MutableGptEntryAt(image.entries, 0).firstLba, c.first);
        // Both headers carry a checksum of the entry array, so changing one entry means sealing
        // both copies.
        SealGptHeader(image.primary, image.entries);
        SealGptHeader(image.backup, image.entries);
        MemoryDisk disk;
        WriteGptImage(image, disk);
        disk.SetPhysicalSectorSize(c.physical);
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        GptTable t;
        ASSERT_TRUE(ReadGptTable(disk, image.mbr.data(), disk.Length(), &t)) << t.error;
        EXPECT_EQ(Codes(t), c.codes) << c.first << " on " << c.physical;
        // The second partition stays at LBA 4096, aligned on either grid, so each finding must
        // belong to index 0.
        for (const Finding& f : t.findings)
            EXPECT_EQ(f.partition, std::optional<std::size_t>{0}) << f.text;
    }
}

TEST(GptFindings, NoValidTableIsGptInvalidAndAnUnreadableCopySaysSo)
{
    GptImage image = AlignedImage();
    // Filling with zeros keeps the sizes, so the image is still written to the same places, but
    // the signatures are gone.
    image.primary.assign(image.primary.size(), 0);
    image.backup.assign(image.backup.size(), 0);
    Read r = ReadImage(image);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(Codes(r.table), std::vector<FindingCode>{FindingCode::GptInvalid});
    EXPECT_EQ(r.table.findings[0].text,
              "no valid GUID partition table (primary header: signature missing; backup header: signature "
              "missing); the MBR is shown");

    MemoryDisk disk;
    WriteGptImage(AlignedImage(), disk);
    // LBA 1 and 16383 hold the two headers. Both reads fail, which gives one GptUnreadable for
    // each after the GptInvalid for the table as a whole.
    disk.readErrors = {{1, EIO}, {16383, EIO}};
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));
    GptTable t;
    ASSERT_FALSE(ReadGptTable(disk, image.mbr.data(), disk.Length(), &t));
    EXPECT_EQ(Codes(t), (std::vector<FindingCode>{FindingCode::GptInvalid, FindingCode::GptUnreadable,
                                                  FindingCode::GptUnreadable}));
    EXPECT_TRUE(t.readWarnings.empty());  // the listing says why there is no table instead
}

// Each entry finding names its partition with its LBAs, so no two read
// alike; an overlap is one finding that names both partitions.
TEST(GptFindings, EntryFindingsNameTheirPartitionsAndAnOverlapIsOne)
{
    // Slot 1 is left empty so that the two ways of counting differ: texts give the slot plus one,
    // while indexes count used entries. Slot 5 is partition 6 in the texts but index 4.
    GptImageLayout layout;
    layout.diskSectors = 16384;  // usable 34..16350
    layout.entries = {
        {.slot = 0, .typeGuid = Guid(kLinux), .firstLba = 2048, .lastLba = 4095, .name = u"a"},
        {.slot = 2, .typeGuid = Guid(kLinux), .firstLba = 8192, .lastLba = 16355, .name = u"c"},
        {.slot = 3, .typeGuid = Guid(kLinux), .firstLba = 16352, .lastLba = 16360, .name = u"d"},
        {.slot = 4, .typeGuid = Guid(kLinux), .firstLba = 4096, .lastLba = 4000, .name = u"e"},
        {.slot = 5, .typeGuid = Guid(kLinux), .firstLba = 12288, .lastLba = 20000, .name = u"f"},
    };
    Read r = ReadImage(MakeGptImage(layout));
    ASSERT_TRUE(r.ok) << r.table.error;
    std::vector<std::string> texts;
    // Partition 4 starts at 16352, no multiple of 2048, and so brings an alignment note that is
    // not the subject here.
    for (const Finding& f : r.table.findings)
        if (f.code != FindingCode::NotMibAligned)
            texts.push_back(f.text);
    // Findings about single entries come first, in slot order, then the overlaps. Partition 6 is
    // reported as past the disk's end and not also as outside the usable range. Partitions 3 and 4
    // share LBA 16352..16355 too, but the expected list pairs each of them with partition 6 alone.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "partition 3 (LBA 8192..16355) lies outside the usable range 34..16350",
                         "partition 4 (LBA 16352..16360) lies outside the usable range 34..16350",
                         "partition 5 (LBA 4096..4000) ends before it starts",
                         "partition 6 (LBA 12288..20000) ends at LBA 20000, past the disk's last sector 16383",
                         "partition 3 (LBA 8192..16355) overlaps partition 6 (LBA 12288..20000)",
                         "partition 4 (LBA 16352..16360) overlaps partition 6 (LBA 12288..20000)",
                     }));
    std::vector<std::string> all;
    for (const Finding& f : r.table.findings)
        all.push_back(f.text);
    // adjacent_find sees only neighbours, so equal texts must be sorted together first. The
    // alignment notes filtered out above are included here.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two findings read alike";

    const Finding* overlap = Find(r.table, FindingCode::Overlap);
    ASSERT_NE(overlap, nullptr);
    // Indexes count in the used entries: partitions 3 and 6 are the second and fifth.
    EXPECT_EQ(overlap->partition, std::optional<std::size_t>{1});
    EXPECT_EQ(overlap->otherPartition, std::optional<std::size_t>{4});
    // The range is that of partition 3 itself, not the sectors shared with partition 6, which
    // would start at 12288. The end is exclusive: last LBA 16355 gives 16356.
    EXPECT_EQ(overlap->lbaStart, std::optional<std::uint64_t>{8192});
    EXPECT_EQ(overlap->lbaEnd, 16356u);
    // The details keep their short texts, each partition naming its partner.
    EXPECT_EQ(r.table.partitions[1].problems,
              (std::vector<std::string>{"outside the usable range 34..16350", "overlaps partition 6"}));
    EXPECT_EQ(r.table.partitions[4].problems,
              (std::vector<std::string>{"runs past the end of the disk (last LBA 16383)", "overlaps partition 3"}));
}

// A disk cut short after it was partitioned (an image truncated, a clone
// onto a smaller disk): no backup at its end, and the table reaching past it.
TEST(GptFindings, ADiskThatShrankIsDiskShrunkNotABrokenBackup)
{
    // The original 16384 sectors less 16368 leave 16, and less 12000 leave 4384. With 16368 the
    // last usable LBA 16350 still lies on the disk; with 12000 the disk ends at 11999, before it,
    // although both partitions would still fit.
    struct Case {
        const char* what;
        std::uint64_t sectors;
        bool used;
        std::vector<FindingCode> codes;
        const char* text;
    } cases[] = {
        {"16 sectors short: the primary still holds", 16368, true, {FindingCode::DiskShrunk},
         "the disk is 16 sectors smaller than its table says: the primary header puts the backup header at LBA "
         "16383, and the disk's last sector is LBA 16367"},
        // The usable range no longer fits, so no header is valid.
        {"cut to 12000 sectors", 12000, false, {FindingCode::GptInvalid, FindingCode::DiskShrunk},
         "the disk is 4384 sectors smaller than its table says: the primary header puts the backup header at LBA "
         "16383, and the disk's last sector is LBA 11999"},
    };
    for (const Case& c : cases) {
        MemoryDisk disk;
        const GptImage image = AlignedImage();
        WriteGptImage(image, disk);
        disk.SetLength(c.sectors * 512);
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        GptTable t;
        // No MBR is passed, so the 0xEE entry, which still describes the longer disk, adds no
        // finding of its own.
        EXPECT_EQ(ReadGptTable(disk, nullptr, disk.Length(), &t), c.used) << c.what << ": " << t.error;
        EXPECT_EQ(Codes(t), c.codes) << c.what;
        const Finding* f = Find(t, FindingCode::DiskShrunk);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(f->text, c.text);
        EXPECT_EQ(f->severity, FindingSeverity::Warning);
    }
    // A backup broken in place on a disk of its own length is no shrink.
    GptImage broken = AlignedImage();
    // Wiping the backup without changing the length separates the two conditions: the primary's
    // backup address still matches the disk's last sector.
    broken.backup.assign(broken.backup.size(), 0);
    Read r = ReadImage(broken);
    EXPECT_EQ(Codes(r.table), std::vector<FindingCode>{FindingCode::GptBackupInvalid});
}

TEST(GptFindings, TwoEntriesThatShareAUniqueGuidAreDuplicates)
{
    GptImageLayout layout;
    layout.diskSectors = 16384;
    const GuidBytes same = Guid("9E3C0A11-0000-4000-8000-00000000CAFE");
    // The entry between the two carries a GUID of its own, so the duplicates are not neighbours.
    // The three ranges are aligned and do not overlap, which leaves the shared GUID as the only
    // finding.
    layout.entries = {
        {.slot = 0, .typeGuid = Guid(kLinux), .partGuid = same, .firstLba = 2048, .lastLba = 4095, .name = {}},
        {.slot = 1, .typeGuid = Guid(kLinux), .partGuid = Guid("9E3C0A11-0000-4000-8000-000000000001"),
         .firstLba = 4096, .lastLba = 6143, .name = {}},
        {.slot = 2, .typeGuid = Guid(kLinux), .partGuid = same, .firstLba = 6144, .lastLba = 8191, .name = {}},
    };
    Read r = ReadImage(MakeGptImage(layout));
    ASSERT_TRUE(r.ok) << r.table.error;
    // Fatal on a mismatch, since the next line takes the first finding by index.
    ASSERT_EQ(Codes(r.table), std::vector<FindingCode>{FindingCode::DuplicateGuid});
    const Finding& f = r.table.findings[0];
    EXPECT_EQ(f.severity, FindingSeverity::Error);
    EXPECT_EQ(f.text, "partition 1 (LBA 2048..4095) and partition 3 (LBA 6144..8191) share the unique partition "
                      "GUID 9E3C0A11-0000-4000-8000-00000000CAFE");
    EXPECT_EQ(f.partition, std::optional<std::size_t>{0});
    EXPECT_EQ(f.otherPartition, std::optional<std::size_t>{2});
}

TEST(Findings, SortedByCodeThenPartitionTheDiskFirst)
{
    // Overlap sorts before NotMibAligned, which puts a (partition 0) and b (partition 2) first.
    // Then d leads its code because it has no partition and concerns the whole disk. The findings
    // c and e have equal keys and must keep the order they were added in, giving abdce.
    std::vector<Finding> f = {
        MakeFinding(FindingCode::NotMibAligned, 3, "c"), MakeFinding(FindingCode::Overlap, 2, "b"),
        MakeFinding(FindingCode::NotMibAligned, std::nullopt, "d"), MakeFinding(FindingCode::Overlap, 0, "a"),
        MakeFinding(FindingCode::NotMibAligned, 3, "e"),
    };
    SortFindings(&f);
    std::string order;
    for (const Finding& x : f)
        order += x.text;
    EXPECT_EQ(order, "abdce");
    EXPECT_STREQ(FindingCodeName(f[0].code), "overlap");
    // No severity was passed to MakeFinding; it follows from the code. After sorting, index 2 is
    // d, a NotMibAligned finding.
    EXPECT_STREQ(FindingSeverityName(f[2].severity), "note");
}

}  // namespace
