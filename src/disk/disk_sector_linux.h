// Linux backend: whole disks and image files opened read-only and read with
// pread. A drive number names an entry of the drive map (see drive_map.h).
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

#include "disk/contents_probe.h"
#include "disk/disk_sector_rw.h"
#include "disk/mount_points.h"

class DiskSectorLinux : public DiskSectorRW {
public:
    ~DiskSectorLinux() override;

    bool GetGeometry(DISK_GEOMETRY* out) override;
    bool OpenDrive(const DriveMap& drives, int driveNumber) override;
    // Linux has no drive letters.
    bool OpenVolume(const char*) override { return false; }
    void Close() override;
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    // pread's errno, EBADF while closed, EOVERFLOW for a sector beyond what
    // a file offset holds, kReadEndedEarly when pread returned 0 bytes.
    int LastReadError() const override { return readError; }
    // Writes through the open descriptor only, which is always read-only,
    // so it fails with errno EBADF (EOVERFLOW past what an offset holds).
    // Nothing here opens a disk for writing: that also keeps udev from
    // re-probing the disk when it is closed.
    bool WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes) override;
    bool GetLength(std::uint64_t* outBytes) override;
    // A block device's logical sector size (BLKSSZGET); for an image file
    // the size it was opened with. 512 while nothing is open.
    std::uint32_t GetSectorSize() const override { return sectorSize; }
    // A block device's physical sector size (BLKPBSZGET); for an image file
    // the size it was opened with, or its logical one.
    std::uint32_t GetPhysicalSectorSize() const override { return physicalSectorSize; }
    // A block device's partitions in /sys, read once while it is open; an
    // image file has none the kernel uses.
    bool GetKernelPartitions(std::vector<KernelPartition>* out) override;
    bool GetKernelRules(KernelRules* out) override;
    // libblkid on this descriptor (contents_probe.h).
    void ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out) override;
    // A block device's partition of that range in /sys, looked up in the
    // mount table and the active swap areas (mount_points.h).
    bool GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out) override;

    // Opens an image file or a block device by path. Anything else (a FIFO,
    // a character device, a directory) is refused with errno set. An image
    // file is read in sectors of imageSectorSize bytes (a power of two from
    // 512 to kMaxSectorSize, else EINVAL); a block device in its own. A block
    // device this user may not open is asked of udisks2 (see udisks_open.h).
    // An image file claims imagePhysicalSectorSize as its physical sector
    // size when that is larger than its logical one.
    bool OpenPath(const char* path, std::uint32_t imageSectorSize = kSectorSize,
                  std::uint32_t imagePhysicalSectorSize = 0);

    // The open descriptor, or -1: a reader that works apart from this
    // object (reader_child_disk.h) reads through a copy of it.
    int Descriptor() const { return fd; }
    // Hands the open descriptor over to the caller, who closes it, and is
    // closed then without closing it; -1 while closed.
    int ReleaseDescriptor();
    // Whether the open disk is a block device rather than an image file.
    bool IsBlockDevice() const { return blockDevice; }

private:
    // Keeps a descriptor of the path, opened here or lent by udisks2, once
    // it shows the same disk that stat saw before the open, read-only;
    // otherwise closes it. The one way a descriptor becomes ours.
    bool TakeDescriptor(int opened, const struct stat& before,
                        std::uint32_t imageSectorSize, std::uint32_t imagePhysicalSectorSize);
    // Where the probe found nothing in [offset, offset + length) (bytes on
    // the disk): an Error result instead when the range's first or last
    // sector cannot be read, or comes back short.
    void CheckRangeReads(std::uint64_t offset, std::uint64_t length, PartitionContents* out);

    int fd = -1;
    bool blockDevice = false;
    std::uint32_t sectorSize = kSectorSize;
    std::uint32_t physicalSectorSize = kSectorSize;
    int readError = 0;
    // What the system said of this open disk, asked once: a listing asks
    // again for every partition.
    std::optional<std::vector<KernelPartition>> kernelView;
    std::optional<KernelRules> kernelRules;
    std::optional<MountTable> mountTable;
    // Kept while the disk is open: one probe serves all its partitions.
    std::optional<ContentsProber> prober;
};
