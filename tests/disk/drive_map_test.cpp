// The drive map: which disks become drive 0, 1, ...
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "disk/drive_map.h"
#include "support/temp_path.h"

namespace {

// Pins down how names sort and how a DriveMap is filled, resorted and capped. NaturalLess gives
// the order that the scanned disks then show as drive numbers. The scan tests build a temporary
// tree in place of /sys/block and pass "/dev" as the prefix of the resulting paths, so the
// machine's own disks never enter the result. The last test runs in steps on one map, each rescan
// starting from what the step before left.
TEST(NaturalLess, NumbersCompareAsNumbers)
{
    std::vector<std::string> names = {"sdb", "loop10", "nvme0n1", "loop2", "sda", "nvme10n1",
                                      "nvme2n1", "vda", "loop0"};
    std::sort(names.begin(), names.end(), NaturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"loop0", "loop2", "loop10", "nvme0n1", "nvme2n1",
                                               "nvme10n1", "sda", "sdb", "vda"}));
    EXPECT_FALSE(NaturalLess("sda", "sda"));
    EXPECT_TRUE(NaturalLess("sd", "sda"));
    // Turning the digits into 64-bit integers, which hold 20 digits at most, would overflow or
    // make both names equal; the last digit must still decide.
    EXPECT_TRUE(NaturalLess("x99999999999999999999998", "x99999999999999999999999"))
        << "digit runs longer than any integer";
}

TEST(DriveMap, ScansWholeDisksFromSysBlock)
{
    namespace fs = std::filesystem;
    TempDir sys;
    auto device = [&](const std::string& name, bool link, bool backing) {
        fs::create_directories(sys.File(name));
        if (link)
            fs::create_directory_symlink("/", sys.File(name + "/device"));
        if (backing) {
            fs::create_directories(sys.File(name + "/loop"));
            std::ofstream(sys.File(name + "/loop/backing_file")) << "/tmp/x.img\n";
        }
    };
    device("sdb", true, false);
    device("sda", true, false);
    // It has the same device link as sda, so the link alone does not make a drive.
    device("sr0", true, false);     // a CD drive
    device("loop10", false, true);  // attached
    device("loop2", false, true);
    device("loop3", false, false);  // detached
    device("zram0", false, false);
    device("ram0", false, false);
    device("dm-0", false, false);  // no device link of its own

    DriveMap map;
    // Nine directories, four drives: sda and sdb by their link, loop2 and loop10 by their backing
    // file.
    EXPECT_EQ(map.ScanSystemDrives(sys.path, "/dev"), 4);
    std::vector<std::string> paths;
    for (int n = 0; n < map.Count(); ++n)
        paths.push_back(map.Find(n)->path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/loop2", "/dev/loop10", "/dev/sda", "/dev/sdb"}));
}

TEST(DriveMap, AtMost32Drives)
{
    TempDir sys;
    // Natural order puts sd31 at place 31, where plain text order would have sd37, so the cut to
    // 32 must come after the sort.
    for (int n = 0; n < 40; ++n)
        std::filesystem::create_directories(sys.File("sd" + std::to_string(n) + "/device"));
    DriveMap map;
    EXPECT_EQ(map.ScanSystemDrives(sys.path, "/dev"), kMaxDrives);
    EXPECT_EQ(map.Find(31)->path, "/dev/sd31");

    // One path too many refuses the whole list instead of cutting it. The same path 32 times is
    // accepted: SetPaths does not merge duplicates.
    std::vector<std::string> many(33, "x.img");
    EXPECT_FALSE(map.SetPaths(many));
    EXPECT_EQ(map.Count(), kMaxDrives) << "unchanged after a refusal";
    many.pop_back();
    EXPECT_TRUE(map.SetPaths(many));
    EXPECT_EQ(map.Find(32), nullptr);
}

TEST(DriveMap, ImageSectorSizeIsOneOfTheFourSizesOfDisks)
{
    struct Case {
        std::uint32_t bytes;
        bool valid;
    } cases[] = {{512, true}, {1024, true}, {2048, true}, {4096, true}, {0, false},
                 {256, false}, {513, false}, {3072, false}, {8192, false}, {~0u, false}};
    DriveMap map;
    EXPECT_EQ(map.ImageSectorSize(), 512u) << "the default";
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidSectorSize(c.bytes), c.valid) << c.bytes;
        // Sets a known size first, so that a refused one, such as 3072, must leave exactly 2048
        // behind.
        map.SetImageSectorSize(2048);
        map.SetImageSectorSize(c.bytes);
        EXPECT_EQ(map.ImageSectorSize(), c.valid ? c.bytes : 2048u) << c.bytes;
    }
}

// A disk that comes or goes changes the map when it is read again; the
// image the user opened stays, behind the disks, and the disks make room
// for it when there are 32 of them.
TEST(DriveMap, ReadingTheDisksAgainKeepsTheOpenedImages)
{
    namespace fs = std::filesystem;
    TempDir sys;
    auto disk = [&](const std::string& name) { fs::create_directories(sys.File(name + "/device")); };
    // Puts number and path in one string, so that a right order with wrong numbers fails too.
    auto paths = [](const DriveMap& map) {
        std::vector<std::string> all;
        for (const DriveEntry& entry : map.Entries())
            all.push_back(std::to_string(entry.number) + " " + entry.path);
        return all;
    };
    disk("sdb");
    DriveMap map;
    ASSERT_EQ(map.ScanSystemDrives(sys.path, "/dev"), 1);
    EXPECT_TRUE(map.ListsSystemDrives());
    int number = -1;
    ASSERT_TRUE(map.AddPath("/tmp/a.img", &number));
    EXPECT_EQ(number, 1);

    disk("sda");  // comes
    // Takes no directories: it reads again those given to ScanSystemDrives. Numbers are not stable
    // across it: sda sorts first, so sdb moves from 0 to 1 and the image from 1 to 2.
    ASSERT_TRUE(map.RescanSystemDrives());
    EXPECT_EQ(paths(map), (std::vector<std::string>{"0 /dev/sda", "1 /dev/sdb", "2 /tmp/a.img"}));
    EXPECT_TRUE(map.ListsSystemDrives()) << "still the machine's disks";

    fs::remove_all(sys.File("sdb"));  // goes
    ASSERT_TRUE(map.RescanSystemDrives());
    EXPECT_EQ(paths(map), (std::vector<std::string>{"0 /dev/sda", "1 /tmp/a.img"}));

    // With sda there are now 41 disks; 31 of them stay and the image takes number 31.
    for (int n = 0; n < 40; ++n)
        disk("sdz" + std::to_string(n));
    ASSERT_TRUE(map.RescanSystemDrives());
    ASSERT_EQ(map.Count(), kMaxDrives);
    EXPECT_EQ(map.Entries().back().path, "/tmp/a.img");
    EXPECT_EQ(map.Entries().back().number, kMaxDrives - 1);
    EXPECT_FALSE(map.AddPath("/tmp/b.img", &number)) << "full";
}

}  // namespace
