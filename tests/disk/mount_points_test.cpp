// The quick look at the kernel's own lists that decides whether libmount is
// needed at all: it must see every device that libmount would find, in the
// field libmount reads, and nothing else.
#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include "disk/mount_points.h"

namespace {

const char kMountInfo[] =
    "26 32 0:24 / /proc rw,relatime shared:5 - proc proc rw\n"
    "32 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "40 32 259:3 / /mnt/with\\040space rw,relatime shared:20 - vfat /dev/loop0p4 rw\n"
    "41 32 7:12 /sub /srv rw - ext4 /dev/loop12 rw";  // the last line has no line break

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
    };
    for (const Case& c : cases)
        EXPECT_EQ(MountInfoNamesAny(kMountInfo, c.devices), c.named) << c.what;
}

TEST(MountInfoNamesAny, MalformedLinesNameNothing)
{
    const std::vector<dev_t> loop0p1 = {makedev(259, 0)};
    for (const char* text : {"", "\n\n", "26 32 259:0x / /x", "26 32 259", "26 32 :0 / /x", "259:0 / /x",
                             "26 32 259:99999999999999999999 / /x"})
        EXPECT_FALSE(MountInfoNamesAny(text, loop0p1)) << text;
    EXPECT_TRUE(MountInfoNamesAny("26 32 259:0", loop0p1));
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

}  // namespace
