#include "disk/disk_sector_linux.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "disk/drive_map.h"
#include "disk/udisks_open.h"

namespace {

// Byte offset of a sector of `unit` bytes, or false when the transfer of
// `bytes` bytes from there would reach beyond what off_t holds.
bool SectorOffset(std::uint64_t sector, std::uint32_t unit, std::uint32_t bytes, off_t* out)
{
    constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(INT64_MAX);
    if (sector > (kMaxOffset - bytes) / unit)
        return false;
    *out = static_cast<off_t>(sector * unit);
    return true;
}

// The unit a freshly opened disk is read in. A block device names its own
// logical sector size; one that answers nothing is taken as 512, one that
// names a size no disk has is refused, as every position read from its
// tables would be wrong. An image file takes the size it was opened with.
bool SectorSizeOf(int fd, bool blockDevice, std::uint32_t imageSectorSize, std::uint32_t* out)
{
    if (!blockDevice) {
        *out = imageSectorSize;
        return IsSectorSizeInRange(imageSectorSize);
    }
    int logical = 0;
    if (ioctl(fd, BLKSSZGET, &logical) != 0) {
        *out = kSectorSize;
        return true;
    }
    *out = static_cast<std::uint32_t>(logical);
    return logical > 0 && IsSectorSizeInRange(*out);
}

// The unit the disk itself reads and writes: what a block device names
// (never less than its logical size, a size no disk has taken as the
// logical one), or what an image file was said to have.
std::uint32_t PhysicalSectorSizeOf(int fd, bool blockDevice, std::uint32_t logical, std::uint32_t imagePhysical)
{
    std::uint32_t physical = imagePhysical;
    unsigned int answer = 0;
    if (blockDevice)
        physical = ioctl(fd, BLKPBSZGET, &answer) == 0 ? answer : 0;
    return IsSectorSizeInRange(physical) && physical > logical ? physical : logical;
}

bool IsDiskOrImage(const struct stat& st)
{
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

// The device numbers of the kernel's partitions, where it gives them.
std::vector<dev_t> PartitionDevices(const std::vector<KernelPartition>& parts)
{
    std::vector<dev_t> devices;
    for (const KernelPartition& p : parts)
        if (p.devMajor != 0 || p.devMinor != 0)
            devices.push_back(makedev(p.devMajor, p.devMinor));
    return devices;
}

// errno for something that is neither an image file nor a block device.
int NotADiskError(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? EISDIR : ENOTBLK;
}

}  // namespace

DiskSectorLinux::~DiskSectorLinux()
{
    Close();
}

bool DiskSectorLinux::OpenDrive(const DriveMap& drives, int driveNumber)
{
    const DriveEntry* drive = drives.Find(driveNumber);
    if (drive == nullptr) {
        Close();
        errno = ENODEV;
        return false;
    }
    return OpenPath(drive->openPath.c_str(), drives.ImageSectorSizeOf(*drive), drives.ImagePhysicalSectorSize());
}

bool DiskSectorLinux::OpenPath(const char* devicePath, std::uint32_t imageSectorSize,
                               std::uint32_t imagePhysicalSectorSize)
{
    Close();
    ForgetUdisksAnswer();
    // Opening some character devices acts on them (a watchdog starts, a tape
    // rewinds, a terminal becomes ours), so what is no disk is refused before
    // it is opened, and checked again on the descriptor in case the path
    // changed in between. O_NONBLOCK keeps the open of a FIFO from waiting
    // for a writer; it is cleared once fstat has shown a disk or an image.
    struct stat before {};
    if (stat(devicePath, &before) != 0)
        return false;
    if (!IsDiskOrImage(before)) {
        errno = NotADiskError(before);
        return false;
    }
    int opened = open(devicePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A disk this user may not open may still be lent by udisks2, once
    // polkit agrees (on a desktop, after the administrator's password).
    // Root is refused only by the kernel itself (a container, a locked
    // device), and udisksd, running as root too, would be refused the same.
    if (opened < 0 && (errno == EACCES || errno == EPERM) && S_ISBLK(before.st_mode) && geteuid() != 0)
        opened = OpenThroughUdisks(devicePath);
    if (opened < 0)
        return false;
    return TakeDescriptor(opened, before, imageSectorSize, imagePhysicalSectorSize);
}

bool DiskSectorLinux::TakeDescriptor(int opened, const struct stat& before,
                                     std::uint32_t imageSectorSize, std::uint32_t imagePhysicalSectorSize)
{
    struct stat st {};
    if (fstat(opened, &st) != 0) {
        int saved = errno;
        close(opened);
        errno = saved;
        return false;
    }
    // The same disk as the path named: the same device number for a block
    // device (a lent descriptor was opened by another process, through its
    // own path), the same file for an image.
    const bool same = S_ISBLK(before.st_mode) ? S_ISBLK(st.st_mode) && st.st_rdev == before.st_rdev
                                              : S_ISREG(st.st_mode) && st.st_dev == before.st_dev &&
                                                    st.st_ino == before.st_ino;
    if (!same) {
        close(opened);
        errno = IsDiskOrImage(st) ? EAGAIN : NotADiskError(st);
        return false;
    }
    // Read-only, whoever opened it; and reads that wait for the device.
    int flags = fcntl(opened, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
        close(opened);
        errno = EACCES;
        return false;
    }
    if (flags < 0 || fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int saved = errno;
        close(opened);
        errno = saved;
        return false;
    }
    std::uint32_t unit = kSectorSize;
    if (!SectorSizeOf(opened, S_ISBLK(st.st_mode), imageSectorSize, &unit)) {
        close(opened);
        errno = EINVAL;
        return false;
    }
    fd = opened;
    sectorSize = unit;
    physicalSectorSize = PhysicalSectorSizeOf(opened, S_ISBLK(st.st_mode), unit, imagePhysicalSectorSize);
    blockDevice = S_ISBLK(st.st_mode);
    return true;
}

void DiskSectorLinux::Close()
{
    const int held = ReleaseDescriptor();
    if (held >= 0)
        close(held);
}

int DiskSectorLinux::ReleaseDescriptor()
{
    const int held = fd;
    if (held < 0)
        return -1;
    fd = -1;
    blockDevice = false;
    sectorSize = kSectorSize;
    physicalSectorSize = kSectorSize;
    kernelView.reset();
    mountTable.reset();
    prober.reset();
    return held;
}

bool DiskSectorLinux::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    off_t offset;
    if (fd < 0)
        return readError = EBADF, false;
    if (!SectorOffset(sector, sectorSize, bytes, &offset))
        return readError = EOVERFLOW, false;
    auto* out = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < bytes) {
        ssize_t got = pread(fd, out + done, bytes - done, offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return readError = errno, false;
        // No bytes and no error is the end of the device or file: the read
        // is short, whether the sector lies past the end or the file shrank.
        if (got == 0)
            return readError = kReadEndedEarly, false;
        done += static_cast<std::uint32_t>(got);
    }
    return true;
}

bool DiskSectorLinux::WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes)
{
    // Only through the disk's own descriptor, which TakeDescriptor keeps only
    // when it is read-only: the system refuses the write (EBADF), and no disk
    // is ever opened for writing here.
    off_t offset;
    if (fd < 0)
        return errno = EBADF, false;
    if (!SectorOffset(sector, sectorSize, bytes, &offset))
        return errno = EOVERFLOW, false;
    const auto* in = static_cast<const char*>(buffer);
    std::uint32_t done = 0;
    while (done < bytes) {
        ssize_t put = pwrite(fd, in + done, bytes - done, offset + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::uint32_t>(put);
    }
    return true;
}

bool DiskSectorLinux::GetLength(std::uint64_t* outBytes)
{
    if (fd < 0)
        return false;
    if (blockDevice)
        return ioctl(fd, BLKGETSIZE64, outBytes) == 0;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0)
        return false;
    *outBytes = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool DiskSectorLinux::GetGeometry(DISK_GEOMETRY* out)
{
    std::uint64_t bytes = 0;
    if (fd < 0 || !GetLength(&bytes))
        return false;
    // Cylinders always come from the length: HDIO_GETGEO counts them in 16
    // bits, too few for any disk of today.
    struct hd_geometry hd {};
    if (blockDevice && ioctl(fd, HDIO_GETGEO, &hd) == 0 && hd.heads != 0 && hd.sectors != 0)
        *out = MadeUpGeometry(bytes, hd.heads, hd.sectors, sectorSize);
    else
        *out = MadeUpGeometry(bytes, 255, 63, sectorSize);
    return true;
}

bool DiskSectorLinux::GetKernelPartitions(std::vector<KernelPartition>* out)
{
    if (kernelView) {
        *out = *kernelView;
        return true;
    }
    struct stat st {};
    if (fd < 0 || !blockDevice || fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    // The descriptor's own device number: the disk that was read, whatever
    // its path names now.
    if (!ReadSysfsPartitions("/sys", major(st.st_rdev), minor(st.st_rdev), out))
        return false;
    kernelView = *out;
    return true;
}

void DiskSectorLinux::ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out)
{
    std::uint64_t bytes = 0;
    if (fd < 0 || !GetLength(&bytes)) {
        *out = PartitionContents{};
        out->result = ContentsResult::Error;
        out->error = fd < 0 ? EBADF : errno;
        return;
    }
    if (!prober)
        prober.emplace();
    prober->Probe(fd, bytes, sectorSize, offset, length, out);
    // libblkid finds nothing where a read came back short (the disk ended
    // early, the file shrank, the device gave part of what was asked) as
    // where nothing is: nothing found stands only where the range's first
    // and last sectors are read whole by one read each, as libblkid reads.
    if (out->result == ContentsResult::None && offset < bytes && length > 0)
        CheckRangeReads(offset, std::min(length, bytes - offset), out);
}

void DiskSectorLinux::CheckRangeReads(std::uint64_t offset, std::uint64_t length, PartitionContents* out)
{
    std::vector<char> sector(sectorSize);
    const std::uint64_t last = offset + length - 1;
    for (std::uint64_t at : {offset - offset % sectorSize, last - last % sectorSize}) {
        int why = 0;
        bool cameShort = false;
        std::uint32_t done = 0;
        while (done < sectorSize && why == 0) {
            const ssize_t got = pread(fd, sector.data() + done, sectorSize - done, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                why = errno;
            else if (got == 0)
                why = kReadEndedEarly;
            else if (static_cast<std::uint32_t>(got) < sectorSize - done)
                cameShort = true;
            if (got > 0)
                done += static_cast<std::uint32_t>(got);
        }
        if (why == 0 && cameShort)
            why = kReadCameShort;
        if (why != 0) {
            out->result = ContentsResult::Error;
            out->error = why;
            return;
        }
    }
}

bool DiskSectorLinux::GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out)
{
    out->clear();
    std::vector<KernelPartition> parts;
    std::uint64_t bytes = 0;
    if (!GetKernelPartitions(&parts) || !GetLength(&bytes))
        return false;
    const KernelPartition* p = KernelPartitionAt(parts, offset, length, bytes);
    if (p == nullptr)
        return false;
    if (!mountTable)
        mountTable = MountTable::Read(PartitionDevices(parts));
    *out = mountTable->MountPointsOf(p->devMajor, p->devMinor);
    return true;
}
