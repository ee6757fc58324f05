// The pairing of --compare apart from any disk: drives by the most durable
// key before the path, findings through the pairing of their partitions.
#include <gtest/gtest.h>

#include "cli/listing_compare.h"

namespace {

// Builds a 1 MiB partition whose number is its index plus one. Size, type and flags are the same
// for all, so two partitions differ only in place and numbering.
ListedPartition Partition(std::uint64_t index, std::uint64_t startByte)
{
    ListedPartition p;
    p.index = index;
    p.number = index + 1;
    p.startByte = startByte;
    p.bytes = 1 << 20;
    p.type = "0x83";
    p.flags = "inactive";
    return p;
}

// An empty byId also makes the drive a "file", which decides whether its path may serve as a key.
// byId must not be null, since its first character is read.
ListedDrive Drive(const char* path, const char* byId, const char* signature)
{
    ListedDrive d;
    d.path = path;
    d.byId = byId;
    d.mbrSignature = signature;
    d.transport = byId[0] != '\0' ? "sata" : "file";
    d.table = "mbr";
    return d;
}

TEST(CompareListings, DrivesThatSwappedPathsAreMatchedByTheirIdentity)
{
    const std::vector<ListedDrive> saved = {Drive("/dev/sda", "wwn-0x1", "aaaa0001"),
                                            Drive("/dev/sdb", "wwn-0x2", "aaaa0002")};
    std::vector<ListedDrive> now = {Drive("/dev/sda", "wwn-0x2", "aaaa0002"), Drive("/dev/sdb", "wwn-0x1", "aaaa0001")};
    // Only the second drive gets a partition, so a comparison that paired by path or mixed up the
    // results would put the change in the wrong place.
    now[1].partitions.push_back(Partition(0, 1 << 20));
    const Comparison c = CompareListings(saved, now);
    ASSERT_EQ(c.drives.size(), 2u);
    // Results follow the order of the present listing: the first is today's /dev/sda, which was
    // saved as /dev/sdb. The new path alone is not listed as a change.
    EXPECT_EQ(c.drives[0].savedPath, "/dev/sdb");
    EXPECT_EQ(c.drives[0].matchedBy, "byId");
    EXPECT_TRUE(c.drives[0].changes.empty());
    ASSERT_EQ(c.drives[1].changes.size(), 1u);
    EXPECT_EQ(c.drives[1].changes[0].kind, ChangeKind::PartitionAdded);
    EXPECT_EQ(c.StatusBits(), kCompareChangedBit);
    // A block device's path alone names no disk: with nothing else, it is new.
    ListedDrive bareDevice = Drive("/dev/sda", "", "");
    bareDevice.transport = "sata";
    const Comparison bare = CompareListings({bareDevice}, {bareDevice});
    // Unpaired, the same device counts twice: once as saved and once as present.
    EXPECT_EQ(bare.drives.size(), 2u);
    // An image's path does.
    ListedDrive image = Drive("/tmp/a.img", "", "");
    EXPECT_EQ(CompareListings({image}, {image}).drives.at(0).matchedBy, "path");
}

TEST(CompareListings, AFindingFollowsItsPartitionAndANewErrorIsTold)
{
    ListedDrive saved = Drive("a.img", "", "aaaa0001");
    saved.partitions = {Partition(0, 1 << 20), Partition(1, 4 << 20)};
    saved.findings = {{"not-mib-aligned", "note", 1, "partition 2 ..."}};
    ListedDrive now = Drive("a.img", "", "aaaa0001");
    // The partition at 4 MiB moves from index 1 to index 0 when the first one goes. Paired by its
    // start, it carries its alignment note along, so neither the new number nor the note's new
    // text is reported.
    now.partitions = {Partition(0, 4 << 20)};
    now.findings = {{"not-mib-aligned", "note", 0, "partition 1 ..."}, {"overlap", "error", 0, "..."}};
    const Comparison c = CompareListings({saved}, {now});
    std::vector<ChangeKind> kinds;
    for (const Change& change : c.drives.at(0).changes)
        kinds.push_back(change.kind);
    EXPECT_EQ(kinds, (std::vector{ChangeKind::PartitionRemoved, ChangeKind::FindingAppeared}));
    // The removed partition goes by its saved number, 1, which the remaining partition now bears.
    EXPECT_EQ(c.drives[0].changes[0].number, 1u);
    EXPECT_EQ(c.drives[0].changes[1].finding->code, "overlap");
    // The overlap is of severity "error" and was not in the saved listing, which adds the second
    // bit.
    EXPECT_EQ(c.StatusBits(), kCompareChangedBit | kCompareNewErrorBit);
    EXPECT_NE(ComparisonText(c).find("a.img: partition 1 removed\n"), std::string::npos) << ComparisonText(c);
}

}  // namespace
