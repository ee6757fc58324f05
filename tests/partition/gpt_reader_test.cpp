// The GPT reader on sound tables, laid out as sgdisk lays them out, on
// disks of 512- and 4096-byte sectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "partition/gpt_reader.h"
#include "partition/gpt_types.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"

namespace {

GuidBytes Guid(const char* text)
{
    GuidBytes g{};
    EXPECT_TRUE(ParseGuid(text, &g)) << text;
    return g;
}

const char* kEfi = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B";
const char* kLinux = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";

GptImageLayout SampleLayout(std::uint32_t unit)
{
    GptImageLayout layout;
    layout.sectorSize = unit;
    layout.diskSectors = 4096;
    layout.diskGuid = Guid("5C0E1D5A-1111-4222-8333-444455556666");
    layout.entries = {
        {.slot = 0, .typeGuid = Guid(kEfi), .partGuid = Guid("00000001-0000-4000-8000-000000000001"),
         .firstLba = 64, .lastLba = 127, .attributes = 1, .name = u"EFI system partition"},
        // Slot 1 is left empty: entry numbers keep their place in the array.
        {.slot = 2, .typeGuid = Guid(kLinux), .partGuid = Guid("00000003-0000-4000-8000-000000000003"),
         .firstLba = 128, .lastLba = 4000, .attributes = 0xD000000000000000ull, .name = u"root"},
    };
    return layout;
}

struct Read {
    bool ok;
    GptTable table;
    std::uint64_t reads;
};

Read ReadImage(const GptImage& image)
{
    MemoryDisk disk;
    WriteGptImage(image, disk);
    EXPECT_TRUE(disk.OpenPhysicalDrive(0));
    Read r{};
    r.ok = ReadGptTable(disk, image.mbr.data(), disk.Length(), &r.table);
    r.reads = disk.readCalls;
    return r;
}

class GptReaderAtSectorSize : public testing::TestWithParam<std::uint32_t> {};

TEST_P(GptReaderAtSectorSize, ReadsTheUsedEntriesInOrder)
{
    const std::uint32_t unit = GetParam();
    Read r = ReadImage(MakeGptImage(SampleLayout(unit)));
    ASSERT_TRUE(r.ok) << r.table.error;
    const GptTable& t = r.table;
    EXPECT_EQ(t.header, GptHeaderUsed::Primary);
    EXPECT_FALSE(t.hybridMbr);
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
    EXPECT_EQ(FormatGuid(t.diskGuid), "5C0E1D5A-1111-4222-8333-444455556666");
    // sgdisk's layout: a 16 KiB array from LBA 2, so the usable range starts
    // at 34 on 512-byte sectors and at 6 on 4096-byte ones, and ends as far
    // before the backup array.
    const std::uint64_t arraySectors = 16384 / unit;
    EXPECT_EQ(t.firstUsable, 2 + arraySectors);
    EXPECT_EQ(t.lastUsable, 4095 - 1 - arraySectors);
    EXPECT_EQ(t.lastLba, 4095u);
    EXPECT_EQ(t.sectorSize, unit);
    EXPECT_EQ(t.entryCount, 128u);
    EXPECT_EQ(t.entrySize, 128u);

    ASSERT_EQ(t.partitions.size(), 2u);
    const GptPartition& efi = t.partitions[0];
    EXPECT_EQ(efi.index, 1u);
    EXPECT_STREQ(GptTypeName(efi.typeGuid), "EFI System");
    EXPECT_EQ(FormatGuid(efi.partGuid), "00000001-0000-4000-8000-000000000001");
    EXPECT_EQ(efi.firstLba, 64u);
    EXPECT_EQ(efi.lastLba, 127u);
    EXPECT_EQ(efi.attributes, 1u);
    EXPECT_EQ(efi.name, "EFI system partition");
    EXPECT_TRUE(efi.problems.empty());
    const GptPartition& root = t.partitions[1];
    EXPECT_EQ(root.index, 3u);
    EXPECT_EQ(FormatGuid(root.typeGuid), kLinux);
    EXPECT_EQ(root.attributes, 0xD000000000000000ull);
    EXPECT_EQ(root.name, "root");
    EXPECT_TRUE(root.problems.empty());

    // The header, the whole array, the backup header and its array.
    EXPECT_EQ(r.reads, 4u);
}

TEST_P(GptReaderAtSectorSize, FallsBackToTheBackupHeader)
{
    GptImage image = MakeGptImage(SampleLayout(GetParam()));
    image.primary.assign(image.primary.size(), 0);
    Read r = ReadImage(image);
    ASSERT_TRUE(r.ok) << r.table.error;
    EXPECT_EQ(r.table.header, GptHeaderUsed::Backup);
    ASSERT_EQ(r.table.warnings.size(), 1u);
    // Linux does not look for the backup behind a broken primary.
    EXPECT_EQ(r.table.warnings[0], "the primary header is not valid (signature missing); using the backup header. "
                                   "Linux reads no GPT from this disk unless booted with gpt; repairing the "
                                   "primary (sgdisk -e, or any tool that rewrites the table) fixes it");
    EXPECT_EQ(r.table.findings[0].severity, FindingSeverity::Error);
    EXPECT_EQ(r.table.partitions.size(), 2u);
    // The primary header alone, then the backup header and its array.
    EXPECT_EQ(r.reads, 3u);
}

TEST_P(GptReaderAtSectorSize, SaysWhyNeitherHeaderIsValid)
{
    GptImage image = MakeGptImage(SampleLayout(GetParam()));
    image.primary.assign(image.primary.size(), 0);
    image.backup[0] ^= 1;
    Read r = ReadImage(image);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.table.error, "primary header: signature missing; backup header: signature missing");
    EXPECT_TRUE(r.table.partitions.empty());
}

INSTANTIATE_TEST_SUITE_P(Units, GptReaderAtSectorSize, testing::Values(512u, 4096u));

TEST(GptReader, ADeviceThatFailsEveryReadHasNoTable)
{
    GptImage image = MakeGptImage(SampleLayout(512));
    MemoryDisk disk;
    WriteGptImage(image, disk);  // and never opened, so every read fails
    GptTable t;
    EXPECT_FALSE(ReadGptTable(disk, image.mbr.data(), disk.Length(), &t));
    EXPECT_EQ(t.error, "primary header: cannot be read (Bad file descriptor); backup header: cannot be read (Bad "
                       "file descriptor)");
    EXPECT_TRUE(t.readFailed);
    EXPECT_EQ(disk.readCalls, 2u);
}

// A header or array that the disk cannot give is said to be unreadable, with
// the device's reason, not taken for a broken one; the warnings that say so
// are kept apart for the listing, and a table that no read failure hides is
// not said to be unread.
TEST(GptReader, ReadErrorsAreToldApartFromBadContents)
{
    const GptImage image = MakeGptImage(SampleLayout(512));
    const std::uint64_t last = image.diskSectors - 1;
    const std::uint64_t backupArray = last - 32;
    struct Case {
        const char* what;
        std::map<std::uint64_t, int> errors;
        bool zeroPrimary;  // a primary header of zeros: bad contents
        bool ok;
        std::string error;
        std::vector<std::string> readWarnings;
        bool readFailed;
    } cases[] = {
        {"the primary array", {{2, EIO}}, false, true, "",
         {"primary header: entry array cannot be read (Input/output error); using the backup header"}, false},
        {"the primary header", {{1, ENXIO}}, false, true, "",
         {"primary header: cannot be read (No such device or address); using the backup header"}, false},
        {"the backup array", {{backupArray + 5, EIO}}, false, true, "",
         {"backup header: entry array cannot be read (Input/output error)"}, false},
        {"both arrays", {{2, EIO}, {backupArray, EIO}}, false, false,
         "primary header: entry array cannot be read (Input/output error); backup header: entry array cannot be "
         "read (Input/output error)",
         {}, true},
        {"a bad primary, an unreadable backup", {{last, EIO}}, true, false,
         "primary header: signature missing; backup header: cannot be read (Input/output error)", {}, true},
        {"bad contents alone", {}, true, true, "", {}, false},
    };
    for (const Case& c : cases) {
        GptImage copy = image;
        if (c.zeroPrimary)
            copy.primary.assign(copy.primary.size(), 0);
        MemoryDisk disk;
        WriteGptImage(copy, disk);
        disk.readErrors = c.errors;
        ASSERT_TRUE(disk.OpenPhysicalDrive(0));
        GptTable t;
        EXPECT_EQ(ReadGptTable(disk, copy.mbr.data(), disk.Length(), &t), c.ok) << c.what;
        EXPECT_EQ(t.error, c.error) << c.what;
        EXPECT_EQ(t.readWarnings, c.readWarnings) << c.what;
        for (const std::string& w : c.readWarnings)
            EXPECT_NE(std::find(t.warnings.begin(), t.warnings.end(), w), t.warnings.end()) << c.what;
        EXPECT_EQ(t.readFailed, c.readFailed) << c.what;
        EXPECT_EQ(t.partitions.size(), c.ok ? 2u : 0u) << c.what;
    }
}

TEST(GptReader, LbasAbove2To32OnADiskOver2TiB)
{
    // 2^33 sectors of 512 bytes (4 TiB), held sparse: the backup header and
    // a partition both lie past what 32 bits count.
    GptImageLayout layout;
    layout.sectorSize = 512;
    layout.diskSectors = 1ull << 33;
    layout.entries = {{.slot = 0, .typeGuid = Guid(kLinux), .firstLba = (1ull << 32) + 2048,
                     .lastLba = (1ull << 33) - 100, .name = u"big"}};
    Read r = ReadImage(MakeGptImage(layout));
    ASSERT_TRUE(r.ok) << r.table.error;
    EXPECT_TRUE(r.table.warnings.empty()) << r.table.warnings.front();
    EXPECT_EQ(r.table.lastLba, (1ull << 33) - 1);
    EXPECT_EQ(r.table.lastUsable, (1ull << 33) - 34);
    ASSERT_EQ(r.table.partitions.size(), 1u);
    EXPECT_EQ(r.table.partitions[0].firstLba, (1ull << 32) + 2048);
    EXPECT_EQ(r.table.partitions[0].lastLba, (1ull << 33) - 100);
    EXPECT_TRUE(r.table.partitions[0].problems.empty());
}

TEST(GptReader, HybridMbrAndAMisplacedProtectiveEntryAreWarnings)
{
    GptImage image = MakeGptImage(SampleLayout(512));
    MbrEntry& protective = MutableEntryAt(image.mbr, 0);
    WriteLe32(protective.relativeSectors, 2);
    WriteEntry(image.mbr, 1, {.type = 0x83, .relativeSectors = 128, .sectorCount = 3873, .absoluteStart = 128});
    Read r = ReadImage(image);
    ASSERT_TRUE(r.ok) << r.table.error;
    EXPECT_TRUE(r.table.hybridMbr);
    EXPECT_EQ(r.table.warnings,
              (std::vector<std::string>{"the MBR's 0xEE entry starts at LBA 2, not 1: Linux reads no GPT from "
                                        "this disk unless booted with gpt",
                                        "hybrid MBR: the MBR lists partitions beside its 0xEE entry"}));
}

}  // namespace
