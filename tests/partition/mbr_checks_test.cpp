// The checks of an MBR disk's tables, one crafted disk per finding: each
// made as fdisk makes a sound disk (MiB-aligned, logical partitions one MiB
// after their EBRs) and then broken in one way.
#include <gtest/gtest.h>

#include <algorithm>

#include "partition/image/table_image.h"
#include "partition/mbr_reader.h"
#include "support/by_value.h"

namespace {

constexpr std::uint64_t kDiskSectors = 1 << 20;  // 512 MiB

// Primary 1 from 2048 for 2048 sectors, an extended partition in slot 2
// from 8192 for 65536 with two logical partitions of 4096 sectors.
void SoundDisk(MemoryDisk& disk)
{
    disk.SetLength(kDiskSectors * 512);
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    const std::uint8_t types[] = {0x83, 0x82};
    const std::uint32_t sizes[] = {4096, 4096};
    WriteLogicalChain(disk, 1, kTypeExtendedLba, 8192, 65536, types, sizes, 2);
}

struct Walked {
    std::vector<PartitionInfo> records;
    MbrWalkFindings findings;
};

Walked Walk(MemoryDisk& disk, bool showContainers = false)
{
    Walked w;
    EXPECT_TRUE(disk.OpenPhysicalDrive(0));
    EXPECT_TRUE(ReadMbrTables(disk, showContainers, &w.records, &w.findings));
    return w;
}

std::vector<FindingCode> Codes(const MbrWalkFindings& f)
{
    std::vector<FindingCode> codes;
    for (const Finding& x : f.findings)
        codes.push_back(x.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

void Primary(MemoryDisk& d, int slot, std::uint32_t start, std::uint32_t count, bool active = false,
             std::uint8_t type = 0x07)
{
    WriteEntry(d.At(0), slot,
               {.type = type, .relativeSectors = start, .sectorCount = count, .active = active, .absoluteStart = start});
}

TEST(MbrChecks, EachBrokenDiskFindsWhatBrokeIt)
{
    using enum FindingCode;
    struct Case {
        const char* what;
        void (*breakIt)(MemoryDisk&);
        std::vector<FindingCode> codes;
    } cases[] = {
        {"nothing: logical partitions inside their own container are no overlap", [](MemoryDisk&) {}, {}},
        {"a primary inside the extended partition", [](MemoryDisk& d) { Primary(d, 2, 10000, 400); },
         // It overlaps the container and the first logical partition (one
         // finding each overlap), and does not start on a MiB.
         {Overlap, Overlap, NotMibAligned}},
        {"a primary past the end", [](MemoryDisk& d) { Primary(d, 2, 1 << 19, 1 << 20); }, {PastEnd}},
        {"a logical partition outside its container",
         [](MemoryDisk& d) {
             WriteEbr(d, 8192 + 6144, {.type = 0x82, .relativeSectors = 2048, .sectorCount = 65536});
         },
         {LogicalOutsideExtended}},
        // Its first sector holds no EBR: no tool leaves an extended
        // partition so.
        {"a second extended partition", [](MemoryDisk& d) { Primary(d, 3, 200000, 4096, false, kTypeExtended); },
         {EbrEmptyUnsigned, ExtendedCount}},
        {"two active primaries",
         [](MemoryDisk& d) {
             MutableEntryAt(d.At(0), 0).bootIndicator = 0x80;
             Primary(d, 2, 102400, 2048, true);
         },
         {ActiveCount}},
        {"an active logical partition", [](MemoryDisk& d) { MutableEntryAt(d.At(8192), 0).bootIndicator = 0x80; },
         {ActiveCount}},
        {"a primary off the MiB grid", [](MemoryDisk& d) { Primary(d, 2, 100001, 2048); }, {NotMibAligned}},
        {"a link outside the container",
         [](MemoryDisk& d) {
             WriteEbr(d, 8192, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096},
                      {.type = kTypeExtended, .relativeSectors = 70000, .sectorCount = 2048});
         },
         {EbrLinkOutside}},
        {"a protective entry beside the others", [](MemoryDisk& d) { Primary(d, 3, 1, 2047, false, 0xEE); },
         {HybridMbr}},
        // It covers primary 1 and the start of the extended partition.
        {"a protective entry over the others", [](MemoryDisk& d) { Primary(d, 3, 1, 9000, false, 0xEE); },
         {HybridMbr, PmbrOverlap, PmbrOverlap}},
        // Linux and parted take such a sector for no table.
        {"a boot indicator of 0x01", [](MemoryDisk& d) { MutableEntryAt(d.At(0), 0).bootIndicator = 0x01; },
         {BadBootIndicator}},
        {"a boot indicator of 0x01 in an empty slot",
         [](MemoryDisk& d) { MutableEntryAt(d.At(0), 3).bootIndicator = 0x01; }, {BadBootIndicator}},
        {"a logical partition on its own EBR",
         [](MemoryDisk& d) {
             WriteEbr(d, 8192, {.type = 0x83, .relativeSectors = 0, .sectorCount = 4096},
                      {.type = kTypeExtended, .relativeSectors = 6144, .sectorCount = 6144});
         },
         {EbrSelf}},
        {"a logical partition over the next EBR",
         [](MemoryDisk& d) {
             WriteEbr(d, 8192, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 8192},
                      {.type = kTypeExtended, .relativeSectors = 6144, .sectorCount = 6144});
         },
         {Overlap, EbrSelf}},
        // sfdisk and fdisk write a signed EBR with no entries into an
        // extended partition they leave empty.
        {"a zeroed first EBR", [](MemoryDisk& d) { std::fill(d.At(8192).begin(), d.At(8192).end(), 0); },
         {EbrEmptyUnsigned}},
    };
    for (const Case& c : cases) {
        MemoryDisk disk;
        SoundDisk(disk);
        c.breakIt(disk);
        Walked w = Walk(disk);
        std::string texts;
        for (const Finding& f : w.findings.findings)
            texts += "\n  " + f.text;
        EXPECT_EQ(Codes(w.findings), c.codes) << c.what << texts;
    }
}

TEST(MbrChecks, TextsOfTheTablesDamageNameWhereItIs)
{
    struct Case {
        FindingCode code;
        void (*breakIt)(MemoryDisk&);
        const char* text;
        std::optional<std::size_t> partition;
    } cases[] = {
        {FindingCode::BadBootIndicator, [](MemoryDisk& d) { MutableEntryAt(d.At(0), 1).bootIndicator = 0x01; },
         "the MBR's entry 2 has the boot indicator 0x01, neither 0x00 nor 0x80: Linux and parted reject the whole "
         "table",
         std::nullopt},
        {FindingCode::PmbrOverlap, [](MemoryDisk& d) { Primary(d, 3, 1, 4000, false, 0xEE); },
         "the MBR's 0xEE entry 4 (LBA 1..4000) overlaps its entry 1 (LBA 2048..4095)", std::nullopt},
        {FindingCode::EbrSelf,
         [](MemoryDisk& d) {
             WriteEbr(d, 8192, {.type = 0x83, .relativeSectors = 0, .sectorCount = 4096},
                      {.type = kTypeExtended, .relativeSectors = 6144, .sectorCount = 6144});
         },
         "partition 5 (LBA 8192..12287) covers its own extended boot record at LBA 8192", 1},
        {FindingCode::EbrSelf,
         [](MemoryDisk& d) {
             WriteEbr(d, 8192, {.type = 0x83, .relativeSectors = 6144, .sectorCount = 2048},
                      {.type = kTypeExtended, .relativeSectors = 6144, .sectorCount = 6144});
         },
         "partition 5 (LBA 14336..16383) covers the next extended boot record at LBA 14336", 1},
        {FindingCode::PmbrNotLba1, [](MemoryDisk& d) { Primary(d, 3, 2, 2000, false, 0xEE); },
         "the MBR's 0xEE entry starts at LBA 2, not 1: Linux reads no GPT from this disk unless booted with gpt",
         std::nullopt},
        // Linux takes the MBR for protective by the other 0xEE entry.
        {FindingCode::PmbrNotLba1,
         [](MemoryDisk& d) {
             Primary(d, 2, 1, 1, false, 0xEE);
             Primary(d, 3, 2, 2000, false, 0xEE);
         },
         "the MBR's 0xEE entry starts at LBA 2, not 1", std::nullopt},
        {FindingCode::EbrEmptyUnsigned,
         [](MemoryDisk& d) { std::fill(d.At(8192).begin(), d.At(8192).end(), 0); },
         "the first extended boot record of extended partition 2, at LBA 8192, has no 55 AA signature: the "
         "extended partition is read as empty",
         std::nullopt},
    };
    for (const Case& c : cases) {
        MemoryDisk disk;
        SoundDisk(disk);
        c.breakIt(disk);
        Walked w = Walk(disk);
        auto f = std::find_if(w.findings.findings.begin(), w.findings.findings.end(),
                              [&](const Finding& x) { return x.code == c.code; });
        ASSERT_NE(f, w.findings.findings.end()) << c.text;
        EXPECT_EQ(f->text, c.text);
        EXPECT_EQ(f->partition, c.partition) << c.text;
    }
}

TEST(MbrChecks, OneFindingPerOverlapNamingBothPartitionsAndTheirSectors)
{
    MemoryDisk disk;
    SoundDisk(disk);
    Primary(disk, 2, 10000, 400);
    Walked w = Walk(disk);
    // The lower number first; the container is not listed, so its finding
    // has no partition of its own but names partition 3's record; records
    // list the chain after its slot, so the primary of slot 3 is record 3
    // and the first logical partition record 1.
    struct Expected {
        const char* text;
        std::optional<std::size_t> partition, other;
        std::uint64_t start, end;
    } expected[] = {
        {"extended partition 2 (LBA 8192..73727) overlaps partition 3 (LBA 10000..10399)", std::nullopt, 3, 8192,
         73728},
        {"partition 3 (LBA 10000..10399) overlaps partition 5 (LBA 10240..14335)", 3, 1, 10000, 10400},
    };
    std::vector<const Finding*> overlaps;
    for (const Finding& f : w.findings.findings)
        if (f.code == FindingCode::Overlap)
            overlaps.push_back(&f);
    ASSERT_EQ(overlaps.size(), std::size(expected));
    for (std::size_t i = 0; i < overlaps.size(); ++i) {
        EXPECT_EQ(overlaps[i]->text, expected[i].text);
        EXPECT_EQ(overlaps[i]->partition, expected[i].partition) << expected[i].text;
        EXPECT_EQ(overlaps[i]->otherPartition, expected[i].other) << expected[i].text;
        EXPECT_EQ(overlaps[i]->lbaStart, std::optional<std::uint64_t>{expected[i].start}) << expected[i].text;
        EXPECT_EQ(overlaps[i]->lbaEnd, expected[i].end) << expected[i].text;
    }
    EXPECT_EQ(ByValue(w.records[3].lbaStart), 10000u);
    EXPECT_EQ(ByValue(w.records[1].lbaStart), 10240u);

    // Listed with the containers, the extended partition is record 1 and
    // its finding points at it.
    MemoryDisk listed;
    SoundDisk(listed);
    Primary(listed, 2, 10000, 400);
    Walked all = Walk(listed, true);
    ASSERT_GE(all.findings.findings.size(), 1u);
    EXPECT_EQ(all.findings.findings[0].text, expected[0].text);
    EXPECT_EQ(all.findings.findings[0].partition, std::optional<std::size_t>{1});
    EXPECT_EQ(all.records[1].type, kTypeExtendedLba);
}

// Two extended partitions over each other are one overlap, told once.
TEST(MbrChecks, TwoContainersThatOverlapAreOneFinding)
{
    MemoryDisk disk;
    SoundDisk(disk);
    Primary(disk, 3, 60000, 20000, false, kTypeExtended);
    Walked w = Walk(disk);
    std::vector<std::string> overlaps;
    for (const Finding& f : w.findings.findings)
        if (f.code == FindingCode::Overlap)
            overlaps.push_back(f.text);
    EXPECT_EQ(overlaps, std::vector<std::string>{
                            "extended partition 2 (LBA 8192..73727) overlaps extended partition 4 (LBA 60000..79999)"});
}

// Partitions on 512-byte sectors over 4096-byte physical ones, where the
// logical partitions of an old tool start 63 sectors after their EBR.
TEST(MbrChecks, AStartOffThePhysicalSectorIsMisaligned)
{
    for (std::uint32_t physical : {512u, 4096u}) {
        MemoryDisk disk;
        SoundDisk(disk);
        WriteEbr(disk, 8192, {.type = 0x83, .relativeSectors = 63, .sectorCount = 4096});
        disk.SetPhysicalSectorSize(physical);
        Walked w = Walk(disk);
        std::vector<FindingCode> expected = {FindingCode::NotMibAligned};
        if (physical == 4096)
            expected.insert(expected.begin(), FindingCode::Misaligned);
        EXPECT_EQ(Codes(w.findings), expected) << physical;
        if (physical == 4096) {
            EXPECT_EQ(w.findings.findings[0].text,
                      "partition 5 starts at LBA 8255, not on a boundary of the disk's 4096-byte physical sectors");
            EXPECT_EQ(w.findings.findings[0].partition, std::optional<std::size_t>{1});
        }
    }
}

TEST(MbrChecks, ThePartitionsAreNumberedAsLinuxNumbersThem)
{
    MemoryDisk disk;
    SoundDisk(disk);
    Primary(disk, 3, 200000, 4096);
    Walked w = Walk(disk);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> numbers;
    for (const MbrExtent& e : w.findings.extents)
        numbers.emplace_back(e.number, e.start);
    EXPECT_EQ(numbers, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{
                           {1, 2048}, {2, 8192}, {5, 10240}, {6, 16384}, {4, 200000}}));
}

}  // namespace
