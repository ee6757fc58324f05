// Drive numbers in the drive map: Windows numbers its disks itself (the N of
// "\\.\PhysicalDriveN", with gaps where a disk is missing); paths and the
// Linux disks are numbered by their position.
#include <gtest/gtest.h>

#include "disk/drive_map.h"

namespace {

DriveEntry Numbered(const char* path, int number)
{
    return {.path = path, .openPath = path, .number = number};
}

TEST(DriveNumbers, FindTakesTheNumberNotThePosition)
{
    DriveMap map;
    // Given out of order: the map keeps them by number.
    ASSERT_TRUE(map.SetNumberedEntries({Numbered("disk2", 2), Numbered("disk0", 0)}));
    ASSERT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(0)->path, "disk0");
    EXPECT_EQ(map.Find(1), nullptr) << "the gap stays a gap";
    ASSERT_NE(map.Find(2), nullptr);
    EXPECT_EQ(map.Find(2)->path, "disk2");
    EXPECT_EQ(map.Find(2)->number, 2);
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.Find(-1), nullptr);
    EXPECT_EQ(map.Entries()[1].path, "disk2");

    ASSERT_TRUE(map.SetNumberedEntries({Numbered("last", kMaxDrives - 1)}));
    EXPECT_EQ(map.Find(kMaxDrives - 1)->path, "last");
    EXPECT_EQ(map.Find(0), nullptr);
}

TEST(DriveNumbers, NumbersOutsideTheDrivesOrGivenTwiceAreRefused)
{
    struct Case {
        const char* what;
        std::vector<DriveEntry> entries;
    } cases[] = {
        {"negative", {Numbered("a", -1)}},
        {"past the last drive", {Numbered("a", 0), Numbered("b", kMaxDrives)}},
        {"twice", {Numbered("a", 3), Numbered("b", 3)}},
    };
    for (const Case& c : cases) {
        DriveMap map;
        ASSERT_TRUE(map.SetNumberedEntries({Numbered("kept", 5)}));
        EXPECT_FALSE(map.SetNumberedEntries(c.entries)) << c.what;
        ASSERT_EQ(map.Count(), 1) << c.what << ": unchanged after a refusal";
        EXPECT_EQ(map.Find(5)->path, "kept") << c.what;
    }
}

TEST(DriveNumbers, PathsAndPlainEntriesAreNumberedInOrder)
{
    DriveMap map;
    // Entries copied from a map with a gap are numbered afresh.
    map.SetEntries({Numbered("x", 4), Numbered("y", 9)});
    EXPECT_EQ(map.Find(0)->path, "x");
    EXPECT_EQ(map.Find(1)->path, "y");
    EXPECT_EQ(map.Find(1)->number, 1);
    EXPECT_EQ(map.Find(4), nullptr);

    ASSERT_TRUE(map.SetPaths({"a.img", "b.img", "c.img"}));
    for (int n = 0; n < 3; ++n) {
        ASSERT_NE(map.Find(n), nullptr) << n;
        EXPECT_EQ(map.Find(n)->number, n);
        EXPECT_EQ(map.Find(n)->path, std::string(1, static_cast<char>('a' + n)) + ".img");
    }
}

std::vector<int> AllNumbers()
{
    std::vector<int> numbers;
    for (int n = 0; n < kMaxDrives; ++n)
        numbers.push_back(n);
    return numbers;
}

// An opened image takes the lowest free number (a Windows gap first), a
// path opened twice keeps its one entry, and a full map refuses more.
TEST(DriveNumbers, AnAddedImageTakesTheLowestFreeNumber)
{
    struct Case {
        const char* name;
        std::vector<int> numbers;  // the disks there are
        const char* path;
        bool added;
        int number;
        int count;
    } cases[] = {
        {"empty map", {}, "a.img", true, 0, 1},
        {"after the disks", {0, 1}, "a.img", true, 2, 3},
        {"into a gap", {0, 2}, "a.img", true, 1, 3},
        {"already there", {0, 1}, "disk1", true, 1, 2},
        {"full", AllNumbers(), "a.img", false, -1, kMaxDrives},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DriveEntry> entries;
        std::vector<std::string> paths;
        for (int n : c.numbers)
            paths.push_back("disk" + std::to_string(n));
        for (std::size_t i = 0; i < paths.size(); ++i)
            entries.push_back(Numbered(paths[i].c_str(), c.numbers[i]));
        DriveMap map;
        ASSERT_TRUE(map.SetNumberedEntries(entries));
        int number = -1;
        EXPECT_EQ(map.AddPath(c.path, &number), c.added);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(map.Count(), c.count);
        if (c.added) {
            ASSERT_NE(map.Find(number), nullptr);
            EXPECT_EQ(map.Find(number)->path, c.path);
            EXPECT_EQ(map.Find(number)->openPath, c.path);
            EXPECT_TRUE(map.Find(number)->kept);
            EXPECT_TRUE(map.Remove(number));
            EXPECT_EQ(map.Find(number), nullptr);
            EXPECT_EQ(map.Count(), c.count - 1);
        }
        EXPECT_FALSE(map.Remove(kMaxDrives)) << "no such drive";
    }
}

// Only the machine's own disks are read again: drives named on the command
// line or the sample disk are what the user asked for.
TEST(DriveNumbers, OnlyAMapOfTheMachinesDisksIsReadAgain)
{
    DriveMap map;
    ASSERT_TRUE(map.SetPaths({"a.img", "b.img"}));
    EXPECT_FALSE(map.ListsSystemDrives());
    EXPECT_TRUE(map.Find(0)->kept);
    EXPECT_FALSE(map.RescanSystemDrives());
    EXPECT_EQ(map.Count(), 2) << "unchanged";
    map.SetEntries({Numbered("(demo)", 0)});
    EXPECT_FALSE(map.RescanSystemDrives());
    EXPECT_EQ(map.Find(0)->path, "(demo)");
}

}  // namespace
