// The real identity lookup on Windows (under Wine): the storage driver's
// device descriptor of the fixed drive, a drive that does not exist, and an
// image file.
#include <gtest/gtest.h>

#include <fstream>

#include "disk/drive_identity.h"
#include "disk/drive_map.h"
#include "support/temp_path.h"

namespace {

DriveEntry Entry(const std::string& path)
{
    DriveEntry entry;
    entry.path = path;
    entry.openPath = path;
    return entry;
}

TEST(DriveIdentityWindows, TheFixedDriveAnswersWithItsBusType)
{
    // Wine's PhysicalDrive0 stands for the disk its drive C: lives on; it
    // answers StorageDeviceProperty as a fixed SCSI disk.
    const DriveIdentity id = LookUpDriveIdentity(Entry("\\\\.\\PhysicalDrive0"));
    EXPECT_EQ(id.path, "\\\\.\\PhysicalDrive0");
    EXPECT_FALSE(id.transport.empty());
    ASSERT_TRUE(id.removable.has_value());
    EXPECT_FALSE(*id.removable);
}

TEST(DriveIdentityWindows, ADriveThatDoesNotExistHasOnlyItsPath)
{
    const DriveIdentity id = LookUpDriveIdentity(Entry("\\\\.\\PhysicalDrive31"));
    EXPECT_EQ(id.path, "\\\\.\\PhysicalDrive31");
    EXPECT_EQ(id.transport, "");
    EXPECT_FALSE(id.removable.has_value());
}

TEST(DriveIdentityWindows, AnImageFileByItsAbsolutePath)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string file = dir.File("disk.img");
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(4096, '\0');
    }
    const DriveIdentity id = LookUpDriveIdentity(Entry(file));
    EXPECT_EQ(id.transport, "file");
    EXPECT_EQ(id.fileBytes, 4096u);
    ASSERT_TRUE(id.modified.has_value());
    EXPECT_GT(*id.modified, 1600000000);
    // Absolute, in Windows' own form: a drive letter and backslashes.
    ASSERT_GE(id.path.size(), 3u);
    EXPECT_EQ(id.path.substr(1, 2), ":\\") << id.path;
    EXPECT_EQ(id.path.find('/'), std::string::npos) << id.path;
}

}  // namespace
