// The drives a command line selects, the same for the window and the lister.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "disk/drive_map.h"
#include "drive/drive_selection.h"
#include "partition/image/demo_disk.h"

namespace {

std::vector<std::string> Paths()
{
    // Entries are read in the map's order, which is also their drive numbers, so comparing the
    // lists checks the order as well as the members.
    std::vector<std::string> paths;
    for (const DriveEntry& drive : DriveMap::Get().Entries())
        paths.push_back(drive.path);
    return paths;
}

DriveArgs Demo(bool gpt)
{
    DriveArgs args;
    args.demo = true;
    args.gpt = gpt;
    return args;
}

DriveArgs Named(std::vector<std::string> paths)
{
    DriveArgs args;
    args.paths = std::move(paths);
    return args;
}

TEST(DriveSelection, TheSampleDisksOrThePathsInTheirOrder)
{
    const struct {
        const char* what;
        DriveArgs args;
        std::vector<std::string> paths;
    } cases[] = {
        {"the sample disk", Demo(false), {kDemoDrivePath}},
        {"the GPT sample disk before the MBR one", Demo(true), {kDemoGptDrivePath, kDemoDrivePath}},
        {"paths as drives 0, 1, ...", Named({"b.img", "a.img", "/dev/sdz"}), {"b.img", "a.img", "/dev/sdz"}},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that SelectDrives itself wrote the 0.
        int found = -1;
        ASSERT_TRUE(SelectDrives(c.args, &found)) << c.what;
        EXPECT_EQ(found, 0) << c.what << ": no scan of the machine's disks";
        EXPECT_FALSE(DriveMap::Get().ListsSystemDrives()) << c.what;
        EXPECT_EQ(Paths(), c.paths) << c.what;
    }
    // The selection lives in the process-wide map, so it is emptied for the tests that follow.
    DriveMap::Get().SetEntries({});
}

TEST(DriveSelection, HowImageFilesAreReadComesFirst)
{
    DriveArgs args = Named({"disk.img"});
    // Two values that differ from each other and from those restored below, so neither a swap nor
    // a setting left untouched can pass.
    args.sectorSize = 4096;
    args.physicalSectorSize = 8192;
    ASSERT_TRUE(SelectDrives(args));
    EXPECT_EQ(DriveMap::Get().ImageSectorSize(), 4096u);
    EXPECT_EQ(DriveMap::Get().ImagePhysicalSectorSize(), 8192u);
    // Clearing the entries is not relied on to reset the sector sizes, so both are put back by
    // hand.
    DriveMap::Get().SetImageSectorSize(512);
    DriveMap::Get().SetImagePhysicalSectorSize(0);
    DriveMap::Get().SetEntries({});
}

TEST(DriveSelection, WithoutPathsTheMachinesDisks)
{
    // The number of disks depends on the machine, so only its relation to the map is checked. An
    // untouched -1 would fail even where the map is empty.
    int found = -1;
    ASSERT_TRUE(SelectDrives({}, &found));
    EXPECT_TRUE(DriveMap::Get().ListsSystemDrives());
    EXPECT_GE(found, DriveMap::Get().Count());
    DriveMap::Get().SetEntries({});
}

}  // namespace
