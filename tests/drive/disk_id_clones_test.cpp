// Two drives of one run with one table identity: the later one is told,
// once per identity it shares, and only where the two are different data.
#include <gtest/gtest.h>

#include "drive/disk_id_clones.h"

namespace {

DiskIdOf Drive(int number, std::string device, std::optional<GuidBytes> guid, std::optional<std::uint32_t> signature)
{
    DiskIdOf d;
    d.number = number;
    d.path = "disk" + std::to_string(number);
    d.device = std::move(device);
    d.gptDiskGuid = guid;
    d.mbrSignature = signature;
    return d;
}

TEST(DiskIdClones, TheLaterDriveOfASharedIdentityIsToldOnce)
{
    const GuidBytes guid = {0x5c, 0x0e, 0x1d, 0x5a}, other = {0x11};
    const struct {
        const char* what;
        DiskIdOf first, second;
        std::vector<std::string> texts;  // the second drive's findings
    } cases[] = {
        {"one GPT disk GUID", Drive(0, "/a", guid, 0), Drive(1, "/b", guid, 0),
         {"the GPT disk GUID 5A1D0E5C-0000-0000-0000-000000000000 is also that of drive 0 (disk0): a clone made "
          "with dd? Booting by PARTUUID may find the other disk's partitions"}},
        {"one MBR disk signature", Drive(0, "/a", {}, 0x1234abcd), Drive(1, "/b", {}, 0x1234abcd),
         {"the MBR disk signature 1234abcd is also that of drive 0 (disk0): a clone made with dd? Booting by "
          "PARTUUID may find the other disk's partitions"}},
        {"different GUIDs", Drive(0, "/a", guid, 0), Drive(1, "/b", other, 0), {}},
        {"a zero signature names no disk", Drive(0, "/a", {}, 0), Drive(1, "/b", {}, 0), {}},
        {"an MBR signature behind a GPT names no partition", Drive(0, "/a", guid, 7), Drive(1, "/b", other, 7), {}},
        {"one drive listed twice", Drive(0, "/a", guid, 0), Drive(1, "/a", guid, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiskIdClones clones;
        EXPECT_TRUE(clones.Add(c.first).empty());
        std::vector<std::string> texts;
        for (const Finding& f : clones.Add(c.second)) {
            EXPECT_EQ(f.code, FindingCode::DuplicateDiskId);
            EXPECT_EQ(f.severity, FindingSeverity::Warning);
            texts.push_back(f.text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// A loop device beside the image it shows is the same data; a third copy
// is told once, naming the first drive.
TEST(DiskIdClones, ALoopDeviceBesideItsFileIsNoCloneAndAThirdCopyIsToldOnce)
{
    const GuidBytes guid = {0x5c};
    DiskIdClones clones;
    DiskIdOf loop = Drive(1, "/dev/loop3", guid, 0);
    loop.backingFile = "/img/a.img";
    EXPECT_TRUE(clones.Add(Drive(0, "/img/a.img", guid, 0)).empty());
    EXPECT_TRUE(clones.Add(loop).empty());
    const std::vector<Finding> third = clones.Add(Drive(2, "/img/b.img", guid, 0));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NE(third[0].text.find("drive 0 (disk0)"), std::string::npos) << third[0].text;
}

}  // namespace
