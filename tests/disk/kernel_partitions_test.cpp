// The kernel's partitions of a disk as /sys shows them, read from a tree
// laid out as sysfs lays it out: /sys/dev/block/MAJ:MIN links to the disk's
// directory, whose partitions are subdirectories with a `partition` file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "disk/kernel_partitions.h"
#include "support/temp_path.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

void Partition(const fs::path& disk, const std::string& name, int number, std::uint64_t start, std::uint64_t size)
{
    Write(disk / name / "partition", std::to_string(number));
    Write(disk / name / "start", std::to_string(start));
    Write(disk / name / "size", std::to_string(size));
}

TEST(SysfsPartitions, ThePartitionsOfTheDiskBehindTheDeviceNumber)
{
    TempDir root;
    ASSERT_FALSE(root.path.empty());
    const fs::path disk = fs::path(root.path) / "devices/virtual/block/loop7";
    Write(disk / "size", "131072");
    Partition(disk, "loop7p10", 10, 90000, 100);
    Partition(disk, "loop7p1", 1, 2048, 4096);
    Partition(disk, "loop7p5", 5, 10240, 8192);
    // Each partition's own device number, where its `dev` file says one.
    Write(disk / "loop7p1" / "dev", "259:0\n");
    Write(disk / "loop7p5" / "dev", "259 4");  // malformed: no number
    fs::create_directories(disk / "queue");  // not a partition: no `partition` file
    // The kernel names a disk's partitions after it: an entry named
    // otherwise is none of them, whatever files it holds.
    Partition(disk, "trace", 3, 30000, 100);
    fs::create_directories(fs::path(root.path) / "dev/block");
    fs::create_directory_symlink("../../devices/virtual/block/loop7", fs::path(root.path) / "dev/block/7:7");
    // A partition's own number leads to a directory that is a partition.
    fs::create_directory_symlink("../../devices/virtual/block/loop7/loop7p1", fs::path(root.path) / "dev/block/259:0");

    std::vector<KernelPartition> parts;
    ASSERT_TRUE(ReadSysfsPartitions(root.path, 7, 7, &parts));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].number, 1u);
    EXPECT_EQ(parts[0].start, 2048u);
    EXPECT_EQ(parts[0].size, 4096u);
    EXPECT_EQ(parts[0].devMajor, 259u);
    EXPECT_EQ(parts[0].devMinor, 0u);
    EXPECT_EQ(parts[1].devMajor, 0u);
    EXPECT_EQ(parts[1].devMinor, 0u);
    EXPECT_EQ(parts[2].devMajor, 0u);  // no `dev` file at all
    EXPECT_EQ(parts[1].number, 5u);
    EXPECT_EQ(parts[2].number, 10u);
    EXPECT_EQ(parts[2].start, 90000u);

    EXPECT_FALSE(ReadSysfsPartitions(root.path, 259, 0, &parts));
    EXPECT_FALSE(ReadSysfsPartitions(root.path, 8, 0, &parts));
    EXPECT_TRUE(parts.empty());
}

// What the kernel's partition code does with a disk, from its attributes:
// whether it reads tables (the disk's `partscan`, else the loop device's,
// else an ext_range of 1), its partition limit, a loop device's backing
// file, and which partitions something holds.
TEST(SysfsRules, ScanningTheLimitAndTheLoopDevice)
{
    TempDir root;
    ASSERT_FALSE(root.path.empty());
    const fs::path base = fs::path(root.path);
    fs::create_directories(base / "dev/block");
    struct Disk {
        const char* name;
        const char* number;
        std::vector<std::pair<std::string, std::string>> files;
        bool scans;
        std::uint32_t limit;
    } disks[] = {
        {"loop1", "7:1", {{"ext_range", "256"}, {"partscan", "0"}, {"loop/partscan", "1"}}, false, 256},
        {"loop2", "7:2", {{"ext_range", "256"}, {"loop/partscan", "0"}}, false, 256},
        {"loop3", "7:3", {{"ext_range", "256"}, {"loop/partscan", "1"}}, true, 256},
        {"sr0", "11:0", {{"ext_range", "1"}}, false, 1},
        {"sda", "8:0", {{"ext_range", "16"}, {"partscan", "1"}}, true, 16},
        {"vda", "252:0", {}, true, 256},
    };
    for (const Disk& d : disks) {
        const fs::path dir = base / "devices/virtual/block" / d.name;
        fs::create_directories(dir);
        for (const auto& [file, text] : d.files)
            Write(dir / file, text);
        fs::create_directory_symlink(fs::path("../../devices/virtual/block") / d.name, base / "dev/block" / d.number);
    }
    Write(base / "devices/virtual/block/loop2/loop/backing_file", "/images/a disk.img");
    Write(base / "devices/virtual/block/loop2/loop/offset", "1048576");
    Write(base / "devices/virtual/block/loop2/ro", "1");
    for (const Disk& d : disks) {
        KernelRules rules;
        const std::string number = d.number;
        const unsigned major = std::stoul(number.substr(0, number.find(':')));
        const unsigned minor = std::stoul(number.substr(number.find(':') + 1));
        ASSERT_TRUE(ReadSysfsRules(root.path, major, minor, &rules)) << d.name;
        EXPECT_EQ(rules.scansTables, d.scans) << d.name;
        EXPECT_EQ(rules.partitionLimit, d.limit) << d.name;
        if (std::string(d.name) == "loop2") {
            EXPECT_EQ(rules.loopBackingFile, "/images/a disk.img");
            EXPECT_EQ(rules.loopOffset, 1048576u);
            EXPECT_TRUE(rules.readOnly);
        } else {
            EXPECT_EQ(rules.loopBackingFile, "") << d.name;
            EXPECT_FALSE(rules.readOnly) << d.name;
        }
    }
    KernelRules rules;
    EXPECT_FALSE(ReadSysfsRules(root.path, 8, 16, &rules));

    // A partition that another device holds is in use.
    const fs::path sda = base / "devices/virtual/block/sda";
    Partition(sda, "sda1", 1, 2048, 4096);
    Partition(sda, "sda2", 2, 8192, 4096);
    fs::create_directories(sda / "sda1/holders/dm-0");
    fs::create_directories(sda / "sda2/holders");
    std::vector<KernelPartition> parts;
    ASSERT_TRUE(ReadSysfsPartitions(root.path, 8, 0, &parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].inUse, "held by dm-0");
    EXPECT_EQ(parts[1].inUse, "");
}

}  // namespace
