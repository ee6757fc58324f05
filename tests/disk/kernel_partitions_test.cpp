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

}  // namespace
