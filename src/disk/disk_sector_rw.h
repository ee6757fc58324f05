// The abstract sector device. Everything that reads a disk goes through these
// operations, so the partition reader never sees an operating-system call and
// runs the same on a real device, an image file or a disk held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_geometry.h"
#include "disk/kernel_partitions.h"
#include "disk/partition_contents.h"

// LastReadError's value for a read that met the end of the device before it
// had all its bytes: a file cut short while it was read, a disk that shrank.
inline constexpr int kReadEndedEarly = -1;
// A read that gave fewer bytes than it asked for before the device's end,
// where the reader could not read on (a probe of the contents).
inline constexpr int kReadCameShort = -2;

class DriveMap;

// LastReadError's values for a read whose reader process (a disk read by a
// child, reader_child_disk.h) ended before it answered: killed by a
// signal, kReaderKilledBy - SIGNAL; ended otherwise, kReaderEnded.
// ReadErrorText says "the reader process was killed by signal 9" and "the
// reader process ended" for them.
inline constexpr int kReaderEnded = -3;
inline constexpr int kReaderKilledBy = -1000;
inline constexpr int kMaxSignalNumber = 128;

class DiskSectorRW {
public:
    DiskSectorRW() = default;
    DiskSectorRW(const DiskSectorRW&) = delete;
    DiskSectorRW& operator=(const DiskSectorRW&) = delete;

    // Every operation reports failure through its result only; none throws.
    virtual bool GetGeometry(DISK_GEOMETRY*) { return false; }
    // Opens a device that knows its drives by number without a drive map:
    // a disk held in memory, a test's fake.
    virtual bool OpenPhysicalDrive(int) { return false; }
    // Opens the drive with this number in the given map, read with the
    // sector sizes the map gives image files. Devices that need no map open
    // as OpenPhysicalDrive does.
    virtual bool OpenDrive(const DriveMap&, int driveNumber) { return OpenPhysicalDrive(driveNumber); }
    virtual bool OpenVolume(const char* drive) = 0;
    virtual void Close() = 0;
    // Sector numbers count the device's logical sectors (GetSectorSize).
    virtual bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) = 0;
    virtual bool WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes) = 0;
    // Why the last failed ReadSector failed, so that a caller can tell a
    // read error from a table that is not there: an errno value (EIO for a
    // bad sector, ENXIO or ENODEV for a disk that went away), kReadEndedEarly,
    // or 0 where the device does not say. A read that succeeds leaves it.
    virtual int LastReadError() const { return 0; }
    virtual bool GetLength(std::uint64_t*) { return false; }
    // The logical sector size of the open device in bytes: the unit of every
    // sector number above. 512 wherever the device says nothing else.
    virtual std::uint32_t GetSectorSize() const { return kSectorSize; }
    // The physical sector size in bytes: the unit the disk itself reads and
    // writes, which a 4096-byte sector disk that shows 512-byte logical
    // sectors hides behind them. The logical size wherever the device says
    // nothing else.
    virtual std::uint32_t GetPhysicalSectorSize() const { return GetSectorSize(); }
    // The partitions the system uses for this open disk (kernel_partitions.h).
    // False where the system has no view of it: an image file, a partition,
    // a platform that does not say.
    virtual bool GetKernelPartitions(std::vector<KernelPartition>*) { return false; }
    // What the system's partition code does with this open disk
    // (kernel_partitions.h); false where it has no view of it.
    virtual bool GetKernelRules(KernelRules*) { return false; }
    // What the byte range [offset, offset + length) of the open disk holds
    // (partition_contents.h), never reading outside it or past the disk's
    // end; mounts stay empty. Unknown where the platform has no way to tell.
    virtual void ProbeContents(std::uint64_t /*offset*/, std::uint64_t /*length*/, PartitionContents* out)
    {
        *out = PartitionContents{};
    }
    // Where the partition the system uses for exactly that byte range is
    // mounted ("[SWAP]" for active swap). False where the system has no
    // such partition or no view of the disk: an image file has none.
    virtual bool GetMountPoints(std::uint64_t /*offset*/, std::uint64_t /*length*/, std::vector<std::string>*)
    {
        return false;
    }
    virtual ~DiskSectorRW() {}
};
