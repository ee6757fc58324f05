// slicewatcher-list's listing names each drive by its own number: on Windows
// the N of "\\.\PhysicalDriveN", which has gaps where a disk is missing.
#include <gtest/gtest.h>

#include "cli/drive_listing.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "partition/table_image.h"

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
    MemoryDisk unsigned_(1u << 20);  // no boot signature: the table cannot be read
    DriveEntry noTable;
    ASSERT_TRUE(PublishMemoryDisk(unsigned_, "no table", &noTable));
    DriveEntry missing;
    missing.path = missing.openPath = "/nonexistent/slicewatcher-disk.img";
    const struct {
        DriveEntry entry;
        const char* bytes;
        const char* error;
    } kCases[] = {
        {noTable, R"("bytes":1048576,)", R"("error":"Could not read partition table of this physical disk!")"},
        {missing, R"("bytes":null,)", R"x("error":"Could not open physical disk for IO! (No such file or directory)")x"},
    };
    for (const auto& c : kCases) {
        DriveEntry entry = c.entry;
        entry.number = 0;
        ASSERT_TRUE(DriveMap::Get().SetNumberedEntries({entry}));
        std::string json;
        EXPECT_FALSE(ListDrives({.json = true}, &json));
        EXPECT_NE(json.find(c.bytes), std::string::npos) << json;
        EXPECT_NE(json.find(R"("caption":null,)"), std::string::npos) << json;
        EXPECT_NE(json.find(c.error), std::string::npos) << json;
    }
    DriveMap::Get().SetEntries({});
}

}  // namespace
