#include "disk/background_backend.h"

#include <typeinfo>

#include "disk/disk_sector_access.h"
#include "disk/reader_child_disk.h"

std::unique_ptr<DiskSectorRW> MakeBackgroundBackend()
{
    std::unique_ptr<DiskSectorRW> backend = MakeDefaultBackend();
    // Only a disk read through a descriptor can be read by a child; a
    // test's disk in memory is read where it is.
    if (backend == nullptr)
        return backend;
    const DiskSectorRW& made = *backend;
    if (typeid(made) == typeid(DiskSectorLinux))
        return std::make_unique<ReaderChildDisk>();
    return backend;
}

void ReadBlockDevicesThroughReaders()
{
    SetProgramBackendFactory(
        [] { return std::make_unique<ReaderChildDisk>(ReaderChildDisk::Readers::BlockDevicesOnly); });
}
