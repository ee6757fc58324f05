// The contents view: the gaps of unallocated space a table leaves, the lines
// a partition's details gain, and the listing that puts both among the
// partitions, over a disk whose contents and mount points a fake answers.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "cli/drive_listing.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "disk/memory_disk.h"
#include "drive/contents_texts.h"
#include "drive/drive_report.h"
#include "drive/free_space.h"
#include "partition/image/table_image.h"
#include "support/kept_listing.h"

namespace {

// Builds an entry whose lbaEnd is one past its last sector, so a partition at 2048 of 2048 sectors
// ends at 4096. The sum is 64-bit: a start of 60000 with a count of 0xFFFFFFFF gives an end far
// past the disk and does not wrap.
PartitionInfo Primary(std::uint8_t type, std::uint64_t start, std::uint32_t count)
{
    PartitionInfo p{};
    p.type = type;
    p.sectorsBefore = static_cast<std::uint32_t>(start);
    p.sectorCount = count;
    p.lbaStart = start;
    p.lbaEnd = start + count;
    return p;
}

// A logical partition lies `gap` sectors after its EBR, and sectorsBefore keeps that distance, so
// lbaStart minus sectorsBefore gives the EBR back. Logical(2, 8192, 2048, 4096) covers 10240 up to
// 14336. The slot of the container counts from 1.
PartitionInfo Logical(int slot, std::uint64_t ebr, std::uint32_t gap, std::uint32_t count)
{
    PartitionInfo p = Primary(0x83, ebr + gap, count);
    p.sectorsBefore = gap;
    p.parentSlot = slot;
    return p;
}

using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Turns spans into pairs that gtest can compare and print. The order is kept, so a comparison also
// checks that the gaps come in disk order.
Spans AsPairs(const std::vector<FreeSpan>& spans)
{
    Spans out;
    for (const FreeSpan& s : spans)
        out.emplace_back(s.lbaStart, s.lbaEnd);
    return out;
}

TEST(FreeSpace, MbrGapsOfAtLeastOneMebibyteInDiskOrder)
{
    // At 512 bytes a sector the 1 MiB threshold is 2048 sectors. A first partition at 2048
    // therefore leaves no gap before it (1 up to 2048 is 2047 sectors), while one at 2049 does.
    const std::uint64_t disk = 65536;  // 32 MiB
    const struct {
        const char* what;
        // The entries need not be in disk order: one case lists a start of 100000 before one of
        // 60000.
        std::vector<PartitionInfo> primaries;
        std::vector<PartitionInfo> logicals;
        std::uint32_t sectorSize;
        std::uint64_t diskSectors;
        // Start and exclusive end of each gap. A gap inside a container is not merged with the one
        // after it: with a container at 8192 up to 40960 whose last partition ends at 20480, the
        // free space is told as 20480 to 40960 and 40960 to the disk's end.
        Spans expected;
    } kCases[] = {
        {"an empty table: all but sector 0", {}, {}, 512, disk, {{1, disk}}},
        {"before, between and after two partitions",
         {Primary(0x83, 2049, 2048), Primary(0x07, 8192, 2048)}, {}, 512, disk,
         {{1, 2049}, {4097, 8192}, {10240, disk}}},
        {"gaps of one sector short of 1 MiB are none",
         {Primary(0x83, 2048, 2048), Primary(0x83, 4096 + 2047, disk - 4096 - 2047)}, {}, 512, disk, {}},
        {"overlapping and nested entries leave no gap between them",
         {Primary(0x83, 2048, 8192), Primary(0x83, 4096, 2048), Primary(0x83, 12288, disk - 12288)}, {}, 512, disk,
         {{10240, 12288}}},
        {"entries past the disk's end end the area",
         {Primary(0x83, 2048, 2048), Primary(0x83, 100000, 2048), Primary(0x83, 60000, 0xFFFFFFFF)}, {}, 512, disk,
         {{4096, 60000}}},
        {"inside an extended container: its EBRs are used, its free space is a gap of its own",
         {Primary(0x83, 2048, 2048), Primary(0x0F, 8192, 32768)},
         {Logical(2, 8192, 2048, 4096), Logical(2, 16384, 2048, 2048)}, 512, disk,
         {{4096, 8192}, {14336, 16384}, {20480, 40960}, {40960, disk}}},
        {"an empty extended container keeps its first EBR", {Primary(0x05, 2048, 8192)}, {}, 512, disk,
         {{2049, 10240}, {10240, disk}}},
        // Tables that are already wrong: no gap covers a partition or an EBR.
        {"a logical partition outside its container",
         {Primary(0x0F, 8192, 8192)}, {Logical(1, 8192, 21808, 2048)}, 512, disk,
         {{1, 8192}, {8193, 16384}, {16384, 30000}, {32048, disk}}},
        {"a primary partition over the container", {Primary(0x05, 2048, 8192), Primary(0x83, 6144, 2048)}, {},
         512, disk, {{2049, 6144}, {8192, 10240}, {10240, disk}}},
        {"two containers over one chain: its gaps are told once",
         {Primary(0x05, 2048, 16384), Primary(0x0F, 2048, 16384)}, {Logical(1, 2048, 4096, 4096)}, 512, disk,
         {{2049, 6144}, {10240, 18432}, {18432, disk}}},
        {"4096-byte sectors: 1 MiB is 256 of them", {Primary(0x83, 256, 256), Primary(0x83, 768, 256)}, {}, 4096,
         1279, {{512, 768}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The call takes the disk's size before the sector size, the reverse of the fields' order.
        // Both are integers, so swapping them would still compile.
        EXPECT_EQ(AsPairs(MbrFreeSpans(c.primaries, c.logicals, c.diskSectors, c.sectorSize)), c.expected);
    }
}

// GPT bounds are inclusive and the spans' ends are not, so a gap that runs to the end of the
// usable area stops at lastUsable + 1, here 65503.
TEST(FreeSpace, GptGapsLieBetweenTheUsableLbas)
{
    GptTable table;
    table.sectorSize = 512;
    table.firstUsable = 34;
    table.lastUsable = 65502;
    auto part = [](std::uint64_t first, std::uint64_t last) {
        GptPartition p;
        p.firstLba = first;
        p.lastLba = last;
        return p;
    };
    // Deliberately out of disk order. Sorted, the first starts at 2048, and 34 up to 2048 is 2014
    // sectors, too few for a gap. The partitions at 20480 and 30720 touch, so nothing lies between
    // them.
    table.partitions = {part(20480, 30719), part(2048, 10239), part(30720, 40959)};
    EXPECT_EQ(AsPairs(GptFreeSpans(table)), (Spans{{10240, 20480}, {40960, 65503}}));
    // A reversed entry covers nothing; one reaching past the last usable LBA
    // ends the area there.
    table.partitions = {part(9000, 100), part(4096, 70000)};
    EXPECT_EQ(AsPairs(GptFreeSpans(table)), (Spans{{34, 4096}}));
    // One whose last LBA is the largest there is holds everything after its start.
    table.partitions = {part(8192, UINT64_MAX)};
    // Adding one to this last LBA to get an exclusive end would wrap to 0, and the partition would
    // seem to cover nothing. The expected gap stops at its start instead.
    EXPECT_EQ(AsPairs(GptFreeSpans(table)), (Spans{{34, 8192}}));
}

// The usage is the same for whatever type is passed, swap included; the text lines expected below
// do not show it. Mounts are left for the caller to add.
PartitionContents Found(const char* type, const char* version, const char* label, const char* uuid)
{
    PartitionContents c;
    c.result = ContentsResult::Found;
    c.type = type;
    c.usage = "filesystem";
    c.version = version;
    c.label = label;
    c.uuid = uuid;
    return c;
}

TEST(ContentsTexts, EachResultHasItsLines)
{
    PartitionContents ambiguous;
    ambiguous.result = ContentsResult::Ambiguous;
    ambiguous.candidates = {"vfat", "ntfs"};
    PartitionContents unreadable;
    unreadable.result = ContentsResult::Error;
    unreadable.error = EIO;
    PartitionContents none;
    none.result = ContentsResult::None;
    PartitionContents mounted = Found("ext4", "1.0", "root", "0b6c0f1e-5d2c-4b1a-9e0e-3f1f2a3b4c5d");
    mounted.mounts = {"/", "/srv/chroot"};
    PartitionContents swap = Found("swap", "1", "", "");
    swap.mounts = {"[SWAP]"};
    const struct {
        PartitionContents contents;
        std::vector<std::string> lines;
    } kCases[] = {
        {mounted,
         {"Contents: ext4 1.0 / Label: root", "UUID: 0b6c0f1e-5d2c-4b1a-9e0e-3f1f2a3b4c5d", "Mounted on: /, /srv/chroot"}},
        {swap, {"Contents: swap 1", "Mounted on: [SWAP]"}},
        {Found("vfat", "FAT32", "", "ABCD-1234"), {"Contents: vfat FAT32", "UUID: ABCD-1234"}},
        {Found("exfat", "", "", ""), {"Contents: exfat"}},
        // A label is the disk's text: a line break in it forges no line.
        {Found("ext2", "1.0", "a\nb", ""), {"Contents: ext2 1.0 / Label: a\xEF\xBF\xBD" "b"}},
        {none, {"Contents: none found"}},
        {ambiguous, {"Contents: ambiguous (vfat, ntfs)"}},
        {unreadable, {"Contents: could not be read (Input/output error)"}},
        {PartitionContents{}, {"Contents: unknown"}},
    };
    // An empty version, label, UUID or mount list drops its part or its line. A default
    // PartitionContents reads as unknown, which is not the same as None, where a probe ran and
    // found nothing.
    for (const auto& c : kCases) {
        // The first expected line names the case, so each case needs at least one line.
        SCOPED_TRACE(c.lines[0]);
        EXPECT_EQ(ContentsLines(c.contents), c.lines);
    }
}

TEST(ContentsTexts, AGapsDetails)
{
    // The count is end minus start: 8192 - 4096 = 4096 sectors of 512 bytes, which is 2 MB.
    EXPECT_EQ(FormatFreeDetails({.lbaStart = 4096, .lbaEnd = 8192}, 512, "\n"),
              "Unallocated space\nLBA_START: 4096 / LBA_END: 8192\nNumber of Sectors: 4096\nSize: 2 MB");
    // Without a third argument the lines end in CR LF. Here 512 sectors of 4096 bytes make the
    // same 2 MB.
    EXPECT_EQ(FormatFreeDetails({.lbaStart = 256, .lbaEnd = 768}, 4096),
              "Unallocated space\r\nLBA_START: 256 / LBA_END: 768\r\nNumber of Sectors: 512\r\nSize: 2 MB");
}

// 32 MiB: an ext4 partition at 2048 that the system has mounted, a gap of
// 2 MiB, a partition the probe finds nothing in, and one logical partition
// that could not be read in an extended container reaching the disk's end.
std::unique_ptr<MemoryDisk> ProbedDisk()
{
    auto disk = std::make_unique<MemoryDisk>(32u << 20);
    WriteSignature(disk->At(0));
    // Covers 2048 up to 6144. The next entry starts at 10240, which leaves the 4096 free sectors
    // the listings expect.
    WriteEntry(disk->At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096, .absoluteStart = 2048});
    WriteEntry(disk->At(0), 1, {.type = 0x07, .relativeSectors = 10240, .sectorCount = 2048, .absoluteStart = 10240});
    const std::uint8_t types[] = {0x82};
    const std::uint32_t sizes[] = {4096};
    // The container takes slot index 2, counted from 0 here, and runs from 12288 to the disk's end
    // at 65536. Its one partition lies 2048 sectors after the EBR, at 14336 up to 18432.
    WriteLogicalChain(*disk, 2, 0x05, 12288, 65536 - 12288, types, sizes, 1);
    PartitionContents ext4 = Found("ext4", "1.0", "root", "11111111-2222-3333-4444-555555555555");
    PartitionContents unreadable;
    unreadable.result = ContentsResult::Error;
    unreadable.error = EIO;
    // Keyed by the partition's first byte, not its LBA, so these keys must follow the layout
    // written above. The partition at 10240 has no key, and that is what makes it read as "none
    // found".
    disk->contents = std::map<std::uint64_t, PartitionContents>{{2048u * 512, ext4}, {14336u * 512, unreadable}};
    disk->kernelPartitions = std::vector<KernelPartition>{};
    // The mount point is given apart from the ext4 contents, whose own mounts are empty; the
    // listing has to bring the two together.
    disk->mounts[2048u * 512] = {"/mnt/root"};
    return disk;
}

class ContentsListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriveEntry entry;
        entry.number = 0;
        entry.path = entry.openPath = "probed";
        ASSERT_TRUE(DriveMap::Get().SetNumberedEntries({entry}));
        // Opening the drive now yields a fresh ProbedDisk instead of a real device.
        SetBackendFactoryForTesting([] { return ProbedDisk(); });
    }
    void TearDown() override
    {
        // The factory and the drive map outlive the test, so both are put back; otherwise later
        // tests in the same process would see the fake drive.
        SetBackendFactoryForTesting(nullptr);
        DriveMap::Get().SetEntries({});
    }
};

TEST_F(ContentsListing, TheTextGainsContentsLinesAndGapsInDiskOrder)
{
    std::string text;
    // The contents that could not be read leave the drive not read whole.
    EXPECT_FALSE(ListDrives({.contents = true}, &text));
    const char* kInOrder[] = {
        "LBA_START: 2048 / LBA_END: 6144\n",
        ("Partition is: Primary / Is Active: No\nContents: ext4 1.0 / Label: root\n"
         "UUID: 11111111-2222-3333-4444-555555555555\nMounted on: /mnt/root\n\n"),
        "\nUnallocated space\nLBA_START: 6144 / LBA_END: 10240\nNumber of Sectors: 4096\nSize: 2 MB\n\n",
        "LBA_START: 10240 / LBA_END: 12288\n",
        "Partition is: Primary / Is Active: No\nContents: none found\n\n",
        "LBA_START: 14336 / LBA_END: 18432\n",
        "Partition is: Extended / Is Active: No\nContents: could not be read (Input/output error)\n\n",
        "Unallocated space\nLBA_START: 18432 / LBA_END: 65536\n",
    };
    std::size_t at = 0;
    for (const char* piece : kInOrder) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\nafter " << at << " in\n" << text;
        // Steps one character on, not past the whole piece, because neighbouring pieces may share
        // a line break: one ends in a blank line and the next begins with "\n".
        at = found + 1;
    }
    // The gap between the first EBR and its partition is less than 1 MiB.
    EXPECT_EQ(text.find("LBA_START: 12289"), std::string::npos) << text;
}

// The disk of ProbedDisk, recording into `asked` each byte range it is probed for.
std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;

TEST_F(ContentsListing, ContainersHaveNoContentsAndOnlyPartitionsAreProbed)
{
    SetBackendFactoryForTesting([] {
        auto disk = ProbedDisk();
        // The lambdas capture nothing; they can reach `asked` because it lives at namespace scope.
        disk->onProbe = [](std::uint64_t offset, std::uint64_t length) { asked.emplace_back(offset, length); };
        return disk;
    });
    // The list outlives a run, so a repeated test would otherwise start with the old ranges.
    asked.clear();
    std::string text;
    ASSERT_FALSE(ListDrives({.containers = true, .contents = true}, &text));
    // The extended container's details end without a contents line.
    EXPECT_NE(text.find("System Name: Extended [05]\nSectors Before: 12288\nNumber of Sectors: 53248\n"
                        "Size: 26 MB\nPartition is: Primary / Is Active: No\n\n"),
              std::string::npos)
        << text;
    // Byte offsets and lengths in disk order. The whole list is compared, so a probe of the
    // container at 12288 or of a gap, or a second probe of a partition, fails the test.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> partitions = {
        {2048u * 512, 4096u * 512}, {10240u * 512, 2048u * 512}, {14336u * 512, 4096u * 512}};
    EXPECT_EQ(asked, partitions);
}

TEST_F(ContentsListing, TheJsonCarriesContentsErrorsAndFree)
{
    std::string json;
    EXPECT_FALSE(ListDrives({.json = true, .contents = true}, &json));
    KeepListing(json);
    // The first piece needs the x delimiter because its text contains a parenthesis followed by a
    // quote, which would end a plain raw string. Contents are null both for nothing found and for
    // a failed read; contentsState tells them apart.
    const char* kPieces[] = {
        R"x("error":"the contents of the partition at LBA 14336 could not be read (Input/output error)")x",
        R"("contents":{"type":"ext4","usage":"filesystem","version":"1.0","label":"root",)"
        R"("uuid":"11111111-2222-3333-4444-555555555555","mounts":["/mnt/root"]},)"
        R"("contentsState":"found","mounts":["/mnt/root"]})",
        R"("contents":null,"contentsState":"none","mounts":[]})",
        R"("lbaStart":10240,"lbaEnd":12288,)",
        R"(Partition is: Extended / Is Active: No","contents":null,"contentsError":"Input/output error",)"
        R"("contentsState":"error","mounts":[]})",
        R"("free":[{"lbaStart":6144,"lbaEnd":10240,"sectorCount":4096},)"
        R"({"lbaStart":18432,"lbaEnd":65536,"sectorCount":47104}])",
    };
    for (const char* piece : kPieces)
        EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
}

// Without --contents nothing is probed and no key or line is added.
TEST_F(ContentsListing, WithoutTheOptionNothingChanges)
{
    for (bool json : {false, true}) {
        std::string out;
        // True here although the disk still holds the unreadable partition: its contents are not
        // asked for, so the failure does not arise.
        EXPECT_TRUE(ListDrives({.json = json}, &out));
        if (json)
            KeepListing(out);
        // The search is by substring and case, so "contents" also catches keys such as
        // contentsState and contentsError.
        for (const char* word : {"Contents", "contents", "Unallocated", "free", "Mounted"})
            EXPECT_EQ(out.find(word), std::string::npos) << word << "\n" << out;
    }
}

}  // namespace
