// The Linux backend over image files and the special files it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "disk/disk_sector_linux.h"
#include "disk/drive_map.h"
#include "support/temp_path.h"

namespace {

// A sparse image of `bytes` bytes whose sector n of `unit` bytes (for the
// listed n) starts with the 8-byte value n.
std::string MakeImage(const TempDir& dir, std::uint64_t bytes, std::initializer_list<std::uint64_t> marked,
                      std::uint64_t unit = 512)
{
    // The name is fixed, so a second image made in the same TempDir would truncate the first.
    std::string path = dir.File("disk.img");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    // Growing the empty file writes no data: everything but the markers reads as zeros, and an
    // image of more than 4 GiB needs hardly any room where the file system keeps holes.
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
    for (std::uint64_t n : marked)
        EXPECT_EQ(pwrite(fd, &n, sizeof n, static_cast<off_t>(n * unit)), 8);
    close(fd);
    return path;
}

// Counts the entries of /proc/self/fd, which include ".", ".." and the descriptor opendir itself
// holds. The result is therefore too high by a constant, and just the difference between two calls
// means anything.
int OpenDescriptors()
{
    int count = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d) != nullptr)
        ++count;
    closedir(d);
    return count;
}

TEST(DiskSectorLinux, ReadsAtSectorTimes512In64Bits)
{
    TempDir dir;
    // 0x800000 sectors is byte offset 0x100000000: beyond 32 bits.
    std::string image = MakeImage(dir, 0x100000000ull + 4096, {0, 1, 0x800000});
    DiskSectorLinux disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    // Sector 0 is marked with 0, which a hole also reads as, so the proof lies in the other two.
    // An offset cut to 32 bits would turn 0x800000 * 512 into 0 and give back marker 0 instead of
    // 0x800000.
    for (std::uint64_t n : {0ull, 1ull, 0x800000ull}) {
        std::uint64_t got = ~0ull;
        std::uint8_t buf[512];
        ASSERT_TRUE(disk.ReadSector(n, buf, 512)) << n;
        std::memcpy(&got, buf, 8);
        EXPECT_EQ(got, n);
    }
    std::uint64_t bytes = 0;
    ASSERT_TRUE(disk.GetLength(&bytes));
    EXPECT_EQ(bytes, 0x100000000ull + 4096);
}

TEST(DiskSectorLinux, ImageSectorSize4096ReadsAtSectorTimes4096)
{
    TempDir dir;
    // Sector 0x100000 of 4096 bytes is byte offset 2^32; as a 512-byte
    // sector number it would be byte offset 2^29, where nothing is marked.
    std::string image = MakeImage(dir, 0x100000000ull + 8192, {0, 1, 3, 0x100000}, 4096);
    DiskSectorLinux disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str(), 4096));
    EXPECT_EQ(disk.GetSectorSize(), 4096u);
    std::vector<std::uint8_t> buf(4096);
    // Sector 3 tells the units apart: times 4096 it is byte 12288, where the marker lies, but
    // times 512 it would be byte 1536, inside the zeros of sector 0.
    for (std::uint64_t n : {0ull, 1ull, 3ull, 0x100000ull}) {
        std::uint64_t got = ~0ull;
        ASSERT_TRUE(disk.ReadSector(n, buf.data(), 4096)) << n;
        std::memcpy(&got, buf.data(), 8);
        EXPECT_EQ(got, n);
    }
    // The image is 0x100000000 + 8192 bytes, which is 0x100002 sectors of 4096, so the highest
    // valid number is 0x100001.
    EXPECT_TRUE(disk.ReadSector(0x100001, buf.data(), 4096)) << "the last whole sector";
    EXPECT_FALSE(disk.ReadSector(0x100002, buf.data(), 4096)) << "past the end";
    // The shift gives 2^52 - 1. Times 4096 that is 2^64 - 4096, which still fits an unsigned
    // 64-bit value but not the signed off_t, so a check for unsigned wraparound alone would let it
    // through.
    EXPECT_FALSE(disk.ReadSector(~0ull >> 12, buf.data(), 4096)) << "sector * 4096 beyond off_t";
    DISK_GEOMETRY g{};
    ASSERT_TRUE(disk.GetGeometry(&g));
    EXPECT_EQ(g.BytesPerSector, 4096u);
    // A cylinder is 255 * 63 * 4096 = 65802240 bytes, so the image has 65 whole ones. Reckoned
    // with 512-byte sectors it would have 522, so this fails if the geometry ignores the sector
    // size.
    EXPECT_EQ(g.Cylinders, static_cast<std::int64_t>((0x100000000ull + 8192) / (255 * 63 * 4096ull)));
    disk.Close();
    EXPECT_EQ(disk.GetSectorSize(), 512u) << "closed: nothing says otherwise";
}

TEST(DiskSectorLinux, RefusesImageSectorSizesNoDiskHas)
{
    TempDir dir;
    std::string image = MakeImage(dir, 65536, {});
    // 0 and 256 are below 512, 1000 and 3072 are no powers of two (3072 is a multiple of 512,
    // which is not enough), and 131072 is a power of two refused for its size.
    for (std::uint32_t unit : {0u, 256u, 1000u, 3072u, 131072u}) {
        DiskSectorLinux disk;
        // Cleared first, so that the EINVAL below must come from this open and not from the
        // previous size.
        errno = 0;
        EXPECT_FALSE(disk.OpenPath(image.c_str(), unit)) << unit;
        EXPECT_EQ(errno, EINVAL) << unit;
    }
}

TEST(DiskSectorLinux, ShortReadsAndOverflowingOffsetsFail)
{
    TempDir dir;
    // 1636 bytes: sectors 0 to 2 are whole, sector 3 starts at byte 1536 with 100 bytes behind it,
    // and sector 4 would start at 2048, past the end.
    std::string image = MakeImage(dir, 512 * 3 + 100, {});
    DiskSectorLinux disk;
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    std::uint8_t buf[1024];
    EXPECT_TRUE(disk.ReadSector(2, buf, 512));
    EXPECT_FALSE(disk.ReadSector(3, buf, 512)) << "only 100 bytes are left";
    // Bytes 1024 to 2047 are asked for and 612 of them exist. A partly filled buffer has to count
    // as a failure, or the caller would take stale bytes for disk contents.
    EXPECT_FALSE(disk.ReadSector(2, buf, 1024)) << "runs past the end";
    EXPECT_FALSE(disk.ReadSector(4, buf, 512));
    EXPECT_FALSE(disk.ReadSector(~0ull, buf, 512)) << "sector * 512 overflows";
    // The product is 2^64 - 512: no unsigned overflow, but a negative number once converted to
    // off_t.
    EXPECT_FALSE(disk.ReadSector(~0ull >> 9, buf, 512)) << "beyond off_t";
}

// The program only reads: a write goes through the disk's read-only
// descriptor and fails, even on an image this user may write, which keeps
// every byte it had.
TEST(DiskSectorLinux, AWriteFailsAndChangesNothing)
{
    TempDir dir;
    std::string image = MakeImage(dir, 512 * 4, {1, 3});
    ASSERT_EQ(access(image.c_str(), W_OK), 0);
    DiskSectorLinux disk;
    std::uint8_t out[512];
    // 0xA5 occurs neither in the markers nor in the zeros around them, so a single byte that
    // reached the image would show in the check at the end.
    std::memset(out, 0xA5, sizeof out);
    errno = 0;
    EXPECT_FALSE(disk.WriteSector(1, out, sizeof out));
    EXPECT_EQ(errno, EBADF) << "nothing is open";
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    // Counted while the disk is open, so that the comparison after the writes shows whether a
    // write opened the image a second time and left that descriptor behind.
    const int descriptors = OpenDescriptors();
    for (std::uint64_t sector : {0ull, 1ull, 3ull}) {
        errno = 0;
        EXPECT_FALSE(disk.WriteSector(sector, out, sizeof out)) << sector;
        EXPECT_EQ(errno, EBADF) << sector;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_FALSE(disk.WriteSector(~0ull >> 9, out, sizeof out)) << "beyond off_t";
    disk.Close();
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    for (std::uint64_t sector : {0ull, 1ull, 2ull, 3ull}) {
        std::uint8_t in[512];
        ASSERT_TRUE(disk.ReadSector(sector, in, sizeof in));
        std::uint64_t mark = 0;
        std::memcpy(&mark, in, sizeof mark);
        // The image was marked in sectors 1 and 3, so these must still start with their own
        // number, while 0 and 2 must still start with 0.
        EXPECT_EQ(mark, sector == 1 || sector == 3 ? sector : 0) << sector;
        // The marker takes 8 of the 512 bytes, and the other 504 must all be zero still.
        EXPECT_EQ(std::count(in + 8, in + sizeof in, 0), 504) << sector;
    }
}

// Each failed read says why, so that a table reader can tell a read that
// failed from a table that is not there.
TEST(DiskSectorLinux, AFailedReadSaysWhy)
{
    TempDir dir;
    std::string image = MakeImage(dir, 512 * 3 + 100, {});
    DiskSectorLinux disk;
    std::uint8_t buf[1024];
    EXPECT_FALSE(disk.ReadSector(0, buf, 512));
    EXPECT_EQ(disk.LastReadError(), EBADF) << "nothing is open";
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    struct Case {
        std::uint64_t sector;
        std::uint32_t bytes;
        int error;
    } cases[] = {
        {3, 512, kReadEndedEarly},  // 100 bytes, then the end of the file
        {4, 512, kReadEndedEarly},  // wholly past the end
        {2, 1024, kReadEndedEarly},
        {~0ull >> 9, 512, EOVERFLOW},
    };
    // The order of the table matters: the EOVERFLOW case must stay last, because the check after
    // the successful read expects the reason that this loop left behind.
    for (const Case& c : cases) {
        EXPECT_FALSE(disk.ReadSector(c.sector, buf, c.bytes)) << c.sector;
        EXPECT_EQ(disk.LastReadError(), c.error) << c.sector;
    }
    ASSERT_TRUE(disk.ReadSector(2, buf, 512));
    EXPECT_EQ(disk.LastReadError(), EOVERFLOW) << "a read that succeeds leaves the last reason";
}

TEST(DiskSectorLinux, MadeUpGeometryForImages)
{
    TempDir dir;
    // One cylinder is 255 * 63 * 512 = 8225280 bytes. The size is 100 of them plus one sector, so
    // the 100 expected below also shows that a partial cylinder is dropped, not rounded up.
    std::string image = MakeImage(dir, 255ull * 63 * 512 * 100 + 512, {});
    DiskSectorLinux disk;
    DISK_GEOMETRY g{};
    EXPECT_FALSE(disk.GetGeometry(&g)) << "nothing open";
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    ASSERT_TRUE(disk.GetGeometry(&g));
    EXPECT_EQ(g.Cylinders, 100);
    EXPECT_EQ(g.TracksPerCylinder, 255u);
    EXPECT_EQ(g.SectorsPerTrack, 63u);
    EXPECT_EQ(g.BytesPerSector, 512u);
}

TEST(DiskSectorLinux, CloseIsIdempotentAndReopeningClosesTheEarlierDescriptor)
{
    TempDir dir;
    std::string image = MakeImage(dir, 4096, {});
    DiskSectorLinux disk;
    disk.Close();  // closed already: nothing happens
    // The baseline for both counts below; the disk holds no descriptor at this point.
    int before = OpenDescriptors();
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    ASSERT_TRUE(disk.OpenPath(image.c_str()));
    // Two opens in a row add one descriptor. A count of before + 2 would mean that the second open
    // dropped the first descriptor without closing it.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    disk.Close();
    disk.Close();
    EXPECT_EQ(OpenDescriptors(), before);
    std::uint8_t buf[512];
    EXPECT_FALSE(disk.ReadSector(0, buf, 512));
    std::uint64_t bytes;
    EXPECT_FALSE(disk.GetLength(&bytes));
}

TEST(DiskSectorLinux, RefusesWhatIsNoDiskWithoutWaiting)
{
    TempDir dir;
    std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {fifo, ENOTBLK},  // without O_NONBLOCK this open would wait for a writer
        {"/dev/null", ENOTBLK},
        {dir.path, EISDIR},
        {dir.File("missing"), ENOENT},
    };
    for (const Case& c : cases) {
        DiskSectorLinux disk;
        errno = 0;
        EXPECT_FALSE(disk.OpenPath(c.path.c_str())) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

TEST(DiskSectorLinux, OpensDrivesThroughTheDriveMap)
{
    TempDir dir;
    std::string image = MakeImage(dir, 4096, {});
    DriveMap drives;
    ASSERT_TRUE(drives.SetPaths({image}));
    DiskSectorLinux disk;
    EXPECT_TRUE(disk.OpenDrive(drives, 0));
    EXPECT_FALSE(disk.OpenDrive(drives, 1));
    EXPECT_FALSE(disk.OpenDrive(drives, -1));
    // This needs the global map to be empty, so a test that fills DriveMap::Get() has to clear it
    // again before it ends.
    EXPECT_FALSE(disk.OpenDrive(DriveMap::Get(), 0)) << "the program's map names no drive here";
    EXPECT_FALSE(disk.OpenPhysicalDrive(0)) << "a drive number alone names no disk";
}

TEST(DiskSectorLinux, ImageFilesTakeTheMapsSectorSizeUnlessTheEntryNamesOne)
{
    TempDir dir;
    std::string image = MakeImage(dir, 65536, {2}, 4096);
    DriveMap drives;
    // Both entries name the same image. The first gives no sector size and so takes the map's,
    // while the second gives 1024 and keeps it.
    drives.SetEntries({{image, image}, {"built", image, 1024}});
    // Set after the entries, and still in force for entry 0 when it is opened.
    drives.SetImageSectorSize(4096);
    DiskSectorLinux disk;
    ASSERT_TRUE(disk.OpenDrive(drives, 0));
    EXPECT_EQ(disk.GetSectorSize(), 4096u);
    std::uint64_t got = 0;
    std::uint8_t buf[4096];
    // The marker lies at 2 * 4096 = byte 8192. With 512-byte sectors the read would start at byte
    // 1024 and find 0.
    ASSERT_TRUE(disk.ReadSector(2, buf, sizeof buf));
    std::memcpy(&got, buf, 8);
    EXPECT_EQ(got, 2u);
    // Opened over drive 0 without a Close between them, so the sector size must be replaced along
    // with the disk.
    ASSERT_TRUE(disk.OpenDrive(drives, 1));
    EXPECT_EQ(disk.GetSectorSize(), 1024u);
}

}  // namespace
