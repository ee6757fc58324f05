// The record a drive is shown from: its rows in disk order with the gaps
// among them, each row's own findings and texts, and the one open of the
// disk that its length and its table both come from.
#include <gtest/gtest.h>

#include <memory>

#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "drive/drive_texts.h"
#include "drive/drive_view.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"

namespace {

// 32 MiB: a Linux partition at 2049 (not on a MiB boundary) up to 4096, an
// extended partition at 8192 for 16384 sectors holding one NTFS partition
// of 4096 sectors (its EBR 2048 sectors before it), the rest unallocated.
void LayOut(MemoryDisk& disk)
{
    disk.SetLength(32 << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2049, .sectorCount = 2047, .absoluteStart = 2049});
    const std::uint8_t types[] = {0x07};
    const std::uint32_t sizes[] = {4096};
    WriteLogicalChain(disk, 1, 0x0F, 8192, 16384, types, sizes, 1);
}

DriveView ViewOf(MemoryDisk& disk, const DriveReadOptions& options)
{
    EXPECT_TRUE(disk.OpenPhysicalDrive(0));
    return ReadDriveView(disk, options, 3);
}

TEST(DriveView, GapsAreRowsOfTheirOwnInDiskOrder)
{
    MemoryDisk disk;
    LayOut(disk);
    using enum DriveRowKind;
    const struct {
        bool containers;
        std::vector<DriveRowKind> kinds;
        std::vector<std::uint64_t> starts;
    } cases[] = {
        // Before the first partition, between it and the extended
        // partition, behind the logical one inside it, and after it.
        {false, {Gap, Partition, Gap, Partition, Gap, Gap}, {1, 2049, 4096, 10240, 14336, 24576}},
        {true, {Gap, Partition, Gap, Container, Partition, Gap, Gap}, {1, 2049, 4096, 8192, 10240, 14336, 24576}},
    };
    for (const auto& c : cases) {
        const DriveView view = ViewOf(disk, {.showContainers = c.containers, .contents = true});
        ASSERT_EQ(view.error, DriveError::None);
        std::vector<DriveRowKind> kinds;
        std::vector<std::uint64_t> starts;
        for (const DriveRow& row : view.rows) {
            kinds.push_back(row.kind);
            starts.push_back(row.lbaStart);
        }
        EXPECT_EQ(kinds, c.kinds) << c.containers;
        EXPECT_EQ(starts, c.starts) << c.containers;
        for (const DriveRow& row : view.rows) {
            // A gap's details are the unallocated space's; a partition's
            // gain its contents lines after the seven of its record, an
            // extended container's, which holds its chain, none.
            ASSERT_FALSE(row.details.empty());
            if (row.kind == Gap) {
                EXPECT_EQ(row.details[0], "Unallocated space");
                EXPECT_FALSE(row.partition);
                EXPECT_EQ(row.selectCaption, "");
            } else {
                EXPECT_TRUE(row.partition);
                EXPECT_EQ(row.details.size() > 7u, row.kind == Partition) << row.lbaStart;
            }
        }
    }
}

TEST(DriveView, EachRowCarriesItsOwnFindingsAndTexts)
{
    MemoryDisk disk;
    LayOut(disk);
    const DriveView view = ViewOf(disk, {.showContainers = true});
    ASSERT_EQ(view.error, DriveError::None);
    EXPECT_EQ(view.caption, FormatCaption("Physical Disk 3", 32 << 20));
    EXPECT_FALSE(view.longDetails) << "an MBR record's details fit the box";
    ASSERT_EQ(view.rows.size(), view.partitions.size()) << "no gaps outside the contents view";
    for (std::size_t k = 0; k < view.rows.size(); ++k) {
        const DriveRow& row = view.rows[k];
        const PartitionInfo& rec = view.partitions[k];
        EXPECT_EQ(row.partition, k);
        EXPECT_EQ(row.typeKey, rec.type);
        EXPECT_EQ(row.selectCaption, std::to_string(k) + " - " + rec.typeName + " - " + std::to_string(rec.type));
        EXPECT_EQ(row.spokenName, MbrSegmentName(rec, k, 512));
        EXPECT_EQ(DetailsText(row, "\r\n"), FormatDetails(rec, "\r\n", 512));
        // Only the partition at 2049 is off a MiB boundary.
        std::vector<FindingCode> codes;
        for (const Finding& f : row.findings)
            codes.push_back(f.code);
        EXPECT_EQ(codes, row.lbaStart == 2049 ? std::vector<FindingCode>{FindingCode::NotMibAligned}
                                              : std::vector<FindingCode>{})
            << k;
    }
}

// A check and a JSON listing render no rows: a view read without them has
// none, and says everything else as the view with its rows does.
TEST(DriveView, AViewWithoutRowsKeepsItsCaptionTablesAndFindings)
{
    MemoryDisk disk;
    LayOut(disk);
    for (bool containers : {false, true}) {
        const DriveView full = ViewOf(disk, {.showContainers = containers, .checkGpt = true});
        const DriveView bare = ViewOf(disk, {.showContainers = containers, .checkGpt = true, .rows = false});
        ASSERT_EQ(bare.error, DriveError::None);
        ASSERT_FALSE(full.rows.empty());
        EXPECT_TRUE(bare.rows.empty());
        EXPECT_EQ(bare.caption, full.caption);
        EXPECT_EQ(bare.bytes, full.bytes);
        ASSERT_EQ(bare.partitions.size(), full.partitions.size());
        for (std::size_t k = 0; k < bare.partitions.size(); ++k)
            EXPECT_EQ(FormatDetails(bare.partitions[k], "\n", 512), FormatDetails(full.partitions[k], "\n", 512));
        ASSERT_FALSE(full.findings.empty());
        ASSERT_EQ(bare.findings.size(), full.findings.size());
        for (std::size_t k = 0; k < bare.findings.size(); ++k) {
            EXPECT_EQ(bare.findings[k].code, full.findings[k].code);
            EXPECT_EQ(bare.findings[k].partition, full.findings[k].partition);
            EXPECT_EQ(bare.findings[k].text, full.findings[k].text);
        }
    }
}

// One overlap is one finding, and both partitions it names show it on
// their rows: MBR entries and GPT entries alike.
TEST(DriveView, AnOverlapShowsOnTheRowsOfBothItsPartitions)
{
    MemoryDisk mbr(4 << 20);
    WriteSignature(mbr.At(0));
    WriteEntry(mbr.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096, .absoluteStart = 2048});
    WriteEntry(mbr.At(0), 1, {.type = 0x83, .relativeSectors = 4096, .sectorCount = 2048, .absoluteStart = 4096});
    GptImageLayout layout;
    layout.diskSectors = 8192;
    const GuidBytes type = {0x0f, 0xc6, 0x3d, 0xaf};
    layout.entries = {{.slot = 0, .typeGuid = type, .firstLba = 2048, .lastLba = 6143},
                      {.slot = 1, .typeGuid = type, .firstLba = 4096, .lastLba = 6143}};
    MemoryDisk gpt;
    WriteGptImage(MakeGptImage(layout), gpt);
    for (auto [disk, gptView] : {std::pair{&mbr, false}, std::pair{&gpt, true}}) {
        const DriveView view = ViewOf(*disk, {.gpt = gptView});
        ASSERT_EQ(view.error, DriveError::None);
        ASSERT_EQ(view.rows.size(), 2u) << gptView;
        std::size_t overlaps = 0;
        for (const Finding& f : view.findings)
            overlaps += f.code == FindingCode::Overlap;
        EXPECT_EQ(overlaps, 1u) << gptView;
        for (const DriveRow& row : view.rows) {
            ASSERT_EQ(row.findings.size(), 1u) << gptView << " " << row.lbaStart;
            EXPECT_EQ(row.findings[0].code, FindingCode::Overlap);
        }
    }
}

// The details box scrolls for a GPT even where no entry is used (its
// entries' details run longer than the box); where the GPT view finds no
// GPT it can use, the MBR is shown and the view says it fell back.
TEST(DriveView, TheGptViewScrollsItsDetailsOrFallsBackToTheMbr)
{
    GptImageLayout layout;
    layout.diskSectors = 4096;
    const GptImage image = MakeGptImage(layout);
    const struct {
        const char* what;
        bool breakBothHeaders;
        DriveTable table;
        bool fellBack;
        bool longDetails;
        std::size_t rows;
    } cases[] = {
        {"a GPT without entries", false, DriveTable::Gpt, false, true, 0},
        {"no valid header: the MBR's 0xEE entry", true, DriveTable::Mbr, true, false, 1},
    };
    for (const auto& c : cases) {
        GptImage written = image;
        if (c.breakBothHeaders) {
            written.primary[0] ^= 1;
            written.backup[0] ^= 1;
        }
        MemoryDisk disk;
        WriteGptImage(written, disk);
        const DriveView view = ViewOf(disk, {.gpt = true});
        ASSERT_EQ(view.error, DriveError::None) << c.what;
        EXPECT_EQ(view.table, c.table) << c.what;
        EXPECT_EQ(GptViewFellBack(view), c.fellBack) << c.what;
        EXPECT_EQ(view.longDetails, c.longDetails) << c.what;
        EXPECT_EQ(view.rows.size(), c.rows) << c.what;
        EXPECT_EQ(view.caption.ends_with(" - GPT"), c.table == DriveTable::Gpt) << c.what;
    }
}

// A path that names another disk by the time it is opened again must not
// pair one disk's length with another's table: each open here gets the next
// of two disks, and everything the view says comes from the first.
TEST(DriveView, TheLengthAndTheTableComeFromOneOpen)
{
    DriveMap::Get().SetEntries({{"swapped", "swapped"}});
    int opened = 0;
    SetBackendFactoryForTesting([&opened] {
        const bool first = opened++ == 0;
        auto disk = std::make_unique<MemoryDisk>(first ? 1 << 20 : 2 << 20);
        WriteSignature(disk->At(0));
        WriteEntry(disk->At(0), 0, {.type = static_cast<std::uint8_t>(first ? 0x83 : 0x07), .relativeSectors = 64,
                                    .sectorCount = 64, .absoluteStart = 64});
        return disk;
    });
    const DriveView view = ReadDriveView(0, {});
    SetBackendFactoryForTesting(nullptr);
    DriveMap::Get().SetEntries({});
    ASSERT_EQ(view.error, DriveError::None);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(view.bytes, 1u << 20);
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].typeKey, 0x83);
}

}  // namespace
