// The abstract sector device. Everything that reads a disk goes through these
// operations, so the partition reader never sees an operating-system call and
// runs the same on a real device, an image file or a disk held in memory.
#pragma once

#include <cstdint>

#include "disk/disk_geometry.h"

class DiskSectorRW {
public:
    DiskSectorRW() = default;
    DiskSectorRW(const DiskSectorRW&) = delete;
    DiskSectorRW& operator=(const DiskSectorRW&) = delete;

    // Every operation reports failure through its result only; none throws.
    virtual bool GetGeometry(DISK_GEOMETRY*) { return false; }
    virtual bool OpenPhysicalDrive(int) { return false; }
    virtual bool OpenVolume(const char* drive) = 0;
    virtual void Close() = 0;
    // Sector numbers count the device's logical sectors (GetSectorSize).
    virtual bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) = 0;
    virtual bool WriteSector(std::uint64_t sector, const void* buffer, std::uint32_t bytes) = 0;
    virtual bool GetLength(std::uint64_t*) { return false; }
    // The logical sector size of the open device in bytes: the unit of every
    // sector number above. 512 wherever the device says nothing else.
    virtual std::uint32_t GetSectorSize() const { return kSectorSize; }
    virtual ~DiskSectorRW() {}
};
