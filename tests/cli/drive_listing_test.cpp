// slicewatcher-list's listing names each drive by its own number: on Windows
// the N of "\\.\PhysicalDriveN", which has gaps where a disk is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/drive_listing.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "drive/check_texts.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"
#include "support/kept_listing.h"
#include "support/missing_path.h"

namespace {

// Drives 0 and 2, as Windows numbers them when PhysicalDrive1 is missing:
// 1 MiB and 2 MiB, each with one Linux partition.
bool UseDrivesZeroAndTwo()
{
    std::vector<DriveEntry> entries;
    for (int n : {0, 2}) {
        MemoryDisk disk(n == 0 ? 1u << 20 : 2u << 20);
        WriteSignature(disk.At(0));
        WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 64, .sectorCount = 8, .absoluteStart = 64});
        DriveEntry entry;
        if (!PublishMemoryDisk(disk, n == 0 ? "first" : "second", &entry))
            return false;
        entry.number = n;
        entries.push_back(entry);
    }
    return DriveMap::Get().SetNumberedEntries(entries);
}

TEST(DriveListing, ADriveIsNamedByItsNumberWhereTheNumbersHaveAGap)
{
    ASSERT_TRUE(UseDrivesZeroAndTwo());

    std::string json;
    EXPECT_TRUE(ListDrives({.json = true}, &json));
    KeepListing(json);
    EXPECT_NE(json.find(R"({"number":0,"path":"first","name":"Physical Disk 0","bytes":1048576,)"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"({"number":2,"path":"second","name":"Physical Disk 2","bytes":2097152,)"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("caption":"Slicewatch 1.0.0: \"Physical Disk 2\" [2 MB/0 GB]")"), std::string::npos)
        << json;
    EXPECT_EQ(json.find("Physical Disk 1"), std::string::npos) << json;

    std::string text;
    EXPECT_TRUE(ListDrives({}, &text));
    EXPECT_NE(text.find("first\nSlicewatch 1.0.0: \"Physical Disk 0\" [1 MB/0 GB]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("second\nSlicewatch 1.0.0: \"Physical Disk 2\" [2 MB/0 GB]\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Physical Disk 1"), std::string::npos) << text;
    DriveMap::Get().SetEntries({});
}

// A drive that was not read has no caption in JSON, as in the text listing,
// and its error is the whole line the listing prints on stderr after its path.
TEST(DriveListing, ADriveNotReadHasNoCaptionAndTheWholeReason)
{
    DriveEntry missing;
    missing.path = missing.openPath = "/nonexistent/slicewatcher-disk.img";
    missing.number = 0;
    ASSERT_TRUE(DriveMap::Get().SetNumberedEntries({missing}));
    std::string json;
    EXPECT_FALSE(ListDrives({.json = true}, &json));
    KeepListing(json);
    EXPECT_NE(json.find(R"("bytes":null,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("caption":null,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("error":"Could not open physical disk for IO! ()" + missing_path::FolderText() + ")\""),
              std::string::npos)
        << json;
}

// A blank disk is read: no table, which is a note and no error, in every
// listing; a file system's boot sector in sector 0 is no table either, and
// its entries are not listed as partitions.
TEST(DriveListing, ADiskWithoutATableIsReadAndSaysSo)
{
    MemoryDisk blank(1u << 20);
    MemoryDisk fat(1u << 20);
    // A FAT32 boot sector whose boot code fills the table's place: boot
    // indicators that no table has.
    Sector& sector0 = fat.At(0);
    std::uint8_t* boot = sector0.data();
    const std::uint8_t bpb[] = {0xEB, 0x58, 0x90, 'm', 'k', 'f', 's', '.', 'f', 'a', 't', 0x00, 0x02, 0x08, 0x20, 0x00,
                                0x02, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x00};
    std::memcpy(boot, bpb, sizeof bpb);
    std::memset(boot + 0x1BE, 0x61, 64);
    WriteSignature(sector0);
    const struct {
        MemoryDisk* disk;
        const char* code;
    } kCases[] = {{&blank, "no-table"}, {&fat, "whole-disk-filesystem"}};
    for (const auto& c : kCases) {
        DriveEntry entry;
        ASSERT_TRUE(PublishMemoryDisk(*c.disk, c.code, &entry));
        entry.number = 0;
        ASSERT_TRUE(DriveMap::Get().SetNumberedEntries({entry}));
        std::string json, text;
        int bits = 0;
        EXPECT_TRUE(ListDrives({.json = true}, &json, &bits)) << c.code;
        KeepListing(json);
        EXPECT_EQ(bits, 0) << c.code;
        EXPECT_NE(json.find(R"("error":null,"table":null,"partitions":[])"), std::string::npos) << json;
        EXPECT_NE(json.find(std::string(R"("code":")") + c.code + R"(","severity":"note")"), std::string::npos)
            << json;
        EXPECT_TRUE(ListDrives({.check = true}, &text)) << c.code;
        EXPECT_NE(text.find(std::string("  note ") + c.code + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(": 0 errors, 0 warnings, 1 note\n"), std::string::npos) << text;
    }
    DriveMap::Get().SetEntries({});
}

// Each drive's JSON ends with its physical sector size and what the readers
// found: codes in the catalogue's order, then by partition, each with the
// index of the partition it concerns in the drive's "partitions", the
// other of an overlap, and the partition's sectors.
TEST(DriveListing, TheJsonCarriesTheFindingsInTheCataloguesOrder)
{
    MemoryDisk disk(4u << 20);
    WriteSignature(disk.At(0));
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 8192, .absoluteStart = 2048});
    WriteEntry(disk.At(0), 1, {.type = 0x07, .relativeSectors = 64, .sectorCount = 2048, .absoluteStart = 64});
    DriveEntry entry;
    ASSERT_TRUE(PublishMemoryDisk(disk, "crafted", &entry));
    DriveMap::Get().SetEntries({entry});

    std::string json;
    EXPECT_TRUE(ListDrives({.json = true}, &json));
    KeepListing(json);
    EXPECT_NE(json.find(R"j("warnings":[],"physicalSectorSize":512,"findings":[)j"
                        R"j({"code":"overlap","severity":"error","partition":0,"otherPartition":1,)j"
                        R"j("lbaStart":2048,"lbaEnd":10240,)j"
                        R"j("text":"partition 1 (LBA 2048..10239) overlaps partition 2 (LBA 64..2111)"},)j"
                        R"j({"code":"past-end","severity":"error","partition":0,"lbaStart":2048,"lbaEnd":10240,)j"
                        R"j("text":"partition 1 (LBA 2048..10239) ends at LBA 10239, past the disk's last )j"
                        R"j(sector 8191"},)j"
                        R"j({"code":"not-mib-aligned","severity":"note","partition":1,"lbaStart":64,"lbaEnd":2112,)j"
                        R"j("text":"partition 2 starts at LBA 64, not on a 1 MiB boundary"}],"identity":)j"),
              std::string::npos)
        << json;
    // The text listing says nothing of them.
    std::string text;
    EXPECT_TRUE(ListDrives({}, &text));
    EXPECT_EQ(text.find("overlap"), std::string::npos) << text;
    DriveMap::Get().SetEntries({});
}

// An image file claims the physical sector size it is given, never less
// than its logical one, and a partition off that grid is misaligned.
TEST(DriveListing, AnImageClaimsThePhysicalSectorSizeItIsGiven)
{
    MemoryDisk disk(4u << 20);
    WriteSignature(disk.At(0));
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2049, .sectorCount = 2048, .absoluteStart = 2049});
    DriveEntry entry;
    ASSERT_TRUE(PublishMemoryDisk(disk, "odd-start", &entry));
    struct Case {
        std::uint32_t given;
        const char* physical;
        bool misaligned;
    } cases[] = {{0, "512", false}, {4096, "4096", true}, {1024, "1024", true}};
    for (const Case& c : cases) {
        DriveMap::Get().SetEntries({entry});
        DriveMap::Get().SetImagePhysicalSectorSize(c.given);
        std::string json;
        EXPECT_TRUE(ListDrives({.json = true}, &json));
        KeepListing(json);
        EXPECT_NE(json.find(std::string("\"physicalSectorSize\":") + c.physical + ","), std::string::npos) << json;
        EXPECT_EQ(json.find(R"("code":"misaligned")") != std::string::npos, c.misaligned) << json;
    }
    DriveMap::Get().SetImagePhysicalSectorSize(0);
    DriveMap::Get().SetEntries({});
}

// --check prints each drive's counts and findings after its path, says of
// a drive that could not be read only that, and in the MBR view reads the
// GPT behind an 0xEE entry for its own findings.
TEST(DriveListing, ACheckListsEachDrivesFindings)
{
    MemoryDisk clean(4u << 20);
    WriteSignature(clean.At(0));
    WriteEntry(clean.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    MemoryDisk lostGpt(4u << 20);  // an 0xEE entry, and no GPT behind it
    WriteSignature(lostGpt.At(0));
    WriteEntry(lostGpt.At(0), 0, {.type = 0xEE, .relativeSectors = 1, .sectorCount = 8191, .absoluteStart = 1});
    DriveEntry cleanEntry, lostEntry, missing;
    ASSERT_TRUE(PublishMemoryDisk(clean, "clean", &cleanEntry));
    ASSERT_TRUE(PublishMemoryDisk(lostGpt, "lost", &lostEntry));
    missing.path = missing.openPath = "/nonexistent/slicewatcher-disk.img";
    cleanEntry.number = 0;
    lostEntry.number = 1;
    missing.number = 2;
    for (bool gpt : {false, true}) {
        SCOPED_TRACE(gpt);
        ASSERT_TRUE(DriveMap::Get().SetNumberedEntries({cleanEntry, lostEntry, missing}));
        std::string text;
        int bits = 0;
        EXPECT_FALSE(ListDrives({.gpt = gpt, .check = true}, &text, &bits));
        EXPECT_EQ(bits, kCheckErrorBit) << text;
        EXPECT_EQ(text.rfind("clean: no problems found\nlost: 1 error, 0 warnings, 0 notes\n"
                             "  error gpt-invalid: ", 0),
                  0u)
            << text;
        EXPECT_NE(text.find("\n/nonexistent/slicewatcher-disk.img: could not be read\n"), std::string::npos) << text;
        std::string json;
        EXPECT_FALSE(ListDrives({.json = true, .gpt = gpt, .check = true}, &json));
        KeepListing(json);
        EXPECT_EQ(json.rfind(R"({"schemaVersion":1,"drives":[)", 0), 0u) << json;
        EXPECT_NE(json.find(R"("code":"gpt-invalid")"), std::string::npos) << json;
    }
    DriveMap::Get().SetEntries({});
}

// --check with --sector-size: a GPT written in 4096-byte sectors is a
// sector-size-mismatch error read in 512-byte ones, and sound read in its
// own size, given or found by auto.
TEST(DriveListing, ACheckReadsInTheSectorSizeItIsGiven)
{
    GptImageLayout layout;
    layout.sectorSize = 4096;
    layout.diskSectors = 4096;  // 16 MiB
    layout.entries.push_back({.slot = 0, .typeGuid = {1}, .partGuid = {2}, .firstLba = 256, .lastLba = 1279, .name = {}});
    MemoryDisk disk;
    WriteGptImage(MakeGptImage(layout), disk);
    DriveEntry entry;
    ASSERT_TRUE(PublishMemoryDisk(disk, "written for 4096", &entry));
    entry.imageSectorSize = 0;  // read as an image file is: in the map's size
    const struct {
        std::uint32_t sectorSize;
        bool autoSize;
        int bits;
        const char* text;
    } kCases[] = {
        // At 512 the 0xEE entry leads to no GPT: the findings that follow
        // from that alone (gpt-invalid, the 0xEE entry's size) are left out.
        {512, false, kCheckErrorBit,
         ": 1 error, 0 warnings, 0 notes\n"
         "  error sector-size-mismatch: the partition table was written for 4096-byte sectors; read the image "
         "with --sector-size 4096 (2 findings that follow only from reading it at the wrong size are left out)\n"
#ifdef _WIN32
         "    to fix: slicewatcher-list --sector-size 4096 \"written for 4096\"\n"  // quoted for cmd.exe
#else
         "    to fix: slicewatcher-list --sector-size 4096 'written for 4096'\n"  // quoted for a POSIX shell
#endif
         "  GPT entries not checked: the table was written for 4096-byte sectors\n"},
        {4096, false, 0, "written for 4096: no problems found\n"},
        {512, true, 0, "written for 4096: no problems found\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sectorSize + (c.autoSize ? 1 : 0));
        DriveMap::Get().SetEntries({entry});
        DriveMap::Get().SetImageSectorSize(c.sectorSize);
        DriveMap::Get().SetImageSectorSizeAuto(c.autoSize);
        for (bool gpt : {false, true}) {
            std::string text;
            int bits = 0;
            EXPECT_TRUE(ListDrives({.gpt = gpt, .check = true}, &text, &bits));
            EXPECT_EQ(bits, c.bits) << text;
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
        }
    }
    DriveMap::Get().SetImageSectorSize(512);
    DriveMap::Get().SetImageSectorSizeAuto(false);
    DriveMap::Get().SetEntries({});
}

// Three one-partition drives, "d0", "d1" and "d2".
bool UseThreeDrives()
{
    std::vector<DriveEntry> entries;
    for (int n = 0; n < 3; ++n) {
        MemoryDisk disk(1u << 20);
        WriteSignature(disk.At(0));
        WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 64, .sectorCount = 8, .absoluteStart = 64});
        DriveEntry entry;
        if (!PublishMemoryDisk(disk, ("d" + std::to_string(n)).c_str(), &entry))
            return false;
        entries.push_back(entry);
    }
    DriveMap::Get().SetEntries(entries);
    return DriveMap::Get().Count() == 3;
}

// Counts the disk backends made, and so the drives opened so far.
class CountingBackends {
public:
    CountingBackends()
    {
        SetBackendFactoryForTesting([this] {
            ++made;
            return MakePlatformBackend();
        });
    }
    ~CountingBackends() { SetBackendFactoryForTesting(nullptr); }
    int made = 0;
};

// Each drive's part of the listing goes out before the next drive is
// opened, so that a listing of many large tables holds one drive at a time;
// the pieces together are the whole listing, JSON document included.
TEST(DriveListing, EachDriveIsWrittenBeforeTheNextIsRead)
{
    ASSERT_TRUE(UseThreeDrives());
    const struct {
        ListingOptions options;
        const char* name;
    } kCases[] = {
        {{}, "text"},
        {{.json = true}, "json"},
        {{.check = true}, "check"},
        {{.json = true, .check = true}, "json check"},
    };
    for (const auto& c : kCases) {
        std::string whole;
        ListDrives(c.options, &whole);
        if (c.options.json)
            KeepListing(whole);
        CountingBackends backends;
        std::vector<std::string> pieces;
        std::vector<int> openedBefore;
        EXPECT_TRUE(ListDrives(c.options, [&](std::string_view piece) {
            pieces.emplace_back(piece);
            openedBefore.push_back(backends.made);
            return true;
        })) << c.name;
        std::string joined;
        for (const std::string& piece : pieces)
            joined += piece;
        EXPECT_EQ(joined, whole) << c.name;
        // JSON opens the document before the first drive and closes it after
        // the last: a piece of its own each.
        const std::size_t first = c.options.json ? 1 : 0;
        ASSERT_EQ(pieces.size(), first + 3 + first) << c.name;
        if (c.options.json) {
            EXPECT_EQ(pieces.front(), R"({"schemaVersion":1,"drives":[)") << c.name;
            EXPECT_EQ(pieces.back(), "]}\n") << c.name;
            EXPECT_EQ(openedBefore.front(), 0) << c.name;
        }
        for (int n = 0; n < 3; ++n) {
            const std::string& piece = pieces[first + n];
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(piece.find(std::string("d") + std::to_string(other)) != std::string::npos, other == n)
                    << c.name << ": drive " << n << " piece: " << piece;
            if (n > 0) {
                EXPECT_GT(openedBefore[first + n], openedBefore[first + n - 1]) << c.name << ": drive " << n;
            }
        }
        EXPECT_LT(openedBefore[first], backends.made) << c.name << ": the first drive went out after the last was read";
    }
    DriveMap::Get().SetEntries({});
}

// Once a piece cannot be written, the listing ends: false, and no further
// drive is read for an output that is gone.
TEST(DriveListing, AFailedWriteEndsTheListing)
{
    ASSERT_TRUE(UseThreeDrives());
    for (bool json : {false, true}) {
        CountingBackends backends;
        int calls = 0;
        int openedAtFailure = -1;
        EXPECT_FALSE(ListDrives({.json = json}, [&](std::string_view piece) {
            ++calls;
            if (piece.find("d0") == std::string_view::npos)
                return true;
            openedAtFailure = backends.made;
            return false;
        })) << json;
        EXPECT_EQ(calls, json ? 2 : 1) << json;
        EXPECT_GT(openedAtFailure, 0) << json;
        EXPECT_EQ(backends.made, openedAtFailure) << json << ": a drive was read after the output failed";
    }
    DriveMap::Get().SetEntries({});
}

}  // namespace
