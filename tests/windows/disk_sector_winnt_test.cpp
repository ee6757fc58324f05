// The Windows NT backend on image files under Wine: positions in 64 bits,
// short reads fail, the length of a file, a geometry made up for it, and
// the write that only WriteSector's own handle makes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

// Lean: the full <windows.h> brings <winioctl.h>, whose DISK_GEOMETRY would
// clash with the disk layer's own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf16_text.h"
#include "disk/disk_sector_winnt.h"
#include "disk/drive_map.h"
#include "disk/open_error.h"
#include "support/image_file.h"
#include "support/missing_path.h"
#include "support/temp_path.h"

namespace {

constexpr std::uint64_t kFourGiB = 4ull << 30;

// A sparse image of 4 GiB and 1 MiB, each of three sectors marked with its
// own number: 0, 1 and 0x800000 (byte offset 0x100000000, whose high part is 1).
bool MakeMarkedImage(const std::string& path)
{
    MemoryDisk disk(kFourGiB + (1 << 20));
    for (std::uint32_t sector : {0u, 1u, 0x800000u})
        std::memcpy(disk.At(sector).data(), &sector, sizeof sector);
    return WriteImageFile(disk, path);
}

std::wstring Utf8ToUtf16Wide(const std::string& text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

std::uint32_t Marker(const std::uint8_t* buffer)
{
    std::uint32_t value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

TEST(DiskSectorWinNT, ReadsAtSectorTimes512In64Bits)
{
    TempDir dir;
    const std::string image = dir.File("marked.img");
    ASSERT_TRUE(MakeMarkedImage(image));
    DiskSectorWinNT disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    EXPECT_EQ(disk.GetSectorSize(), 512u);
    std::uint8_t buffer[512];
    for (std::uint32_t sector : {0u, 1u, 0x800000u}) {
        ASSERT_TRUE(disk.ReadSector(sector, buffer, sizeof buffer)) << sector;
        EXPECT_EQ(Marker(buffer), sector);
    }
    std::uint64_t bytes = 0;
    ASSERT_TRUE(disk.GetLength(&bytes));
    EXPECT_EQ(bytes, kFourGiB + (1 << 20));
    DISK_GEOMETRY g{};
    ASSERT_TRUE(disk.GetGeometry(&g));
    EXPECT_EQ(g.TracksPerCylinder, 255u);
    EXPECT_EQ(g.SectorsPerTrack, 63u);
    EXPECT_EQ(g.BytesPerSector, 512u);
    EXPECT_EQ(g.Cylinders, static_cast<std::int64_t>(bytes / (255 * 63 * 512)));
}

TEST(DiskSectorWinNT, AnImageIsReadInTheSectorSizeItWasOpenedWith)
{
    TempDir dir;
    const std::string image = dir.File("marked.img");
    ASSERT_TRUE(MakeMarkedImage(image));
    DiskSectorWinNT disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str(), 4096));
    EXPECT_EQ(disk.GetSectorSize(), 4096u);
    std::vector<std::uint8_t> buffer(4096);
    // Sector 0x800000 of 512 bytes is sector 0x100000 of 4096.
    ASSERT_TRUE(disk.ReadSector(0x100000, buffer.data(), 4096));
    EXPECT_EQ(Marker(buffer.data()), 0x800000u);
    DISK_GEOMETRY g{};
    ASSERT_TRUE(disk.GetGeometry(&g));
    EXPECT_EQ(g.BytesPerSector, 4096u);
    for (std::uint32_t bad : {0u, 256u, 1000u, 131072u}) {
        EXPECT_FALSE(disk.OpenPath(image.c_str(), bad)) << bad;
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST(DiskSectorWinNT, ShortReadsAndOverflowingOffsetsFail)
{
    TempDir dir;
    const std::string image = dir.File("small.img");
    ASSERT_TRUE(WriteImageFile(MemoryDisk(4096), image));
    DiskSectorWinNT disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    std::uint8_t buffer[1024];
    EXPECT_TRUE(disk.ReadSector(6, buffer, 1024));
    EXPECT_FALSE(disk.ReadSector(7, buffer, 1024)) << "half of it lies past the end";
    EXPECT_FALSE(disk.ReadSector(8, buffer, 512)) << "at the end";
    EXPECT_FALSE(disk.ReadSector(~0ull >> 9, buffer, 512)) << "an offset past what a position holds";
    EXPECT_FALSE(disk.ReadSector(~0ull, buffer, 512));
}

TEST(DiskSectorWinNT, ClosingIsHarmlessAndAClosedDiskReadsNothing)
{
    TempDir dir;
    DiskSectorWinNT disk;
    EXPECT_FALSE(disk.OpenPath(dir.File("missing.img").c_str()));
    EXPECT_EQ(errno, missing_path::FileError());
    disk.Close();
    disk.Close();
    std::uint8_t buffer[512];
    std::uint64_t bytes = 0;
    EXPECT_FALSE(disk.ReadSector(0, buffer, 512));
    EXPECT_FALSE(disk.GetLength(&bytes));
    EXPECT_FALSE(disk.OpenPath(dir.path.c_str()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(disk.OpenPath("NUL"));
    EXPECT_EQ(errno, kNotADiskError);
}

TEST(DiskSectorWinNT, WritesOnlyThroughItsOwnHandle)
{
    TempDir dir;
    const std::string image = dir.File("write.img");
    ASSERT_TRUE(WriteImageFile(MemoryDisk(4096), image));
    DiskSectorWinNT disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    std::uint8_t out[512], in[512] = {};
    std::memset(out, 0xA5, sizeof out);
    ASSERT_TRUE(disk.WriteSector(3, out, sizeof out));
    ASSERT_TRUE(disk.ReadSector(3, in, sizeof in));
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
}

TEST(DiskSectorWinNT, DriveNumbersNameDriveMapEntries)
{
    TempDir dir;
    const std::string image = dir.File("marked.img");
    ASSERT_TRUE(MakeMarkedImage(image));
    DriveMap drives;
    ASSERT_TRUE(drives.SetPaths({image}));
    DiskSectorWinNT disk;
    EXPECT_TRUE(disk.OpenDrive(drives, 0));
    EXPECT_FALSE(disk.OpenDrive(drives, 1));
    EXPECT_EQ(errno, ENODEV);
    EXPECT_FALSE(disk.OpenDrive(DriveMap::Get(), 0)) << "the program's map names no drive here";
}

// A named pipe that a test listens on, non-blocking: whether any client
// ever opened it.
class ListeningPipe {
public:
    explicit ListeningPipe(const wchar_t* name)
        : handle(::CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 512, 512, 0, nullptr))
    {
    }
    ~ListeningPipe()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    bool Listening() const { return handle != INVALID_HANDLE_VALUE; }
    // A client came (and may have gone again) when ConnectNamedPipe says so.
    bool ClientCame() const
    {
        ::ConnectNamedPipe(handle, nullptr);
        const DWORD error = ::GetLastError();
        return error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA;
    }

private:
    HANDLE handle;
};

// Devices and pipes by every name that reaches them are refused before
// anything is opened: no pipe server ever sees a client.
TEST(DiskSectorWinNT, DevicesAndPipesAreRefusedBeforeTheyOpen)
{
    ListeningPipe pipe(L"\\\\.\\pipe\\slicewatcher-refused");
    ASSERT_TRUE(pipe.Listening());
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(::GetComputerNameW(computer, &length));
    const std::string host = Utf16ToUtf8(reinterpret_cast<const char16_t*>(computer));
    TempDir dir;
    const std::string refused[] = {
        "CON:",
        "NUL:",
        "COM1:",
        "\\\\.\\pipe\\slicewatcher-refused",
        "\\\\?\\UNC\\" + host + "\\pipe\\slicewatcher-refused",
        "\\\\.\\GLOBALROOT\\Device\\NamedPipe\\slicewatcher-refused",
        // Only once ".." is resolved does this name the pipe.
        "\\\\.\\C:\\..\\pipe\\slicewatcher-refused",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        DiskSectorWinNT disk;
        errno = 0;
        EXPECT_FALSE(disk.OpenPath(path.c_str()));
        EXPECT_EQ(errno, kNotADiskError);
        EXPECT_FALSE(pipe.ClientCame());
    }
}

// A path longer than MAX_PATH opens (Windows needs the "\\?\" form for it).
TEST(DiskSectorWinNT, APathLongerThanMaxPathOpens)
{
    TempDir dir;
    std::wstring folder = Utf8ToUtf16Wide(dir.path);
    for (int i = 0; i < 6; ++i) {
        folder += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const std::string image = Utf16ToUtf8(reinterpret_cast<const char16_t*>(folder.c_str())) + "\\marked.img";
    ASSERT_GT(image.size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_TRUE(MakeMarkedImage(image));
    DiskSectorWinNT disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str())) << errno;
    std::uint8_t buffer[512];
    ASSERT_TRUE(disk.ReadSector(1, buffer, sizeof buffer));
    EXPECT_EQ(Marker(buffer), 1u);
}

// A file claims the physical sector size it is opened with, never less
// than its logical one, and has no system view of its partitions; a volume
// under Wine answers no drive layout, and says so by failing.
TEST(DiskSectorWinNT, PhysicalSectorSizeAndTheSystemsView)
{
    TempDir dir;
    const std::string image = dir.File("marked.img");
    ASSERT_TRUE(MakeMarkedImage(image));
    struct Case {
        std::uint32_t logical, given, physical;
    } cases[] = {{512, 0, 512}, {512, 4096, 4096}, {2048, 512, 2048}, {512, 3000, 512}};
    for (const Case& c : cases) {
        DiskSectorWinNT disk;
        ASSERT_TRUE(disk.OpenPath(image.c_str(), c.logical, c.given));
        EXPECT_EQ(disk.GetPhysicalSectorSize(), c.physical) << c.logical << " " << c.given;
        std::vector<KernelPartition> parts;
        EXPECT_FALSE(disk.GetKernelPartitions(&parts));
    }
    DiskSectorWinNT volume;
    ASSERT_TRUE(volume.OpenVolume("C:"));
    std::vector<KernelPartition> parts = {{1, 2, 3}};
    EXPECT_FALSE(volume.GetKernelPartitions(&parts));
    EXPECT_TRUE(parts.empty());
    EXPECT_FALSE(ReadDriveLayout(reinterpret_cast<void*>(-1), &parts));
}

// Under Wine a volume opens through "\\.\X:" from any spelling of its letter,
// and, like PhysicalDrive0, reports no length.
TEST(DiskSectorWinNT, VolumesOpenByTheirLetter)
{
    for (const char* drive : {"c", "C:", "C:\\"}) {
        SCOPED_TRACE(drive);
        DiskSectorWinNT disk;
        EXPECT_TRUE(disk.OpenVolume(drive));
        std::uint64_t bytes = 0;
        EXPECT_FALSE(disk.GetLength(&bytes));
    }
    DiskSectorWinNT disk;
    EXPECT_FALSE(disk.OpenVolume(""));
}

}  // namespace
