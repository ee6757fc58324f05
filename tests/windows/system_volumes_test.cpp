// The system's own volume calls under Wine (or Windows): they answer, or
// fail cleanly, and what is made of them agrees with what the same system
// says through other calls (the drive letters' own volume names and file
// systems). And the NT backend asks its volume calls on a whole disk it
// holds open, never on an image file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf16_text.h"
#include "disk/disk_sector_winnt.h"
#include "disk/fake_volumes.h"
#include "disk/volume_list.h"
#include "support/image_file.h"
#include "support/skip_or_fail.h"
#include "support/temp_path.h"

namespace {

constexpr std::uint64_t MiB = 1 << 20;

std::u16string FromWide(const wchar_t* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The fixed drives' root folders ("C:\"), as the system lists its letters.
std::vector<std::u16string> FixedDriveRoots()
{
    wchar_t buffer[512] = {};
    const DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
    std::vector<std::u16string> roots;
    for (const wchar_t* at = buffer; n != 0 && n < std::size(buffer) && *at != L'\0'; at += wcslen(at) + 1)
        if (GetDriveTypeW(at) == DRIVE_FIXED)
            roots.push_back(FromWide(at));
    return roots;
}

TEST(SystemVolumes, EachFixedDriveLettersVolumeIsListedWithItsLetterAndFileSystem)
{
    VolumePlatform& system = SystemVolumePlatform();
    const VolumeList list = VolumeList::Read(system);
    const std::vector<std::u16string> roots = FixedDriveRoots();
    if (roots.empty())
        SKIP_OR_FAIL_IN_CI() << "this system has no fixed drive letter";
    for (const std::u16string& root : roots) {
        const std::string letter = Utf16ToUtf8(root, LoneSurrogates::Keep);
        SCOPED_TRACE(letter);
        wchar_t volumeName[MAX_PATH] = {};
        ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(reinterpret_cast<const wchar_t*>(root.c_str()), volumeName,
                                                      MAX_PATH));
        const auto found = std::find_if(list.Volumes().begin(), list.Volumes().end(),
                                        [&](const SystemVolume& v) { return v.name == FromWide(volumeName); });
        ASSERT_NE(found, list.Volumes().end()) << Utf16ToUtf8(FromWide(volumeName), LoneSurrogates::Keep) << " is not listed";

        std::vector<std::string> mounts;
        ASSERT_TRUE(ReadVolumeMounts(system, *found, &mounts));
        EXPECT_NE(std::find(mounts.begin(), mounts.end(), letter), mounts.end());

        wchar_t label[MAX_PATH] = {}, fileSystem[MAX_PATH] = {};
        ASSERT_TRUE(GetVolumeInformationW(reinterpret_cast<const wchar_t*>(root.c_str()), label, MAX_PATH, nullptr,
                                          nullptr, nullptr, fileSystem, MAX_PATH));
        PartitionContents contents;
        ReadVolumeContents(system, *found, &contents);
        ASSERT_EQ(contents.result, ContentsResult::Found);
        EXPECT_EQ(contents.type, Utf16ToUtf8(FromWide(fileSystem), LoneSurrogates::Keep));
        EXPECT_EQ(contents.label, Utf16ToUtf8(FromWide(label), LoneSurrogates::Keep));
        EXPECT_EQ(contents.usage, "filesystem");
    }
}

// The first physical drive with the real calls: each partition the system
// lays out on it, and a range no partition has, gets an answer; a found
// volume names its file system. Wine's drive has no layout and its volumes
// lie nowhere, so there every answer is "unknown".
TEST(SystemVolumes, TheFirstPhysicalDriveAnswersOrSaysUnknown)
{
    DiskSectorWinNT disk;
    if (!disk.OpenPath("\\\\.\\PhysicalDrive0"))
        SKIP_OR_FAIL_IN_CI() << "\\\\.\\PhysicalDrive0 does not open here";
    std::vector<KernelPartition> layout;
    disk.GetKernelPartitions(&layout);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{0, MiB}};
    for (const KernelPartition& p : layout)
        ranges.emplace_back(p.start * 512, p.size * 512);
    for (const auto& [offset, length] : ranges) {
        SCOPED_TRACE(offset);
        PartitionContents contents;
        disk.ProbeContents(offset, length, &contents);
        std::vector<std::string> mounts;
        const bool mounted = disk.GetMountPoints(offset, length, &mounts);
        if (offset == 0) {
            EXPECT_EQ(contents.result, ContentsResult::Unknown) << "no volume starts at the disk's first byte";
            EXPECT_FALSE(mounted);
            continue;
        }
        EXPECT_NE(contents.result, ContentsResult::Ambiguous);
        if (contents.result == ContentsResult::Found) {
            EXPECT_FALSE(contents.type.empty());
            EXPECT_EQ(contents.usage, "filesystem");
        }
        if (contents.result == ContentsResult::Unknown) {
            EXPECT_FALSE(mounted);
        }
    }
}

TEST(DiskSectorWinNT, AWholeDiskAsksTheSystemsVolumesAndAnImageFileDoesNot)
{
    FakeVolumes system;
    system.deviceNumber = StorageDeviceNumberRecord{.deviceType = kFileDeviceDisk, .deviceNumber = 3,
                                                    .partitionNumber = 0};
    FakeVolume volume;
    volume.name = u"\\\\?\\Volume{12345678-0000-0000-0000-000000000001}\\";
    volume.extents = {Extent(3, MiB, 4 * MiB)};
    volume.fileSystem = u"NTFS";
    volume.label = u"Data";
    volume.paths = {u"D:\\", u"C:\\Data\\"};
    system.volumes = {volume};
    DiskSectorWinNT disk(system);

    TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_TRUE(WriteImageFile(MemoryDisk(8 * MiB), image));
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    PartitionContents contents;
    std::vector<std::string> mounts;
    disk.ProbeContents(MiB, 4 * MiB, &contents);
    EXPECT_EQ(contents.result, ContentsResult::Unknown);
    EXPECT_FALSE(disk.GetMountPoints(MiB, 4 * MiB, &mounts));
    EXPECT_EQ(system.findFirstCalls, 0);
    EXPECT_TRUE(system.driveHandles.empty());

    if (!disk.OpenPath("\\\\.\\PhysicalDrive0"))
        SKIP_OR_FAIL_IN_CI() << "\\\\.\\PhysicalDrive0 does not open here";
    // Opening, reading and the system's layout ask no volume call: only
    // the contents view does.
    std::vector<std::uint8_t> sector(512);
    disk.ReadSector(0, sector.data(), 512);
    std::vector<KernelPartition> layout;
    disk.GetKernelPartitions(&layout);
    EXPECT_EQ(system.findFirstCalls, 0);
    EXPECT_TRUE(system.driveHandles.empty());
    disk.ProbeContents(MiB, 4 * MiB, &contents);
    EXPECT_EQ(contents.result, ContentsResult::Found);
    EXPECT_EQ(contents.type, "NTFS");
    EXPECT_EQ(contents.label, "Data");
    ASSERT_TRUE(disk.GetMountPoints(MiB, 4 * MiB, &mounts));
    EXPECT_EQ(mounts, (std::vector<std::string>{"D:\\", "C:\\Data\\"}));
    // The drive's own handle was asked for its number, once.
    ASSERT_EQ(system.driveHandles.size(), 1u);
    EXPECT_NE(system.driveHandles[0], VolumePlatform::kInvalidHandle);
    EXPECT_EQ(system.findFirstCalls, 1);

    // Closed, the disk is no longer asked about.
    disk.Close();
    disk.ProbeContents(MiB, 4 * MiB, &contents);
    EXPECT_EQ(contents.result, ContentsResult::Unknown);
    EXPECT_EQ(system.findFirstCalls, 1);
}

}  // namespace
