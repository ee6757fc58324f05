// The quick look at the kernel's own lists that decides whether libmount is
// needed at all: it must see every device that libmount would find, in the
// fields libmount reads, and nothing else. Then which mounts are a
// partition's, and which of the kernel's partitions a table's partition is.
#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include "disk/mount_points.h"

namespace {

const char kMountInfo[] =
    "26 32 0:24 / /proc rw,relatime shared:5 - proc proc rw\n"
    "32 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "40 32 259:3 / /mnt/with\\040space rw,relatime shared:20 - vfat /dev/loop0p4 rw\n"
    "41 32 7:12 /sub /srv rw - ext4 /dev/loop12 rw\n"
    // btrfs: an anonymous device number; the source names the partition.
    "42 32 0:45 /@home /home rw,relatime shared:30 - btrfs /dev/loop3p2 rw,subvol=/@home\n"
    "43 32 0:46 / /mnt/pool rw - btrfs /dev/disk\\040two rw\n"
    "44 32 0:47 / /tmp rw shared:8 - tmpfs tmpfs rw";  // the last line has no line break

// What stat would say of the sources above: loop3p2 is 259:9.
bool FakeSourceDevice(std::string_view source, dev_t* device)
{
    if (source == "/dev/loop3p2")
        *device = makedev(259, 9);
    else if (source == "/dev/disk two")
        *device = makedev(8, 17);
    else if (source == "/dev/loop12")
        *device = makedev(7, 12);
    else
        return false;
    return true;
}

TEST(MountInfoNamesAny, FindsADeviceByTheThirdFieldOnly)
{
    struct Case {
        const char* what;
        std::vector<dev_t> devices;
        bool named;
    };
    const Case cases[] = {
        {.what = "a partition mounted", .devices = {makedev(259, 0), makedev(259, 3)}, .named = true},
        {.what = "the last line, without its line break", .devices = {makedev(7, 12)}, .named = true},
        {.what = "no partition of the disk mounted", .devices = {makedev(259, 4), makedev(259, 5)}, .named = false},
        // 32 and 1 are mount ids, 5 and 20 peer groups: no device numbers.
        {.what = "numbers in other fields", .devices = {makedev(32, 1), makedev(5, 20), makedev(0, 1)}, .named = false},
        {.what = "a minor number that only begins like one", .devices = {makedev(254, 10)}, .named = false},
        {.what = "no devices", .devices = {}, .named = false},
        {.what = "btrfs, by its source", .devices = {makedev(259, 9)}, .named = true},
        {.what = "a source with an escaped space", .devices = {makedev(8, 17)}, .named = true},
        // 0:47 is tmpfs's own number, "tmpfs" no path.
        {.what = "an anonymous number itself", .devices = {makedev(0, 47)}, .named = true},
        {.what = "the fstype or options as a source", .devices = {makedev(0, 99)}, .named = false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MountInfoNamesAny(kMountInfo, c.devices, FakeSourceDevice), c.named) << c.what;
}

TEST(MountInfoNamesAny, MalformedLinesNameNothing)
{
    const std::vector<dev_t> loop0p1 = {makedev(259, 0)};
    for (const char* text : {"", "\n\n", "26 32 259:0x / /x", "26 32 259", "26 32 :0 / /x", "259:0 / /x",
                             "26 32 259:99999999999999999999 / /x"})
        EXPECT_FALSE(MountInfoNamesAny(text, loop0p1, FakeSourceDevice)) << text;
    EXPECT_TRUE(MountInfoNamesAny("26 32 259:0", loop0p1, FakeSourceDevice));
    // A source field missing after "-", or a "-" among the first fields.
    const std::vector<dev_t> loop3p2 = {makedev(259, 9)};
    for (const char* text : {"42 32 0:45 / /home rw - btrfs", "42 32 0:45 - btrfs /dev/loop3p2 rw"})
        EXPECT_FALSE(MountInfoNamesAny(text, loop3p2, FakeSourceDevice)) << text;
}

TEST(SwapsListAny, AnAreaBelowTheHeading)
{
    const char kHeading[] = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";
    EXPECT_FALSE(SwapsListAny(""));
    EXPECT_FALSE(SwapsListAny(kHeading));
    EXPECT_FALSE(SwapsListAny(std::string(kHeading) + "\n"));
    EXPECT_TRUE(SwapsListAny(std::string(kHeading) + "/dev/loop0p6                            partition\t19452\t\t0\t\t-2\n"));
    EXPECT_TRUE(SwapsListAny(std::string(kHeading) + "/swapfile file 1024 0 -2"));
}

TEST(MountTable, AMountIsTheDevicesByNumberOrBySource)
{
    const dev_t p1 = makedev(259, 8), p2 = makedev(259, 9);
    const MountTable table({{.device = p1, .sourceDevice = 0, .target = "/boot"},
                            {.device = makedev(0, 45), .sourceDevice = p2, .target = "/home"},
                            {.device = makedev(0, 46), .sourceDevice = p2, .target = "/srv/snapshots"},
                            {.device = p1, .sourceDevice = p1, .target = "/boot/again"},
                            {.device = makedev(0, 47), .sourceDevice = 0, .target = "/tmp"}},
                           {p2});
    EXPECT_EQ(table.MountPointsOf(259, 8), (std::vector<std::string>{"/boot", "/boot/again"}));
    EXPECT_EQ(table.MountPointsOf(259, 9), (std::vector<std::string>{"/home", "/srv/snapshots", "[SWAP]"}));
    EXPECT_EQ(table.MountPointsOf(259, 10), std::vector<std::string>{});
    // A source that names no device is no device 0:0.
    EXPECT_EQ(table.MountPointsOf(0, 0), std::vector<std::string>{});
}

TEST(KernelPartitionAt, SameStartAndSizeOrCutAtTheDisksEnd)
{
    // A disk of 100000 units; the kernel cut partition 3 (the table says
    // 40000 units from 80000) to the disk's end.
    const std::uint64_t disk = 100000 * 512ULL;
    const std::vector<KernelPartition> parts = {
        {.number = 1, .start = 2048, .size = 8192, .devMajor = 259, .devMinor = 1},
        {.number = 2, .start = 10240, .size = 4096, .devMajor = 0, .devMinor = 0},
        {.number = 3, .start = 80000, .size = 20000, .devMajor = 259, .devMinor = 3},
        {.number = 4, .start = 30000, .size = 1000, .devMajor = 259, .devMinor = 4},
    };
    struct Case {
        const char* what;
        std::uint64_t start, size;  // the table's, in 512-byte units
        int number;                 // the kernel's partition found, 0 for none
    };
    const Case cases[] = {
        {.what = "the same start and size", .start = 2048, .size = 8192, .number = 1},
        {.what = "a size the kernel does not have", .start = 2048, .size = 8000, .number = 0},
        {.what = "no device number", .start = 10240, .size = 4096, .number = 0},
        {.what = "cut at the disk's end", .start = 80000, .size = 40000, .number = 3},
        {.what = "shorter than the kernel's", .start = 80000, .size = 10000, .number = 0},
        // Partition 4 ends inside the disk: it was not cut, the table changed.
        {.what = "longer, not at the end", .start = 30000, .size = 2000, .number = 0},
    };
    for (const Case& c : cases) {
        const KernelPartition* p = KernelPartitionAt(parts, c.start * 512, c.size * 512, disk);
        EXPECT_EQ(p == nullptr ? 0 : static_cast<int>(p->number), c.number) << c.what;
    }
}

}  // namespace
