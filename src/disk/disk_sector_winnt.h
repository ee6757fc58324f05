// The Windows NT backend: whole physical drives, volumes and image files
// opened for reading only through their paths, read with ReadFile. A drive
// number names an entry of the drive map ("\\.\PhysicalDriveN" by default).
#pragma once

#include <cstdint>
#include <string>

#include "disk/disk_sector_rw.h"
#include "disk/volume_contents.h"
#include "disk/volume_platform.h"

class DiskSectorWinNT : public DiskSectorRW {
public:
    // What partitions hold is asked of the system's volumes through
    // `volumes` (the real calls unless a test hands in its own).
    DiskSectorWinNT() : DiskSectorWinNT(SystemVolumePlatform()) {}
    explicit DiskSectorWinNT(VolumePlatform& volumes) : volumeContents(volumes) {}
    ~DiskSectorWinNT() override;

    bool GetGeometry(DISK_GEOMETRY* out) override;
    bool OpenDrive(const DriveMap& drives, int driveNumber) override;
    // "\\.\%c:" from the first character: C, c: and C:\ all open drive C.
    bool OpenVolume(const char* drive) override;
    void Close() override;
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    // ReadFile's error as a system error value (SystemErrorValue), whose
    // text is the system's own, kReadEndedEarly at the end of the file.
    int LastReadError() const override { return readError; }
    // Opens the path for writing just for this call; nothing in the program
    // calls it, so no handle the program holds can ever write.
    bool WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes) override;
    bool GetLength(std::uint64_t* outBytes) override;
    std::uint32_t GetSectorSize() const override { return sectorSize; }
    // What a drive's access alignment descriptor names; for a file the size
    // it was opened with, or its logical one.
    std::uint32_t GetPhysicalSectorSize() const override { return physicalSectorSize; }
    // A drive's layout as the system has it; a file has none.
    bool GetKernelPartitions(std::vector<KernelPartition>* out) override;
    // On a whole disk of the system: the file system and label of the
    // volume the system made of the partition that starts at that byte
    // (volume_contents.h), nothing read from the disk. Unknown for a
    // partition the system has no volume for, and on image files. Nothing
    // is asked of the system until the first call.
    void ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out) override;
    // That volume's drive letters and mount folders.
    bool GetMountPoints(std::uint64_t offset, std::uint64_t length, std::vector<std::string>* out) override;

    // Opens an image file, a physical drive or a volume by its UTF-8 path.
    // Directories, reserved device names (CON, NUL, ...), pipes and whatever
    // the system does not call a disk are refused, with errno set (what
    // CreateFileW failed with as a SystemErrorValue). An image
    // file is read in sectors of imageSectorSize bytes (a power of two from
    // 512 to kMaxSectorSize, else EINVAL); a drive in its own. A file claims
    // imagePhysicalSectorSize as its physical sector size when that is
    // larger than its logical one.
    bool OpenPath(const char* path, std::uint32_t imageSectorSize = kSectorSize,
                  std::uint32_t imagePhysicalSectorSize = 0);

private:
    void* handle = reinterpret_cast<void*>(-1);  // INVALID_HANDLE_VALUE while closed
    bool device = false;                         // a drive or volume, not a file
    std::uint32_t sectorSize = kSectorSize;
    std::uint32_t physicalSectorSize = kSectorSize;
    int readError = 0;
    std::u16string widePath;
    VolumeContents volumeContents;
};
