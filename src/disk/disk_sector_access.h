// The owning holder through which the program reads a disk. It picks the
// backend that fits the running system when it is constructed, owns it for
// its whole life and forwards the operations the program uses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "disk/disk_sector_rw.h"
#include "disk/drive_map.h"

class DiskSectorAccess {
public:
    // Selects the backend for the running system (see MakeBackendFor); drive
    // numbers name entries of drives, which must outlive the holder.
    explicit DiskSectorAccess(const DriveMap& drives = DriveMap::Get());
    // Uses the given backend instead: in-memory disks and tests.
    explicit DiskSectorAccess(std::unique_ptr<DiskSectorRW> backend, const DriveMap& drives = DriveMap::Get());
    virtual ~DiskSectorAccess();

    DiskSectorAccess(const DiskSectorAccess&) = delete;
    DiskSectorAccess& operator=(const DiskSectorAccess&) = delete;

    bool OpenPhysicalDrive(int driveNumber);
    bool GetGeometry(DISK_GEOMETRY* out);
    void Close();
    bool GetLength(std::uint64_t* outBytes);
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes);
    int LastReadError() const;
    std::uint32_t GetSectorSize() const;
    std::uint32_t GetPhysicalSectorSize() const;
    // The device itself, for the table readers, which take any DiskSectorRW.
    DiskSectorRW& Device() { return *device; }

private:
    std::unique_ptr<DiskSectorRW> device;
    const DriveMap& drives;
};

// The backend selection rule: the NT family (a version value of at most
// 0x80000000) gets the platform's raw-disk backend; anything else gets the
// Windows 9x backend.
std::unique_ptr<DiskSectorRW> MakeBackendFor(std::uint32_t version);

// The platform's raw-disk backend, closed: DiskSectorLinux on Linux,
// DiskSectorWinNT on Windows (one source file per platform).
std::unique_ptr<DiskSectorRW> MakePlatformBackend();

// The backend a holder constructed without one takes: the test factory's
// while one is set, else the program's (SetProgramBackendFactory), else the
// one MakeBackendFor selects for this system.
std::unique_ptr<DiskSectorRW> MakeDefaultBackend();

// Test seam: while set, every DiskSectorAccess constructed without a backend
// takes its backend from this factory instead of MakeBackendFor.
using BackendFactory = std::function<std::unique_ptr<DiskSectorRW>()>;
void SetBackendFactoryForTesting(BackendFactory factory);

// The program's own choice for the holders made without a backend, set once
// at its start (the lister's, background_backend.h).
void SetProgramBackendFactory(BackendFactory factory);
