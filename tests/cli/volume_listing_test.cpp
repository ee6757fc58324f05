// The listing's contents view over a disk whose partitions the system's
// volumes describe, as Windows describes them: the text's contents and
// mount lines, and the JSON contents object with no version and no UUID.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/drive_listing.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "disk/volume_backed_disk.h"
#include "partition/image/table_image.h"

namespace {

constexpr std::int64_t MiB = 1 << 20;

// 16 MiB: an NTFS volume with a label at 1 MiB, mounted on a letter and a
// folder; an unlabelled FAT32 volume without a path at 5 MiB; a Linux
// partition at 9 MiB that Windows has made no volume of.
class VolumeListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeVolume ntfs, fat;
        ntfs.name = u"\\\\?\\Volume{00000000-0000-0000-0000-000000000001}\\";
        ntfs.extents = {Extent(0, 1 * MiB, 4 * MiB)};
        ntfs.fileSystem = u"NTFS";
        ntfs.label = u"Windows";
        ntfs.paths = {u"C:\\", u"D:\\Data\\"};
        fat.name = u"\\\\?\\Volume{00000000-0000-0000-0000-000000000002}\\";
        fat.extents = {Extent(0, 5 * MiB, 4 * MiB)};
        fat.fileSystem = u"FAT32";
        system.volumes = {ntfs, fat};
        DriveEntry entry;
        entry.number = 0;
        entry.path = entry.openPath = "\\\\.\\PhysicalDrive0";
        ASSERT_TRUE(DriveMap::Get().SetNumberedEntries({entry}));
        SetBackendFactoryForTesting([this] {
            auto disk = std::make_unique<VolumeBackedDisk>(16 * MiB, 512, system);
            WriteSignature(disk->At(0));
            const std::uint8_t types[] = {0x07, 0x0C, 0x83};
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t start = 2048 + 8192u * static_cast<std::uint32_t>(i);
                WriteEntry(disk->At(0), i,
                           {.type = types[i], .relativeSectors = start, .sectorCount = 8192, .absoluteStart = start});
            }
            return disk;
        });
    }
    void TearDown() override
    {
        SetBackendFactoryForTesting(nullptr);
        DriveMap::Get().SetEntries({});
    }
    FakeVolumes system;
};

TEST_F(VolumeListing, TheTextNamesEachVolumesFileSystemLabelAndMounts)
{
    std::string text;
    ASSERT_TRUE(ListDrives({.contents = true}, &text));
    const char* kInOrder[] = {
        "LBA_START: 2048 / LBA_END: 10240\n",
        "Partition is: Primary / Is Active: No\nContents: NTFS / Label: Windows\nMounted on: C:\\, D:\\Data\\\n\n",
        "LBA_START: 10240 / LBA_END: 18432\n",
        "Partition is: Primary / Is Active: No\nContents: FAT32\n\n",
        "LBA_START: 18432 / LBA_END: 26624\n",
        "Partition is: Primary / Is Active: No\nContents: unknown\n\n",
    };
    std::size_t at = 0;
    for (const char* piece : kInOrder) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\nafter " << at << " in\n" << text;
        at = found + 1;
    }
    EXPECT_EQ(text.find("UUID:"), std::string::npos) << text;
}

TEST_F(VolumeListing, TheJsonHasNoVersionNorUuidAndNullForAPartitionWithoutAVolume)
{
    std::string json;
    ASSERT_TRUE(ListDrives({.json = true, .contents = true}, &json));
    const char* kPieces[] = {
        (R"("contents":{"type":"NTFS","usage":"filesystem","version":null,"label":"Windows","uuid":null,)"
         R"("mounts":["C:\\","D:\\Data\\"]},"contentsState":"found","mounts":["C:\\","D:\\Data\\"]})"),
        R"("contents":{"type":"FAT32","usage":"filesystem","version":null,"label":null,"uuid":null,"mounts":[]})",
        R"(Partition is: Primary / Is Active: No","contents":null,"contentsState":"unknown","mounts":[]}])",
    };
    for (const char* piece : kPieces)
        EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
    EXPECT_EQ(json.find("contentsError"), std::string::npos) << json;
}

}  // namespace
