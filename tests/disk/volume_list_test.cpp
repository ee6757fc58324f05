// What the Windows backend makes of the system's volumes, against a fake
// system on any build: volumes matched to partitions by disk and byte
// offset (one extent, several, a volume spanning two disks), file system,
// label and mount folders, a failure of each call, the number of the open
// disk, and a GPT disk of 4096-byte sectors read whole through the
// contents view.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive/contents_texts.h"
#include "drive/drive_view.h"
#include "disk/fake_volumes.h"
#include "disk/memory_disk.h"
#include "disk/volume_backed_disk.h"
#include "disk/volume_contents.h"
#include "disk/volume_list.h"
#include "partition/image/gpt_image.h"

namespace {

// Signed 64-bit, so products such as 300 * MiB are computed in 64 bits. Probe and MountPoints take
// unsigned offsets, which is why values that are not constants are cast before they are passed on.
constexpr std::int64_t MiB = 1 << 20;
// The path Ask uses unless a case gives another. Its number counts only when the fake system
// reports no device number; a reported number wins over it.
constexpr const char* kDrive0 = "\\\\.\\PhysicalDrive0";

// Builds a volume name in the form Windows lists them, closing backslash included. The id fills
// the last two digits, so 2 ends in "02}\"; it must stay within 0 to 99, because 100 would put a
// character that is no digit in the tens place.
std::u16string VolumeName(int id)
{
    std::u16string name = u"\\\\?\\Volume{00000000-0000-0000-0000-0000000000";
    name += static_cast<char16_t>(u'0' + id / 10);
    name += static_cast<char16_t>(u'0' + id % 10);
    return name + u"}\\";
}

// Sets only what a healthy volume needs. The fields that make a call fail keep their defaults, and
// the failure cases change them afterwards on the finished volume.
FakeVolume Volume(int id, std::vector<DiskExtentRecord> extents, std::u16string fileSystem, std::u16string label,
                  std::vector<std::u16string> paths)
{
    FakeVolume v;
    v.name = VolumeName(id);
    v.extents = std::move(extents);
    v.fileSystem = std::move(fileSystem);
    v.label = std::move(label);
    v.paths = std::move(paths);
    return v;
}

// Two disks: basic volumes on each, a volume that runs past its partition
// and one spanned over both disks.
std::vector<FakeVolume> TwoDisks()
{
    // The order matters: volume n stands at index n - 1, and the failure cases reach the FAT32
    // volume as volumes[1]. A volume added before it would make them break the wrong one.
    return {
        Volume(1, {Extent(0, 1 * MiB, 100 * MiB)}, u"NTFS", u"System", {u"C:\\"}),
        Volume(2, {Extent(0, 101 * MiB, 50 * MiB)}, u"FAT32", u"", {u"D:\\", u"C:\\Mnt\\Data\\"}),
        Volume(3, {Extent(1, 1 * MiB, 100 * MiB)}, u"exFAT", u"Backup", {u"E:\\"}),
        Volume(4, {Extent(0, 200 * MiB, 20 * MiB)}, u"ReFS", u"Pool", {u"G:\\"}),
        Volume(5, {Extent(0, 300 * MiB, 10 * MiB), Extent(1, 300 * MiB, 10 * MiB)}, u"NTFS", u"Span", {u"F:\\"}),
    };
}

// What the backend answers for one partition of the disk open at path.
struct Answer {
    PartitionContents contents;
    // Tells "not known" from "none": false means MountPoints gave no answer, true with an empty
    // list means the volume is mounted nowhere.
    bool mountsKnown = false;
    std::vector<std::string> mounts;
};

// Makes a new VolumeContents each time, so nothing listed for an earlier question is reused. Reset
// has to come first, since it supplies the handle and path from which the disk is identified; the
// two questions after it then share one listing.
Answer Ask(FakeVolumes& system, std::uint64_t offset, std::uint64_t length, const char* path = kDrive0)
{
    VolumeContents volumes(system);
    volumes.Reset(FakeVolumes::kDrive, path);
    Answer a;
    volumes.Probe(offset, length, &a.contents);
    a.mountsKnown = volumes.MountPoints(offset, length, &a.mounts);
    return a;
}

// The defaults describe a whole disk. A partition number other than 0, or another device type,
// makes the open handle something whose volumes are not looked up at all.
StorageDeviceNumberRecord DiskNumber(std::uint32_t n, std::uint32_t partition = 0, std::uint32_t type = kFileDeviceDisk)
{
    return {.deviceType = type, .deviceNumber = n, .partitionNumber = partition};
}

// A match needs the same disk, the same first byte and a volume no longer than the partition. At
// 101 MiB a volume of 50 MiB fits a partition of 60 MiB, but at 200 MiB one of 20 MiB does not fit
// 10 MiB. Lying inside a volume is not enough: the partition at 2 MiB is within the first volume's
// range and still stays unknown.
TEST(VolumeContents, AVolumeIsThePartitionOfItsDiskThatStartsWhereItDoes)
{
    const struct {
        const char* what;
        std::uint32_t disk;
        std::int64_t offset, length;
        const char* type;  // null: unknown
        const char* label;
        std::vector<std::string> mounts;
    } kCases[] = {
        {"a basic volume", 0, 1 * MiB, 100 * MiB, "NTFS", "System", {"C:\\"}},
        {"a drive letter and a mount folder", 0, 101 * MiB, 50 * MiB, "FAT32", "", {"D:\\", "C:\\Mnt\\Data\\"}},
        {"a partition longer than its volume", 0, 101 * MiB, 60 * MiB, "FAT32", "", {"D:\\", "C:\\Mnt\\Data\\"}},
        {"no volume starts there", 0, 2 * MiB, 99 * MiB, nullptr, nullptr, {}},
        {"a volume at that offset of another disk", 1, 101 * MiB, 50 * MiB, nullptr, nullptr, {}},
        {"the second disk's own volume", 1, 1 * MiB, 100 * MiB, "exFAT", "Backup", {"E:\\"}},
        {"a volume that runs past the partition's end", 0, 200 * MiB, 10 * MiB, nullptr, nullptr, {}},
        {"a volume spanning two disks, on the first", 0, 300 * MiB, 10 * MiB, "NTFS", "Span", {"F:\\"}},
        {"a volume spanning two disks, on the second", 1, 300 * MiB, 10 * MiB, "NTFS", "Span", {"F:\\"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh fake for each case keeps its call logs to that case; the check that infoRoots is
        // empty depends on it.
        FakeVolumes system;
        system.volumes = TwoDisks();
        // The path stays that of drive 0 even when the case is about disk 1, so these rows also
        // show that the disk's own number decides.
        system.deviceNumber = DiskNumber(c.disk);
        const Answer a = Ask(system, static_cast<std::uint64_t>(c.offset), static_cast<std::uint64_t>(c.length));
        // The type and label of such a case are null and must not reach the string comparisons
        // below, hence the continue.
        if (c.type == nullptr) {
            EXPECT_EQ(a.contents.result, ContentsResult::Unknown);
            EXPECT_FALSE(a.mountsKnown);
            EXPECT_TRUE(a.mounts.empty());
            EXPECT_TRUE(system.infoRoots.empty()) << "asked a volume that is not the partition";
            continue;
        }
        EXPECT_EQ(a.contents.result, ContentsResult::Found);
        EXPECT_EQ(a.contents.type, c.type);
        EXPECT_EQ(a.contents.usage, "filesystem");
        EXPECT_EQ(a.contents.label, c.label);
        EXPECT_EQ(a.contents.version, "");
        EXPECT_EQ(a.contents.uuid, "");
        EXPECT_TRUE(a.contents.mounts.empty()) << "mounts come from MountPoints";
        EXPECT_TRUE(a.mountsKnown);
        EXPECT_EQ(a.mounts, c.mounts);
    }
}

// The same name is needed in two forms. Without its closing backslash it opens the volume device;
// with it, it would mean the root directory. The information and path name calls want the root
// path, so there the backslash stays.
TEST(VolumeContents, VolumesAreOpenedByNameWithoutAccessAndAskedWithTheirRootPath)
{
    FakeVolumes system;
    system.volumes = TwoDisks();
    const Answer a = Ask(system, 101 * MiB, 50 * MiB);
    ASSERT_EQ(a.contents.result, ContentsResult::Found);
    // All the volumes are opened although one matches, because where a volume lies is known only
    // after asking it.
    ASSERT_EQ(system.openedPaths.size(), system.volumes.size());
    for (std::size_t i = 0; i < system.volumes.size(); ++i) {
        const std::u16string& name = system.volumes[i].name;
        EXPECT_EQ(system.openedPaths[i], name.substr(0, name.size() - 1));
        // No access rights are requested: asking where a volume lies does not need them, and a
        // request to read could be refused to an ordinary user.
        EXPECT_EQ(system.openAccess[i], 0u);
        EXPECT_EQ(system.openShare[i], kFileShareRead | kFileShareWrite);
    }
    // The logs must hold exactly this one name: the other volumes are not asked for their file
    // system or folders, and this one is asked once.
    const std::vector<std::u16string> asked = {VolumeName(2)};
    EXPECT_EQ(system.infoRoots, asked);
    EXPECT_EQ(system.pathRoots, asked);
}

// Each extent of a volume can be the one a partition starts at, so all three offsets must lead to
// the same volume, not just the first.
TEST(VolumeContents, AVolumeOnSeveralExtentsIsAskedAgainWithRoomForThemAll)
{
    FakeVolumes system;
    system.volumes = {Volume(1, {Extent(0, 10 * MiB, MiB), Extent(0, 20 * MiB, MiB), Extent(0, 30 * MiB, MiB)},
                             u"NTFS", u"Striped", {u"S:\\"})};
    for (std::int64_t offset : {10 * MiB, 20 * MiB, 30 * MiB}) {
        const Answer a = Ask(system, static_cast<std::uint64_t>(offset), MiB);
        EXPECT_EQ(a.contents.result, ContentsResult::Found) << offset;
        EXPECT_EQ(a.contents.label, "Striped");
    }
    // Room for one extent, then for the three the first answer counted.
    const std::uint32_t one = kFirstExtentOffset + sizeof(DiskExtentRecord);
    const std::uint32_t three = kFirstExtentOffset + 3 * sizeof(DiskExtentRecord);
    // One pair for each of the three Ask calls. A second pair within one call would mean that
    // MountPoints had listed the volumes again after Probe.
    EXPECT_EQ(system.extentRooms, (std::vector<std::uint32_t>{one, three, one, three, one, three}));
}

// Forty folders of 27 or 28 characters come to 1110, or 1151 with a terminator for each and one
// for the list, far more than one path of 260 would need. A reader with a single fixed buffer of
// that size would lose folders.
TEST(VolumeContents, MountFoldersThatNeedMoreRoomAreAllReadAndAVolumeMayHaveNone)
{
    std::vector<std::u16string> folders;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        std::string folder = "C:\\Mounted\\Folder number " + std::to_string(i) + "\\";
        expected.push_back(folder);
        // Copying character by character is a correct conversion to UTF-16 only because these
        // names are plain ASCII.
        folders.emplace_back(folder.begin(), folder.end());
    }
    FakeVolumes system;
    system.volumes = {Volume(1, {Extent(0, MiB, MiB)}, u"NTFS", u"", folders),
                      Volume(2, {Extent(0, 2 * MiB, MiB)}, u"FAT", u"NO NAME", {})};
    const Answer many = Ask(system, MiB, MiB);
    EXPECT_TRUE(many.mountsKnown);
    EXPECT_EQ(many.mounts, expected);

    const Answer none = Ask(system, 2 * MiB, MiB);
    EXPECT_EQ(none.contents.result, ContentsResult::Found);
    EXPECT_TRUE(none.mountsKnown);
    EXPECT_TRUE(none.mounts.empty());
    const std::vector<std::string> lines = {"Contents: FAT / Label: NO NAME"};
    EXPECT_EQ(ContentsLines(none.contents), lines);
}

// What an answer looks like depends on how far the lookup came. A failure before the volume is
// matched leaves the contents unknown with error 0. After the match, a failed information call
// gives None or an Error with an errno and the mount folders are still read, while failing path
// names cost only the folders.
TEST(VolumeContents, EachCallsFailureHasItsAnswer)
{
    // The partition asked for is the FAT32 volume's (the second listed).
    const struct {
        const char* what;
        // Applied to the filled fake, so it may index the volumes. With findNextFailsAt at 1 the
        // listing breaks off before volumes[1]; at 2 that volume is already listed and still
        // counts, so a partial listing is used.
        std::function<void(FakeVolumes&)> change;
        const char* path;
        ContentsResult result;
        // An errno value, other than 0 only where the result is Error.
        int error;
        bool mountsKnown;
        // False where the open handle is not known to be a whole disk: then the system is not
        // asked for its volumes at all.
        bool listed;  // the system's volumes were listed
    } kCases[] = {
        {"nothing fails", [](FakeVolumes&) {}, kDrive0, ContentsResult::Found, 0, true, true},
        {"the system lists no volumes", [](FakeVolumes& s) { s.volumes.clear(); }, kDrive0, ContentsResult::Unknown,
         0, false, true},
        {"FindFirstVolumeW fails", [](FakeVolumes& s) { s.findFirstError = kErrorAccessDenied; }, kDrive0,
         ContentsResult::Unknown, 0, false, true},
        {"FindNextVolumeW fails before the volume", [](FakeVolumes& s) { s.findNextFailsAt = 1, s.findNextError = 31; },
         kDrive0, ContentsResult::Unknown, 0, false, true},
        {"FindNextVolumeW fails after it", [](FakeVolumes& s) { s.findNextFailsAt = 2, s.findNextError = 31; },
         kDrive0, ContentsResult::Found, 0, true, true},
        {"the volume does not open", [](FakeVolumes& s) { s.volumes[1].opens = false; }, kDrive0,
         ContentsResult::Unknown, 0, false, true},
        {"the volume does not say where it lies", [](FakeVolumes& s) { s.volumes[1].extentsError = 1; }, kDrive0,
         ContentsResult::Unknown, 0, false, true},
        {"the volume lies nowhere (as Wine says)", [](FakeVolumes& s) { s.volumes[1].extents.clear(); }, kDrive0,
         ContentsResult::Unknown, 0, false, true},
        {"an answer that holds fewer whole extents than it counts",
         [](FakeVolumes& s) {
             // The first extent lies elsewhere and only the second starts at the partition asked
             // for, so the volume could match only through the record that is cut short.
             s.volumes[1].extents = {Extent(0, 5 * MiB, MiB), Extent(0, 101 * MiB, 50 * MiB)};
             // Room for one whole record and 16 bytes of the next, while the answer counts two.
             // Reading the second would use bytes the system never returned.
             s.volumes[1].extentsReturned = kFirstExtentOffset + sizeof(DiskExtentRecord) + 16;
         },
         kDrive0, ContentsResult::Unknown, 0, false, true},
        {"more extents than any volume has",
         [](FakeVolumes& s) { s.volumes[1].extents.assign(2000, Extent(0, 101 * MiB, 50 * MiB)); }, kDrive0,
         ContentsResult::Unknown, 0, false, true},
        {"a volume with no file system the system knows",
         [](FakeVolumes& s) { s.volumes[1].infoError = kErrorUnrecognizedVolume; }, kDrive0, ContentsResult::None, 0,
         true, true},
        {"a file system without a name", [](FakeVolumes& s) { s.volumes[1].fileSystem.clear(); }, kDrive0,
         ContentsResult::None, 0, true, true},
        {"a volume not ready", [](FakeVolumes& s) { s.volumes[1].infoError = kErrorNotReady; }, kDrive0,
         ContentsResult::Error, ENODEV, true, true},
        {"a volume that may not be asked", [](FakeVolumes& s) { s.volumes[1].infoError = kErrorAccessDenied; },
         kDrive0, ContentsResult::Error, EACCES, true, true},
        {"a volume that fails otherwise", [](FakeVolumes& s) { s.volumes[1].infoError = 31; }, kDrive0,
         ContentsResult::Error, EIO, true, true},
        {"its path names cannot be read", [](FakeVolumes& s) { s.volumes[1].pathsError = 87; }, kDrive0,
         ContentsResult::Found, 0, false, true},
        {"the disk does not say its number: the path's", [](FakeVolumes& s) { s.deviceNumber.reset(); }, kDrive0,
         ContentsResult::Found, 0, true, true},
        {"the disk does not say its number: another disk's path",
         [](FakeVolumes& s) { s.deviceNumber.reset(); }, "\\\\.\\PhysicalDrive1", ContentsResult::Unknown, 0, false,
         true},
        {"the disk does not say its number, and the path names a volume",
         [](FakeVolumes& s) { s.deviceNumber.reset(); }, "\\\\.\\D:", ContentsResult::Unknown, 0, false, false},
        {"a volume opened as the disk", [](FakeVolumes& s) { s.deviceNumber = DiskNumber(0, 2); }, "\\\\.\\D:",
         ContentsResult::Unknown, 0, false, false},
        {"a device that is no disk", [](FakeVolumes& s) { s.deviceNumber = DiskNumber(0, 0, 2); }, kDrive0,
         ContentsResult::Unknown, 0, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeVolumes system;
        system.volumes = TwoDisks();
        // Must follow the filling of the volumes, since many changes write to volumes[1].
        c.change(system);
        const Answer a = Ask(system, 101 * MiB, 50 * MiB, c.path);
        EXPECT_EQ(a.contents.result, c.result);
        EXPECT_EQ(a.contents.error, c.error);
        EXPECT_EQ(a.contents.type, c.result == ContentsResult::Found ? "FAT32" : "");
        EXPECT_EQ(a.mountsKnown, c.mountsKnown);
        const std::vector<std::string> mounts = {"D:\\", "C:\\Mnt\\Data\\"};
        // When the folders are not known the list must stay empty, so a caller never sees part of
        // one.
        EXPECT_EQ(a.mounts, c.mountsKnown ? mounts : std::vector<std::string>{});
        EXPECT_EQ(system.findFirstCalls > 0, c.listed);
    }
}

// Reset begins a new listing and the questions after it share that one. Looking again for each
// partition would open all the volumes each time; keeping the list across Reset would show volumes
// as they were for the disk opened before.
TEST(VolumeContents, TheVolumesAreListedOnceForEachOpenDiskAndNeverForAFile)
{
    FakeVolumes system;
    system.volumes = TwoDisks();
    VolumeContents volumes(system);
    PartitionContents found;
    std::vector<std::string> mounts;

    // The path names a drive on purpose: the invalid handle alone must be enough to stop the
    // lookup, whatever number the path would give.
    volumes.Reset(VolumePlatform::kInvalidHandle, kDrive0);  // an image file
    volumes.Probe(MiB, 100 * MiB, &found);
    EXPECT_EQ(found.result, ContentsResult::Unknown);
    EXPECT_FALSE(volumes.MountPoints(MiB, 100 * MiB, &mounts));
    EXPECT_EQ(system.findFirstCalls, 0);

    volumes.Reset(FakeVolumes::kDrive, kDrive0);
    // Six questions, one listing. No volume starts at 7 MiB, so a question without a match must
    // not cause another listing either.
    for (std::int64_t offset : {1 * MiB, 101 * MiB, 7 * MiB}) {
        volumes.Probe(static_cast<std::uint64_t>(offset), 50 * MiB, &found);
        volumes.MountPoints(static_cast<std::uint64_t>(offset), 50 * MiB, &mounts);
    }
    EXPECT_EQ(system.findFirstCalls, 1);
    // The same handle and path as before, yet the old listing is dropped.
    volumes.Reset(FakeVolumes::kDrive, kDrive0);
    volumes.Probe(MiB, 100 * MiB, &found);
    EXPECT_EQ(found.result, ContentsResult::Found);
    EXPECT_EQ(system.findFirstCalls, 2);
}

// The device prefix is required, letter case is ignored, and the rest must be a plain decimal
// number without sign, leading zero or trailing text. It must fit 32 bits: 4294967295 is the
// largest accepted, and one more is refused rather than wrapped to 0.
TEST(VolumeContents, PhysicalDriveNumbersAreReadFromThePath)
{
    const struct {
        const char* path;
        bool ok;
        std::uint32_t number;
    } kCases[] = {
        {"\\\\.\\PhysicalDrive0", true, 0},
        {"\\\\?\\physicaldrive12", true, 12},
        {"\\\\.\\PHYSICALDRIVE4294967295", true, 4294967295u},
        {"\\\\.\\PhysicalDrive4294967296", false, 0},
        {"\\\\.\\PhysicalDrive", false, 0},
        {"\\\\.\\PhysicalDrive01", false, 0},
        {"\\\\.\\PhysicalDrive1x", false, 0},
        {"\\\\.\\PhysicalDrive-1", false, 0},
        {"\\\\.\\C:", false, 0},
        {"C:\\PhysicalDrive3", false, 0},
        {"PhysicalDrive3", false, 0},
        {"", false, 0},
    };
    for (const auto& c : kCases) {
        // A number no case expects, so a success that leaves it unwritten is noticed.
        std::uint32_t n = 99;
        EXPECT_EQ(PhysicalDriveNumber(c.path, &n), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(n, c.number) << c.path;
        }
    }
}

// Sector numbers must be multiplied by the disk's own sector size before they are compared with
// volume offsets: 256 * 4096 is 1 MiB, where the first volume starts, while 256 * 512 is only 128
// KiB.
TEST(VolumeContents, PartitionsOfA4096ByteSectorDiskAreMatchedAtTheirByteOffsets)
{
    FakeVolumes system;
    system.volumes = {
        Volume(1, {Extent(0, 1 * MiB, 10 * MiB)}, u"NTFS", u"Windows", {u"C:\\"}),
        Volume(2, {Extent(0, 11 * MiB, 10 * MiB)}, u"FAT32", u"", {}),
        // Where the first partition would start counted in 512-byte units.
        Volume(3, {Extent(0, 256 * 512, 10 * MiB)}, u"exFAT", u"Wrong unit", {u"W:\\"}),
    };
    GptImageLayout layout;
    layout.sectorSize = 4096;
    layout.diskSectors = 8192;
    // Both LBAs are inclusive: 256 to 2815 is 2560 sectors, or 10 MiB, exactly the first volume's
    // length. The next entry starts at 2816 * 4096, which is 11 MiB, and the third at 21 MiB,
    // where no volume starts. The type GUIDs are not zero because a zero type marks an unused GPT
    // entry.
    layout.entries = {{.slot = 0, .typeGuid = {1}, .partGuid = {2}, .firstLba = 256, .lastLba = 2815, .name = {}},
                      {.slot = 1, .typeGuid = {1}, .partGuid = {3}, .firstLba = 2816, .lastLba = 5375, .name = {}},
                      {.slot = 2, .typeGuid = {1}, .partGuid = {4}, .firstLba = 5376, .lastLba = 6399, .name = {}}};
    VolumeBackedDisk disk(8192u * 4096, 4096, system);
    WriteGptImage(MakeGptImage(layout), disk);
    // Opening also resets the disk's volume lookup to the fake's drive; the contents could not be
    // matched before that.
    ASSERT_TRUE(disk.OpenPhysicalDrive(0));
    const DriveView view = ReadDriveView(disk, {.gpt = true, .contents = true}, 0);
    ASSERT_EQ(view.error, DriveError::None);
    ASSERT_EQ(view.table, DriveTable::Gpt);
    const DriveTables& tables = view.tables;
    // Stops the test before the loop below indexes past a shorter list.
    ASSERT_EQ(tables.contents.size(), 3u);
    // The mount line shows that the view joins the answers of both calls, as Probe itself leaves
    // the mounts empty. The second volume has no label and no folder, so neither is mentioned.
    const std::vector<std::vector<std::string>> expected = {
        {"Contents: NTFS / Label: Windows", "Mounted on: C:\\"},
        {"Contents: FAT32"},
        {"Contents: unknown"},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // An assertion, not an expectation, because the next line dereferences the optional.
        ASSERT_TRUE(tables.contents[k].has_value()) << k;
        EXPECT_EQ(ContentsLines(*tables.contents[k]), expected[k]) << k;
    }
}

}  // namespace
